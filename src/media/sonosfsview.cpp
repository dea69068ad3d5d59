/*
 * Fills its parent with a player: cover art, title lines, a seek bar, the controls, and two panels
 * of favourites and rooms that slide in from the sides. processJson merges a status into the state
 * and the model, and refreshes just the parts it reports as taken; a timer moves the position on
 * in between. Taps first report activity to the opener, which may delete the view, so handlers
 * check that they still exist before going on. Commands go out through the kit's values, and
 * setOpener has to come first because they carry the player's id it stores.
 */
#include "media/sonosfsview.h"

#include "base/clock.h"
#include "media/playercontrols.h"
#include "media/playerwidgets.h"
#include "model/theme.h"
#include "pages/flexlabel.h"
#include "pages/zlabel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSlideMs = 300;
constexpr int kRowAnimationMs = 200;
constexpr int kFavouriteRowHeight = 50;
constexpr int kRoomRowHeight = 100;
// A room outside the group shows only its check mark and name and needs half the height of one
// with mute and volume.
constexpr int kRoomRowHeightOut = 50;
// The dots of the seek track.
constexpr int kSeekDot = 10;
constexpr TAlphaColor kRowLine = 0x33000000;
constexpr TAlphaColor kOwnRoomCheck = 0xFFBBBBBB;

// Sizes are given in design units and multiplied by the theme's scale: 18 at a scale of 1.5 asks
// for 27.
QFont playerFont(const TzarvoTheme& theme, double size)
{
    QFont f = theme.newCellFont();
    setDesignFontSize(f, size * theme.scale());
    return f;
}

// Makes one tile of the seek track: a dot of 10 pixels followed by 4 transparent ones, so that
// repeating it sets a dot every 14 pixels. When the picture cannot be had, a plain circle of the
// same size takes its place.
QImage dotTile(TAlphaColor colour)
{
    const QImage dot = PlayerPicture(QStringLiteral("sonosseekbar"), colour);
    QImage tile(kSeekDot + 4, kSeekDot, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    if (dot.isNull()) {
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(colour));
        p.drawEllipse(QRectF(0, 0, kSeekDot, kSeekDot));
        return tile;
    }
    QPainter p(&tile);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(0, 0, kSeekDot, kSeekDot), dot);
    return tile;
}

} // namespace

// --- seek bar ---

TzPlayerSeekBar::TzPlayerSeekBar(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void TzPlayerSeekBar::setFraction(double f)
{
    // Values out of range are pulled to the nearer end, 1.2 to 1, and an unchanged fraction costs
    // no repaint.
    f = std::clamp(f, 0.0, 1.0);
    if (f == fraction_)
        return;
    fraction_ = f;
    update();
}

void TzPlayerSeekBar::setColours(TAlphaColor track, TAlphaColor progress)
{
    track_ = track;
    progress_ = progress;
    // The tiles are made here once per colour change, so painting only has to repeat them.
    trackTile_ = QPixmap::fromImage(dotTile(track));
    progressTile_ = QPixmap::fromImage(dotTile(progress));
    update();
}

void TzPlayerSeekBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int y = (height() - kSeekDot) / 2;
    const QRect track(0, y, width(), kSeekDot);
    p.drawTiledPixmap(track, trackTile_);
    // The progress is painted over the full track with a tile of the same width, so its dots cover
    // the track's dots as long as both start at the same left edge.
    const QRect done = PlayerProgressRect(track, fraction_);
    if (!done.isEmpty())
        p.drawTiledPixmap(done, progressTile_);
}

void TzPlayerSeekBar::mousePressEvent(QMouseEvent* e)
{
    pressed_ = e->button() == Qt::LeftButton;
    // Accepted so that the press does not travel on to the view behind the bar.
    e->accept();
}

void TzPlayerSeekBar::mouseReleaseEvent(QMouseEvent* e)
{
    const bool tap = pressed_ && e->button() == Qt::LeftButton;
    pressed_ = false;
    e->accept();
    // The seek happens on release, at the place of the release. The callback comes last because it
    // can end in the deletion of the view and this bar with it.
    if (tap && onSeek)
        onSeek(e->position().x());
}

