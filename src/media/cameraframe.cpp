/*
 * Turns option text into settings for a set of camera views and decides which of them show and
 * where. viewType, selectedcam, seqcamnr and fulls hold the state; the options, the sequence
 * timer, selection and the double click change it and then run makeLayout(). That asks
 * CameraFrameLayout() for one rectangle per view, hides views with an empty one and places the
 * others under the parent that host() names, this frame or the full-screen window. Connect(),
 * didShow() and similar calls go to all views, hidden ones included.
 */
#include "media/cameraframe.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/text.h"
#include "media/cameraview.h"
#include "model/theme.h"

#include <cmath>

std::vector<QRect> CameraFrameLayout(
    int viewType, int count, int selectedcam, int seqcamnr, const QRect& area)
{
    // Default rectangles are empty, which makeLayout() takes as hidden, so only the shown cameras
    // need filling in.
    std::vector<QRect> r(size_t(std::max(0, count)));
    if (count <= 0)
        return r;
    if (viewType == 4 && selectedcam >= 1 && selectedcam <= count) {
        r[size_t(selectedcam - 1)] = area;
    } else if (viewType == 4) {
        // The right and bottom quarters take the remainder of an odd size: 301 wide splits into
        // 150 and 151, with no gap.
        const int w1 = area.width() / 2, h1 = area.height() / 2;
        const QRect q[4] = {
            QRect(area.x(), area.y(), w1, h1),
            QRect(area.x() + w1, area.y(), area.width() - w1, h1),
            QRect(area.x(), area.y() + h1, w1, area.height() - h1),
            QRect(area.x() + w1, area.y() + h1, area.width() - w1, area.height() - h1),
        };
        for (int i = 0; i < std::min(4, count); ++i)
            r[size_t(i)] = q[i];
    } else if (viewType == 2 && seqcamnr >= 1 && seqcamnr <= count) {
        r[size_t(seqcamnr - 1)] = area;
    } else {
        // Also the fallback for a sequence number outside 1 .. count, so some camera is shown.
        r[0] = area;
    }
    return r;
}

TCameraFrame::TCameraFrame(const TzarvoCellKit& kit, std::shared_ptr<TCameraStreams> streams, QWidget* parent)
    : QWidget(parent)
    , kit(kit)
    , streams_(std::move(streams))
{
    setObjectName(QStringLiteral("panelstylenb"));
    const int scheme = kit.theme.colorScheme();
    roundedcorners = kit.theme.designOne() && scheme != 5 && scheme != 6 ? 21 : 0;
    sti = new TzTimer(this);
    sti->setInterval(3000);
    connect(sti, &TzTimer::timeout, this, [this] { seqTimer(); });
    // One view exists from the start and setCameraCount() never goes below one, so the layout has
    // a first camera to place.
    cams.push_back(makeView());
    makeLayout();
}

TCameraFrame::~TCameraFrame()
{
    // The views come back from the full-screen window before they go with the frame.
    if (fulls)
        endFullScreen();
}

TCameraView* TCameraFrame::makeView()
{
    auto* v = new TCameraView(kit, streams_, this);
    v->hide();
    v->allowselect = fallowSelect;
    v->onDoubleClick = [this](TCameraView*) { MouseDblClick(); };
    v->onBeginSelect = [this](TCameraView* view) { BeginSelect(view); };
    v->onEndSelect = [this](TCameraView* view) { EndSelect(view); };
    v->inFullScreen = [this] { return fulls; };
    return v;
}

TCameraView* TCameraFrame::getCamera(int nr) const
{
    return nr >= 1 && nr <= count() ? cams[size_t(nr - 1)] : nullptr;
}

void TCameraFrame::setCameraCount(int n)
{
    // Every view brings a reader thread and timers.
    n = std::clamp(n, 1, kMaxCameras);
    if (n == count())
        return;
    while (count() < n) {
        TCameraView* v = makeView();
        if (fulls)
            v->setParent(host());
        cams.push_back(v);
    }
    // Views go from the end, so the remaining cameras keep their numbers; cutting 6 to 4 with
    // camera 5 selected clears the selection.
    while (count() > n) {
        delete cams.back();
        cams.pop_back();
    }
    if (selectedcam > n)
        selectedcam = -1;
    if (seqcamnr > n)
        seqcamnr = 1;
    makeLayout();
}

void TCameraFrame::setAllowSelect(bool on)
{
    fallowSelect = on;
    for (TCameraView* v : cams)
        v->allowselect = on;
}

