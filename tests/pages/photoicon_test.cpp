/*
 * Exercises the photo page's icons one at a time, without a photo page or a real controller behind
 * them. The shared fixture builds a node in a small tree, stores values in it, and then makes an
 * icon from it, since an icon reads its options and stored value when it is made. Tests then push
 * values, mouse events or clock time into the icon and check its text, pictures, colours,
 * rectangle or painted pixels. Clicks and page colours go through a recording host, and embedded
 * views are replaced by a recording widget. A design other than the classic one has to be set
 * before the icon is made.
 */
#include "base/clock.h"
#include "base/localimages.h"
#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/flexlabel.h"
#include "pages/photoicon.h"
#include "pages/photoviews.h"

#include "phototestkit.h"
#include "support/fakecontroller.h"
#include "support/recordingbinding.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#include <QBuffer>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "base/colors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands in for the photo page. Each click is kept with its icon and a flag that is true for a
// long press; the icon pointers serve for comparison and own nothing. The two colours differ so
// that a test can tell which one was used: the foreground reaches embedded views, the red
// background fills the group card.
struct FakeHost : IzarvoPhotoIconHost {
    std::vector<std::pair<TzarvoPhotoIcon*, bool>> clicks;
    TAlphaColor fg = 0xFF101010;
    TAlphaColor bg = 0xFFFF0000;
    void onIconClick(TzarvoPhotoIcon* pi, bool longPress) override { clicks.push_back({pi, longPress}); }
    TAlphaColor pageFgColor() const override { return fg; }
    TAlphaColor pageBgColor() const override { return bg; }
};

// An embedded view that is its own widget and logs each call as a line of text, in order, so tests
// can check both what arrived and what came first. The pointers tests keep to it do not own it.
struct FakeView : QWidget, IzarvoPhotoView {
    explicit FakeView(QWidget* parent)
        : QWidget(parent)
    {
    }
    QStringList calls;
    QWidget* viewWidget() override { return this; }
    void setExtra(const QString& e) override { calls << "extra " + e; }
    // The colour is logged as lower-case hex with its alpha and no prefix, so 0xFF101010 becomes
    // "fg ff101010".
    void setFgColor(TAlphaColor c) override { calls << QStringLiteral("fg %1").arg(c, 0, 16); }
    void setValue(const QString& v) override { calls << "value " + v; }
    void doLayout() override { calls << QStringLiteral("layout"); }
    void willHide() override { calls << QStringLiteral("hide"); }
};

// Loads an expected picture by name. The null check matters because two null images compare equal,
// so a missing picture could otherwise let a comparison pass. It is an EXPECT because ASSERT
// cannot be used in a function that returns a value.
QImage pic(const char* name)
{
    const QImage b = phototest::sourcePicture(QString::fromLatin1(name));
    EXPECT_FALSE(b.isNull()) << name;
    return b;
}

// The expected picture after colouring, made with the colouring routine from the base library.
// Colour 0 means no tint and returns the picture as loaded.
QImage tinted(const QString& name, TAlphaColor c)
{
    QImage b = phototest::sourcePicture(name);
    EXPECT_FALSE(b.isNull()) << name.toStdString();
    if (c != 0)
        TLocalImages::colorBitmap(b, c);
    return b;
}