// --- rows ---

TfavplItem::TfavplItem(QWidget* parent, TSonosFSView* view, const TPlayerFavourite& e)
    : TzTapTarget(parent)
    , entry(e)
    , fs(view)
{
    setHitTest(true);
    setFixedHeight(kFavouriteRowHeight);
    onClick = [this] { onClickItem(); };
}

void TfavplItem::layout(int w)
{
    resize(w, kFavouriteRowHeight);
    update();
}

void TfavplItem::UserActive()
{
    if (fs)
        fs->UserActive();
}

void TfavplItem::onClickItem()
{
    if (fs)
        fs->onFavPlClick(this);
}

void TfavplItem::paintEvent(QPaintEvent*)
{
    if (!fs)
        return;
    const TPlayerFullColours& c = fs->colours;
    QPainter p(this);
    p.fillRect(rect(), ToQColor(c.bg1));
    // The dividing line leaves 50 pixels free on either side, 300 in a row 400 wide, and vanishes
    // in rows of 100 or less.
    p.fillRect(QRect(50, height() - 1, std::max(0, width() - 100), 1), ToQColor(kRowLine));
    // Icon numbers other than 1 and 2 have no picture; the name keeps its place, so the names stay
    // aligned.
    const QString pic = entry.icon == 1 ? QStringLiteral("sonosfavorite")
        : entry.icon == 2               ? QStringLiteral("sonosqueue")
                                        : QString();
    if (!pic.isEmpty()) {
        const QImage img = PlayerPicture(pic, c.fg3);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!img.isNull())
            p.drawImage(QRect(60, 5, 40, 40), img);
    }
    PaintLabelText(p, QRect(100, 0, std::max(0, width() - 160), height()), entry.name,
        playerFont(fs->kit.theme, 18), c.fg3, Qt::AlignLeft | Qt::AlignVCenter, false);
}

TgroupItem::TgroupItem(QWidget* parent, TSonosFSView* view, const TPlayerRoom& r)
    : QWidget(parent)
    , room(r)
    , fs(view)
{
    setAttribute(Qt::WA_NoSystemBackground);
    incButton = new TzPlayerButton(this);
    incButton->onClick = [this] { onClickEnable(); };
    muteButton = new TzPlayerButton(this);
    muteButton->onClick = [this] { onClickMute(); };
    vslider = new TzPlayerSlider(this);
    if (fs)
        vslider->setStyleName(PlayerSliderStyle(fs->kit.theme.designOne(), fs->kit.theme.colorScheme()));
    // This also fires when layout() sets the known volume; onSliderChange tells the two apart by
    // laying_.
    connect(vslider, &QSlider::valueChanged, this, [this] { onSliderChange(); });
    const TAlphaColor tint = fs ? fs->colours.fg3 : 0;
    // The first room has a check mark of its own colour because it cannot be taken out of the
    // group: onClickEnable ignores it.
    incButton->setTint(room.first ? kOwnRoomCheck : tint);
    muteButton->setTint(tint);
    setFixedHeight(room.inGroup ? kRoomRowHeight : kRoomRowHeightOut);
    if (room.first)
        setFirst();
}

TgroupItem::~TgroupItem() = default;

void TgroupItem::setFirst()
{
    room.first = true;
    incButton->setTint(kOwnRoomCheck);
}

bool TgroupItem::animating() const
{
    return heightAni_ && heightAni_->state() == QAbstractAnimation::Running;
}

void TgroupItem::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // layout() changes the row's height itself, so a resize during its run must not start another
    // one.
    if (!laying_)
        layout(width());
}

