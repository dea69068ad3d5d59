/*
 * Implements the common behaviour of a list row: building its parts, laying them out, taking taps,
 * flashing and following its enable condition. Layout is split in two: shape() and doLayout
 * collect plain values, the geometry functions compute from them, and doLayout applies the result.
 * A tap goes through SelectCell to baseSelect, which may start a flash; phase_ then carries it
 * from step to step in DoAniFinished. Pushed status lines lead through processStatusString and
 * RefreshValues to setEnabled. Calls that leave the cell may end with it deleted, so several
 * methods watch themselves through a QPointer.
 */
#include "pages/basecell.h"

#include "base/localimages.h"
#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/cellgeometry.h"
#include "pages/design.h"
#include "pages/page.h"

#include <QResizeEvent>
#include <QVarLengthArray>

namespace {

constexpr TAlphaColor kTransparent = 0x00FFFFFF;
constexpr TAlphaColor kClassicFlash = 0xff4682b4;
constexpr int kFlashMs = 300;

// Both casts turn a null pointer into null, so a box with neither an image part nor an image
// widget answers false.
bool isImageBox(const TzCellBox& b)
{
    return dynamic_cast<TzCellImage*>(b.part()) || qobject_cast<TzImage*>(b.widget());
}

// The flash tints an icon box, whether the icon is a part or a derived cell's image widget.
void setBoxTint(const TzCellBox& b, std::optional<TAlphaColor> c)
{
    if (auto* im = dynamic_cast<TzCellImage*>(b.part()))
        im->setTint(c);
    else if (auto* w = qobject_cast<TzImage*>(b.widget()))
        w->setTint(c);
}

} // namespace

TzarvoBaseCell::TzarvoBaseCell(
    const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc, bool header)
    : TzPartHost(nullptr)
    , kit(kit)
{
    // The fields down to pagecomponent must be set before shape() and DesignOne() are used below,
    // as those read them. Without a component the cell is classic whatever the theme says, and it
    // is not a header.
    zOwner = AOwner;
    forceClassic = pc == nullptr;
    isHeader = pc && header;
    if (pc) {
        SF = double(kit.session.pageScale());
        FS = kit.theme.scaledCellFont();
    } else {
        SF = 1;
        FS = kit.theme.cellFont();
    }
    pagecomponent = pc;
    setAttribute(Qt::WA_NoSystemBackground);

    BGfill = std::make_unique<TzCellRect>(this);
    BGfill->setFill(kTransparent);
    // The fill is transparent but still takes taps. SelectCell is virtual, so a derived cell's
    // override runs.
    BGfill->setHitTest(true);
    BGfill->onClick = [this] { SelectCell(this); };

    const TCellShape s = shape();
    const double h = CellCreateHeight(s);
    resize(width(), int(std::lround(h)));
    innerHeight = h;
    if (s.designOne && !s.isSpacerNode && !isHeader) {
        if (const auto look
            = groupShapeLook(kit.theme, pc && pc->isTopOfGroup(), pc && pc->isBottomOfGroup())) {
            bgdesign = std::make_unique<TzCellCard>(this, *look);
            bgdesign->setFill(kit.theme.cardColor());
            // The card is inset by 6 on both sides: a width of 320 leaves 308. At SF 1.5 its
            // height is 120.
            bgdesign->setGeometry(6, 0, std::max(0, width() - 12), int(std::lround(80 * SF)));
            bgdesign->setShadow(
                pc && pc->isInPhotoPage() ? kit.theme.photoShadowColor() : kit.theme.shadowColor(), 0.3);
            innerHeight = 80 * SF;
        }
    } else if (s.designOne && isHeader) {
        // A design-one header has no fill, so it takes no taps through one and shows no classic
        // flash. Other code must test BGfill for null.
        BGfill.reset();
    }
    if (isHeader)
        applyHeaderLook();

    spl = std::make_unique<TzCellRect>(this);
    spl->setFill(FspColor);

    leftLabel = std::make_unique<TzCellLabel>(this);
    leftLabel->setLabelFont(isHeader ? kit.theme.groupHeaderFont() : FS);
    leftLabel->setTextAlign(Qt::AlignLeft | (DesignOne() && isHeader ? Qt::AlignBottom : Qt::AlignVCenter));
    leftLabelMargins = QMarginsF(DesignOne() ? 25 * SF : 15, 0, 5, DesignOne() && isHeader ? 5 : 0);

    rightLabel = std::make_unique<TzCellLabel>(this);
    rightLabel->setLabelFont(FS);
    rightLabel->setTextAlign(Qt::AlignRight | Qt::AlignVCenter);
    rightLabelMargins = QMarginsF(5, 0, DesignOne() ? 31 * SF : 5, 0);

    // Must follow the creation of the labels, because it may colour the title. It is called
    // directly because setEnabled would ignore a value equal to the initial true.
    if (pc)
        setEnabledChanged(pc->isEnabled());
    // During construction a virtual call runs this class's version, so the work of a derived
    // override is not done here.
    doLayout(nullptr);
}