// Holds what an icon needs around it. Icons are children of the parent widget but are owned by
// unique_ptr locals in the tests; those go before the fixture's members, so each icon leaves its
// parent first and is not deleted twice.
class PhotoIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        binding.account = 7;
        // Texts are compared letter for letter, so number formatting is pinned to the C locale;
        // with a decimal comma "19.5" would not match.
        QLocale::setDefault(QLocale::c());
        page.setComponentType(QStringLiteral("page"));
        page.setOptions(QStringLiteral("fgColorR=0,fgColorG=0,fgColorB=0"));
        // The colours are taken from the options, so this has to follow setOptions.
        page.fillColors();
        parent.resize(1000, 800);
        pk.design.setDesign(0, 1, false, nullptr);
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process and would otherwise carry over into
        // later tests.
        pk.design.setDesign(0, 1, false, nullptr);
        QLocale::setDefault(QLocale::system());
    }

    // Adds a node to the fixture's tree, which keeps it; the returned pointer is for use within
    // the test. The options go into two fields of the node, so a test that needs them to differ
    // has to change one afterwards, as the weather view's does with setRawOptions.
    TzarvoPageComponent* node(
        const char* type, const QString& extra = {}, const QString& group = QStringLiteral("1/2/3"))
    {
        return owner.addChild({QString::fromLatin1(type), {}, group, {}, {}, extra, extra});
    }

    // Makes an icon and takes it through layout to being shown. Values the icon should start with
    // must already be in the node. The defaults give 980 * 100 / 4000 = 24.5 pixels per character,
    // which the width checks rely on and which rounds to a 25 pixel font.
    std::unique_ptr<TzarvoPhotoIcon> icon(TzarvoPageComponent* n, double poss = 100, double fontsize = 100)
    {
        auto i = std::make_unique<TzarvoPhotoIcon>(pk.kit, &parent, &host, n, poss, fontsize, &page);
        // The photo width has to be in place before the layout, because text size and icon width
        // are worked out from it.
        i->lenX = 980;
        i->placeAt(QRectF(100, 100, 65, 65));
        i->doLayout();
        i->show();
        return i;
    }

    // A design-one value icon over a white plan: what the photo page would show under it.
    std::unique_ptr<TzarvoPhotoIcon> valueIconOnAWhitePlan()
    {
        // The design comes before the icon is made, and the parent fills itself white so that a
        // grab of it shows white wherever the icon paints nothing.
        pk.design.setDesign(1, 1, false, nullptr);
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, Qt::white);
        parent.setPalette(pal);
        TzarvoPageComponent* fv = node("freevalue", QStringLiteral("units=*s;*g;C,decimals=1"));
        fv->setCurrentFValue(21.3);
        return icon(fv);
    }

    TFakeController door;
    // Declaration order matters from here on: the kit is built on the controller above it, the
    // pictures on the kit, and both nodes on the binding. Members are destroyed in reverse, so
    // nothing outlives what it was built on.
    TTestPageKit pk {door};
    phototest::SourcePictures pictures {pk.pictures};
    // The tree the icons' nodes belong to, its values under an account of their own.
    TRecordingBinding binding;
    TzarvoPageComponent owner {&binding};
    TzarvoPageComponent page {&binding};
    QWidget parent;
    FakeHost host;
};

TEST_F(PhotoIconTest, ValueTextsOfTextIcons)
{
    // The shown number is value * factor + shift: 215 * 0.1 - 2 = 19.5, and 300 * 0.1 - 2 = 28.0.
    // In the units list "*s" comes out as a space and "*g" as the degree sign.
    TzarvoPageComponent* fv
        = node("freevalue", QStringLiteral("units=*s;*g;C,factor=0.1,shift=-2,decimals=1"));
    fv->setCurrentFValue(215);
    auto a = icon(fv);
    // The stored value shows at once.
    EXPECT_EQ(a->text(), QStringLiteral("19.5 \u00B0C"));
    a->setFValue(300);
    EXPECT_EQ(a->text(), QStringLiteral("28.0 \u00B0C"));
    EXPECT_EQ(a->geometry().textLength, 7);

    TzarvoPageComponent* name = node("text", {}, QStringLiteral("4/4/4"));
    // A text icon shows its node's name with the ampersand intact, and an incoming number does not
    // replace it.
    name->setName(QStringLiteral("Living & dining"));
    auto b = icon(name);
    b->setFValue(12);
    EXPECT_EQ(b->text(), QStringLiteral("Living & dining"));

    auto c = icon(node("flextext", QStringLiteral("kind=knx,desc=Door: [x]")));
    EXPECT_EQ(c->text(), QStringLiteral("Door: [x]"));
    // The arriving string takes the place of "[x]"; until then the placeholder itself is shown.
    c->setStringValue(QStringLiteral("open"));
    EXPECT_EQ(c->text(), QStringLiteral("Door: open"));

    // The text size follows the photo width.
    EXPECT_EQ(a->textFont().pixelSize(), 25);
    // A longer text widens the icon at once; a right-aligned one keeps its right edge.
    a->setFValue(100000);
    EXPECT_EQ(a->text(), QStringLiteral("9998.0 \u00B0C"));
    // 100000 * 0.1 - 2 gives "9998.0 °C", nine characters at 24.5 pixels, so the icon is 220.5
    // wide and grows to the right from 100.
    EXPECT_DOUBLE_EQ(a->iconRect().width(), 980 * 100 / 4000.0 * 9);
    EXPECT_DOUBLE_EQ(a->iconRect().left(), 100);
    TzarvoPageComponent* right = node("humid", QStringLiteral("textalign=r"), QStringLiteral("8/8/8"));
    right->setCurrentFValue(0);
    auto r = icon(right);
    // The edge is read before the longer text arrives. The new text is seven characters, 171.5
    // pixels, and the growth has to go to the left.
    const double edge = r->iconRect().right();
    r->setFValue(100);
    EXPECT_DOUBLE_EQ(r->iconRect().right(), edge);
    EXPECT_DOUBLE_EQ(r->iconRect().width(), 980 * 100 / 4000.0 * 7);
}

