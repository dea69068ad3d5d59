#pragma once
// The small function windows (alert log, introduction pages, design style, energy manager,
// firmware update, about, screen cleaning), each filled as a user sees it: for the render tool and
// the tests that look at the windows.
#include "windows/windowservices.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

std::vector<std::pair<QString, std::function<QWidget*()>>> SmallWindowStates(
    const TFunctionWindowServices& s);
