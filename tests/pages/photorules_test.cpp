/*
 * Checks the calculations behind the photo page: from option text and sizes to frames, icon
 * rectangles, pop-up strips, icon traits, value texts and picture names. Most tests run a table of
 * inputs and expected results through one function. The results build on each other: page options
 * and picture size give a frame, the frame places the icons, and the traits of a cell later decide
 * how its value is written. Cells are bare nodes with just a type and option text, and their type
 * is first turned into a kind that the rules then read.
 */
#include "model/pagecomponent.h"
#include "pages/cellkinds.h"
#include "pages/photorules.h"

#include "support/testpagekit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TzarvoPageComponent> node(
    const char* type, const QString& extra = {}, const QString& raw = {})
{
    auto n = std::make_unique<TzarvoPageComponent>();
    n->setComponentType(QString::fromLatin1(type));
    n->setOptions(extra);
    // A null raw text means that the test gave none, and the option text is used for both. An
    // empty but non-null text is kept as it is, so a test can have options without raw options.
    n->setRawOptions(raw.isNull() ? extra : raw);
    return n;
}

// The photo behaviour the program's kind of a type describes.
TPhotoKind rulesKindOf(const QString& type)
{
    // A new registry is filled at each call, so no test can affect the kinds seen by another. An
    // unknown type still returns a kind, one with its default values.
    TzarvoCellKinds kinds;
    RegisterProgramCellKinds(kinds);
    return kinds.photo(type);
}

TPhotoStripKind stripOf(const char* type)
{
    return rulesKindOf(QString::fromLatin1(type)).strip;
}

TPhotoIconTraits traitsFor(const TzarvoPageComponent& pc, const TzarvoPageComponent* page, double isize,
    double ifontsize, int designType, double GSF, std::optional<TAlphaColor> rgb = std::nullopt)
{
    // The kind comes from the cell's own type, so a table needs to name the type just once. The
    // page may be null, in which case the built-in defaults apply; the colour is optional and is
    // used for rgb cells.
    return PhotoIconTraitsFor(
        rulesKindOf(pc.componentType()), pc, page, isize, ifontsize, designType, GSF, rgb);
}

// --- page options and photo geometry ---

TEST(PhotoPageOptions, BorderPrefersTheLastFormPresentAndFullViewIsNeverAskedInDemo)
{
    struct Case {
        const char* raw;
        bool demo;
        int border;
        bool preferFS;
    } cases[] = {
        {"", false, 3, false},
        {"pageborder=1", false, 1, false},
        {"pageborder=2,x=1", false, 2, false},
        {"pageborder=3,pageborder=1", false, 3, false},
        {"pageborder=1,pageborder=2", false, 2, false},
        {"pagefullscreen=1", false, 3, true},
        {"pagefullscreen=1", true, 3, false},
    };
    // Without the option the border is 3. When two forms are present the higher number wins
    // wherever it stands: 3 before 1 gives 3, and 1 before 2 gives 2. Full view is asked for by
    // pagefullscreen=1 but is turned down in demo mode.
    for (const Case& c : cases) {
        auto p = node("page", {}, QString::fromLatin1(c.raw));
        const TPhotoPageOptions o = PhotoPageOptionsFor(*p, c.demo);
        EXPECT_EQ(o.bordertype, c.border) << c.raw;
        EXPECT_EQ(o.preferFS, c.preferFS) << c.raw;
    }
}

TEST(PhotoPageOptions, ImageIdAndSizes)
{
    struct Case {
        const char* raw;
        std::optional<int> image;
        double poss;
        double fontsize;
    } cases[] = {
        {"", std::nullopt, 100, 100},
        {"fgImageID=12,poss=80,fontsize=120", 12, 80, 120},
        {"fgImageID=abc", std::nullopt, 100, 100},
        {"poss=9.5,fontsize=x", std::nullopt, 100, 100},
        {"poss=10,fontsize=10.5", std::nullopt, 10, 10.5},
    };
    // Sizes below 10 and texts that are not numbers fall back to 100; they are not raised to the
    // limit. So 9.5 gives 100 while 10 is accepted as it is. An image id that cannot be read gives
    // no image instead of image 0.
    for (const Case& c : cases) {
        auto p = node("page", {}, QString::fromLatin1(c.raw));
        const TPhotoPageOptions o = PhotoPageOptionsFor(*p, false);
        EXPECT_EQ(o.fgImageID, c.image) << c.raw;
        EXPECT_DOUBLE_EQ(o.poss, c.poss) << c.raw;
        EXPECT_DOUBLE_EQ(o.fontsize, c.fontsize) << c.raw;
    }
    // The raw text is asked first, the option text after it.
    auto p = node("page", QStringLiteral("fgImageID=5"), QStringLiteral("x=1"));
    EXPECT_EQ(PhotoPageOptionsFor(*p, false).fgImageID, 5);
}

