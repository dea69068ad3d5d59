#pragma once
// Finger-sized taps: a target drawn smaller than a finger still takes taps within a square of
// 44 px about its centre.
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

inline constexpr double kTouchTarget = 44;

// The rectangle grown about its centre to at least 44 x 44.
QRectF TouchArea(const QRectF& drawn);
// The target whose touch area holds the point, by index; of several, the one whose centre is
// nearest. Empty rectangles take nothing.
std::optional<int> NearestTouchTarget(const std::vector<QRectF>& targets, const QPointF& at);
