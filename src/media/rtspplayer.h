#pragma once
// Plays an RTSP camera (or a local video file, looped) through FFmpeg on a worker thread of its
// own, decoding into pictures that reach the UI thread queued, the latest one winning. A stop
// returns at once: the worker notices it through FFmpeg's interrupt callback and closes itself;
// the program's end waits for the workers still closing.
#include "link/httpengine.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TRtspPlayer : public QObject {
    Q_OBJECT
public:
    explicit TRtspPlayer(QObject* owner = nullptr);
    ~TRtspPlayer() override;
    TRtspPlayer(const TRtspPlayer&) = delete;
    TRtspPlayer& operator=(const TRtspPlayer&) = delete;

    struct Options {
        // RTSP over TCP (interleaved); false: over UDP.
        bool tcp = true;
        // A file: start over at its end, at the pace of its time stamps.
        bool loop = false;
        // No data for this long ends the playback as failed (microseconds, FFmpeg's unit).
        qint64 ioTimeoutUs = 5'000'000;
        // An RTSP address from the configuration: the host is resolved here and judged on its
        // address, which FFmpeg is then given, so a name cannot lead elsewhere afterwards.
        TFetchGuard guard;
    };
    // Starts playing; a running playback is stopped first.
    void play(const QString& url, const Options& options);
    void stop();
    bool playing() const { return state_ != nullptr; }

    // Pictures shown since play (tests, benchmarks).
    int frames() const { return frames_; }

    std::function<void(const QImage& frame)> onFrame;
    // The playback could not start or broke off; the text is for the log.
    std::function<void(const QString& why)> onFailed;

    // Workers that have not ended, process-wide.
    static int LiveCount();
    // Stops every worker and waits until all have ended, at most timeoutMs; false when some are
    // still running then. The application's end does it with 2 s.
    static bool StopAllAndWait(int timeoutMs);

    struct State;

private:
    void takeFrame(const std::shared_ptr<State>& st);
    void ended(const std::shared_ptr<State>& st, const QString& why);

    std::shared_ptr<State> state_;
    int frames_ = 0;
};