TEST(PhotoFrame, FitsThePictureBetweenTheMargins)
{
    struct Case {
        double pageW, pageH;
        int border;
        double GSF;
        QSizeF picture;
        TPhotoFrame want;
    } cases[] = {
        // Classic border 3: side 10, bottom 85; s = min(0.49, 0.705).
        {1000, 800, 3, 1, {2000, 1000}, {10, 85, 10, 117.5, 980, 490}},
        // Border 2: 40 all round except the top has the side margin too.
        {1000, 800, 2, 1, {1000, 1000}, {40, 40, 140, 40, 720, 720}},
        // Border 1: no margins; a tall picture is limited by the height.
        {1000, 800, 1, 1, {500, 1000}, {0, 0, 300, 0, 400, 800}},
        // Scale factor widens the bottom margin of border 3.
        {1000, 800, 3, 2, {1000, 1000}, {10, 160, 185, 10, 630, 630}},
        // Without a picture the frame is the whole page, margins or not.
        {1000, 800, 3, 1, {}, {10, 85, 0, 0, 1000, 800}},
        {640, 480, 1, 1, {0, 100}, {0, 0, 0, 0, 640, 480}},
    };
    // The picture is scaled by the smaller of the two ratios and centred in the space left. In the
    // first case the space is 980 by 705, the scale 980 / 2000 = 0.49, the picture 980 by 490, and
    // its top 10 + (705 - 490) / 2 = 117.5. In the fourth case the bottom is 75 * 2 + 10 = 160
    // while the side stays 10, so the scale factor does not touch the side margin.
    for (const Case& c : cases) {
        const TPhotoFrame f = PhotoFrameFor(c.pageW, c.pageH, c.border, c.GSF, c.picture);
        EXPECT_DOUBLE_EQ(f.side, c.want.side);
        EXPECT_DOUBLE_EQ(f.bottom, c.want.bottom);
        EXPECT_DOUBLE_EQ(f.x0, c.want.x0);
        EXPECT_DOUBLE_EQ(f.y0, c.want.y0);
        EXPECT_DOUBLE_EQ(f.w, c.want.w);
        EXPECT_DOUBLE_EQ(f.h, c.want.h);
    }
}

TEST(PhotoFrame, APageSmallerThanItsMarginsShowsNoPhoto)
{
    // The margins take 20 of 15 pixels across and 95 of 50 down. Both differences are negative and
    // must end as 0, since a negative size would turn the icons around.
    const TPhotoFrame f = PhotoFrameFor(15, 50, 3, 1, QSizeF(100, 100));
    EXPECT_DOUBLE_EQ(f.w, 0);
    EXPECT_DOUBLE_EQ(f.h, 0);
}

TEST(PhotoIconRect, PlacesIconsInThousandthsOfThePhoto)
{
    // This is the frame from the first case of the fitting test, so the two tests describe one
    // page.
    const TPhotoFrame f {10, 85, 10, 117.5, 980, 490};
    struct Case {
        const char* what;
        TPhotoIconGeom g;
        QRectF want;
    } cases[] = {
        {"square icon", {.posx = 500, .posy = 100, .poss = 150}, {500, 166.5, 98, 98}},
        {"text by its length",
            {.istext = true, .posx = 500, .posy = 0, .poss = 150, .fontsize = 100, .textLength = 4},
            {500, 117.5, 98, 98}},
        {"right-aligned text ends at posx",
            {.istext = true, .alignright = true, .posx = 500, .poss = 150, .fontsize = 100, .textLength = 4},
            {402, 117.5, 98, 98}},
        {"clock text is 30 characters wide",
            {.istext = true, .isTime = true, .posx = 0, .poss = 75, .fontsize = 40, .textLength = 3},
            {10, 117.5, 294, 49}},
        {"text with its own width", {.istext = true, .posx = 0, .poss = 150, .sizex = 100, .textLength = 99},
            {10, 117.5, 98, 98}},
        {"explicit size", {.sizeset = true, .posx = 0, .posy = 1000, .sizex = 500, .sizey = 200},
            {10, 607.5, 490, 98}},
        {"embedded view in pixels",
            {.sizeset = true, .absoluteSize = true, .posx = 0, .sizex = 380, .sizey = 240},
            {10, 117.5, 380, 240}},
    };
    // Positions are thousandths of the photo: 10 + 980 * 0.5 = 500 across and 117.5 + 490 * 0.1 =
    // 166.5 down. A square icon has poss / 1500 of the photo's width, so 150 gives 98. Text takes
    // fontsize / 4000 of the width per character, 24.5 for size 100, which makes four characters
    // 98 wide; its height comes from poss. The clock counts 30 characters at 9.8, so 294, whatever
    // its real length. Own widths and heights are thousandths too, except in embedded views, where
    // they are pixels.
    for (const Case& c : cases) {
        const QRectF r = PhotoIconRect(c.g, f);
        EXPECT_DOUBLE_EQ(r.x(), c.want.x()) << c.what;
        EXPECT_DOUBLE_EQ(r.y(), c.want.y()) << c.what;
        EXPECT_DOUBLE_EQ(r.width(), c.want.width()) << c.what;
        EXPECT_DOUBLE_EQ(r.height(), c.want.height()) << c.what;
    }
    // Without a photo the icons spread over the whole page.
    const TPhotoFrame whole = PhotoFrameFor(800, 600, 1, 1, {});
    // The frame is the page here: half of 800 and of 600 gives the corner, and 800 * 150 / 1500 =
    // 80 the size.
    EXPECT_EQ(PhotoIconRect({.posx = 500, .posy = 500, .poss = 150}, whole), QRectF(400, 300, 80, 80));
}

