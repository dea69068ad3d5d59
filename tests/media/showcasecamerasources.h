#pragma once
// The sources the showcase's camera pages point at, on loopback: an MJPEG stream that answers
// pan/tilt/zoom commands, single pictures, and an RTSP source where its test library is there.
#include "media/cameratestkit.h"
#ifdef ZARVO_RTSP_SOURCE
#include "support/rtsp/rtspsource.h"
#endif

#include <QHash>
#include <QString>

class TShowcaseCameraSources {
public:
    // The showcase's placeholders for these sources' ports.
    QHash<QString, QString> vars() const
    {
        return {{QStringLiteral("MJPEG_PORT_HEX"), portHex(mjpeg.port())},
            {QStringLiteral("SNAPSHOT_PORT_HEX"), portHex(snapshot.port())},
            {QStringLiteral("RTSP_PORT_HEX"), portHex(rtspPort())}};
    }

    cameratest::FakeCamera mjpeg {[](linktest::Conn& c, const linktest::HttpRequest& r, int) {
        if (r.requestLine.contains("/ptz")) {
            c.write(linktest::HttpReply(
                200, "OK", "pan=0\ntilt=0\nzoom=0\n", {"Content-Type: text/plain", "Content-Length: 21"}));
            return;
        }
        cameratest::FakeCamera::Stream(cameratest::Jpeg(QColor(40, 90, 140), QSize(640, 480)), 40)(c, r, 0);
    }};
    cameratest::FakeCamera snapshot {[](linktest::Conn& c, const linktest::HttpRequest&, int) {
        c.write(cameratest::PictureReply(cameratest::Jpeg(QColor(140, 60, 40), QSize(640, 480))));
    }};
#ifdef ZARVO_RTSP_SOURCE
    TRtspTestSource rtsp;
    int rtspPort() const
    {
        return rtsp.port();
    }
#else
    // No source: the camera shows its failure, as with a camera that is off.
    int rtspPort() const
    {
        return 1;
    }
#endif

private:
    // The showcase writes addresses as hexadecimal text of their characters.
    static QString portHex(int port)
    {
        return QString::fromLatin1(QByteArray::number(port).toHex());
    }
};