// Items apply from left to right, and only viewType starts over; other settings keep earlier
// values unless named again. A count must precede the items of the cameras it adds: with one view,
// an item for CAM03 is dropped unless SCC=3 or more came before it.
void TCameraFrame::setExtra(const QString& e)
{
    viewType = 1;
    for (const QString& item : SplitDelimited(QLatin1Char(','), e)) {
        const QStringList parts = SplitDelimited(QLatin1Char('='), item);
        if (parts.size() < 2)
            continue;
        QString key = parts[0];
        const QString value = parts[1];
        int camnr = 1;
        if (key.startsWith(QLatin1String("CAM"))) {
            // CAM07url is option url of camera 7; CAM00 counts as camera 1, as does an item
            // without the prefix.
            const QString nr = key.mid(3, 2);
            if (nr.size() != 2 || !nr[0].isDigit() || !nr[1].isDigit())
                continue; // not addressed to any camera
            camnr = std::max(1, nr.toInt());
            key = key.mid(5);
        }
        // The value is not looked at. The count becomes exactly four, so a larger set loses the
        // cameras above 4.
        if (key == QLatin1String("QUAD")) {
            setCameraCount(4);
            viewType = 4;
            continue;
        }
        if (key == QLatin1String("CSEL")) {
            setAllowSelect(true);
            continue;
        }
        if (key == QLatin1String("SCC")) {
            bool ok = false;
            const int n = value.trimmed().toInt(&ok);
            if (ok)
                setCameraCount(n);
            continue;
        }
        if (key == QLatin1String("SEQ")) {
            // A period of 0 would switch without pause.
            seqTime = std::max(1.0, ParseFloatDef(value, 3));
            viewType = 2;
            continue;
        }
        TCameraView* v = getCamera(camnr);
        if (!v)
            continue;
        auto number = [&](double def) { return ParseFloatDef(value, def); };
        if (key == QLatin1String("username"))
            v->setUsername(HexToUTF8String(value));
        else if (key == QLatin1String("password"))
            v->setPassword(HexToUTF8String(value));
        else if (key == QLatin1String("refresh"))
            v->setRefreshtime(number(3));
        else if (key == QLatin1String("url"))
            v->setUrl(HexToUTF8String(value));
        else if (key == QLatin1String("urlex"))
            v->setUrlex(HexToUTF8String(value));
        else if (key == QLatin1String("rtspurl"))
            v->setRTSPurl(HexToUTF8String(value));
        else if (key == QLatin1String("rtspurlex"))
            v->setRTSPurlex(HexToUTF8String(value));
        else if (key == QLatin1String("size"))
            v->setCsize(value);
        else if (key == QLatin1String("image-path"))
            v->FimagePath = HexToUTF8String(value);
        else if (key == QLatin1String("info-path"))
            v->Finfopath = HexToUTF8String(value);
        else if (key == QLatin1String("center-path"))
            v->Fcenterpath = HexToUTF8String(value);
        else if (key == QLatin1String("pan-path"))
            v->Fpanpath = HexToUTF8String(value);
        else if (key == QLatin1String("tilt-path"))
            v->Ftiltpath = HexToUTF8String(value);
        else if (key == QLatin1String("zoom-path"))
            v->Fzoompath = HexToUTF8String(value);
        else if (key == QLatin1String("ptz-path"))
            v->ptzpath = HexToUTF8String(value);
        else if (key == QLatin1String("ptz-payload"))
            v->ptzpayload = HexToUTF8String(value);
        else if (key == QLatin1String("ptz-method"))
            v->ptzmethod = value;
        else if (key == QLatin1String("pan-min"))
            v->minpan = number(-100);
        else if (key == QLatin1String("pan-max"))
            v->maxpan = number(100);
        else if (key == QLatin1String("tilt-min"))
            v->mintilt = number(-100);
        else if (key == QLatin1String("tilt-max"))
            v->maxtilt = number(100);
        else if (key == QLatin1String("zoom-min"))
            v->minzoom = number(-100);
        else if (key == QLatin1String("zoom-max"))
            v->maxzoom = number(100);
        else if (key == QLatin1String("ZCS")) {
            if (value == QLatin1String("0"))
                v->neverZCS = true;
        } else if (key == QLatin1String("tilt-inv")) {
            if (value == QLatin1String("1"))
                v->tiltInv = true;
        } else if (key == QLatin1String("noWarning"))
            v->warning = false;
        else if (key == QLatin1String("demonr"))
            v->demonr = SafeStrToInt(value, 0);
        else if (key == QLatin1String("forceUDP"))
            v->rtsptcp = value != QLatin1String("1");
    }
    if (viewType == 2) {
        // A running timer is left alone, so applying options again does not put off the next
        // switch. The first switch comes after 3 seconds and seqTimer() then sets the chosen
        // period: with SEQ=10 the gaps are 3, 10, 10.
        if (!sti->isActive())
            sti->start(3000);
    } else {
        sti->stop();
    }
    makeLayout();
}

