/*
 * Shows one camera's picture and turns taps and slider moves into camera commands. Pictures come
 * from an MJPEG decoder, an RTSP player or a demo clip and meet in onFrame, which hands them to
 * opaque child layers; the view itself paints the black ground, the placeholder icon and rounded
 * corners. Connect states the wish for a stream and runs again at each refresh, which makes it the
 * retry too, while updateStream weighs that wish against visibility and a grace time. Slider
 * changes go through sendPTZ and sendCommand, and a position reply returns through
 * onFinishedCommand to the sliders, with updatingslider keeping it from being sent out again.
 */
#include "media/cameraview.h"

#include "base/clock.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "base/log.h"
#include "base/text.h"
#include "link/httpcall.h"
#include "link/httpengine.h"
#include "link/settings.h"
#include "media/camerastreams.h"
#include "media/democlip.h"
#include "media/mjpegdecoder.h"
#include "media/rtspplayer.h"
#include "model/theme.h"
#include "pages/zwidgets.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSlider>

#include <cmath>

// --- the view ---

namespace {

// QSlider holds whole numbers, so a pan of 12.34 is kept as position 1234.
constexpr double kSliderScale = 100; // slider steps per unit
constexpr int kHideAfterMs = 4000;

// The select icon: a picture that takes taps.
class TCameraSelectIcon : public QWidget {
public:
    explicit TCameraSelectIcon(QWidget* parent)
        : QWidget(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }
    void setPicture(const QString& name)
    {
        picture_ = TLocalImages::getResourceImage(name);
        update();
    }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        if (!picture_.isNull())
            p.drawImage(QRectF(rect()).adjusted(3, 3, -3, -3), picture_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A press that slides off the icon before the release does nothing. The base class isn't
        // called, so the event stays accepted and doesn't go on to the view as a tap on the
        // picture.
        if (rect().contains(e->position().toPoint()) && onClick)
            onClick();
    }
    // Swallowed on purpose: the base class would pass the event on to the view, which would take
    // it as a double click on the picture.
    void mouseDoubleClickEvent(QMouseEvent*) override { }

private:
    QImage picture_;
};

QString sliderStyle(bool designOne)
{
    // The handle overhangs the 4 px groove by thumb / 2 - 2 on either side: for 28 that is 12 + 4
    // + 12, for 16 it is 6 + 4 + 6. Changing the groove's thickness means changing the margin with
    // it.
    const int thumb = designOne ? 28 : 16;
    return QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,150); border-radius: 2px; }"
        "QSlider::groove:vertical { width: 4px; background: rgba(255,255,255,150); border-radius: 2px; }"
        "QSlider::handle:horizontal { background: white; border: 1px solid #555; width: %1px; height: %1px;"
        " margin: -%2px 0; border-radius: %3px; }"
        "QSlider::handle:vertical { background: white; border: 1px solid #555; width: %1px; height: %1px;"
        " margin: 0 -%2px; border-radius: %3px; }")
        .arg(thumb)
        .arg(thumb / 2 - 2)
        .arg(thumb / 2);
}

} // namespace

// The picture, in opaque rectangles over its place: a new picture repaints these layers alone
// and nothing beneath them, each one a plain copy of its part of the picture. With rounded corners
// they leave the corners to the view, which draws them smooth over what lies behind. (A layer
// cut to shape by a mask would copy its picture pixel run by pixel run, several times the cost.)
class TCameraPictureLayer : public QWidget {
public:
    explicit TCameraPictureLayer(QWidget* parent)
        : QWidget(parent)
    {
        // Qt paints nothing beneath an opaque widget, so paintEvent has to fill every pixel. Mouse
        // events pass through to the view, which handles the taps.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setPicture(const QImage& image)
    {
        // An equal cache key means the same image contents, so placing the layers again costs no
        // repaint.
        if (image.cacheKey() == image_.cacheKey())
            return;
        image_ = image;
        update();
    }
    // Where the picture goes in this layer; it may fall between pixels.
    void setTarget(const QRectF& target)
    {
        if (target == target_)
            return;
        target_ = target;
        // The pixels the picture covers completely. A target from 10.4 to 50.6 gives pixels 11 to
        // 49; the -1 is there because the corners of a QRect are inclusive. What remains becomes
        // edges_, taken from rect(), so the layer's geometry must be set before its target.
        const QRect inner(QPoint(int(std::ceil(target.left())), int(std::ceil(target.top()))),
            QPoint(int(std::floor(target.right())) - 1, int(std::floor(target.bottom())) - 1));
        edges_ = QRegion(rect()) - QRegion(inner);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Pixels the picture covers only in part, or shows through, stay black as the view's.
        if (image_.hasAlphaChannel())
            p.fillRect(rect(), Qt::black);
        else
            for (const QRect& r : edges_)
                p.fillRect(r, Qt::black);
        // Smoothing is for scaled pictures; one that arrives at exactly the target's size is
        // copied as it is.
        if (image_.size() != target_.size())
            p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target_, image_);
    }

private:
    QImage image_;
    QRectF target_;
    QRegion edges_;
};

