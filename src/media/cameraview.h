#pragma once
// One camera: the live picture of an MJPEG or single-picture HTTP camera, an RTSP stream or a
// demo clip, with pan, tilt and zoom sliders that send the camera's own HTTP commands,
// click-to-centre, the reading of the camera's position, a select icon and a double click for
// full screen. Its frame (TCameraFrame) owns it and sets its properties from the options.
#include "base/types.h"
#include "media/camerarules.h"
#include "pages/pagekit.h"

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QSlider;
class TCameraPictureLayer;
class TCameraStreams;
class THTTPcall;
class TMJPEGDecoder;
class TRtspPlayer;
class TzTimer;
class TCameraDemoClip;

// --- the view ---

// A stream runs while its view can be seen, from the view's first paint on (a page paints before
// its cameras connect), and for this long after it could last be seen; then it stops until the
// view is seen again.
inline constexpr int kCameraStreamGraceMs = 10000;

class TCameraView : public QWidget {
    Q_OBJECT
public:
    // streams: the threads its stream runs on.
    TCameraView(const TzarvoCellKit& kit, std::shared_ptr<TCameraStreams> streams, QWidget* parent = nullptr);
    ~TCameraView() override;

    // What the view reads, writes and asks through.
    const TzarvoCellKit kit;

    // Addresses and paths.
    void setUrl(const QString& v) { FURL = v; }
    void setUrlex(const QString& v) { FURLex = v; }
    void setRTSPurl(const QString& v);
    void setRTSPurlex(const QString& v);
    QString FURL, FURLex, FRTSPURL, FRTSPURLex;
    QString FimagePath, Finfopath, Fcenterpath, Fpanpath, Ftiltpath, Fzoompath;
    QString ptzpath, ptzpayload, ptzmethod;
    bool isRTSP = false;

    // Credentials: memory only, masked in the log.
    void setUsername(const QString& v);
    void setPassword(const QString& v);
    const QString& username() const { return FUsername; }

    void setCsize(const QString& v);
    QSize csize() const { return QSize(Fcsizex, Fcsizey); }

    double minpan = -100, maxpan = 100, mintilt = -100, maxtilt = 100, minzoom = -100, maxzoom = 100;
    bool tiltInv = false;
    bool ptzdone = false;
    double pan() const { return Fpan; }
    double tilt() const { return Ftilt; }
    double zoom() const { return Fzoom; }
    void setPan(double v);
    void setTilt(double v);
    void setZoom(double v);

    bool useZCS = false;
    bool EnaZCS = false;
    bool neverZCS = false;
    bool rtsptcp = true;
    bool warning = true;
    int demonr = -1;
    bool allowselect = false;
    bool Fselected = false;
    bool firstConnect = true;
    bool hidden = true;
    // Seconds; at least 1.
    void setRefreshtime(double seconds);
    double refreshtime() const { return Frefreshtime; }

    // The frame's operations the view calls; unset: nothing.
    std::function<void(TCameraView*)> onDoubleClick;
    std::function<void(TCameraView*)> onBeginSelect;
    std::function<void(TCameraView*)> onEndSelect;
    std::function<bool()> inFullScreen;

    void Connect();
    void Disconnect();
    void didShow();
    void willHide();
    void pauseDemoVideo();
    void showDemoVideo();
    void doLayout();
    // The outline the frame rounds (in this view's coordinates) and its corner radius; a radius
    // of 0: square corners.
    void setCornerClip(const QRectF& outline, double radius);

    // Where the picture lies in the view, the last picture shown and the size the camera sent it in.
    QRectF pictureRect() const { return pictureRect_; }
    const QImage& picture() const { return image_; }
    QSize pictureSourceSize() const { return sourceSize_; }
    bool controlsShown() const { return !hidden; }
    // The controls, made on first use (a tap shows them).
    QSlider* panSlider() { return makeControls(), Fpans; }
    QSlider* tiltSlider() { return makeControls(), Ftilts; }
    QSlider* zoomSlider() { return makeControls(), Fzooms; }
    QWidget* selectIcon() { return makeControls(), SelectCamI; }
    TMJPEGDecoder* decoder() const { return decoder_; }
    TRtspPlayer* rtspPlayer() const { return player_; }
    // The stream is connected or connecting (MJPEG), or playing (RTSP).
    bool streaming() const;
    bool demoRunning() const;
    // The base address and route the next request would use.
    TCameraRoute route() const;