void TCameraFrame::seqTimer()
{
    if (viewType != 2) {
        sti->stop();
        return;
    }
    sti->start(int(std::lround(seqTime * 1000)));
    seqcamnr = seqcamnr >= count() ? 1 : seqcamnr + 1;
    makeLayout();
}

QWidget* TCameraFrame::host() const
{
    IzarvoFullScreen* form = kit.fullScreen;
    return fulls && form ? form->contentHost() : const_cast<TCameraFrame*>(this);
}

void TCameraFrame::makeLayout()
{
    QWidget* owner = host();
    const QRect area = fulls ? owner->rect().adjusted(10, 10, -10, -10)
        : roundedcorners > 0 ? rect()
                             : rect().adjusted(10, 10, -10, -10);
    const std::vector<QRect> place = CameraFrameLayout(viewType, count(), selectedcam, seqcamnr, area);
    const double radius = !fulls && roundedcorners >= 2 ? roundedcorners : 0;
    for (int i = 0; i < count(); ++i) {
        TCameraView* v = cams[size_t(i)];
        // setParent() hides a widget, so it is called only on a real move, and show() below brings
        // the view back.
        if (v->parentWidget() != owner)
            v->setParent(owner);
        const QRect& r = place[size_t(i)];
        if (r.isEmpty()) {
            v->hide();
            continue;
        }
        v->setGeometry(r);
        // The clip is the whole area in the view's own coordinates, so a quad rounds only its
        // outer corners: in an area of 300 x 200 at the origin, the last view sits at 150, 100 and
        // its clip starts at -150, -100.
        v->setCornerClip(QRectF(area.translated(-r.topLeft())), radius);
        v->show();
        v->doLayout();
    }
    if (fulls) {
        // Views moved into the window are stacked above its earlier children and would cover the
        // button.
        if (IzarvoFullScreen* form = kit.fullScreen)
            form->closeButton()->raise();
    }
}

void TCameraFrame::doLayout()
{
    makeLayout();
}

void TCameraFrame::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // While full screen the views live in the other window, whose resize runs makeLayout() through
    // the callback given to enter().
    if (!fulls)
        makeLayout();
}

void TCameraFrame::BeginSelect(TCameraView* view)
{
    const auto it = std::find(cams.begin(), cams.end(), view);
    if (it == cams.end())
        return;
    // Enlarges the view in a quad only; CameraFrameLayout() ignores the selection for other view
    // types.
    selectedcam = int(it - cams.begin()) + 1;
    makeLayout();
}

void TCameraFrame::EndSelect(TCameraView*)
{
    selectedcam = -1;
    makeLayout();
    update();
}

void TCameraFrame::MouseDblClick()
{
    IzarvoFullScreen* form = kit.fullScreen;
    if (!form)
        return;
    if (!fulls) {
        // Set before enter(), because the window may resize during that call and run the relayout,
        // and host() must name the window by then.
        fulls = true;
        // The window keeps these callbacks, so a guarded pointer covers a frame that is gone by
        // the time they run.
        QPointer<TCameraFrame> self(this);
        form->enter(
            this,
            [self] {
                if (self)
                    self->endFullScreen();
            },
            [self] {
                if (self)
                    self->makeLayout();
            });
    } else {
        fulls = false;
        makeLayout(); // the views come home before the window hides
        form->leave(this);
    }
    // Needed even after enter(): a window already at screen size gets no resize event and so runs
    // no relayout.
    makeLayout();
    update();
}

void TCameraFrame::endFullScreen()
{
    // The test keeps a second exit request from toggling back into full screen.
    if (fulls)
        MouseDblClick();
}

std::vector<int> TCameraFrame::shownCameras() const
{
    std::vector<int> shown;
    // isHidden() reads the view's own state, so the answer holds while the frame or its window is
    // not on screen.
    for (int i = 0; i < count(); ++i)
        if (!cams[size_t(i)]->isHidden())
            shown.push_back(i + 1);
    return shown;
}

void TCameraFrame::Connect()
{
    for (TCameraView* v : cams)
        v->Connect();
}

void TCameraFrame::didShow()
{
    for (TCameraView* v : cams)
        v->didShow();
}

void TCameraFrame::willHide()
{
    for (TCameraView* v : cams)
        v->willHide();
}

void TCameraFrame::pauseDemoVideo()
{
    for (TCameraView* v : cams)
        v->pauseDemoVideo();
}

void TCameraFrame::showDemoVideo()
{
    for (TCameraView* v : cams)
        v->showDemoVideo();
}