TCameraView::TCameraView(const TzarvoCellKit& kit, std::shared_ptr<TCameraStreams> streams, QWidget* parent)
    : QWidget(parent)
    , kit(kit)
    , streams_(std::move(streams))
{
    setMouseTracking(true);
    setObjectName(QStringLiteral("panelstylenb"));
    // Every pixel is painted (black where no picture lies), so nothing beneath needs to be.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Made before anything else can be set, because the setters for user, password and layout use
    // decoder_ without testing it.
    makeDecoder();
    graceTimer_ = new TzTimer(this);
    graceTimer_->setSingleShot(true);
    // The view may have come back into sight during the grace, so this is asked again before the
    // stream is cut.
    connect(graceTimer_, &TzTimer::timeout, this, [this] {
        if (!WidgetCanBeSeen(this))
            stopStream();
    });

    rTimer = new TzTimer(this);
    rTimer->setInterval(int(Frefreshtime * 1000));
    connect(rTimer, &TzTimer::timeout, this, [this] { onRefreshTimer(); });
    // Runs from construction on, so its first tick connects a view that gets no didShow.
    rTimer->start();
    hidetimer = new TzTimer(this);
    hidetimer->setInterval(100);
    connect(hidetimer, &TzTimer::timeout, this, [this] { onHideTimer(); });
    clickTimer_ = new TzTimer(this);
    clickTimer_->setSingleShot(true);
    connect(clickTimer_, &TzTimer::timeout, this, [this] { MouseClick(); });
}

// Camera commands still under way are children of the view and are cancelled with it.
TCameraView::~TCameraView() = default;

// Fzooms doubles as the mark that all controls exist: the other methods test it alone and then use
// the three sliders together. Nothing may return between its creation and that of the rest.
void TCameraView::makeControls()
{
    // Made on first use: a page of many cameras builds none until one is tapped.
    if (Fzooms)
        return;
    const bool d1 = kit.theme.designOne();
    // A scheme outside 1 to 6 falls back to the style of scheme 1.
    const int scheme = kit.theme.colorScheme();
    const QString style = sliderStyle(d1);
    const QString name = d1
        ? QStringLiteral("trackbarstyleD01CamC0%1").arg(scheme >= 1 && scheme <= 6 ? scheme : 1)
        : QStringLiteral("trackbarstyleS");
    auto slider = [&](Qt::Orientation o, void (TCameraView::*changed)()) {
        auto* s = new QSlider(o, this);
        s->setObjectName(name);
        s->setStyleSheet(style);
        // Without tracking, valueChanged comes when the handle is let go, so a drag sends one
        // command and not one for each step.
        s->setTracking(false);
        s->hide();
        // Values the program sets itself also raise valueChanged; with updatingslider up they are
        // not sent back to the camera.
        connect(s, &QSlider::valueChanged, this, [this, changed] {
            if (!updatingslider)
                (this->*changed)();
        });
        connect(s, &QSlider::sliderPressed, this, [this] { lastactive = Clock().elapsedMs(); });
        return s;
    };
    Fzooms = slider(Qt::Horizontal, &TCameraView::onZoomChange);
    Ftilts = slider(Qt::Vertical, &TCameraView::onTiltChange);
    Fpans = slider(Qt::Horizontal, &TCameraView::onPanChange);
    auto* icon = new TCameraSelectIcon(this);
    icon->setPicture(QStringLiteral("camfull"));
    icon->setGeometry(5, 25, 30, 30);
    icon->onClick = [this] { SelectCam(); };
    icon->hide();
    SelectCamI = icon;
    // Needs all three sliders. The ranges come last and also bring in the values that were set
    // before the sliders existed.
    placeControls();
    applySliderRanges();
}

void TCameraView::placeControls()
{
    if (!Fzooms)
        return;
    const TCameraSliderGeometry g = CameraSliderGeometry(kit.theme.designOne(), size());
    Fzooms->setGeometry(g.zoom);
    Ftilts->setGeometry(g.tilt);
    Fpans->setGeometry(g.pan);
}

// Also called when a refused relay has the decoder replaced, so everything a decoder needs from
// the view, credentials, callbacks and shown size, is set here.
void TCameraView::makeDecoder()
{
    decoder_ = new TMJPEGDecoder(kit.session, streams_, this);
    decoder_->SetAuth(FUsername, FPassword);
    // The decoder may deliver a reduced picture; the camera's own size travels with it so that
    // click-to-centre can count in the camera's pixels.
    decoder_->OnFrame = [this](TMJPEGDecoder* d, const QImage& f) { onFrame(f, d->sourceSize()); };
    decoder_->setShownSize(shownPixels());
    decoder_->OnFailed = [this](TMJPEGDecoder*, int code, const QString&) { onFailed(code); };
}

// Calling either RTSP setter switches startStream from the MJPEG decoder to the player.
void TCameraView::setRTSPurl(const QString& v)
{
    FRTSPURL = v;
    isRTSP = true;
}

void TCameraView::setRTSPurlex(const QString& v)
{
    FRTSPURLex = v;
    isRTSP = true;
}