// Brings the row in line with its room entry. It runs after each change of the entry, on a resize
// and at the end of the height animation.
void TgroupItem::layout(int w)
{
    laying_ = true;
    incButton->setPicture(room.inGroup ? QStringLiteral("sonoscheckon") : QStringLiteral("sonoscheckoff"));
    incButton->place(QRect(60, 10, 30, 30));
    muteButton->setPicture(room.muted ? QStringLiteral("sonosmute") : QStringLiteral("sonosspeaker"));
    muteButton->place(QRect(105, 45, 40, 40));
    vslider->setGeometry(150, 50, std::max(0, w - 250), 30);
    // Mute and volume appear only in a row at its full, settled height; while it grows or shrinks
    // they would be cut off by its edge.
    const bool controls = room.inGroup && !animating();
    muteButton->setVisible(controls);
    vslider->setVisible(controls);
    // Placing the slider on the room's volume sends nothing: the value is the known one.
    if (!vslider->isSliderDown())
        vslider->setValue(room.volume);
    // During the animation the height belongs to it; setting the final one here would make the row
    // jump.
    if (!animating())
        setFixedHeight(room.inGroup ? kRoomRowHeight : kRoomRowHeightOut);
    // Cleared only now, so that neither the slider's value nor the height set above counts as
    // something the user did or starts another layout.
    laying_ = false;
    update();
}

void TgroupItem::paintEvent(QPaintEvent*)
{
    if (!fs)
        return;
    const TPlayerFullColours& c = fs->colours;
    QPainter p(this);
    p.fillRect(rect(), ToQColor(c.bg1));
    p.fillRect(QRect(50, height() - 1, std::max(0, width() - 100), 1), ToQColor(kRowLine));
    PaintLabelText(p, QRect(110, 0, std::max(0, width() - 170), 50), room.name, playerFont(fs->kit.theme, 18),
        c.fg3, Qt::AlignLeft | Qt::AlignVCenter, false);
}

void TgroupItem::UserActive()
{
    if (fs)
        fs->UserActive();
}

// Runs the height between the two given values in 200 ms; from 50 to 100 the row is 75 high at
// half time. The animation object is made on first use and kept for later ones.
void TgroupItem::animateHeight(int from, int to)
{
    if (!heightAni_) {
        heightAni_ = new QVariantAnimation(this);
        heightAni_->setDuration(kRowAnimationMs);
        connect(heightAni_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { setFixedHeight(v.toInt()); });
        connect(heightAni_, &QVariantAnimation::finished, this, [this] { endani(); });
    }
    // Stopping an animation before its end does not emit finished in Qt, so endani runs only for a
    // change that ran its full course.
    heightAni_->stop();
    heightAni_->setStartValue(from);
    heightAni_->setEndValue(to);
    heightAni_->start();
}

void TgroupItem::endani()
{
    // The animation no longer counts as running here, so this pass fixes the final height and
    // brings back the mute button and slider of a room that joined.
    layout(width());
}

void TgroupItem::onClickEnable()
{
    // Reporting the activity may close the view and take this row with it.
    QPointer<TgroupItem> self(this);
    UserActive();
    if (!self || room.first || !fs)
        return;
    const bool join = !room.inGroup;
    // The row shows the new membership at once, without waiting for the player's answer.
    room.inGroup = join;
    // Started before layout(), which then sees a running animation, keeps the mute button and
    // slider hidden and leaves the height alone.
    animateHeight(join ? kRoomRowHeightOut : kRoomRowHeight, join ? kRoomRowHeight : kRoomRowHeightOut);
    layout(width());
    SendPlayerCommand(fs->kit.values, PlayerRoomGroupSend(fs->state.UDN, room.deviceId, join), fs);
    // Asks the opener to read the status again, since the change of the group is so far only
    // assumed here.
    fs->refreshMeta();
}

void TgroupItem::onClickMute()
{
    QPointer<TgroupItem> self(this);
    UserActive();
    if (!self || !fs)
        return;
    room.muted = !room.muted;
    layout(width());
    // The wanted state is sent, not a toggle, so the command says the same as the picture in the
    // row.
    SendPlayerCommand(fs->kit.values, PlayerRoomMuteSend(room.deviceId, room.muted), fs);
    fs->refreshMeta();
}