TzarvoBaseCell::~TzarvoBaseCell()
{
    CancelDelayed(reverseTask_);
    leftBox = nullptr;
    rightBox = nullptr;
    pagecomponent = nullptr;
}

// BGani doubles as the mark that the set is made. The other four exist only if the cell was
// design-one at that moment, which is why callers test FGaniT1 before a card flash. Only BGani has
// a finish handler, so it alone moves phase_ on.
void TzarvoBaseCell::makeFlashAnimations()
{
    if (BGani)
        return;
    BGani = new TzColorAnimation(this);
    BGani->onFinished = [this] { DoAniFinished(); };
    if (DesignOne()) {
        FGaniT1 = new TzColorAnimation(this);
        FGAniT2 = new TzColorAnimation(this);
        FGaniL = new TzColorAnimation(this);
        FGaniR = new TzColorAnimation(this);
    }
}

// Built afresh on each call, since public fields such as isTopSpacer and prevHasShadow can be
// changed from outside between two layouts.
TCellShape TzarvoBaseCell::shape() const
{
    TCellShape s;
    s.designOne = DesignOne();
    s.SF = SF;
    s.hasNode = pagecomponent != nullptr;
    s.isHeader = isHeader;
    s.isTopSpacer = isTopSpacer;
    s.isSpacerNode = pagecomponent && s.designOne && pagecomponent->isSpacer();
    s.bottomShadow = pagecomponent && pagecomponent->hasBottomShadowMargin();
    s.prevHasShadow = prevHasShadow;
    return s;
}

void TzarvoBaseCell::applyHeaderLook()
{
    setObjectName(QStringLiteral("panelstylenb"));
    // The constructor calls this before the label exists and sets the header font itself
    // afterwards.
    if (leftLabel)
        leftLabel->setLabelFont(kit.theme.groupHeaderFont());
}

bool TzarvoBaseCell::DesignOne() const
{
    return !forceClassic && kit.theme.designOne();
}

void TzarvoBaseCell::SetEIS(const QString& value)
{
    FEIS = EISFromOption(value);
}

QString TzarvoBaseCell::unescapeText(const QString& t)
{
    return UnescapeUnits(t);
}

TAlphaColor TzarvoBaseCell::titleColour() const
{
    return isEnabled ? FfgColor : HalfAlpha(FfgColor);
}

void TzarvoBaseCell::setFGColor(TAlphaColor colour)
{
    FfgColor = colour;
    // In an inverted classic header the two colours swap roles: the foreground fills the row here,
    // and setBGColor gives the background colour to the title.
    if (!DesignOne() && isHeader && headerinvers) {
        if (BGfill)
            BGfill->setFill(colour);
    } else {
        leftLabel->setFontColor(titleColour());
        rightLabel->setFontColor(DesignOne() ? kit.theme.secondaryTextColor() : colour);
    }
    // The text is unchanged, but setExtra is virtual, so a derived override runs again after each
    // foreground change.
    setExtra(Fextra);
}

void TzarvoBaseCell::setBGColor(TAlphaColor colour)
{
    FbgColor = colour;
    if (!DesignOne() && isHeader && headerinvers)
        leftLabel->setFontColor(colour);
}