void TCameraView::setUsername(const QString& v)
{
    FUsername = v;
    decoder_->SetAuth(FUsername, FPassword);
}

void TCameraView::setPassword(const QString& v)
{
    FPassword = v;
    decoder_->SetAuth(FUsername, FPassword);
}

// The size serves as the aspect ratio of the picture's place, hence the new layout. Text without
// an "x" keeps the size held so far.
void TCameraView::setCsize(const QString& v)
{
    const QSize s = ParseCameraSize(v, QSize(Fcsizex, Fcsizey));
    Fcsizex = s.width();
    Fcsizey = s.height();
    doLayout();
}

// NaN would pass through std::clamp unchanged, so it is replaced by 3 seconds first. The upper
// limit of one day is 86,400,000 ms, which still fits an int.
void TCameraView::setRefreshtime(double seconds)
{
    // A period of 0 would call Connect without pause.
    Frefreshtime = std::clamp(std::isnan(seconds) ? 3.0 : seconds, 1.0, 86400.0);
    rTimer->setInterval(int(std::lround(Frefreshtime * 1000)));
}

double TCameraView::sliderValue(const QSlider* s) const
{
    return s->value() / kSliderScale;
}

// Before makeControls there is no slider; the value then stays in its field and applySliderRanges
// sets it later. setValue raises valueChanged before it returns, so holding the flag around that
// one call is enough.
void TCameraView::setSlider(QSlider* s, double v)
{
    if (!s)
        return;
    updatingslider = true;
    s->setValue(int(std::lround(v * kSliderScale)));
    updatingslider = false;
}

void TCameraView::applySliderRanges()
{
    if (!Fzooms)
        return;
    // setRange may pull the current value into the new limits and raise valueChanged, so the flag
    // is needed here as well.
    updatingslider = true;
    auto range = [](QSlider* s, double a, double b) {
        // Limits given the wrong way round are put in order.
        s->setRange(
            int(std::lround(std::min(a, b) * kSliderScale)), int(std::lround(std::max(a, b) * kSliderScale)));
    };
    range(Fpans, minpan, maxpan);
    range(Ftilts, mintilt, maxtilt);
    range(Fzooms, minzoom, maxzoom);
    updatingslider = false;
    // The values follow the ranges, because a slider cuts a value to the range it has at that
    // moment. setSlider raises and lowers the flag itself.
    setSlider(Fpans, Fpan);
    setSlider(Ftilts, maxtilt - Ftilt + mintilt);
    setSlider(Fzooms, Fzoom);
}

void TCameraView::setPan(double v)
{
    Fpan = v;
    setSlider(Fpans, v);
}

void TCameraView::setTilt(double v)
{
    Ftilt = v;
    // The tilt slider is mirrored: a vertical QSlider has its maximum at the top, so mintilt ends
    // up there. With limits -20 and 90, a tilt of 70 sits at 0. Ftilt keeps the unmirrored value.
    setSlider(Ftilts, maxtilt - v + mintilt);
}

void TCameraView::setZoom(double v)
{
    Fzoom = v;
    setSlider(Fzooms, v);
}

// Worked out anew for each request, so a change between local and outside link or of the account
// takes effect with the next one. Without an account the relay is not used.
TCameraRoute TCameraView::route() const
{
    TCameraRouteIn in;
    in.url = FURL;
    in.urlex = FURLex;
    in.connectionLocal = kit.session.connectionIsLocal();
    const TzarvoSettings* account = kit.session.currentAccount();
    in.accountUseZCS = account && account->useZCS;
    in.EnaZCS = EnaZCS;
    in.neverZCS = neverZCS;
    return CameraBaseURL(in);
}

bool TCameraView::demoRunning() const
{
    return demo_ && demo_->playing();
}

void TCameraView::startDemo()
{
    // The clip is made once, with the camera size known at this moment.
    if (!demo_) {
        demo_ = new TCameraDemoClip(demonr, QSize(Fcsizex, Fcsizey), this);
        demo_->onFrame = [this](const QImage& f) { onFrame(f); };
    }
    // The wish is kept while the view is hidden; showEvent then starts the clip.
    demoWanted_ = true;
    // A clip plays only while it can be seen (a sequence hides all cameras but one).
    if (isVisible())
        demo_->play();
}

void TCameraView::Connect()
{
    // The one-time part: slider ranges, the start of a demo clip and the first position request.
    // onFailed sets firstConnect again after a refused relay, so the position is then asked for
    // over the new route.
    if (firstConnect) {
        applySliderRanges();
        if (demonr >= 0) {
            // A demo view never contacts a camera.
            startDemo();
            firstConnect = false;
            return;
        }
        if (!Finfopath.isEmpty())
            positionRequest();
        firstConnect = false;
    }
    if (!rTimer->isActive())
        rTimer->start();
    if (demonr >= 0) {
        if (demo_ && demoWanted_ && !demo_->playing() && isVisible())
            demo_->play();
        return;
    }
    // Stays set until Disconnect, so layout, showing and the first paint can start the stream
    // later if the view can't be seen now.
    streamWanted_ = true;
    updateStream();
}