TEST(PhotoIconNearTap, SmallIconsGrowToAFingerBigOnesDoNot)
{
    // The small icons have their middles at 110 and 150. Grown to 44 pixels they cover 88 to 132
    // and 128 to 172, so they overlap between 128 and 132, and there the nearer middle decides.
    const std::vector<QRectF> icons
        = {QRectF(100, 100, 20, 20), QRectF(140, 100, 20, 20), QRectF(300, 300, 80, 80), QRectF(0, 0, 0, 0)};
    struct Case {
        QPointF tap;
        std::optional<int> icon;
    };
    const Case cases[] = {
        {{89, 110}, 0}, // 11 px left of the first: its 44 px square reaches 88
        {{87, 110}, std::nullopt}, // beyond it
        {{128, 110}, 0}, // between the two, nearer the first
        {{133, 110}, 1}, // nearer the second
        {{110, 131}, 0}, // below the first
        {{295, 340}, std::nullopt}, // a big icon does not grow
        {{2, 2}, std::nullopt}, // an empty rectangle takes nothing
        {{141, 110}, std::nullopt}, // on the first's ring but inside the second: the second's own
    };
    // The result is an index into the list of icons. Nullopt also comes back for a tap inside an
    // icon's real rectangle, as at 141, because that icon takes the tap itself and must not be
    // given a second one.
    for (const Case& c : cases)
        EXPECT_EQ(PhotoIconNearTap(icons, c.tap), c.icon) << c.tap.x() << "," << c.tap.y();
    EXPECT_EQ(PhotoIconNearTap({}, QPointF(1, 1)), std::nullopt);
}

TEST(PhotoBackground, ModesTwoAndThreeScaleOthersOnlyMoveToTheTop)
{
    // The current rectangle has an X of 7 so that the table shows which modes keep it. Its Y of 30
    // and its size of 1 by 1 appear in no result.
    const QRectF cur(7, 30, 1, 1);
    struct Case {
        const char* what;
        int mode;
        double bw, bh;
        QRectF want;
    } cases[] = {
        {"mode 2, wide picture: full width, centred vertically", 2, 2000, 500, {0, 275, 1000, 250}},
        {"mode 2, tall picture: full height, centred horizontally", 2, 500, 2000, {400, 0, 200, 800}},
        {"mode 3, tall picture: full width, centred vertically", 3, 500, 500, {0, -100, 1000, 1000}},
        {"mode 3, wide picture: full height, cut on the right", 3, 2000, 800, {0, 0, 2000, 800}},
        {"mode 4 keeps its X", 4, 2000, 800, {7, 0, 1000, 800}},
        {"no picture", 2, 0, 0, {7, 0, 1000, 800}},
    };
    // Mode 2 shows the whole picture: 2000 by 500 is halved to 1000 by 250 and moved down by (800
    // - 250) / 2 = 275. Mode 3 fills the page: 500 by 500 is doubled, and the 200 pixels too many
    // are shared between top and bottom, hence -100. A picture that is too wide is not centred in
    // mode 3; it starts at 0 and loses its right side. Without a picture there is no ratio to work
    // with, so the result is the page size.
    for (const Case& c : cases)
        EXPECT_EQ(PhotoBackgroundRect(c.mode, 1000, 800, c.bw, c.bh, cur), c.want) << c.what;
}

// --- pop-up strip ---

TEST(PhotoStrip, PopupTypes)
{
    for (const char* t : {"switch", "scene", "sendvalue", "sendcommand", "pwrelement", "dimmer",
             "freecontrol", "tempcontrol", "iconrow", "rgb", "rtc", "sonos", "ocppcharger"})
        EXPECT_TRUE(rulesKindOf(QString::fromLatin1(t)).popup) << t;
    // Type names are compared with their case, so "Switch" is not a switch. It and the empty name
    // end with the default kind, which has no pop-up.
    for (const char* t :
        {"page", "subpage", "tempc", "tempcx", "freevalue", "camera", "time", "url", "Switch", ""})
        EXPECT_FALSE(rulesKindOf(QString::fromLatin1(t)).popup) << t;
}