void TgroupItem::onSliderChange()
{
    // The value was set by layout(), not by a finger: nothing is reported or sent.
    if (laying_)
        return;
    QPointer<TgroupItem> self(this);
    UserActive();
    if (!self || !fs)
        return;
    const int v = PlayerSliderVolume(vslider->value());
    // Different slider positions may stand for the same volume; only a real change of the volume
    // sends a command.
    if (v == room.volume)
        return;
    room.volume = v;
    SendPlayerCommand(fs->kit.values, PlayerRoomVolumeSend(room.deviceId, v), fs);
    fs->refreshMeta();
}

// --- the view ---

TSonosFSView::TSonosFSView(const TzarvoCellKit& kit, QWidget* parent)
    : QWidget(parent)
    , kit(kit)
{
    setAttribute(Qt::WA_NoSystemBackground);
    colours = PlayerFullColours(kit.theme.designType(), kit.theme.colorScheme());
    // The view starts uncovered; a status that finds the player offline brings the covers up in
    // showCovers.
    state.online = true;

    BGfill = new TzRectangle(this);
    BGfill->setFill(colours.bg1);
    BGfill2 = new TzRectangle(this);
    if (colours.bandTop == colours.bandBottom)
        BGfill2->setFill(colours.bandTop);
    else
        BGfill2->setGradient(colours.bandTop, colours.bandBottom);
    midline = new TzRectangle(this);
    midline->setFill(colours.fg1b);
    midline2 = new TzRectangle(this);
    midline2->setFill(colours.fg1b);

    metaImage = new TzPlayerArt(this);
    seekImage = new TzPlayerSeekBar(this);
    seekImage->setColours(kit.theme.designOne() ? colours.fg3b : 0x33000000, colours.progress);
    seekImage->onSeek = [this](double x) { seekMouseUp(x); };

    controls = std::make_unique<TPlayerControls>(kit.values, this, state, this, true);
    controls->userActive = [this] { UserActive(); };
    controls->setSliderStyle(PlayerSliderStyle(kit.theme.designOne(), kit.theme.colorScheme()));
    controls->setColours(colours.fg1, colours.fg2);

    auto label = [this, &kit](double size, Qt::Alignment align, TAlphaColor colour) {
        auto* l = new TzLabel(this);
        l->setLabelFont(playerFont(kit.theme, size));
        l->setTextAlign(align);
        l->setFontColor(colour);
        return l;
    };
    groupsTitle1 = label(18, Qt::AlignCenter, colours.fg3);
    seekLabel1 = label(14, Qt::AlignLeft | Qt::AlignVCenter, colours.timeText);
    seekLabel2 = label(14, Qt::AlignRight | Qt::AlignVCenter, colours.timeText);
    seekLabel1->setText(QStringLiteral("0:00"));
    seekLabel2->setText(QStringLiteral("0:00"));
    auto flex = [this, &kit](double size) {
        auto* f = new TzFlexLabel(kit.theme, this);
        f->FLabelx->setLabelFont(playerFont(kit.theme, size));
        f->FLabelx->setFontColor(colours.fg3);
        f->centerIfFit = true;
        return f;
    };
    musicLabel1 = flex(24);
    musicLabel2 = flex(16);

    auto button = [this](const QString& picture, TAlphaColor tint, void (TSonosFSView::*handler)()) {
        auto* b = new TzPlayerButton(this);
        b->setPicture(picture);
        b->setTint(tint);
        b->onClick = [this, handler] { (this->*handler)(); };
        return b;
    };
    roomButton = button(QStringLiteral("sonosroom"), colours.fg4, &TSonosFSView::onRoomButtonClick);
    favplButton = button(QStringLiteral("sonosqueue"), colours.fg4, &TSonosFSView::onFavPLButtonClick);
    roomButton->setOpacity(0.5);
    favplButton->setOpacity(0.5);

    seekTimer = new TzTimer(this);
    // The interval matches the 1000 added to the position at each tick.
    seekTimer->setInterval(1000);
    connect(seekTimer, &TzTimer::timeout, this, [this] { updateSeekPositionTimer(); });
    seekTimer->start();

    // Builds one sliding panel, hidden at first, and hands back its scroll area and row list
    // through the two references.
    auto panel = [this](QScrollArea*& area, QVBoxLayout*& list) {
        auto* p = new TzRectangle(this);
        p->setFill(colours.bg1);
        // An open panel takes the taps meant for it, not the controls under it.
        p->setHitTest(true);
        area = new QScrollArea(p);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->viewport()->setAutoFillBackground(false);
        auto* content = new QWidget();
        list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(0);
        // The stretch stays the last entry and pushes the rows to the top; rebuildRows inserts in
        // front of it.
        list->addStretch(1);
        area->setWidget(content);
        // The list paints only its rows and the panel's fill shows below them. (A list that
        // claimed to have no background counted as opaque: the view under the panel showed
        // through below the last row.)
        content->setAutoFillBackground(false);
        // A finger drags the list; a tap still reaches the row under it.
        QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
        p->hide();
        return p;
    };
    popupPanel1 = panel(groupsLV, roomList_);
    popupPanel2 = panel(favplsLV, favList_);
    groupsTitle = new TzLabel(popupPanel1);
    groupsTitle->setLabelFont(playerFont(kit.theme, 18));
    groupsTitle->setTextAlign(Qt::AlignCenter);
    groupsTitle->setFontColor(colours.fg3);
    roomsSlide = new QPropertyAnimation(popupPanel1, "pos", this);
    favouritesSlide = new QPropertyAnimation(popupPanel2, "pos", this);
    for (QPropertyAnimation* a : {roomsSlide, favouritesSlide}) {
        a->setDuration(kSlideMs);
        a->setEasingCurve(QEasingCurve::OutCubic);
    }
    // The animation also finishes after sliding in, so the open state decides: only a panel that
    // has slid out is hidden.
    connect(favouritesSlide, &QPropertyAnimation::finished, this, [this] {
        if (!favouritesOpen())
            popupPanel2->hide();
    });
    connect(roomsSlide, &QPropertyAnimation::finished, this, [this] {
        if (!roomsOpen())
            popupPanel1->hide();
    });

    // Made after the panels so that they lie over them, and the exit button after the covers, so
    // that an unreachable player can still be left.
    offlineView1 = new TzPlayerCover(this, 0);
    offlineView2 = new TzPlayerCover(this, 0x40323232);
    exitButton = button(QStringLiteral("backx"), colours.fg3, &TSonosFSView::onExitButtonClick);
    showCovers();
    if (parent)
        setGeometry(parent->rect());
    doLayout();
}