bool TCameraView::streaming() const
{
    return decoder_->ThreadConnect() || player_;
}

// The one place that weighs the wish for a stream against visibility; it may be called as often as
// layouts come. Out of sight it doesn't stop the stream but starts the grace, and back in sight it
// cancels it.
void TCameraView::updateStream()
{
    if (!streamWanted_ || demonr >= 0)
        return;
    if (!WidgetCanBeSeen(this)) {
        // A grace already running is left alone, otherwise each layout during scrolling would push
        // the end further off.
        if (streaming() && !graceTimer_->isActive())
            graceTimer_->start(kCameraStreamGraceMs);
        return;
    }
    graceTimer_->stop();
    // The first paint starts it: the page around it has painted by then.
    if (painted_)
        startStream();
}

// Leaves streamWanted_ set, so the next updateStream in sight starts the stream again. Disconnect
// is the call that ends the wish too.
void TCameraView::stopStream()
{
    stopPlayer();
    decoder_->Disconnect();
}

void TCameraView::stopPlayer()
{
    if (player_) {
        player_->stop();
        player_->deleteLater();
        player_ = nullptr;
    }
    // The place goes back to the count shared by all cameras only after the player was told to
    // stop; another view can take it at its next refresh.
    playerPlace_.reset();
}

// Runs at every refresh while the view can be seen. The MJPEG decoder gets the current address
// each time; for RTSP a running player or a retry time not yet reached ends the call early.
void TCameraView::startStream()
{
    if (!isRTSP) {
        const TCameraRoute r = route();
        decoder_->Connect(r.base + FimagePath, r.useZCS);
        return;
    }
    if (player_ || Clock().elapsedMs() < rtspRetryAt_)
        return;
    const QString address = CameraRTSPURL(FRTSPURL, FRTSPURLex, kit.session.connectionIsLocal());
    if (!address.trimmed().startsWith(QLatin1String("rtsp://"), Qt::CaseInsensitive)) {
        // Told once, not at every refresh.
        if (std::exchange(rtspRefused_, address) != address)
            Log(QStringLiteral("RTSP stream refused: the address is not rtsp"));
        return;
    }
    playerPlace_ = streams_->takePlayerPlace();
    if (!playerPlace_)
        return; // all players play: asked again at the next refresh
    player_ = new TRtspPlayer(this);
    player_->onFrame = [this](const QImage& f) {
        // A picture proves the connection, so the next failure starts again from the shortest
        // wait.
        rtspRetryMs_ = 0;
        onFrame(f);
    };
    player_->onFailed = [this](const QString& why) {
        Log(QStringLiteral("RTSP stream failed. (%1)").arg(why));
        // This runs inside a call from the player, which therefore may not be deleted on the spot.
        player_->deleteLater();
        player_ = nullptr;
        playerPlace_.reset();
        // The wait doubles with each failure in a row, from firstRetryMs up to maxRetryMs. No
        // timer belongs to it: the first refresh after rtspRetryAt_ makes the new attempt.
        rtspRetryMs_ = rtspRetryMs_ == 0 ? MJPEGLimits().firstRetryMs
                                         : std::min(rtspRetryMs_ * 2, MJPEGLimits().maxRetryMs);
        rtspRetryAt_ = Clock().elapsedMs() + rtspRetryMs_;
    };
    TRtspPlayer::Options o;
    o.tcp = rtsptcp;
    o.guard.active = true;
    // The address comes from configuration, so the player gets a guard with the account's own
    // hosts as the allowed ones.
    if (const TzarvoSettings* account = kit.session.currentAccount())
        o.guard.allowedHosts = account->ownHosts();
    player_->play(address, o);
}

// Drops the wish along with the stream and the refresh, so a layout or paint afterwards starts
// nothing; it takes another Connect.
void TCameraView::Disconnect()
{
    streamWanted_ = false;
    graceTimer_->stop();
    stopPlayer();
    rTimer->stop();
    if (!demoRunning())
        decoder_->Disconnect();
}

void TCameraView::didShow()
{
    Connect();
}

void TCameraView::willHide()
{
    if (demo_)
        demo_->pause();
    // A player stops at once and frees its place for other cameras. From here streaming() can be
    // true only through the MJPEG decoder, so the grace below is for that alone.
    stopPlayer();
    // The stopped refresh is also the mark by which showEvent sees that it has to call Connect.
    rTimer->stop();
    // The page leaves (it may still be in sight while it slides): the stream runs on for the
    // grace, then stops unless the view can be seen again.
    if (streaming())
        graceTimer_->start(kCameraStreamGraceMs);
}

void TCameraView::pauseDemoVideo()
{
    demoWanted_ = false;
    if (demo_)
        demo_->pause();
}

void TCameraView::showDemoVideo()
{
    // Before the first Connect there is no clip yet; startDemo sets the wish itself.
    demoWanted_ = demo_ != nullptr;
    if (demo_ && isVisible())
        demo_->play();
}

void TCameraView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (demo_ && demoWanted_)
        demo_->play();
    // Shown again after willHide (a photo page has no didShow for its icons): the stream and
    // the refresh start again.
    if (!firstConnect && !rTimer->isActive())
        Connect();
    else
        updateStream();
}