TEST(PhotoStrip, HeightAndPlacePerCellKind)
{
    struct Case {
        const char* what;
        TPhotoStripIn in;
        double height, width, x, y;
        bool aligned;
        TAlphaColor fill;
    } cases[] = {
        {"classic switch", {stripOf("switch"), 0, 1, 800, 600}, 75, 800, 0, 525, true, 0},
        {"classic switch GSF 2", {stripOf("switch"), 0, 2, 800, 600}, 150, 800, 0, 450, true, 0},
        {"design one switch", {stripOf("switch"), 1, 1, 800, 600}, 90, 800, 0, 510, true, 0},
        {"design one set-point", {stripOf("tempcontrol"), 1, 1.5, 800, 600}, 195, 800, 0, 405, true, 0},
        {"blinds switch opens its own window", {stripOf("switch"), 1, 1, 800, 600, false, true}, 0, 800, 0,
            600, true, 0},
        {"colour-temperature dimmer", {stripOf("dimmer"), 0, 1, 800, 600, true}, 0, 800, 0, 600, true, 0},
        {"design one thermostat", {stripOf("rtc"), 1, 1, 800, 600}, 0, 800, 0, 600, true, 0},
        {"classic thermostat with fan button on white",
            {stripOf("rtc"), 0, 1.5, 800, 600, false, false, true, 0}, 210, 800, 0, 390, true, 0xFFFFFFFF},
        {"classic thermostat in the page colour",
            {stripOf("rtc"), 0, 1, 800, 600, false, false, false, 0xFF112233}, 110, 800, 0, 490, true,
            0xFF112233},
        {"design one Sonos", {stripOf("sonos"), 1, 1, 800, 600}, 212, 500, 150, 388, false, 0},
        {"design one Sonos on a narrow page", {stripOf("sonos"), 1, 1, 400, 600}, 212, 400, 0, 388, false, 0},
    };
    // A strip sits on the bottom edge, so y is the page height minus its own height, and a height
    // of 0 puts it just below the page. The classic thermostat is 110 high, or 140 with the fan
    // button, times the scale factor: 140 * 1.5 = 210. A page colour of 0 means none and gives
    // white. The Sonos strip is at most 500 wide and centred, (800 - 500) / 2 = 150, and is cut to
    // the page when that is narrower.
    for (const Case& c : cases) {
        const TPhotoStrip s = PhotoStripFor(c.in);
        EXPECT_DOUBLE_EQ(s.height, c.height) << c.what;
        EXPECT_DOUBLE_EQ(s.width, c.width) << c.what;
        EXPECT_DOUBLE_EQ(s.x, c.x) << c.what;
        EXPECT_DOUBLE_EQ(s.y, c.y) << c.what;
        EXPECT_EQ(s.aligned, c.aligned) << c.what;
        EXPECT_EQ(s.fill, c.fill) << c.what;
    }
    // These flags ask the caller for further steps after placing the strip. The same kind can need
    // different ones in the two designs: freecontrol asks for its value text in design one but not
    // in the classic design.
    EXPECT_TRUE(PhotoStripFor({stripOf("rtc"), 1, 1, 800, 600}).selectNow);
    EXPECT_TRUE(PhotoStripFor({stripOf("rtc"), 0, 1, 800, 600}).bringToFront);
    EXPECT_TRUE(PhotoStripFor({stripOf("freecontrol"), 1, 1, 800, 600}).updateValueText);
    EXPECT_FALSE(PhotoStripFor({stripOf("freecontrol"), 0, 1, 800, 600}).updateValueText);
    const TPhotoStrip sonos = PhotoStripFor({stripOf("sonos"), 1, 1, 800, 600});
    EXPECT_TRUE(sonos.bottomShadowMargin);
    EXPECT_TRUE(sonos.layoutAgain);
}

TEST(PhotoStrip, RelayoutKeepsTheKindOfStrip)
{
    // A resized page keeps the Sonos strip centred and the thermostat's height.
    TPhotoStrip s = PhotoStripRelayout({stripOf("sonos"), 1, 1, 1200, 700}, 212);
    EXPECT_EQ(QRectF(s.x, s.y, s.width, s.height), QRectF(350, 488, 500, 212));
    s = PhotoStripRelayout({stripOf("rtc"), 0, 2, 900, 700, false, false, true}, 0);
    EXPECT_EQ(QRectF(s.x, s.y, s.width, s.height), QRectF(0, 420, 900, 280));
    s = PhotoStripRelayout({stripOf("switch"), 0, 1, 900, 700}, 75);
    EXPECT_EQ(QRectF(s.x, s.y, s.width, s.height), QRectF(0, 625, 900, 75));
    s = PhotoStripRelayout({TPhotoStripKind::Standard, 0, 1, 900, 700}, 0);
    EXPECT_EQ(QRectF(s.x, s.y, s.width, s.height), QRectF(0, 700, 900, 0));
}

// --- icon traits ---

TEST(PhotoIconTraits, TextIconsAndTheirFormatting)
{
    auto page = node("page");
    // Formatting options are read from the option text, position and alignment from the raw text.
    // In the units *s; stands for a space and *g; for the degree sign.
    auto fv = node("freevalue", QStringLiteral("units=*s;*g;C,factor=0.1,shift=-2,decimals=1"),
        QStringLiteral("posx=250,posy=500.5,textalign=r"));
    TPhotoIconTraits s = traitsFor(*fv, page.get(), 80, 120, 0, 1);
    EXPECT_TRUE(s.istext);
    EXPECT_FALSE(s.isicon);
    EXPECT_TRUE(s.noswitchonoff);
    EXPECT_TRUE(s.alignright);
    EXPECT_EQ(s.bgtype, 0);
    EXPECT_DOUBLE_EQ(s.posx, 250);
    EXPECT_DOUBLE_EQ(s.posy, 500.5);
    EXPECT_DOUBLE_EQ(s.poss, 80);
    EXPECT_DOUBLE_EQ(s.fontsize, 120);
    EXPECT_EQ(s.units, QStringLiteral(" \u00B0C"));
    EXPECT_DOUBLE_EQ(s.factor, 0.1);
    EXPECT_DOUBLE_EQ(s.shift, -2);
    EXPECT_EQ(s.decimals, 1);

    auto plain = node("freevalue");
    s = traitsFor(*plain, page.get(), 100, 100, 0, 1);
    EXPECT_DOUBLE_EQ(s.factor, 1);
    EXPECT_DOUBLE_EQ(s.shift, 0);
    // The default number of decimals depends on the type: two for free values, one for
    // temperatures. An explicit decimals=0 is a value of its own and must not be taken for a
    // missing option.
    EXPECT_EQ(s.decimals, 2);

    auto tc = node("tempc");
    EXPECT_EQ(traitsFor(*tc, page.get(), 100, 100, 0, 1).decimals, 1);
    auto tc2 = node("tempcontrol", QStringLiteral("decimals=0"));
    EXPECT_EQ(traitsFor(*tc2, page.get(), 100, 100, 0, 1).decimals, 0);

    // A text icon shows its node's name, and the cell's own font size of 60 wins over the 100
    // passed in from the page.
    auto text = node("text", {}, QStringLiteral("fontsize=60"));
    text->setName(QStringLiteral("Kitchen"));
    s = traitsFor(*text, page.get(), 100, 100, 0, 1);
    EXPECT_EQ(s.baseText, QStringLiteral("Kitchen"));
    EXPECT_DOUBLE_EQ(s.fontsize, 60);

    auto flex = node("flextext", QStringLiteral("kind=knx,desc=Door [x]"));
    // The description is stored with its placeholder still in it, because the value that replaces
    // it arrives later.
    s = traitsFor(*flex, page.get(), 100, 100, 0, 1);
    EXPECT_TRUE(s.knxtext);
    EXPECT_EQ(s.baseText, QStringLiteral("Door [x]"));

    auto clock = node("time", QStringLiteral("tick=0,date=0"));
    s = traitsFor(*clock, page.get(), 100, 100, 0, 1);
    EXPECT_FALSE(s.timetick);
    EXPECT_EQ(s.timeformat, QStringLiteral("hh:nn:ss"));
}