TSonosFSView::~TSonosFSView()
{
    // Nothing may tick into a view that is being taken down, and the controls go while their
    // widgets still exist.
    seekTimer->stop();
    controls.reset();
    kit.values.RemoveAllSenders(this);
}

void TSonosFSView::setOpener(const TFullScreenPlayerRequest& r)
{
    photopage = r.photopage;
    state.UDN = r.UDN;
    endProc_ = r.endSonosFS;
    userActiveProc_ = r.userActive;
    refreshProc_ = r.RefreshValues;
}

// Cuts the ties to the opener. From then on activity, refreshes and the exit button lead nowhere,
// which lets the view outlast its opener until it is deleted.
void TSonosFSView::detachOpener()
{
    cell = nullptr;
    photopage = nullptr;
    endProc_ = nullptr;
    userActiveProc_ = nullptr;
    refreshProc_ = nullptr;
}

void TSonosFSView::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    doLayout();
}

void TSonosFSView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The constructor has already started the timer; this is for a view shown again after
    // hideEvent stopped it.
    if (!seekTimer->isActive())
        seekTimer->start();
}

void TSonosFSView::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Nothing moves on a player nobody sees.
    seekTimer->stop();
}

void TSonosFSView::doLayout()
{
    const int w = width();
    const int h = height();
    const TPlayerFullLayout l = PlayerFullLayout(w, h);
    BGfill->setGeometry(rect());
    BGfill2->setGeometry(l.band);
    midline->setGeometry(l.hline);
    midline2->setGeometry(l.vline);
    // An empty rectangle means the layout has no room for the cover art.
    metaImage->setVisible(!l.art.isEmpty());
    metaImage->setGeometry(l.art);
    musicLabel1->setGeometry(l.line1);
    musicLabel2->setGeometry(l.line2);
    musicLabel1->DoResize();
    musicLabel2->DoResize();
    seekImage->setGeometry(l.track);
    seekLabel1->setGeometry(l.elapsed);
    seekLabel2->setGeometry(l.remaining);
    groupsTitle1->setGeometry(l.groupName);
    controls->slider->setGeometry(l.slider);
    controls->muteButton->place(l.mute);
    controls->playButton->place(l.play);
    controls->prevButton->place(l.prev);
    controls->nextButton->place(l.next);
    controls->shuffleButton->place(l.shuffle);
    controls->repeatButton->place(l.repeat);
    roomButton->place(l.rooms);
    favplButton->place(l.favourites);
    exitButton->place(l.exit);

    // A closed panel is parked just outside the view, the rooms to the left and the favourites to
    // the right: in a view 800 wide they sit at -800 and 800.
    const bool roomsShown = roomsOpen();
    const bool favsShown = favouritesOpen();
    // While a panel slides, its position belongs to the animation, so only its size is adapted.
    if (roomsSlide->state() != QAbstractAnimation::Running)
        popupPanel1->setGeometry(l.roomsPanel.translated(roomsShown ? 0 : -w, 0));
    else
        popupPanel1->resize(l.roomsPanel.size());
    if (favouritesSlide->state() != QAbstractAnimation::Running)
        popupPanel2->setGeometry(l.favouritesPanel.translated(favsShown ? 0 : w, 0));
    else
        popupPanel2->resize(l.favouritesPanel.size());
    groupsTitle->setGeometry(60, 0, std::max(0, w - 120), 50);
    groupsLV->setGeometry(0, 50, w, std::max(0, popupPanel1->height() - 50));
    favplsLV->setGeometry(0, 50, w, std::max(0, popupPanel2->height() - 50));
    layoutRows();

    offlineView1->setGeometry(rect());
    offlineView2->setGeometry(l.darkCover);
    showSeekPosition();
    exitButton->raise();
}