void TCameraView::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (demo_)
        demo_->pause();
    updateStream();
}

void TCameraView::onRefreshTimer()
{
    if (demonr >= 0)
        return; // the demo clip loops by itself
    Connect();
}

// Receives the pictures of all three sources. The player and the demo clip give no source size, so
// the frame's own size counts as the camera's.
void TCameraView::onFrame(const QImage& frame, QSize source)
{
    // True when the view goes from no picture to a picture or back. Only then do layers have to be
    // placed or hidden and the whole view repainted; other frames repaint the layers and the
    // corner pixels.
    const bool first = image_.isNull() != frame.isNull();
    image_ = frame;
    sourceSize_ = source.isEmpty() ? frame.size() : source;
    // After a picture has arrived, a later failure may warn again.
    warned_.clear();
    for (TCameraPictureLayer* layer : layers_)
        layer->setPicture(image_);
    if (first) {
        placePicture();
        update();
    } else if (!cornerPixels_.isEmpty()) {
        update(cornerPixels_);
    }
}

void TCameraView::onFailed(int code)
{
    // Refreshes can repeat the same failure, so each code shows one dialog until a picture
    // arrives.
    auto warn = [this, code](const QString& text) {
        if (warning && !warned_.contains(code)) {
            warned_ << code;
            kit.dialogs.showWarning(kit.words, text);
        }
    };
    switch (code) {
    case kMJPEGAuthFailed:
        Log(QStringLiteral("Camera stream: Authentication failed"));
        warn(QStringLiteral("Username or password of the camera are not valid."));
        break;
    case kMJPEGRelayRefused: {
        // The relay does not reach this camera: from now on its external address, directly.
        EnaZCS = true;
        firstConnect = true;
        Disconnect();
        QPointer<TCameraView> self(this);
        // Put off until the decoder's callback has returned, because the decoder that is calling
        // gets replaced. The order counts: Connect must already meet the new decoder, and with
        // EnaZCS set CameraBaseURL now picks the external address.
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (!self)
                    return;
                self->decoder_->deleteLater();
                self->makeDecoder();
                self->Connect();
            },
            Qt::QueuedConnection);
        break;
    }
    case kMJPEGRelayFailed:
        Log(QStringLiteral("Camera stream: ZCS connect failed"));
        warn(kit.words.text(QStringLiteral("connectZCSStreamInitError")));
        break;
    case kMJPEGRelayHashFailed:
        Log(QStringLiteral("Camera stream: ZCS hash failed"));
        warn(kit.words.text(QStringLiteral("connectZCSStreamInitError")));
        break;
    default:
        break;
    }
}

// Every command has a call object of its own, which deletes itself when finished, so commands may
// overlap. Credentials, guard, body and callback must be in place before Connect.
void TCameraView::sendCommand(const QString& path, const QString& body, const QString& method)
{
    const TCameraRoute r = route();
    auto* call = new THTTPcall(kit.session.linkConfig(), this);
    call->SetAuth(FUsername, FPassword);
    // Handed over as a function, so the account is looked up when the call asks for it and not
    // fixed now.
    call->currentAccount = [&session = kit.session] { return session.currentAccount(); };
    // The address comes from the configuration.
    call->guard.active = true;
    if (const TzarvoSettings* account = kit.session.currentAccount())
        call->guard.allowedHosts = account->ownHosts();
    call->post = body;
    QPointer<TCameraView> self(this);
    call->OnFinished = [self](THTTPcall* c, int status, int, bool bodyText, const QString& text) {
        c->deleteLater();
        if (self)
            self->onFinishedCommand(status, bodyText, text);
    };
    call->Connect(r.base + path, r.useZCS, method);
}

void TCameraView::positionRequest()
{
    sendCommand(Finfopath, QString(), QString());
}

// Receives the replies to all commands, slider moves and centring included, not just those to
// position requests. The first recognised position sets the sliders; with ptzdone set, later
// replies no longer move them.
void TCameraView::onFinishedCommand(int status, bool bodyText, const QString& body)
{
    if (status != 1)
        return; // only answered calls count
    bool keyForm = false;
    if (bodyText && !ptzdone) {
        TPTZReadRules rules;
        rules.mintilt = mintilt;
        rules.maxtilt = maxtilt;
        rules.minzoom = minzoom;
        rules.maxzoom = maxzoom;
        rules.tiltInv = tiltInv;
        const TPTZPosition pos = ParsePTZPosition(body, rules);
        keyForm = pos.form == 1;
        if (pos.read) {
            // A form may carry only some of the values; the others keep what they had.
            if (pos.pan)
                setPan(*pos.pan);
            if (pos.tilt)
                setTilt(*pos.tilt);
            if (pos.zoom)
                setZoom(*pos.zoom);
            ptzdone = true;
        }
    }
    // Without an info path there is nothing to ask, and a reply in key lines has already given its
    // values.
    if (Finfopath.isEmpty() || keyForm)
        return;
    if (ptzdone) {
        // The position is known: no more polling.
        if (infoTimer)
            infoTimer->stop();
        return;
    }
    if (!infoTimer) {
        infoTimer = new TzTimer(this);
        connect(infoTimer, &TzTimer::timeout, this, [this] { onInfoTimer(); });
    }
    infoTimer->setInterval(3000);
    // An answer without a position starts the count anew, so onInfoTimer gives up only after four
    // ticks of 3 seconds without any answer.
    infoTImerNR = 0;
    infoTimer->start();
}