TEST_F(PhotoIconTest, ScrollingTextIconSlidesWithinThePage)
{
    auto c = icon(node("flextext", QStringLiteral("desc=News: ")));
    TzFlexLabel* flex = c->flexLabel();
    // An ASSERT, because the lines below go through the pointer.
    ASSERT_TRUE(flex);
    EXPECT_EQ(flex->FLabelx->labelFont(), c->textFont());
    c->setStringValue(QStringLiteral("&amp;lt;short&amp;gt;"));
    EXPECT_EQ(flex->text(), QStringLiteral("News: &lt;short&gt;")); // entities decoded once
    EXPECT_FALSE(flex->sliding());
    // A text much longer than the page: the icon ends inside the page's edge and the label
    // slides; a white text keeps its plate's margin inside the icon.
    c->setStringValue(QString(200, u'x'));
    // At 24.5 pixels each, 200 characters would need 4900 pixels, while the parent is 1000 wide,
    // so the icon has to stop at 992 or before.
    EXPECT_LE(c->iconRect().right(), parent.width() - 8);
    EXPECT_EQ(flex->width(), int(std::lround(c->iconRect().width())) - (c->hasPlate() ? 10 : 0));
    EXPECT_TRUE(flex->sliding());
    // Other text icons paint their text themselves.
    EXPECT_EQ(icon(node("freevalue"))->flexLabel(), nullptr);
}

TEST_F(PhotoIconTest, ClockTicksFromTheLastValueUntilHidden)
{
    // The manual clock is in force before the icon is made, so its ticks come from advance() and
    // not from real time.
    TManualClockScope clock;
    auto t = icon(node("time", QStringLiteral("date=0")));
    ASSERT_NE(t->clockTimer(), nullptr);
    EXPECT_TRUE(t->clockTimer()->isActive());
    EXPECT_EQ(t->clockTimer()->interval(), 1000);
    // The value is in seconds: 3659 is 01:00:59. The next second shows only once a full 1000 ms
    // have passed, hence the steps of 999 and 1.
    t->setIValue(3600 + 59, 0);
    EXPECT_EQ(t->text(), QStringLiteral("01:00:59"));
    clock.advance(999);
    EXPECT_EQ(t->text(), QStringLiteral("01:00:59"));
    clock.advance(1);
    EXPECT_EQ(t->text(), QStringLiteral("01:01:00"));
    clock.advance(1000);
    EXPECT_EQ(t->text(), QStringLiteral("01:01:01"));
    t->willHide();
    EXPECT_FALSE(t->clockTimer()->isActive());
    // Five more seconds pass, yet the text stays, because hiding stopped the timer.
    clock.advance(5000);
    EXPECT_EQ(t->text(), QStringLiteral("01:01:01"));

    // With tick=0 no timer is made at all. With date and time both off nothing is left to show, so
    // even a direct tick must leave the text empty.
    auto still = icon(node("time", QStringLiteral("tick=0,date=0,time=0")));
    EXPECT_EQ(still->clockTimer(), nullptr);
    still->setIValue(100, 0);
    still->tickTime();
    EXPECT_EQ(still->text(), QString());
}