void TzarvoBaseCell::setSPColor(TAlphaColor colour)
{
    FspColor = colour;
    spl->setFill(colour);
}

void TzarvoBaseCell::setExtra(const QString& e)
{
    Fextra = e;
    // A header counts as inverted unless its raw options contain colorinvert=0; a header without a
    // component is inverted too.
    if (isHeader)
        headerinvers
            = !(pagecomponent && pagecomponent->rawOptions().contains(QLatin1String("colorinvert=0")));
}

void TzarvoBaseCell::setEnabledChanged(bool e)
{
    isEnabled = e;
    doNotSelectCell = !e;
    // Zero means no foreground colour has been set yet, so the label keeps the one it has.
    // setFGColor later picks the full or half-alpha colour from isEnabled.
    if (FfgColor != 0)
        leftLabel->setFontColor(titleColour());
}

void TzarvoBaseCell::setEnabled(bool e)
{
    if (e == isEnabled)
        return;
    setEnabledChanged(e);
}

void TzarvoBaseCell::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Only a width change needs a new layout from here. The cell changes its own height inside
    // doLayout, and laying_ keeps that from starting another one.
    if (!laying_ && e->oldSize().width() != e->size().width())
        doLayout(nullptr);
}

// The height is settled first, because LayoutCellParts works from the final height. When
// CellLayoutHeight gives no value, the cell keeps the height it has. laying_ blocks re-entry
// through resizeEvent and must be cleared on each way out, or the cell would never lay out again.
void TzarvoBaseCell::doLayout(QObject*)
{
    if (laying_)
        return;
    laying_ = true;
    const TCellShape s = shape();
    if (const auto h = CellLayoutHeight(s)) {
        // A top spacer keeps nothing but its separator, drawn as a one-pixel line along the
        // bottom: at a height of 20 it lies at y = 19. The label layout below is skipped.
        if (s.isTopSpacer) {
            bgdesign.reset();
            BGfill.reset();
            setObjectName(QStringLiteral("panelstylenb"));
            resize(width(), int(std::lround(*h)));
            innerHeight = height();
            spl->setGeometry(0, height() - 1, width(), 1);
            laying_ = false;
            return;
        }
        resize(width(), int(std::lround(*h)));
    }
    TCellLayoutIn in;
    in.shape = s;
    in.width = width();
    in.height = height();
    in.hasCard = bgdesign != nullptr;
    auto box = [](const TzCellBox& w) {
        TCellBox b;
        // A hidden box counts as absent, so no place is laid out for it.
        if (!w || w.isHidden())
            return b;
        b.exists = true;
        b.isImage = isImageBox(w);
        // A widget without the zSwitch property yields an invalid variant, which reads as false.
        b.isSwitch = w.widget() && w.widget()->property("zSwitch").toBool();
        b.size = QSizeF(w.size());
        b.margins = w.margins();
        return b;
    };
    in.left = box(leftBox);
    in.right = box(rightBox);
    if (!rightLabel->text().isEmpty()) {
        // The label must be fitted to its text before its width is read, otherwise the width from
        // the previous layout would be used. With empty text the label ends up hidden below.
        rightLabel->setAutoWidth();
        in.rightTextWidth = rightLabel->width();
    }
    in.leftLabelMargins = leftLabelMargins;
    in.rightLabelMargins = rightLabelMargins;
    in.titleIndent = titleIndent;
    const TCellLayoutOut out = LayoutCellParts(in);
    innerHeight = out.innerHeight;
    if (bgdesign)
        bgdesign->setGeometry(DockPixels(out.card));
    if (BGfill)
        BGfill->setGeometry(rect());
    spl->setGeometry(DockPixels(out.separator));
    if (in.left.exists) {
        leftBox.setDock(TDockAlign::MostLeft, out.leftBoxMargins);
        leftBox.setGeometry(DockPixels(out.leftBox));
    }
    if (in.right.exists) {
        rightBox.setDock(TDockAlign::MostRight, out.rightBoxMargins);
        rightBox.setGeometry(DockPixels(out.rightBox));
    }
    rightLabel->setVisible(in.rightTextWidth > 0);
    if (in.rightTextWidth > 0)
        rightLabel->setGeometry(DockPixels(out.rightLabel));
    leftLabel->setGeometry(DockPixels(out.leftLabel));
    laying_ = false;
}