void TCameraView::onInfoTimer()
{
    if (demonr >= 0) {
        doLayout();
        infoTimer->stop();
        return;
    }
    positionRequest();
    if (++infoTImerNR >= 4)
        infoTimer->stop();
}

// changed is 0 for pan, 1 for tilt and 2 for zoom, and matters only without ptzpath. With ptzpath
// all three values go out together, as indexes 0, 1 and 2 of the template.
void TCameraView::sendPTZ(int changed)
{
    lastactive = Clock().elapsedMs();
    // The method is configured text that ends up in the request: "PUT" passes, while "put" or a
    // word with a space is refused.
    static const QRegularExpression methodRule(QStringLiteral("^[A-Z]+$"));
    const QString method = ptzmethod.isEmpty() ? QStringLiteral("GET") : ptzmethod;
    if (!methodRule.match(method).hasMatch()) {
        Log(QStringLiteral("Camera command refused: the method is not a plain word"));
        return;
    }
    std::optional<QString> path;
    // Starts as an empty string and not as nothing, so a missing payload is no error, while a
    // payload template that fails leaves it empty of a value and stops the command.
    std::optional<QString> body = QString();
    if (!ptzpath.isEmpty()) {
        // The same mirroring as in ParsePTZPosition, so a value read from the camera goes back in
        // the camera's own direction: with -20 to 90, 70 is sent as 0.
        const double t = tiltInv ? maxtilt - Ftilt + mintilt : Ftilt;
        const std::array<double, 3> v {Fpan, t, Fzoom};
        path = FormatPTZTemplate(ptzpath, v, 3);
        if (!ptzpayload.isEmpty())
            body = FormatPTZTemplate(ptzpayload, v, 3);
    } else {
        const QString& tmpl = changed == 0 ? Fpanpath : changed == 1 ? Ftiltpath : Fzoompath;
        const double v = changed == 0 ? Fpan : changed == 1 ? Ftilt : Fzoom;
        // Count 1 limits the template to this one value; a second placeholder without an index has
        // the command refused.
        path = FormatPTZTemplate(tmpl, {v, 0, 0}, 1);
    }
    if (!path || !body) {
        Log(QStringLiteral("Camera command refused: the template takes no number"));
        return;
    }
    sendCommand(*path, *body, method);
}

void TCameraView::onPanChange()
{
    if (Fpans)
        Fpan = sliderValue(Fpans);
    sendPTZ(0);
}

void TCameraView::onTiltChange()
{
    // Undoes the mirroring of setTilt: slider 0 with limits -20 and 90 is tilt 70 again.
    if (Ftilts)
        Ftilt = maxtilt - sliderValue(Ftilts) + mintilt;
    sendPTZ(1);
}

void TCameraView::onZoomChange()
{
    if (Fzooms)
        Fzoom = sliderValue(Fzooms);
    sendPTZ(2);
}

void TCameraView::showControls()
{
    makeControls();
    SelectCamI->setVisible(allowselect);
    // Each slider goes by its own path, even where ptzpath does the sending.
    Fzooms->setVisible(!Fzoompath.isEmpty());
    Fpans->setVisible(!Fpanpath.isEmpty());
    Ftilts->setVisible(!Ftiltpath.isEmpty());
    // The controls and picture layers are siblings, so the controls are brought to the front to
    // stay visible and take the mouse.
    for (QWidget* w : {static_cast<QWidget*>(Fzooms), static_cast<QWidget*>(Fpans),
             static_cast<QWidget*>(Ftilts), SelectCamI})
        w->raise();
    hidden = false;
    hidetimer->start();
}

void TCameraView::hideControls()
{
    if (Fzooms) {
        for (QWidget* w : {static_cast<QWidget*>(Fzooms), static_cast<QWidget*>(Fpans),
                 static_cast<QWidget*>(Ftilts), SelectCamI})
            w->hide();
    }
    hidden = true;
    hidetimer->stop();
}

void TCameraView::onHideTimer()
{
    // Compared in whole seconds: 3999 ms counts as 3 and keeps the controls, 4000 ms hides them at
    // the next tick.
    if (!hidden && (Clock().elapsedMs() - lastactive) / 1000 >= kHideAfterMs / 1000)
        hideControls();
}

void TCameraView::ViewMouseUp(QPointF pos)
{
    lastMouse_ = pos;
    // The tap waits a second so that a double click can still cancel it. Another tap in that time
    // restarts the wait, and the later position counts.
    clickTimer_->start(1000);
}