TEST_F(PhotoIconTest, SwitchShowsOffAndOnPictures)
{
    // The first number of the option picks the picture, padded to three digits: 5 is IM005 and 475
    // is IM475.
    auto s = icon(node("switch", QStringLiteral("pfgicon0=5-0-0,pfgicon1=475-0-0")));
    EXPECT_EQ(s->shownPicture(), pic("IM005"));
    s->setOnOff(true);
    EXPECT_EQ(s->shownPicture(), pic("IM475"));
    s->setOnOff(false);
    EXPECT_EQ(s->shownPicture(), pic("IM005"));

    // Only an on picture: it is the off picture too.
    auto only = icon(node("switch", QStringLiteral("pfgicon1=5-0-0")));
    EXPECT_EQ(only->offPicture(), only->onPicture());
    // Two null pictures would also be equal, so the check above proves something only together
    // with this one.
    EXPECT_FALSE(only->onPicture().isNull());
    EXPECT_FALSE(only->shownPicture().isNull());
}

TEST_F(PhotoIconTest, DesignOneSwitchPicturesByOptionPrefix)
{
    pk.design.setDesign(1, 1, false, nullptr);
    // Both icons ask for picture 4, but the SW003 prefix brings a picture of its own, while SW002
    // keeps IM004. Either way the on picture gets the selected icon colour.
    auto a = icon(node("switch", QStringLiteral("SW003,pfgicon1=4-0-0")));
    EXPECT_EQ(a->onPicture(), tinted(QStringLiteral("d1in2423"), pk.theme.buttonSelectedIconColor()));
    // The off picture is a copy of the on picture in the button's icon colour.
    EXPECT_EQ(a->offPicture(), tinted(QStringLiteral("d1in2423"), pk.theme.buttonIconColor()));
    auto b = icon(node("switch", QStringLiteral("SW002,pfgicon1=4-0-0")));
    EXPECT_EQ(b->onPicture(), tinted(QStringLiteral("IM004"), pk.theme.buttonSelectedIconColor()));
    // Design one: the button colour follows the state.
    EXPECT_EQ(a->backgroundColor(), pk.theme.buttonColor());
    a->setOnOff(true);
    EXPECT_EQ(a->backgroundColor(), pk.theme.buttonSelectedColor());
}

TEST_F(PhotoIconTest, RgbIconStartsInItsStoredColourAndStoresChanges)
{
    TzarvoPageComponent* n = node("rgb");
    n->setCurrentIValue(10);
    n->setCurrentIValue2(20);
    n->setCurrentIValue3(30);
    auto r = icon(n);
    // The three stored values are the red, green and blue bytes: 10, 20 and 30 are 0A, 14 and 1E,
    // under full alpha.
    EXPECT_EQ(r->backgroundColor(), 0xFF0A141Eu);
    EXPECT_EQ(n->currentIValue2(), 20);
    // A second argument of 0 addresses the red part; green and blue keep their values, and the
    // change is written back to the node.
    r->setIValue(255, 0);
    EXPECT_EQ(r->backgroundColor(), 0xFFFF141Eu);
    EXPECT_EQ(n->currentIValue(), 255);
    EXPECT_EQ(n->currentIValue3(), 30);
}