// Checks run from the cheapest to the ones with effects: a scroll or disabled state refuses the
// tap before the page hears of it, and the flash starts only after onClickCheck agrees. A caller
// that gets false must not touch the cell without its own check, because false also means the cell
// was deleted on the way.
bool TzarvoBaseCell::baseSelect()
{
    if (kit.scrollGuard.scrolledRecently() || doNotSelectCell)
        return false;
    // userActive and onClickCheck run outside code that may delete this cell, hence a test of the
    // pointer after each.
    QPointer<TzarvoBaseCell> self(this);
    userActive();
    if (!self)
        return false;
    if (onClickCheck && !onClickCheck())
        return false;
    if (!self)
        return false;
    if (selectanimation)
        DoAnimation(animationType);
    kit.session.UserAction();
    return true;
}

void TzarvoBaseCell::SelectCell(QObject*)
{
    baseSelect();
}

void TzarvoBaseCell::statusIds(TStatusIds& ids) const
{
    const TzarvoPageComponent* pc = pagecomponent;
    // With mode 2 and condition id 17 the cell listens for "17"; an id of 0 means there is no
    // condition to follow.
    if (pc && (pc->enableMode() == 2 || pc->enableMode() == 3) && pc->enableConditionId() != 0)
        ids.s.append(QString::number(pc->enableConditionId()));
}

void TzarvoBaseCell::subscribeStatus()
{
    // Set before the bus is looked up, so that a cell that found no bus tries again at the next
    // statusIdsChanged.
    statusSubscribed_ = true;
    // The old subscription ends before the new one is made, so a line is not delivered twice.
    statusSub_.reset();
    TStatusBus* bus = kit.session.statusBus();
    if (!bus)
        return;
    TStatusIds ids;
    statusIds(ids);
    // One subscription for all the ids: a page makes one per cell.
    QVarLengthArray<TStatusKey, 4> keys;
    if (ids.everyS)
        keys.append({TStatusChannel::S, QString(), true});
    for (const QString& id : std::as_const(ids.s))
        keys.append({TStatusChannel::S, id, false});
    for (const QString& id : std::as_const(ids.g))
        keys.append({TStatusChannel::G, id, false});
    // The callback holds a bare this, which relies on statusSub_ being a member and ending
    // together with the cell.
    statusSub_ = bus->subscribe(std::span<const TStatusKey>(keys.data(), size_t(keys.size())),
        [this](TStatusChannel channel, const QString& id, const QString& value, const QString& type) {
            if (channel == TStatusChannel::G)
                processGroupString(id, value, type);
            else
                processStatusString(id, value, type);
        });
}

void TzarvoBaseCell::statusIdsChanged()
{
    // Before the first subscribeStatus there is nothing to renew: that call collects the ids
    // current at its time.
    if (statusSubscribed_)
        subscribeStatus();
}

void TzarvoBaseCell::processGroupString(const QString&, const QString&, const QString&) { }

// The pushed value is not used; a matching id only prompts the cell to ask its component again.
// The id is compared here because a derived cell may have subscribed to others as well: with
// condition 17, a line for "18" changes nothing. An override that handles its own ids must still
// call this one to keep the enable state current.
void TzarvoBaseCell::processStatusString(const QString& group, const QString&, const QString&)
{
    TzarvoPageComponent* pc = pagecomponent;
    if (!pc || (pc->enableMode() != 2 && pc->enableMode() != 3) || pc->enableConditionId() == 0)
        return;
    if (group == QString::number(pc->enableConditionId()))
        RefreshValues();
}

void TzarvoBaseCell::RefreshValues()
{
    if (pagecomponent)
        setEnabled(pagecomponent->isEnabled());
}