void TCameraView::MouseClick()
{
    const qint64 now = Clock().elapsedMs();
    if (lastdoubleclick != 0 && now - lastdoubleclick < 1000) {
        // A second tap: in full screen it leaves, as a double click does.
        if (inFullScreen && inFullScreen()) {
            lastdoubleclick = 0;
            MouseDblClick();
        }
        return;
    }
    lastdoubleclick = now;
    lastactive = now;
    // The first tap only brings up the controls; a tap moves the camera only while they are
    // showing.
    if (hidden) {
        showControls();
        return;
    }
    if (Fcenterpath.isEmpty())
        return;
    // In the camera's own pixels, whatever size the picture was decoded at.
    if (const auto p = CenterClickPoint(lastMouse_, pictureRect_, sourceSize_))
        sendCommand(CenterPathFor(Fcenterpath, *p), QString(), QString());
}

void TCameraView::MouseDblClick()
{
    lastactive = Clock().elapsedMs();
    lastdoubleclick = 0;
    // The first click of the pair has already started the tap timer; left running, it would show
    // the controls or move the camera after the double click.
    clickTimer_->stop();
    if (onDoubleClick)
        onDoubleClick(this);
}

void TCameraView::SelectCam()
{
    lastactive = Clock().elapsedMs();
    makeControls();
    // makeControls puts nothing but a TCameraSelectIcon into SelectCamI, which is what makes this
    // cast valid.
    auto* icon = static_cast<TCameraSelectIcon*>(SelectCamI);
    if (Fselected) {
        // Flag and icon change before the callback runs, so it already finds the new state.
        Fselected = false;
        icon->setPicture(QStringLiteral("camfull"));
        if (onEndSelect)
            onEndSelect(this);
    } else {
        Fselected = true;
        icon->setPicture(QStringLiteral("camnormal"));
        if (onBeginSelect)
            onBeginSelect(this);
    }
}

QSize TCameraView::shownPixels() const
{
    // In device pixels: a place of 400 x 300 at a ratio of 2 asks the decoder for 800 x 600.
    return (pictureRect_.size() * devicePixelRatioF()).toSize();
}

void TCameraView::doLayout()
{
    // Comes first because the layers, the decoder's size and the mapping of clicks all use this
    // rectangle.
    pictureRect_ = CameraPictureRect(QSizeF(size()), QSize(Fcsizex, Fcsizey));
    placePicture();
    decoder_->setShownSize(shownPixels());
    // A list lays its cells out as it scrolls: a view may have come into sight or left it.
    updateStream();
    placeControls();
    update();
}

void TCameraView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    doLayout();
}

void TCameraView::setCornerClip(const QRectF& outline, double radius)
{
    outline_ = outline;
    radius_ = std::max(0.0, radius);
    // With rounded corners, what lies behind them shows.
    setAttribute(Qt::WA_OpaquePaintEvent, radius_ == 0);
    placePicture();
    update();
}

void TCameraView::placePicture()
{
    // A list lays its cells out again as it scrolls: only a change is worked out anew.
    const Placement now {size(), pictureRect_, outline_, radius_, image_.isNull()};
    if (now == placed_)
        return;
    // Placement has to hold everything the code below depends on. A new input that is missing from
    // it would leave layers and corners as they were when it changes.
    placed_ = now;
    const QRect place = pictureRect_.toAlignedRect() & rect();
    cornerClip_ = QPainterPath();
    cornerPixels_ = QRegion();
    corners_.clear();
    if (radius_ == 0) {
        placeLayers(place);
        return;
    }
    cornerClip_.addRoundedRect(outline_, radius_, radius_);
    // The outline may reach beyond the view; cut to the view's rectangle, a corner lying outside
    // stays square.
    cornerClip_ = cornerClip_.intersected([this] {
        QPainterPath all;
        all.addRect(QRectF(rect()));
        return all;
    }());
    // The layers keep the pixels wholly inside the outline's straight parts; the corner squares
    // and any pixel the outline cuts are the view's.
    const QRect inner(QPoint(int(std::ceil(outline_.left())), int(std::ceil(outline_.top()))),
        QPoint(int(std::floor(outline_.right())) - 1, int(std::floor(outline_.bottom())) - 1));
    // For an outline of 400 x 300 at the origin with radius 8, inner is the whole area and 8 x 8
    // squares at x 0 and 392, y 0 and 292 are taken out of it.
    QRegion kept = QRegion(place) & QRegion(inner);
    const int r = int(std::ceil(radius_));
    for (const QPoint& corner : {inner.topLeft(), QPoint(inner.right() - r + 1, inner.top()),
             QPoint(inner.left(), inner.bottom() - r + 1),
             QPoint(inner.right() - r + 1, inner.bottom() - r + 1)})
        kept -= QRegion(QRect(corner, QSize(r, r)));
    cornerPixels_ = QRegion(place) - kept;
    // The cover stays empty here and is drawn when the piece is first painted. Clearing corners_
    // above throws away covers made for the old outline.
    for (const QRect& piece : cornerPixels_)
        corners_.push_back({piece, QImage()});
    placeLayers(kept);
}