TEST_F(PhotoIconTest, DimmerLevelAndItsOverdraw)
{
    TzarvoPageComponent* n = node("dimmer", QStringLiteral("pbgicon=2"));
    n->setCurrentFValue(42.7);
    auto d = icon(n);
    // The stored level is cut to a whole number, not rounded: 42.7 gives 42.
    EXPECT_EQ(d->dimstatus, 42);
    d->setDimTo(80);
    EXPECT_EQ(d->dimstatus, 80);
    // The pie and the bar reach beyond the icon; the icon's own rectangle stays where it was put.
    EXPECT_EQ(d->iconRect(), QRectF(100, 100, 65, 65));
    // The widget is larger than the icon's rectangle, so widget coordinates and icon coordinates
    // differ. Point (1, 1) of the widget lies in the overdrawn margin, which is why the press
    // below must not count.
    EXPECT_LT(d->x(), 100);
    EXPECT_GT(d->height(), 65);
    // A press on the overdrawn part is not the icon's.
    QTest::mousePress(d.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(d->mdown);
    QTest::mouseRelease(d.get(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(host.clicks.empty());
}

TEST_F(PhotoIconTest, ThermostatPictureByState)
{
    auto t = icon(node("rtc", QStringLiteral("ECObutton=2")));
    EXPECT_EQ(t->offPicture(), pic("rtc002"));
    // The second argument says which state is being set, 99 or 98, and the picture follows from
    // the states together with the ECObutton option.
    t->setIValue(5, 99);
    EXPECT_EQ(t->shownPicture(), pic("rtc012"));
    t->setIValue(1, 99);
    EXPECT_EQ(t->shownPicture(), pic("rtc006"));
    // State 99 goes back to 0 first, so that the next picture comes from state 98 alone.
    t->setIValue(0, 99);
    t->setIValue(1, 98);
    EXPECT_EQ(t->shownPicture(), pic("rtc009"));
}

TEST_F(PhotoIconTest, IconRowShowsTheMatchingItem)
{
    auto row = icon(node("iconrow"));
    EXPECT_EQ(row->offPicture(), pic("IM475"));
    // A false for item 5 leaves the row on its off picture; only a true switches to that item's
    // picture.
    row->setOnOff2(false, 5);
    EXPECT_EQ(row->shownPicture(), pic("IM475"));
    row->setOnOff2(true, 5);
    EXPECT_EQ(row->shownPicture(), pic("IM005"));
}

TEST_F(PhotoIconTest, AlbumCoverShowsTheFetchedPicture)
{
    auto a = icon(node("albumcover"));
    // A small picture is encoded to PNG in memory and handed to the icon as if it had been
    // fetched. Its 4 by 4 size is enough to recognise it.
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    a->parseImage(png);
    EXPECT_EQ(a->shownPicture().size(), QSize(4, 4));
    // A short address clears it; bytes that are no picture leave it empty.
    a->setStringValue(QStringLiteral("x"));
    EXPECT_TRUE(a->shownPicture().isNull());
    // Starts from the cleared state, so this shows that undecodable bytes do not bring a picture
    // in.
    a->parseImage(QByteArray("not a picture"));
    EXPECT_TRUE(a->shownPicture().isNull());
}

TEST_F(PhotoIconTest, ShortTapLongPressAndLeaving)
{
    auto s = icon(node("switch"));
    const QPoint mid(30, 30);
    QTest::mousePress(s.get(), Qt::LeftButton, {}, mid);
    ASSERT_NE(s->longPressTimer(), nullptr);
    EXPECT_TRUE(s->longPressTimer()->isActive());
    EXPECT_EQ(s->longPressTimer()->interval(), 1000);
    QTest::mouseRelease(s.get(), Qt::LeftButton, {}, mid);
    // The count is an ASSERT because the next line indexes into the list.
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_FALSE(host.clicks[0].second);
    EXPECT_FALSE(s->longPressTimer()->isActive());

    // The timer's event while held: only the long press, the release adds nothing.
    host.clicks.clear();
    QTest::mousePress(s.get(), Qt::LeftButton, {}, mid);
    // Calls the timer's handler directly instead of waiting a second. The release that follows
    // must see that the press has been dealt with, or the host would get two clicks.
    s->IconLongClick();
    QTest::mouseRelease(s.get(), Qt::LeftButton, {}, mid);
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_TRUE(host.clicks[0].second);

    // Leaving with the button held cancels both.
    host.clicks.clear();
    QTest::mousePress(s.get(), Qt::LeftButton, {}, mid);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(s.get(), &leave);
    // The handler is called although the press was cancelled: a late timer event must then do
    // nothing, and neither may the release.
    s->IconLongClick();
    QTest::mouseRelease(s.get(), Qt::LeftButton, {}, mid);
    EXPECT_TRUE(host.clicks.empty());
    EXPECT_FALSE(s->longPressTimer()->isActive());
}

TEST_F(PhotoIconTest, HeldLongerThanASecondIsALongPress)
{
    TManualClockScope clock;
    auto s = icon(node("sendvalue"));
    QTest::mousePress(s.get(), Qt::LeftButton, {}, QPoint(10, 10));
    clock.advance(999);
    EXPECT_TRUE(host.clicks.empty());
    // The 1000th millisecond fires the long press while the button is still down; the release
    // below then adds no second click.
    clock.advance(1);
    QTest::mouseRelease(s.get(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_TRUE(host.clicks[0].second);

    // A press that ends sooner is a tap, and its timer is gone by the second.
    host.clicks.clear();
    QTest::mousePress(s.get(), Qt::LeftButton, {}, QPoint(10, 10));
    clock.advance(999);
    QTest::mouseRelease(s.get(), Qt::LeftButton, {}, QPoint(10, 10));
    // Runs well past the second after a release at 999 ms: a timer left running would add a long
    // press to the tap.
    clock.advance(5000);
    ASSERT_EQ(host.clicks.size(), 1u);
    EXPECT_FALSE(host.clicks[0].second);
}

TEST_F(PhotoIconTest, EmbeddedViewsGetOptionsColoursValuesAndTheirPlace)
{
    std::vector<FakeView*> made;
    std::vector<TPhotoViewRequest> asked;
    // One maker serves all five kinds. It records the request and the view it made, so index n in
    // both lists belongs to the nth icon with a view.
    for (TPhotoViewKind kind : {TPhotoViewKind::Camera, TPhotoViewKind::Chart, TPhotoViewKind::Weather,
             TPhotoViewKind::SonosCompact, TPhotoViewKind::PWROverview})
        pk.parts.registerPhotoView(
            kind, [&](const TzarvoCellKit&, const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
                asked.push_back(r);
                made.push_back(new FakeView(parent));
                return made.back();
            });
    TzarvoPageComponent* pwr = node("pwrelement", QStringLiteral("x=1"), QStringLiteral("0"));
    auto p = icon(pwr);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(asked[0].kind, TPhotoViewKind::PWROverview);
    p->placeAt(QRectF(0, 0, 380, 240));
    p->doLayout();
    // The view sits 10 pixels inside the icon on each side: 380 by 240 leaves 360 by 220.
    EXPECT_EQ(made[0]->geometry(), QRect(10, 10, 360, 220));
    EXPECT_TRUE(p->pwrOverviewValue(QStringLiteral("e30=")));
    EXPECT_TRUE(made[0]->calls.contains(QStringLiteral("extra x=1")));
    EXPECT_TRUE(made[0]->calls.contains(QStringLiteral("value e30=")));
    EXPECT_TRUE(made[0]->calls.contains(QStringLiteral("fg ff101010")));
    // An icon accepts only values meant for its own kind of view; the false return says the value
    // was not taken.
    EXPECT_FALSE(p->sonosCompactValue(QStringLiteral("x")));
    EXPECT_TRUE(p->offPicture().isNull());

    TzarvoPageComponent* w = node("weatherinfo", QStringLiteral("a=1"), QStringLiteral("wx"));
    w->setRawOptions(QStringLiteral("type=2"));
    w->setCurrentSValue(QStringLiteral("stored"));
    auto wi = icon(w);
    ASSERT_EQ(made.size(), 2u);
    // The view gets the raw options, not "a=1", and gets them before the stored value, so it is
    // configured by the time the value arrives. The first two calls are compared as a list to pin
    // that order.
    EXPECT_EQ(made[1]->calls.mid(0, 2), (QStringList {"extra type=2", "value stored"}));

    TzarvoPageComponent* g = node("graph", QStringLiteral("fgColorR=1,fgColorG=2,fgColorB=3"));
    g->setNodeValue(QStringLiteral("12"));
    g->setName(QStringLiteral("Power"));
    auto gi = icon(g);
    ASSERT_EQ(made.size(), 3u);
    // The node's value "12" becomes the statistics number and its name the title. Colour options
    // 1, 2 and 3 become the bytes 01, 02 and 03 under full alpha.
    EXPECT_EQ(asked[2].statisticsId, 12);
    EXPECT_EQ(asked[2].title, QStringLiteral("Power"));
    EXPECT_EQ(asked[2].fgColor, 0xFF010203u);

    auto cam = icon(node("camera"));
    ASSERT_EQ(made.size(), 4u);
    cam->willHide();
    EXPECT_TRUE(made[3]->calls.contains(QStringLiteral("hide")));
}

TEST_F(PhotoIconTest, WithoutViewsAnIconKeepsItsSizeAndTakesNoValue)
{
    // No view maker is registered in this test. The icon must still come up, refuse the value, and
    // keep its fixed width of 380, which does not scale with the photo.
    auto p = icon(node("pwrelement", {}, QStringLiteral("0")));
    EXPECT_FALSE(p->hasView());
    EXPECT_FALSE(p->pwrOverviewValue(QStringLiteral("e30=")));
    EXPECT_EQ(p->geometry().sizex, 380);
    EXPECT_TRUE(p->geometry().absoluteSize);
}

TEST_F(PhotoIconTest, DesignOneValueTextReadsOnAPalePhoto)
{
    auto a = valueIconOnAWhitePlan();
    ASSERT_EQ(a->text(), QStringLiteral("21.3 \u00B0C"));
    parent.show();
    // The grab is taken from the parent so that the white plan behind the icon is in it. The
    // QWidget:: prefix is needed because the icon has a geometry() of its own, which describes
    // text and size and hides the widget's.
    const QImage shot = parent.grab(a->QWidget::geometry()).toImage();
    // The lightest and the darkest pixel where the text stands: white letters on their plate.
    double best = 1;
    // Each search starts at the opposite extreme, black for the lightest and white for the
    // darkest, so real pixels replace both.
    QRgb lightest = 0xff000000, darkest = 0xffffffff;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            // Forces full alpha, so that the luminance depends on the colour alone.
            const QRgb p = shot.pixel(x, y) | 0xff000000u;
            if (RelativeLuminance(p) > RelativeLuminance(lightest))
                lightest = p;
            if (RelativeLuminance(p) < RelativeLuminance(darkest))
                darkest = p;
        }
    best = ContrastRatio(lightest, darkest);
    EXPECT_GE(best, kReadableContrast) << std::hex << lightest << " on " << darkest;
    // The plate is dark, not the photo's white: the text's white is on it.
    EXPECT_GE(ContrastRatio(0xffffffff, darkest), kReadableContrast);
    EXPECT_LT(RelativeLuminance(darkest), 0.2);
}

// A white value text lies on its plate with room on either side: the plate starts before the
// first letter and ends after the last, inside the icon.
TEST_F(PhotoIconTest, PlateLeavesRoomAroundTheText)
{
    auto a = valueIconOnAWhitePlan();
    ASSERT_TRUE(a->hasPlate());
    // A box of 200 by 40 replaces the one from icon(), and doLayout() has to follow for the new
    // place to take effect before the grab.
    a->placeAt(QRectF(100, 100, 200, 40));
    a->doLayout();
    parent.show();
    const QImage shot = parent.grab(a->QWidget::geometry()).toImage();
    // Where the plate begins and ends; then, between its rounded ends, where the white letters do.
    int plateLeft = shot.width(), plateRight = -1, plateTop = shot.height(), plateBottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (RelativeLuminance(shot.pixel(x, y) | 0xff000000u) < 0.2) {
                plateLeft = std::min(plateLeft, x);
                plateRight = std::max(plateRight, x);
                plateTop = std::min(plateTop, y);
                plateBottom = std::max(plateBottom, y);
            }
    ASSERT_GE(plateBottom - plateTop, 10);
    int textLeft = shot.width(), textRight = -1;
    // Four rows are left out at top and bottom: beside the rounded corners the white plan shows
    // within the plate's bounds and would be counted as letters.
    for (int y = plateTop + 4; y <= plateBottom - 4; ++y)
        for (int x = plateLeft; x <= plateRight; ++x)
            if (RelativeLuminance(shot.pixel(x, y) | 0xff000000u) > 0.8) {
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
            }
    // Still -1 if no white pixel was found, in which case the margins below would mean nothing.
    ASSERT_GE(textRight, 0);
    EXPECT_GE(textLeft - plateLeft, 4) << plateLeft << " " << textLeft;
    EXPECT_GE(plateRight - textRight, 4) << textRight << " " << plateRight;
}

TEST_F(PhotoIconTest, LightSchemeButtonsStandOffAPalePlan)
{
    parent.setAutoFillBackground(true);
    QPalette pal = parent.palette();
    pal.setColor(QPalette::Window, Qt::white);
    parent.setPalette(pal);
    parent.show();
    for (int scheme : {1, 2, 3, 4, 5, 6}) {
        // Names the scheme in a failure message, since all six run through the same checks.
        SCOPED_TRACE(scheme);
        pk.design.setDesign(1, scheme, false, nullptr);
        auto a = icon(node("switch", QStringLiteral("SW002,pfgicon1=4-0-0")));
        const QImage shot = parent.grab(a->QWidget::geometry()).toImage();
        // Along the middle row, from the white outside to the button's centre: somewhere the
        // edge of the button stands 3:1 off the white.
        double edge = 1;
        // Only the first quarter of the row is read, so for a 65 pixel shot columns 0 to 15. The
        // largest ratio is kept: one column with enough contrast is enough, and 1 is the ratio of
        // two equal colours.
        for (int x = 0; x < shot.width() / 4; ++x)
            edge = std::max(edge, ContrastRatio(shot.pixel(x, shot.height() / 2) | 0xff000000u, 0xffffffff));
        EXPECT_GE(edge, 3.0);
    }
}

TEST_F(PhotoIconTest, BackgroundsAsPainted)
{
    // Grabs the icon alone, so points are in its own coordinates and the parent's background plays
    // no part.
    auto pixel = [](TzarvoPhotoIcon& i, QPoint at) { return i.grab().toImage().pixelColor(at); };
    // Group card in the classic design: the page's background colour.
    auto card = icon(node("switch", QStringLiteral("pbgicon=3")));
    // The red is the fake host's page background, 0xFFFF0000.
    EXPECT_EQ(pixel(*card, QPoint(2, 2)), QColor(255, 0, 0));
    // Kind 1 in the classic design: a gradient from the icon colour.
    auto rect
        = icon(node("switch", QStringLiteral("pbgicon=1,bgIconColorR=0,bgIconColorG=200,bgIconColorB=0")));
    // The gradient starts near the given green of 200 at the top left and darkens towards the
    // bottom right, so a range of 185 to 205 is accepted here and less than 120 near the far
    // corner.
    EXPECT_NEAR(pixel(*rect, QPoint(4, 4)).green(), 195, 10);
    EXPECT_LT(pixel(*rect, QPoint(60, 60)).green(), 120);
    // A web icon in the classic design lies on white.
    auto web = icon(node("url"));
    EXPECT_EQ(pixel(*web, QPoint(1, 1)), QColor(Qt::white));
}

} // namespace
