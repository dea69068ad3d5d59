#pragma once
// The schedule editor in its states (list, standard schedule, day and week plans, the action and
// time pop-ups, the action picker), filled with sample replies through the front door's fake:
// for the render tool and the tests that look at the windows.
#include "windows/windowservices.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

std::vector<std::pair<QString, std::function<QWidget*()>>> ScheduleWindowStates(
    const TFunctionWindowServices& s);