TEST(PhotoIconTraits, SizesTapsAndDimLevel)
{
    auto page = node("page");
    auto sw = node("switch", {}, QStringLiteral("sizex=100,sizey=50"));
    TPhotoIconTraits s = traitsFor(*sw, page.get(), 100, 100, 0, 1);
    EXPECT_TRUE(s.sizeset);
    EXPECT_DOUBLE_EQ(s.sizex, 100);
    EXPECT_DOUBLE_EQ(s.sizey, 50);
    EXPECT_TRUE(s.isicon);
    EXPECT_FALSE(s.noswitchonoff);

    // Only "sizey" makes the size explicit.
    auto onlyX = node("switch", {}, QStringLiteral("sizex=100"));
    // A width alone is not enough, since the height would be unknown. The cell is then sized by
    // poss like one without any size.
    EXPECT_FALSE(traitsFor(*onlyX, page.get(), 100, 100, 0, 1).sizeset);

    auto dim = node("dimmer", QStringLiteral("upnpcom=1"));
    s = traitsFor(*dim, page.get(), 100, 100, 0, 1);
    // Types that report a level or have a view or action of their own set noswitchonoff, which the
    // plain switch above leaves off.
    EXPECT_TRUE(s.hasdimstatus);
    EXPECT_TRUE(s.noswitchonoff);

    for (const char* t : {"ocppcharger", "pwrelement"})
        EXPECT_TRUE(traitsFor(*node(t), page.get(), 100, 100, 0, 1).noswitchonoff) << t;
}

TEST(PhotoIconTraits, BackgroundKindAndColour)
{
    auto page2 = node("page", {}, QStringLiteral("pbgicontype=2"));
    auto d = node("switch", {}, QStringLiteral("pbgicon=d"));
    // The page's default: circular in the classic design, rectangular in design one.
    EXPECT_EQ(traitsFor(*d, page2.get(), 100, 100, 0, 1).bgtype, 2);
    EXPECT_EQ(traitsFor(*d, page2.get(), 100, 100, 1, 1).bgtype, 1);

    auto own = node("switch", {}, QStringLiteral("pbgicon=0"));
    EXPECT_EQ(traitsFor(*own, page2.get(), 100, 100, 0, 1).bgtype, 0);
    // Design one gives a kind 0 icon with a picture a background (and drops its explicit size).
    auto withPic = node("switch", {}, QStringLiteral("pbgicon=0,pfgicon1=5-0-0,sizey=10"));
    TPhotoIconTraits s = traitsFor(*withPic, page2.get(), 100, 100, 1, 1);
    EXPECT_EQ(s.bgtype, 1);
    EXPECT_FALSE(s.sizeset);
    auto noPic = node("switch", {}, QStringLiteral("pbgicon=0,pfgicon1=0-1-0"));
    EXPECT_EQ(traitsFor(*noPic, page2.get(), 100, 100, 1, 1).bgtype, 0);

    auto pageCol = node("page", QStringLiteral("bgIconColorR=1,bgIconColorG=2,bgIconColorB=3"));
    auto cellCol = node("switch", {}, QStringLiteral("bgIconColorR=200,bgIconColorG=100,bgIconColorB=51"));
    s = traitsFor(*cellCol, pageCol.get(), 100, 100, 0, 1);
    // The cell's colour wins over the page's, and the page's over the default. The half colour
    // divides each channel by two and drops the remainder: 200, 100 and 51 become 100, 50 and 25,
    // which is 64, 32 and 19 in hex. The alpha is not halved.
    EXPECT_EQ(s.color, 0xFFC86433u);
    EXPECT_EQ(s.halfColor, 0xFF643219u);
    EXPECT_EQ(traitsFor(*node("switch"), pageCol.get(), 100, 100, 0, 1).color, 0xFF010203u);
    EXPECT_EQ(traitsFor(*node("switch"), nullptr, 100, 100, 0, 1).color, 0xFF00AFEDu);

    // RGB icons start in their stored colour.
    s = traitsFor(*node("rgb"), nullptr, 100, 100, 0, 1, TAlphaColor(0x000A141E));
    // The stored colour has an alpha of 0, which would make the icon invisible, so it is set to
    // FF.
    EXPECT_EQ(s.color, 0xFF0A141Eu);
    EXPECT_EQ(s.halfColor, 0xFF050A0Fu);

    // The page asks for kind 2, yet these types get no background, because the page's setting does
    // not reach them.
    for (const char* t : {"albumcover", "staticimage", "url", "camera", "graph"}) {
        s = traitsFor(*node(t), page2.get(), 100, 100, 0, 1);
        EXPECT_EQ(s.bgtype, 0) << t;
        // A web icon keeps its pictures; the others show a view or a picture of their own.
        EXPECT_EQ(s.isicon, std::string(t) == "url") << t;
    }
}

