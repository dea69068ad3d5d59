#pragma once
// The rules of a camera view, without widgets: which address and path a request takes, the pan,
// tilt and zoom command templates, click-to-centre, the camera's position replies, and where the
// picture and the sliders go.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <optional>

// Which base address a request uses and whether it goes through the relay.
struct TCameraRouteIn {
    QString url;
    QString urlex;
    bool connectionLocal = true;
    bool accountUseZCS = false;
    bool EnaZCS = false;
    bool neverZCS = false;
};
struct TCameraRoute {
    QString base;
    bool useZCS = false;
};
TCameraRoute CameraBaseURL(const TCameraRouteIn& in);
// The RTSP address: the external one when only it is set, or when both are and the link is not
// the local one. RTSP never uses the relay.
QString CameraRTSPURL(const QString& rtsp, const QString& rtspex, bool connectionLocal);

// Expands a pan/tilt/zoom template: placeholders "%" [index ":"] ["-"] [width] ["." precision]
// and one of f, e, g, n, each taking a number of values, "." as decimal mark; "%%" is a "%".
// Nothing when the template holds any other placeholder or uses more than three values.
std::optional<QString> FormatPTZTemplate(const QString& tmpl, const std::array<double, 3>& values, int count);

// Where a click in the shown picture lies in the camera's own picture; nothing outside it or
// before a picture was shown.
std::optional<QPoint> CenterClickPoint(QPointF clickInView, const QRectF& picture, QSize bitmap);
QString CenterPathFor(const QString& tmpl, QPoint p);

// The camera's position from a position reply.
struct TPTZReadRules {
    double mintilt = -100, maxtilt = 100, minzoom = -100, maxzoom = 100;
    bool tiltInv = false;
};
struct TPTZPosition {
    std::optional<double> pan, tilt, zoom;
    // The reply was recognised as a position (the position counts as read).
    bool read = false;
    // Which form carried it: 1 key lines, 2 to 4 the camera makers' forms; 0 none.
    int form = 0;
};
TPTZPosition ParsePTZPosition(const QString& body, const TPTZReadRules& rules);

// Where the picture goes in a view of the given size, keeping the camera's aspect.
QRectF CameraPictureRect(QSizeF view, QSize csize);
// "WxH": the picture size; a text without "x" changes nothing, a bad number gives 320 or 240.
QSize ParseCameraSize(const QString& text, QSize previous);

struct TCameraSliderGeometry {
    QRect zoom, tilt, pan;
};
TCameraSliderGeometry CameraSliderGeometry(bool designOne, QSize view);