void TzarvoBaseCell::RefreshImages() { }
void TzarvoBaseCell::setValue(const QString&, const QString&, const QString&, int) { }
void TzarvoBaseCell::willShow() { }
void TzarvoBaseCell::willHide() { }
void TzarvoBaseCell::didShow() { }
void TzarvoBaseCell::HideWebsites() { }
void TzarvoBaseCell::ShowWebsites() { }
void TzarvoBaseCell::pauseDemoVideo() { }
void TzarvoBaseCell::showDemoVideo() { }

bool TzarvoBaseCell::doLongTap(double, double)
{
    return false;
}

// Adapts height and look after the cell's place in its group has changed. CellGroupingHeight is
// dereferenced without a test, so it must hold a value for each shape that reaches it; spacer
// nodes do not ask for it.
void TzarvoBaseCell::updategrouping()
{
    const TCellShape s = shape();
    if (!s.designOne) {
        resize(width(), int(std::lround(*CellGroupingHeight(s))));
        if (isHeader)
            applyHeaderLook();
        innerHeight = height();
    } else if (s.isSpacerNode) {
        // unchanged
    } else if (isHeader) {
        resize(width(), int(std::lround(*CellGroupingHeight(s))));
        applyHeaderLook();
        BGfill.reset();
        innerHeight = height();
    } else {
        // The content height is that of the card, 80 times SF, while the widget's own height comes
        // from CellGroupingHeight and may differ.
        innerHeight = 80 * SF;
        if (bgdesign) {
            bgdesign->setGeometry(6, 0, std::max(0, width() - 12), int(std::lround(80 * SF)));
            bgdesign->restyle(pagecomponent && pagecomponent->isTopOfGroup(),
                pagecomponent && pagecomponent->isBottomOfGroup());
            bgdesign->setFill(kit.theme.cardColor());
            // The card itself takes no taps; they are handled by the fill and the icon.
            bgdesign->setHitTest(false);
        }
        resize(width(), int(std::lround(*CellGroupingHeight(s))));
    }
    // A change of height alone does not run doLayout, so the title label's height has to be
    // brought in line by hand.
    leftLabel->resize(leftLabel->width(), int(std::lround(innerHeight)));
}

IzarvoPage* TzarvoBaseCell::findPage() const
{
    return FindPageAncestor(this);
}

bool TzarvoBaseCell::isVis() const
{
    // isHidden tells only of the cell's own state; whether the surroundings are visible is left to
    // the page. A cell on no page is not visible.
    if (isHidden())
        return false;
    IzarvoPage* p = findPage();
    return p && p->isVis();
}

void TzarvoBaseCell::userActive()
{
    QPointer<TzarvoBaseCell> self(this);
    kit.session.UserAction();
    // UserAction may have deleted the cell, and findPage would then walk up from a dead widget.
    if (!self)
        return;
    if (IzarvoPage* p = findPage())
        p->userActive();
}

bool TzarvoBaseCell::Confirm(QObject* Sender, const QString& msg)
{
    QPointer<TzarvoBaseCell> self(this);
    userActive();
    if (!self || !zOwner)
        return false;
    // Asks the page that made the cell, not the nearest ancestor as userActive does, so it works
    // for a cell that has not been placed on a page.
    IzarvoPage* page = AsPage(zOwner);
    if (!page)
        return false;
    // The question runs a nested event loop: the page may be rebuilt meanwhile.
    QPointer<QObject> owner = zOwner;
    const bool yes = page->Confirm(Sender, msg);
    // A yes counts only if both cell and owner survived the question, so after true the caller may
    // go on using them.
    return yes && self && owner;
}

