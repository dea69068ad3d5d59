#pragma once
// The stream reader of an HTTP camera: a continuous MJPEG stream (multipart/x-mixed-replace)
// or single pictures fetched again and again, directly or through the relay, with Basic or
// Digest authorisation. All network work runs on a thread of the cameras' shared readers
// (TCameraStreams), held while a connection runs, over the link's poll()-driven socket; pictures
// are decoded there and handed to the UI thread queued, the latest one winning. Retries and their
// pacing are the component's, on the program clock.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IzarvoSession;

// What an address names: "[scheme://][user[:password]@]host[:port][/path]".
struct TCameraAddress {
    QString host;
    int port = 80;
    QString path = QStringLiteral("/");
    // Taken only when the address holds a ":" at all (the password may be empty).
    bool hasCredentials = false;
    QString username;
    QString password;
};
TCameraAddress ParseCameraAddress(const QString& uri);

enum class TCameraContent { Stream, Picture, Invalid };
// The reply's Content-Type value, cut at its first ";" and trimmed, compared exactly.
TCameraContent CameraContentKind(const QString& contentType);

// Text that may stand in a request line, a header or a quoted Digest field: no CR, LF,
// double quote or other control character.
bool IsSafeHeaderText(const QString& s);

// The request of one connection; authLine is a whole "Authorization: ..." line or empty.
QByteArray CameraRequest(const QString& path, const QString& host, const QString& authLine);

// 16 random bytes (RAND_bytes) as 32 upper-case hex digits; tests may fix it.
QString CameraDigestCnonce();
void SetCameraCnonceSource(std::function<QString()> source);

// Bounds on what a camera may make the reader do.
struct TMJPEGLimits {
    qint64 maxPictureBytes = 32 * 1024 * 1024;
    int maxLineLength = 8192;
    int maxHeaderLines = 100;
    // Lines of a multipart stream between two pictures (boundaries, part headers).
    int maxPartLines = 100;
    int connectTimeoutMs = 5000;
    // A camera silent for this long has stalled: the connection is dropped.
    int readTimeoutMs = 10000;
    // Pause between two single pictures, and the retry delays after a failure.
    int pictureIntervalMs = 100;
    int firstRetryMs = 1000;
    int maxRetryMs = 30000;
    // A multipart picture is skipped when this much of the next one has already arrived.
    int catchUpBytes = 100;
    // Pictures larger than this are refused: on a side, in pixels, and in pixels for a format
    // that cannot be decoded scaled down (all but JPEG), which is decoded whole first.
    int maxPictureSide = 16384;
    qint64 maxPicturePixels = 64'000'000;
    qint64 maxWholeDecodePixels = 16'000'000;
};
// The limits in force (tests shorten the time-outs).
TMJPEGLimits& MJPEGLimits();

// A picture as the reader hands it over: decoded no larger than needed for the size it is shown
// at (JPEG in halves down to an eighth, while decoding), with the size the camera sent.
struct TCameraPicture {
    QImage image;
    QSize source;
    // Why there is no image.
    QString error;
};
// shown: the picture's place in device pixels; empty: not known yet (a full-HD screen is assumed).
TCameraPicture DecodeCameraPicture(const QByteArray& data, QSize shown, const TMJPEGLimits& limits);

// Failure codes handed to OnFailed.
enum TMJPEGFailure {
    kMJPEGPictureFailed = 1,
    kMJPEGStreamFailed = 2,
    kMJPEGConnectionGone = 3,
    kMJPEGAuthFailed = 4,
    kMJPEGRelayRefused = 5,
    kMJPEGRelayFailed = 6,
    kMJPEGRelayHashFailed = 7,
};

class TCameraStreams;
class TMJPEGReader;

class TMJPEGDecoder : public QObject {
    Q_OBJECT
public:
    // streams: the threads it connects on.
    // session: the account whose relay and own hosts a stream may use.
    TMJPEGDecoder(IzarvoSession& session, std::shared_ptr<TCameraStreams> streams, QObject* owner = nullptr);
    ~TMJPEGDecoder() override;
    TMJPEGDecoder(const TMJPEGDecoder&) = delete;
    TMJPEGDecoder& operator=(const TMJPEGDecoder&) = delete;

    // Configured credentials: they replace the stored ones. Kept in memory only.
    void SetAuth(const QString& username, const QString& password);
    // The first call after creation or after Disconnect takes effect; later ones do nothing
    // until Disconnect. useZCS: through the relay of the current account. An address comes from
    // the configuration: only http (a scheme of https is read as http), and nothing of this
    // machine or the link-local network except the controller's own hosts.
    void Connect(const QString& URI, bool useZCS);
    // Where the pictures are shown, in device pixels: larger ones are decoded scaled down.
    void setShownSize(QSize size);
    // The size the camera sent the picture OnFrame hands over in (valid during OnFrame).
    QSize sourceSize() const { return sourceSize_; }
    void Disconnect();

    bool ThreadConnect() const { return connectRequested_; }
    // A connection is running or waiting to be retried.
    bool busy() const;
    // The delay before the next retry after a failure (0: none pending).
    int retryDelayMs() const { return retryDelay_; }
    // Connections the reader has made since creation (Digest retries count).
    int connectionCount() const;

    // Readers not yet gone (a reader outlives its component by the end of its connection),
    // process-wide (tests, benchmarks).
    static int LiveCount();

    std::function<void(TMJPEGDecoder* sender, const QImage& frame)> OnFrame;
    std::function<void(TMJPEGDecoder* sender, int code, const QString& msg)> OnFailed;
    // "Receiving frame" before each picture is told only when this is set at Connect.
    std::function<void(TMJPEGDecoder* sender, const QString& msg)> OnMessage;

    // How a connection of the reader ended (UI thread).
    enum class End { PictureDone, Retry, Idle };

private:
    IzarvoSession& session_;
    friend class TMJPEGReader;
    void startConnection();
    void connectionEnded(quint64 serial, End how);
    void takeFrame(quint64 serial);
    void failed(quint64 serial, int code);
    void info(quint64 serial, const QString& text);
    void scheduleNext(int ms);

    std::shared_ptr<TMJPEGReader> thread_;
    QString username_;
    QString password_;
    QString host_;
    int port_ = 80;
    QString path_;
    bool useZCS_ = false;
    quint64 accountId_ = 0;
    QStringList ownHosts_;
    QSize sourceSize_;
    bool connectRequested_ = false;
    bool running_ = false;
    quint64 serial_ = 0;
    int retryDelay_ = 0;
    bool framesSinceRetry_ = false;
    class TzTimer* next_ = nullptr;
};