    // Input as the widget's events and the sliders deliver it (tests call them directly).
    void ViewMouseUp(QPointF pos);
    void MouseClick();
    void MouseDblClick();
    void SelectCam();
    void onPanChange();
    void onTiltChange();
    void onZoomChange();
    // source: the size the camera sent the picture in (it may arrive scaled down); empty: the
    // picture's own.
    void onFrame(const QImage& frame, QSize source = {});
    void onFailed(int code);
    void onFinishedCommand(int status, bool bodyText, const QString& body);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void makeDecoder();
    void makeControls();
    void placeControls();
    // Starts or stops the stream as the view can be seen.
    void updateStream();
    void startStream();
    void stopStream();
    void stopPlayer();
    // The picture's place in device pixels.
    QSize shownPixels() const;
    // Places the picture's layer and works out which of its pixels the rounded corners touch.
    void placePicture();
    // Lays the picture's layers over the rectangles of kept; none while there is no picture.
    void placeLayers(const QRegion& kept);
    // The picture's pieces under the rounded corners that dirty touches.
    void paintCorners(QPainter& p, const QRegion& dirty);
    void applySliderRanges();
    void sendCommand(const QString& path, const QString& body, const QString& method);
    void positionRequest();
    void onRefreshTimer();
    void onHideTimer();
    void onInfoTimer();
    void showControls();
    void hideControls();
    void sendPTZ(int changed);
    double sliderValue(const QSlider* s) const;
    void setSlider(QSlider* s, double v);
    void startDemo();

    QString FUsername, FPassword;
    int Fcsizex = 320, Fcsizey = 240;
    double Fpan = 0, Ftilt = 0, Fzoom = 0;
    double Frefreshtime = 3;
    bool updatingslider = false;
    qint64 lastactive = 0;
    qint64 lastdoubleclick = 0;
    QPointF lastMouse_;
    int infoTImerNR = 0;
    // Warnings already shown since the last picture.
    QList<int> warned_;
    bool swallowRelease_ = false;
    // The demo clip should play whenever the view can be seen.
    bool demoWanted_ = false;
    QRectF outline_;
    double radius_ = 0;
    // What the picture's layers and corners were last worked out for.
    struct Placement {
        QSize size;
        QRectF picture;
        QRectF outline;
        double radius = 0;
        bool noPicture = true;
        bool operator==(const Placement&) const = default;
    };
    std::optional<Placement> placed_;
    // Where the view paints with rounded corners.
    QPainterPath cornerClip_;
    // The picture's pixels that the layer leaves to the view (in this view's coordinates), and
    // each of its rectangles with how much of every pixel the outline covers (made when painted).
    QRegion cornerPixels_;
    struct Corner {
        QRect place;
        QImage cover;
    };
    std::vector<Corner> corners_;
    // The picture's layers (children); those not needed for the current place are hidden.
    std::vector<TCameraPictureLayer*> layers_;
    // A failed RTSP stream is tried again after a pause that grows (ms, Clock().elapsedMs()).
    qint64 rtspRetryAt_ = 0;
    int rtspRetryMs_ = 0;
    QString rtspRefused_;
    std::shared_ptr<TCameraStreams> streams_;
    // Connect asked for the stream; Disconnect takes it back.
    bool streamWanted_ = false;
    bool painted_ = false;
    TzTimer* graceTimer_ = nullptr;
    // The RTSP player's place among the players that may play at once.
    std::shared_ptr<void> playerPlace_;

    TMJPEGDecoder* decoder_ = nullptr;
    TRtspPlayer* player_ = nullptr;
    TCameraDemoClip* demo_ = nullptr;
    TzTimer* rTimer = nullptr;
    TzTimer* hidetimer = nullptr;
    TzTimer* infoTimer = nullptr;
    TzTimer* clickTimer_ = nullptr;
    QSlider* Fzooms = nullptr;
    QSlider* Ftilts = nullptr;
    QSlider* Fpans = nullptr;
    QWidget* SelectCamI = nullptr;
    QImage image_;
    QSize sourceSize_;
    QRectF pictureRect_;
};