// The cell owns one icon at a time: setting one on the right removes an earlier one on the left.
void TzarvoBaseCell::setIcon(bool left, int NR, int ID, bool inv)
{
    if (iconim) {
        // A box still pointing to the old icon is emptied before the icon is freed; a box holding
        // another control is left as it is.
        if (leftBox == iconim.get())
            leftBox = nullptr;
        if (rightBox == iconim.get())
            rightBox = nullptr;
        iconim.reset();
    }
    iconim = std::make_unique<TzCellImage>(this);
    TzCellImage* im = iconim.get();
    const bool d1 = DesignOne();
    if (d1) {
        const double side = 50 * SF;
        // With SF 1 and an inner height of 80 the icon is 50 square and v is (80 - 50) / 2 + 10 =
        // 25.
        const double v = (innerHeight - side) / 2 + 10;
        im->resize(int(std::lround(side)), int(std::lround(side)));
        im->dockMargins = QMarginsF(15, v, left ? 0 : 15, v);
    } else {
        const int side = int(std::lround(innerHeight));
        im->resize(side, side);
        im->dockMargins = QMarginsF(5, 5, 5, 5);
    }
    // Without a picture cache, or without a matching icon, the bitmap stays null. The box is still
    // made, so it keeps its place and its tap handling.
    QImage bmp;
    if (const TLocalImages* cache = kit.pictures.images)
        bmp = cache->getIcon(NR, ID, inv);
    if (d1 && !bmp.isNull())
        TLocalImages::colorBitmap(bmp, kit.theme.accentColor());
    im->setBitmap(bmp);
    im->setHitTest(true);
    im->onClick = [this] { SelectCell(this); };
    if (left) {
        // The title's wide left margin of 25 times SF is meant for a row that starts with text;
        // next to an icon 5 is enough.
        if (d1)
            leftLabelMargins.setLeft(5);
        leftBox = im;
    } else {
        rightBox = im;
    }
    im->show();
    doLayout(nullptr);
}

void TzarvoBaseCell::RemoveFromSenders()
{
    kit.values.RemoveAllSenders(this);
}

double TzarvoBaseCell::bottomGap() const
{
    return CellBottomGap(shape(), bgdesign != nullptr);
}

// The type is remembered because DoAniFinished derives the delay from it and the next tap reuses
// it. A cell with a card flashes card, texts and icons; otherwise the fill goes to blue in 300 ms
// and back in another 300.
void TzarvoBaseCell::DoAnimation(int aniType)
{
    if (!pagecomponent)
        return;
    animationType = aniType;
    makeFlashAnimations();
    if (bgdesign && FGaniT1) {
        // A reverse still waiting from an earlier tap would otherwise break into the new flash.
        CancelDelayed(reverseTask_);
        reverseTask_ = {};
        // Type 4 starts from the highlighted look and fades to normal.
        startCardFlash(aniType == 4 ? FlashPhase::Backward : FlashPhase::Forward);
        return;
    }
    if (!BGfill)
        return;
    BGani->setter = [this](TAlphaColor c) {
        // Tested on each step, because doLayout and updategrouping can remove the fill while the
        // animation runs.
        if (BGfill)
            BGfill->setFill(c);
    };
    phase_ = FlashPhase::ClassicOn;
    BGani->from = kTransparent;
    BGani->to = kClassicFlash;
    BGani->run(kFlashMs);
}