TEST(PhotoIconTraits, EmbeddedViewsHaveFixedPixelSizes)
{
    auto page = node("page");
    auto pwr = node("pwrelement");
    // The group decides between two uses of one type: 0 is the overview with a view of fixed size,
    // a real id such as 77 a normal icon.
    pwr->setStatusGroup(QStringLiteral("0"));
    TPhotoIconTraits s = traitsFor(*pwr, page.get(), 100, 100, 0, 1);
    EXPECT_EQ(s.view, TPhotoViewKind::PWROverview);
    EXPECT_EQ(s.bgtype, 3);
    EXPECT_TRUE(s.absoluteSize);
    EXPECT_EQ(QSizeF(s.sizex, s.sizey), QSizeF(380, 240));

    pwr->setStatusGroup(QStringLiteral("77"));
    EXPECT_EQ(traitsFor(*pwr, page.get(), 100, 100, 0, 1).view, TPhotoViewKind::None);

    // The player option is in the option text and usebg in the raw text. Without compactplayer=1
    // the cell is a normal icon with no embedded view.
    auto compact = node("sonos", QStringLiteral("compactplayer=1"), QStringLiteral("usebg=0"));
    s = traitsFor(*compact, page.get(), 100, 100, 0, 1);
    EXPECT_EQ(s.view, TPhotoViewKind::SonosCompact);
    EXPECT_EQ(s.bgtype, 0);
    EXPECT_EQ(QSizeF(s.sizex, s.sizey), QSizeF(280, 130));
    EXPECT_EQ(traitsFor(*node("sonos"), page.get(), 100, 100, 0, 1).view, TPhotoViewKind::None);

    struct Weather {
        const char* raw;
        int design;
        double GSF;
        double height;
    } weathers[] = {
        {"", 0, 1, 60},
        {"type=2", 0, 1, 120},
        {"type=2,ifc=1", 0, 1.5, 270},
        {"ifc=1", 1, 1, 160},
    };
    // The width is 350 in each case, even at a scale factor of 1.5, so only the height follows the
    // content and the design. At that factor the tallest case is 180 * 1.5 = 270.
    for (const Weather& w : weathers) {
        auto n = node("weatherinfo", {}, QString::fromLatin1(w.raw));
        s = traitsFor(*n, page.get(), 100, 100, w.design, w.GSF);
        EXPECT_EQ(s.view, TPhotoViewKind::Weather);
        EXPECT_DOUBLE_EQ(s.sizex, 350) << w.raw;
        EXPECT_DOUBLE_EQ(s.sizey, w.height) << w.raw;
    }
}

// --- texts ---