void TSonosFSView::layoutRows()
{
    // The viewport's width leaves out a visible scroll bar, which the view's own width would not.
    const int w = favplsLV->viewport()->width();
    for (TfavplItem* r : favpl)
        r->layout(w);
    for (TgroupItem* r : groups)
        r->layout(groupsLV->viewport()->width());
}

void TSonosFSView::showCovers()
{
    offlineView1->setVisible(!state.online);
    offlineView2->setVisible(!state.online);
    if (!state.online) {
        offlineView1->raise();
        offlineView2->raise();
    }
    // Last in the order, so that the way out lies above the covers.
    exitButton->raise();
}

void TSonosFSView::updateStatus7String(const QString& s)
{
    controls->updateStatus7String(s);
}

// Takes one decoded status text. ApplyPlayerFullStatus says which parts the text carried, and the
// rest of the display is left as it is, so extended and basic statuses can follow each other in
// any order.
void TSonosFSView::processJson(const QString& s)
{
    // Whoever opens the view must show it first, or the first statuses are lost.
    if (isHidden())
        return;
    QPointer<TSonosFSView> self(this);
    state.updatingstatus = true;
    const TPlayerFullApplied a = ApplyPlayerFullStatus(state, model, s, Clock().elapsedMs());
    if (a.linesTaken) {
        musicLabel1->setText(model.line1);
        musicLabel2->setText(model.line2);
    }
    if (a.askImage)
        kit.values.getSonosImage(*a.askImage, this);
    // The view may have gone during the picture request, so no member is touched before this
    // check.
    if (!self)
        return;
    if (a.stateTaken) {
        showSeekPosition();
        controls->showState();
    }
    if (a.groupTaken) {
        groupsTitle1->setText(model.groupName);
        groupsTitle->setText(model.groupName);
    }
    if (a.favouritesTaken)
        rebuildFavourites();
    if (a.roomsTaken)
        rebuildRooms();
    showCovers();
    state.updatingstatus = false;
}