void TzarvoBaseCell::startCardFlash(FlashPhase p)
{
    const TAlphaColor card = kit.theme.cardColor(), select = kit.theme.selectColor(),
                      text = kit.theme.textColor(), selText = kit.theme.selectedTextColor(),
                      rev = kit.theme.reverseTextColor(), accent = kit.theme.accentColor();
    // The value label's colour need not be a theme colour, so it is saved before the highlight
    // overwrites it, and the way back ends on it.
    if (p == FlashPhase::Forward)
        FfgColorRL = rightLabel->fontColor();
    struct Run {
        TAlphaColor cardFrom, cardTo, leftFrom, leftTo, rightFrom, rightTo, iconFrom, iconTo;
    } r {};
    switch (p) {
    case FlashPhase::Forward:
        r = {card, select, text, selText, FfgColorRL, selText, accent, selText};
        break;
    case FlashPhase::Backward:
        r = {select, card, selText, text, selText, FfgColorRL, selText, accent};
        break;
    default:
        // The delayed return differs from Backward in its start: texts and icons leave from the
        // reverse text colour instead of the selected one.
        r = {select, card, rev, text, rev, FfgColorRL, rev, accent};
        break;
    }
    phase_ = p;
    // Set anew for each run, as a classic flash installs a different setter on the same animation.
    BGani->setter = [this](TAlphaColor c) {
        if (bgdesign)
            bgdesign->setFill(c);
    };
    BGani->from = r.cardFrom;
    BGani->to = r.cardTo;
    FGaniT1->setter = [this](TAlphaColor c) { leftLabel->setFontColor(c); };
    FGaniT1->from = r.leftFrom;
    FGaniT1->to = r.leftTo;
    const bool rightText = !rightLabel->text().isEmpty();
    FGAniT2->setter = [this](TAlphaColor c) { rightLabel->setFontColor(c); };
    FGAniT2->from = r.rightFrom;
    FGAniT2->to = r.rightTo;
    // The box is looked up on every step: the icon may be made anew while the flash runs.
    auto iconRun = [&](TzColorAnimation* a, TzCellBox TzarvoBaseCell::*box) {
        if (!isImageBox(this->*box))
            return false;
        a->setter = [this, box](TAlphaColor c) {
            if (isImageBox(this->*box))
                setBoxTint(this->*box, c);
        };
        a->from = r.iconFrom;
        a->to = r.iconTo;
        // Gives the icon its starting tint now instead of waiting for the first animation step.
        setBoxTint(this->*box, r.iconFrom);
        return true;
    };
    const bool leftIcon = iconRun(FGaniL, &TzarvoBaseCell::leftBox);
    const bool rightIcon = iconRun(FGaniR, &TzarvoBaseCell::rightBox);
    // The runs share one duration, so the end of BGani stands for the end of the whole flash.
    BGani->run(kFlashMs);
    FGaniT1->run(kFlashMs);
    if (rightText)
        FGAniT2->run(kFlashMs);
    if (leftIcon)
        FGaniL->run(kFlashMs);
    if (rightIcon)
        FGaniR->run(kFlashMs);
}

void TzarvoBaseCell::restoreCardAnimation()
{
    BGani->from = kit.theme.cardColor();
    BGani->to = kit.theme.selectColor();
    // An empty value removes the tint, so nothing of the flash is left on the icons.
    setBoxTint(leftBox, std::nullopt);
    setBoxTint(rightBox, std::nullopt);
}

// Moves the flash to its next step. Forward ends with the card still highlighted, and phase_ is
// already None while the delay runs, so flashPhase() does not tell that a reverse is pending. When
// FlashReverseDelayMs gives no value, no return is scheduled and the highlight stays until another
// call ends it. The classic flash goes straight from on to off without a delay.
void TzarvoBaseCell::DoAniFinished()
{
    switch (phase_) {
    case FlashPhase::Forward: {
        phase_ = FlashPhase::None;
        if (const auto delay = FlashReverseDelayMs(animationType)) {
            QPointer<TzarvoBaseCell> self(this);
            // Not cancelable: a page opened in another frame cancels all that are, and the cell
            // stayed highlighted. The cell cancels it itself when it goes.
            reverseTask_ = RunDelayedEx(*delay, false, [self] {
                if (self)
                    self->DelayedReverse();
            });
        }
        break;
    }
    case FlashPhase::Backward:
    case FlashPhase::Reverse:
        phase_ = FlashPhase::None;
        restoreCardAnimation();
        break;
    case FlashPhase::ClassicOn:
        // The phase changes before the second run starts, so its finish is taken as the end and
        // not as another first half.
        phase_ = FlashPhase::ClassicOff;
        BGani->from = kClassicFlash;
        BGani->to = kTransparent;
        BGani->run(kFlashMs);
        break;
    case FlashPhase::ClassicOff:
    case FlashPhase::None:
        phase_ = FlashPhase::None;
        break;
    }
}

void TzarvoBaseCell::DelayedReverse()
{
    // The task has been used up, so the handle is emptied and a later DoAnimation has nothing old
    // to cancel.
    reverseTask_ = {};
    makeFlashAnimations();
    // The card is tested again because a layout during the delay may have removed it.
    if (bgdesign && FGaniT1)
        startCardFlash(FlashPhase::Reverse);
}
