#pragma once
// The scenario editor and presence simulation in their states, filled with sample replies
// through the front door's fake: for the render tool and the tests that look at the windows.
#include "windows/windowservices.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

std::vector<std::pair<QString, std::function<QWidget*()>>> SceneWindowStates(
    const TFunctionWindowServices& s);