void TCameraView::placeLayers(const QRegion& kept)
{
    size_t n = 0;
    if (!image_.isNull()) {
        // One layer for each rectangle of the region. A picture filling a rounded view gives
        // three: the strip between the upper corners, the full-width middle and the strip between
        // the lower corners.
        for (const QRect& r : kept) {
            if (n == layers_.size()) {
                layers_.push_back(new TCameraPictureLayer(this));
                layers_.back()->lower(); // beneath the controls
            }
            TCameraPictureLayer* layer = layers_[n++];
            layer->setGeometry(r);
            // The whole picture's place, seen from this layer's corner, so the parts drawn by
            // neighbouring layers join exactly. setGeometry has to come first, as setTarget reads
            // the layer's size.
            layer->setTarget(pictureRect_.translated(-r.topLeft()));
            layer->setPicture(image_);
            layer->show();
        }
    }
    // Layers left over are hidden and kept for a later layout. Without a picture this hides all of
    // them, and the view's icon shows.
    for (; n < layers_.size(); ++n)
        layers_[n]->hide();
}

void TCameraView::paintCorners(QPainter& p, const QRegion& dirty)
{
    const double dpr = devicePixelRatioF();
    for (Corner& c : corners_) {
        if (!dirty.intersects(c.place))
            continue;
        // How much of each pixel the outline covers, worked out once per place and scale.
        if (c.cover.isNull() || c.cover.devicePixelRatio() != dpr) {
            // Sized in device pixels, 16 x 16 for an 8 x 8 piece at a ratio of 2, while the ratio
            // set below lets the drawing go on in view units.
            c.cover = QImage(c.place.size() * dpr, QImage::Format_ARGB32_Premultiplied);
            c.cover.setDevicePixelRatio(dpr);
            c.cover.fill(Qt::transparent);
            QPainter q(&c.cover);
            q.setRenderHint(QPainter::Antialiasing);
            q.translate(-c.place.topLeft());
            q.fillPath(cornerClip_, Qt::white);
        }
        // The picture's few pixels here over black, cut to the outline and laid over what lies
        // behind: filling the outline with a brush of the whole picture would convert all of it
        // on every paint.
        QImage piece(c.cover.size(), QImage::Format_ARGB32_Premultiplied);
        piece.setDevicePixelRatio(dpr);
        piece.fill(Qt::black);
        {
            QPainter q(&piece);
            q.setRenderHint(QPainter::SmoothPixmapTransform);
            q.drawImage(pictureRect_.translated(-c.place.topLeft()), image_);
            // Multiplies the picture by the cover's opacity: a pixel the outline covers by half
            // ends up half transparent and mixes with what lies behind the view.
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(QPointF(0, 0), c.cover);
        }
        p.drawImage(c.place.topLeft(), piece);
    }
}

void TCameraView::paintEvent(QPaintEvent* e)
{
    // painted_ is set at the first paint even when no stream is wanted yet; a later Connect then
    // starts one without waiting for another paint.
    if (!std::exchange(painted_, true) && streamWanted_) {
        // Started after this paint, not inside it.
        QMetaObject::invokeMethod(
            this, [this] { updateStream(); }, Qt::QueuedConnection);
    }
    QPainter p(this);
    const QRectF all(rect());
    const bool rounded = radius_ > 0;
    if (rounded) {
        // Only the corners the frame rounds are cut; what lies outside shows the frame's
        // background, drawn smooth.
        p.setRenderHint(QPainter::Antialiasing);
        // The corner pieces of a picture bring their own black.
        const QRegion black = image_.isNull() ? e->region() : e->region() - cornerPixels_;
        // The corner pixels are left out when there is a picture, since black beneath the
        // half-transparent pixels of the curve would darken the edge.
        if (!black.isEmpty()) {
            p.setClipRegion(black);
            p.fillPath(cornerClip_, Qt::black);
            p.setClipping(false);
        }
    } else {
        p.fillRect(all, Qt::black);
    }
    if (image_.isNull()) {
        const QImage icon = TLocalImages::getResourceImage(QStringLiteral("IM221"));
        if (!icon.isNull()) {
            // A third of the shorter side, 48 at most: a 90 x 60 view gets an icon of 20.
            const double s = std::min(48.0, std::min(all.width(), all.height()) / 3);
            p.setOpacity(0.35);
            p.drawImage(QRectF(all.center().x() - s / 2, all.center().y() - s / 2, s, s), icon);
            p.setOpacity(1);
        }
        return;
    }
    if (!rounded)
        return; // the layer shows the picture
    // The picture's rounded corners; the layer shows the rest of it.
    paintCorners(p, e->region());
}

void TCameraView::mouseMoveEvent(QMouseEvent* e)
{
    lastMouse_ = e->position();
    QWidget::mouseMoveEvent(e);
}

void TCameraView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The release that ends a double click is part of it, not a tap of its own.
    if (std::exchange(swallowRelease_, false))
        return;
    ViewMouseUp(e->position());
}

void TCameraView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Qt sends press, release, double click, release. Unless the last one is swallowed it would
    // start the tap timer again, just after MouseDblClick stopped it.
    swallowRelease_ = true;
    MouseDblClick();
}