TEST(PhotoValueText, TextPerTypeWithUnitsFactorShiftAndDecimals)
{
    auto fvNode = node("freevalue", QStringLiteral("units=*s;*g;C,factor=0.1,shift=-2,decimals=1"));
    // The factor comes before the shift: 215 * 0.1 - 2 = 19.5. The other order would give 21.3.
    const TPhotoIconTraits fv = traitsFor(*fvNode, nullptr, 100, 100, 0, 1);
    auto traits = [](const char* t, const QString& extra = {}) {
        return traitsFor(*node(t, extra), nullptr, 100, 100, 0, 1);
    };
    struct Case {
        TPhotoIconTraits s;
        double v;
        QChar dp;
        QString want;
    } cases[] = {
        {fv, 215, u'.', QStringLiteral("19.5 \u00B0C")},
        {fv, 215, u',', QStringLiteral("19,5 \u00B0C")},
        {traits("freevalue"), 12.345, u'.', QStringLiteral("12.35")},
        {traits("freevalue"), 0.006, u'.', QStringLiteral("0.01")},
        {traits("freevalue"), 9.996, u'.', QStringLiteral("10.00")},
        {traits("freevalue"), -0.001, u'.', QStringLiteral("0.00")},
        {traits("freevalue", QStringLiteral("preunits=*e;,units=*s;/kWh,decimals=3")), 0.25, u'.',
            QStringLiteral("\u20AC0.250 /kWh")},
        {traits("freecontrol", QStringLiteral("factor=100,decimals=0,units=*p;")), 0.456, u'.',
            QStringLiteral("46%")},
        // Decimal rounding, half away from zero.
        {traits("tempc"), 21.25, u'.', QStringLiteral("21.3 \u00B0C")},
        {traits("tempc"), -21.25, u'.', QStringLiteral("-21.3 \u00B0C")},
        {traits("tempcontrol", QStringLiteral("decimals=2")), 21, u'.', QStringLiteral("21.00 \u00B0C")},
        {traits("humid"), 45, u'.', QStringLiteral("45.0 %")},
        {traits("press"), 1013.4, u'.', QStringLiteral("1013 Pa")},
        {traits("inten"), 250.6, u'.', QStringLiteral("251 lux")},
        {traits("wind"), 3.14, u',', QStringLiteral("3,1 m/s")},
    };
    // Rounding is done on the decimal digits, half away from zero, so 21.25 gives 21.3 and -21.25
    // gives -21.3, where rounding to even would give 21.2. A carry may add a digit, as in 9.996 to
    // 10.00. A value that rounds to nothing loses its minus sign, so -0.001 is shown as 0.00.
    // Pressure and light have no decimals, and the chosen decimal sign replaces only the point in
    // the number.
    for (const Case& c : cases)
        EXPECT_EQ(PhotoValueText(c.s, c.v, c.dp), c.want) << c.s.cType.toStdString() << " " << c.v;
    // Types without a number give nullopt, not an empty text, so a caller can tell "no text from
    // this value" from "show nothing".
    EXPECT_EQ(PhotoValueText(traits("text"), 1, u'.'), std::nullopt);
    EXPECT_EQ(PhotoValueText(traits("time"), 1, u'.'), std::nullopt);
}

TEST(PhotoValueText, EightSignificantDigits)
{
    // The number is cut to eight significant digits first and then filled with zeros up to the
    // decimals asked for: 1.23456789 becomes 1.2345679 and then 1.2345679000. For 12345678.9 the
    // eight digits are used up before the point, so the .9 rounds the whole part up. Very large
    // values change to exponent form.
    EXPECT_EQ(PhotoFixedText(1.23456789, 10, u'.'), QStringLiteral("1.2345679000"));
    EXPECT_EQ(PhotoFixedText(12345678.9, 1, u'.'), QStringLiteral("12345679.0"));
    EXPECT_EQ(PhotoFixedText(-0.5, 0, u'.'), QStringLiteral("-1"));
    EXPECT_EQ(PhotoFixedText(0, 2, u'.'), QStringLiteral("0.00"));
    EXPECT_TRUE(PhotoFixedText(1.5e12, 2, u'.').contains(u'E'));
}

TEST(PhotoValueText, UnitsDecodeAsOnTheListPage)
{
    // A photo icon and the list page show the same option text alike, capital codes included.
    auto page = node("page");
    auto fv = node("freecontrol", QStringLiteral("units=*S;*G;C,preunits=*E;*s;"));
    const TPhotoIconTraits s = traitsFor(*fv, page.get(), 100, 100, 0, 1);
    EXPECT_EQ(s.units, QStringLiteral(" \u00B0C"));
    EXPECT_EQ(s.preunits, QStringLiteral("\u20AC "));
}

TEST(PhotoTime, FormatsFromTheOptions)
{
    struct Case {
        const char* extra;
        const char* format;
    } cases[] = {
        {"", "dd-mm-yyyy     hh:nn:ss"},
        {"US=1", "mm-dd-yyyy     hh:nn:ss"},
        {"date=0,24h=0", "h:nn:ss ampm"},
        {"date=0,secs=0", "hh:nn"},
        {"time=0", "dd-mm-yyyy"},
        {"date=0,time=0", ""},
    };
    // Parts are on unless an option turns them off. The date and the time are joined by five
    // spaces, and these disappear together with either part; with both off the format is empty,
    // which the next table turns into an empty text.
    for (const Case& c : cases)
        EXPECT_EQ(PhotoTimeFormat(QString::fromLatin1(c.extra)), QString::fromLatin1(c.format)) << c.extra;

    // 2021-03-04 17:05:09 UTC, shown without time-zone conversion.
    const qint64 t = 1614877509;
    struct Shown {
        const char* format;
        const char* text;
    } shown[] = {
        {"dd-mm-yyyy     hh:nn:ss", "04-03-2021     17:05:09"},
        {"mm-dd-yyyy     hh:nn:ss", "03-04-2021     17:05:09"},
        {"h:nn:ss ampm", "5:05:09 PM"},
        {"hh:nn", "17:05"},
        {"", ""},
    };
    for (const Shown& s : shown)
        EXPECT_EQ(FormatPhotoTime(t, QString::fromLatin1(s.format)), QString::fromLatin1(s.text)) << s.format;
    // Midnight and noon on the 12-hour clock.
    EXPECT_EQ(FormatPhotoTime(0, QStringLiteral("h:nn ampm")), QStringLiteral("12:00 AM"));
    // 12 * 3600 seconds is noon. The hours 0 and 12 are both shown as 12, so AM and PM are the
    // only difference between midnight and noon.
    EXPECT_EQ(FormatPhotoTime(12 * 3600, QStringLiteral("h:nn ampm")), QStringLiteral("12:00 PM"));
}

