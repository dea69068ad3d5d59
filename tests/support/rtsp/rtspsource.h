#pragma once
// A real RTSP server on 127.0.0.1 for camera tests and benchmarks, built on GStreamer's RTSP
// server library: a moving test pattern, or pictures stamped with their number (sixteen black
// and white stripes) whose sending times it records, to measure a player's delay.
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class TRtspTestSource {
public:
    struct Options {
        int width = 320;
        int height = 240;
        int fps = 25;
        // Pictures carry their number; sentAt tells when each went out.
        bool stamped = false;
    };
    explicit TRtspTestSource(const Options& options);
    TRtspTestSource();
    ~TRtspTestSource();
    TRtspTestSource(const TRtspTestSource&) = delete;
    TRtspTestSource& operator=(const TRtspTestSource&) = delete;

    // The server runs and listens.
    bool ok() const;
    int port() const;
    // "rtsp://127.0.0.1:<port>/test"
    QString url() const;
    // Sessions a client opened (SETUP and PLAY), so far.
    int clients() const;

    // Stamped pictures: the monotonic time (ms, steady clock) picture n was handed to the encoder.
    std::optional<qint64> sentAt(quint32 n) const;
    static std::optional<quint32> ReadStamp(const QImage& picture);
    static qint64 NowMs();

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};