namespace {

// Replaces a panel's rows with one per entry, in order, between the list's update brackets.
template <typename Row, typename Entry>
void rebuildRows(QScrollArea* area, QVBoxLayout* list, std::vector<Row*>& rows,
    const std::vector<Entry>& entries, TSonosFSView* view)
{
    // Painting stays off until the caller has laid the rows out and turns it on again; otherwise
    // rows without their final size would flash up.
    area->widget()->setUpdatesEnabled(false);
    // A row may be in the middle of its own tap: it goes once that is over.
    for (Row* r : rows) {
        // Deletion waits for the event loop, so the old row is hidden and taken out of the list
        // now, or it would show among the new ones.
        r->hide();
        list->removeWidget(r);
        r->deleteLater();
    }
    rows.clear();
    for (const Entry& e : entries) {
        auto* r = new Row(area->widget(), view, e);
        // Inserted before the closing stretch: in an empty list the count is 1 and the row goes to
        // index 0, the next one to index 1.
        list->insertWidget(list->count() - 1, r);
        rows.push_back(r);
    }
}

} // namespace

void TSonosFSView::rebuildFavourites()
{
    rebuildRows(favplsLV, favList_, favpl, model.favourites, this);
    layoutRows();
    favplsLV->widget()->setUpdatesEnabled(true);
}

void TSonosFSView::rebuildRooms()
{
    rebuildRows(groupsLV, roomList_, groups, model.rooms, this);
    layoutRows();
    groupsLV->widget()->setUpdatesEnabled(true);
}

void TSonosFSView::parseImage(const QByteArray& data)
{
    const QImage img = DecodeCoverPicture(data);
    // Data that cannot be decoded leaves the previous picture in place.
    if (!img.isNull())
        metaImage->setPicture(img);
}

void TSonosFSView::showSeekPosition()
{
    // The position is corrected in the model itself, so ticks cannot run past the end: with a
    // length of 200000, a position of 200400 becomes 200000 and nothing remains. A length of zero
    // or less holds the position at 0.
    model.seekCurPos = std::clamp<qint64>(model.seekCurPos, 0, std::max<qint64>(model.seekMaxPos, 0));
    seekImage->setFraction(PlayerSeekFraction(model.seekCurPos, model.seekMaxPos));
    seekLabel1->setText(PlayerTimeText(model.seekCurPos));
    seekLabel2->setText(PlayerRemainingText(model.seekMaxPos - model.seekCurPos));
}

// Moves the position on by itself between statuses, and only while the player plays.
void TSonosFSView::updateSeekPositionTimer()
{
    if (!state.playing)
        return;
    model.seekCurPos += 1000;
    showSeekPosition();
}

void TSonosFSView::seekMouseUp(double x)
{
    QPointer<TSonosFSView> self(this);
    UserActive();
    if (!self)
        return;
    const std::optional<qint64> target
        = PlayerSeekTarget(model.seekMaxPos, state.can_seek, x, double(seekImage->width()));
    // No target means that this tap cannot seek; nothing is moved or sent.
    if (!target)
        return;
    // Set before the command goes out, so the bar follows the finger without waiting for a status.
    model.seekCurPos = *target;
    SendPlayerCommand(
        kit.values, PlayerSend(state.UDN, TPlayerCommand::Seek, QString::number(*target)), this);
    showSeekPosition();
}

bool TSonosFSView::favouritesOpen() const
{
    // The button's opacity doubles as the panel's state: 0.5 is closed, 1 is open, and 0.75 lies
    // between. Changing it for looks alone would open or close the panel as far as the code can
    // tell.
    return favplButton->opacity() > 0.75;
}