TEST(PhotoFlexText, DescriptionPlaceholderAndNoInformation)
{
    const QString none = QStringLiteral("No information available");
    struct Case {
        const char* desc;
        bool knx;
        const char* s;
        QString want;
    } cases[] = {
        {"Door*comma* state*eqsign*[x]", true, "open", QStringLiteral("Door, state=open")},
        {"[x] and [x]", true, "0", QStringLiteral("0 and 0")},
        // The value is not scanned for placeholders again.
        {"v=[x]", true, "*comma*", QStringLiteral("v=*comma*")},
        {"Door: ", false, "open", QStringLiteral("Door: open")},
        {"Door: ", false, "0", none},
        {"Door", false, "", QStringLiteral("Door")},
        {"", true, "", none},
    };
    // With knx set the value replaces each [x]; without it the value is added after the
    // description. The codes for comma and equals sign are decoded in the description, not in the
    // value. A 0 counts as no information only without knx, where it replaces the whole text,
    // description included. An empty value leaves the description alone, and an empty result
    // becomes the message.
    for (const Case& c : cases)
        EXPECT_EQ(PhotoFlexText(QString::fromLatin1(c.desc), c.knx, QString::fromLatin1(c.s), none), c.want)
            << c.desc;
}

// --- pictures ---

TEST(PhotoPictures, PictureOptionsAndDesignOneNames)
{
    // Three numbers are required and a fourth is ignored. A part that is not a number becomes 0,
    // so x-1-3-4 is still a valid reference, while 12-1 is too short and gives nothing.
    EXPECT_EQ(ParsePhotoPicRef(QStringLiteral("12-1-300")), (TPhotoPicRef {12, 1, 300}));
    EXPECT_EQ(ParsePhotoPicRef(QStringLiteral("x-1-3-4")), (TPhotoPicRef {0, 1, 3}));
    EXPECT_EQ(ParsePhotoPicRef(QStringLiteral("12-1")), std::nullopt);
    EXPECT_EQ(ParsePhotoPicRef(QString()), std::nullopt);

    struct Case {
        const char* type;
        const char* extra;
        int nr;
        std::optional<QString> want;
    } cases[] = {
        {"dimmer", "", 1, QStringLiteral("d1in2168")},
        {"dimmer", "", 3, std::nullopt},
        {"switch", "SW003", 4, QStringLiteral("d1in2423")},
        {"switch", "SW002", 4, std::nullopt},
        {"switch", "SW002", 5, QStringLiteral("d1in2423")},
        {"switch", "SW008,x=1", 0, QStringLiteral("d1in2691")},
        {"switch", "SW001", 36, QStringLiteral("d1in2317")},
        {"switch", "SW005", 1, QStringLiteral("d1in2168")},
        {"switch", "sw003", 4, std::nullopt},
        {"switch", "", 1, std::nullopt},
        {"sendvalue", "SW003", 4, std::nullopt},
    };
    for (const Case& c : cases) {
        const TPhotoKind k = rulesKindOf(QString::fromLatin1(c.type));
        // A kind may have no such function, and calling an empty one would throw, so it is checked
        // first. That is also how sendvalue gets no picture from an option text that works for a
        // switch. The same picture can sit at different numbers: SW003 has it at 4, SW002 at 5.
        const std::optional<QString> got
            = k.designOnePicture ? k.designOnePicture(QString::fromLatin1(c.extra), c.nr) : std::nullopt;
        EXPECT_EQ(got, c.want) << c.type << " " << c.extra << " " << c.nr;
    }
}

TEST(PhotoPictures, ThermostatStates)
{
    struct Case {
        int state, heatCool, eco;
        const char* name;
        bool tinted;
    } cases[] = {
        {0, -1, 1, "rtc007", true},
        {0, 0, 1, "rtc002", true},
        {0, 3, 1, "rtc009", true},
        {1, 0, 1, "rtc006", false},
        {2, 0, 1, "rtc018", true},
        {3, 0, 1, "rtc014", true},
        {4, 0, 1, "IM475", true},
        {5, 0, 1, "rtc011", true},
        {5, 0, 2, "rtc012", true},
        {6, 0, 1, "rtc013", true},
        {7, 0, 1, "rtc003", true},
        {8, 0, 1, "rtc005", true},
        {9, 0, 1, "rtc019", true},
        {10, 0, 1, "rtc006", false},
    };
    // State 0 picks its picture by the heating or cooling value and state 5 by the eco value; the
    // other rows keep both fixed. State 10 gets the same untinted picture as state 1, so a number
    // past the known ones still shows something.
    for (const Case& c : cases) {
        const TPhotoRTCPicture p = PhotoRTCPicture(c.state, c.heatCool, c.eco);
        EXPECT_EQ(p.name, QString::fromLatin1(c.name)) << c.state;
        EXPECT_EQ(p.tinted, c.tinted) << c.state;
    }
}

TEST(PhotoIds, ChargingStationStatusId)
{
    // Stations 7 and 1 lie six apart and their ids 600 apart, which is 100 per station. The id has
    // more digits than a 32-bit integer can hold, so it must be worked out in 64 bits.
    EXPECT_EQ(ChargerStatusId(7), QStringLiteral("cid1125899906843423"));
    EXPECT_EQ(ChargerStatusId(1), QStringLiteral("cid1125899906842823"));
}

} // namespace