bool TSonosFSView::roomsOpen() const
{
    return roomButton->opacity() > 0.75;
}

// Moves a panel sideways along the top edge. It starts from the given position, wherever an
// interrupted slide had left the panel.
void TSonosFSView::slide(QPropertyAnimation* a, QWidget* panel, int from, int to)
{
    a->stop();
    a->setStartValue(QPoint(from, 0));
    a->setEndValue(QPoint(to, 0));
    panel->move(from, 0);
    a->start();
}

void TSonosFSView::onFavPLButtonClick()
{
    QPointer<TSonosFSView> self(this);
    UserActive();
    if (!self)
        return;
    if (favouritesOpen())
        hideFavPLView();
    else
        showFavPLView();
}

void TSonosFSView::onRoomButtonClick()
{
    QPointer<TSonosFSView> self(this);
    UserActive();
    if (!self)
        return;
    if (roomsOpen())
        hideRoomView();
    else
        showRoomView();
}

void TSonosFSView::showFavPLView()
{
    // One panel at a time is open; the other slides out while this one, raised above it, slides
    // in.
    if (roomsOpen())
        hideRoomView();
    popupPanel2->raise();
    exitButton->raise();
    // Marks the panel open before the layout and the slide, as both the finished handler and
    // doLayout go by it.
    favplButton->setOpacity(1);
    popupPanel2->show();
    layoutRows();
    slide(favouritesSlide, popupPanel2, width(), 0);
}

void TSonosFSView::hideFavPLView()
{
    // Closed from this moment, though still visible: the finished handler reads this and hides the
    // panel after the slide.
    favplButton->setOpacity(0.5);
    slide(favouritesSlide, popupPanel2, 0, width());
}

void TSonosFSView::showRoomView()
{
    if (favouritesOpen())
        hideFavPLView();
    popupPanel1->raise();
    // The panel just raised would otherwise cover the exit button.
    exitButton->raise();
    roomButton->setOpacity(1);
    popupPanel1->show();
    groupsTitle->setText(model.groupName);
    layoutRows();
    slide(roomsSlide, popupPanel1, -width(), 0);
    // The list's scroll bar settles only once the panel is shown.
    TzTimer::singleShot(5, this, [this] { showRoomViewD(); });
}

void TSonosFSView::showRoomViewD()
{
    // A scroll bar that appeared or vanished has changed the width left for the rows.
    layoutRows();
}

void TSonosFSView::hideRoomView()
{
    roomButton->setOpacity(0.5);
    slide(roomsSlide, popupPanel1, 0, -width());
}

void TSonosFSView::onFavPlClick(TfavplItem* item)
{
    QPointer<TSonosFSView> self(this);
    UserActive();
    if (!self || !item)
        return;
    // The entry is read from the row before the panel closes; the choice needs no further
    // confirmation.
    SendPlayerCommand(kit.values, PlayerFavouriteSend(state.UDN, item->entry.com, item->entry.iid), this);
    hideFavPLView();
}

void TSonosFSView::onExitButtonClick()
{
    QPointer<TSonosFSView> self(this);
    UserActive();
    // Nothing may follow this call, as the opener hides the view and arranges for its deletion.
    if (self && endProc_)
        endProc_();
}

void TSonosFSView::UserActive()
{
    // The opener may react by closing the view, which is why the callers hold a guarded pointer
    // over this call.
    if (userActiveProc_)
        userActiveProc_();
}

void TSonosFSView::refreshMeta()
{
    if (refreshProc_)
        refreshProc_();
}

// Makes the view for openers that know only its interface. The opener is set before showing, so
// the player's id and the callbacks are there from the first tap; the parent, when there is one,
// owns the result.
IzarvoFullScreenPlayer* MakeFullScreenPlayer(
    const TzarvoCellKit& kit, const TFullScreenPlayerRequest& r, QWidget* parent)
{
    auto* v = new TSonosFSView(kit, parent);
    v->setOpener(r);
    v->show();
    v->doLayout();
    return v;
}
