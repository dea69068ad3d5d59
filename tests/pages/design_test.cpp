/*
 * Checks the look that a design type and colour scheme produce: colours, fonts, card outlines and
 * the application style sheet, and where the choice is stored. setDesign switches the theme, whose
 * colour getters and font factories follow at once, while the shared cell fonts wait for
 * applyDesign. Cards are made from the current theme, and cut-corner cards get a new path when
 * they are resized. With a controller that has accounts, setDesign also saves and applies. The
 * application style sheet and the settings file outlive a single test, so tests that change them
 * have to clean up.
 */
#include "pages/design.h"

#include "base/builtin.h"
#include "base/colors.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "link/settings.h"
#include "support/testmivo.h"

#include <QFile>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <array>
#include <span>
#include <vector>

namespace {

// Restores the classic look after each test.
class Design : public ::testing::Test {
protected:
    TzarvoTheme theme;
    // Takes the theme by reference in its initializer, so it has to stay declared below it: built
    // after the theme, destroyed before it.
    TzarvoDesign design {theme};

    // The theme goes away with the fixture, but setDesign also writes the application's style
    // sheet, which stays for the next test. applyDesign comes last because it builds the shared
    // fonts from the design that is current at that moment.
    void TearDown() override
    {
        design.setDesign(0, 0, false, nullptr);
        theme.setScale(1.0);
        design.applyDesign();
    }
};

// One colour role with its value in each scheme, scheme n at index n - 1. The values are the
// scheme's own colours as DesignColorFor returns them, not the shades that may be drawn instead.
// The member pointer lets one loop call each getter, and the name only labels a failure.
struct ColorRow {
    DesignColor role;
    const char* name;
    std::array<TAlphaColor, 6> schemes;
    TAlphaColor (TzarvoTheme::*getter)() const;
};

// Schemes 1 to 6 of design one.
const ColorRow kColorRows[] = {
    {DesignColor::Accent, "accent", {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xff5f6480, 0xff4e8c8c, 0xff98667e},
        &TzarvoTheme::accentColor},
    {DesignColor::Select, "select", {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xff5f6480, 0xff4e8c8c, 0xfffdf3f4},
        &TzarvoTheme::selectColor},
    {DesignColor::ReverseText, "reverse text",
        {0xfff4f4f8, 0xfff4f4f8, 0xfff4f4f8, 0xff5f6480, 0xff204b44, 0xff3e2635},
        &TzarvoTheme::reverseTextColor},
    {DesignColor::Text, "text", {0xff4a4a4a, 0xff4a4a4a, 0xff4a4a4a, 0xffffffff, 0xfffbfdfd, 0xfffdf3f4},
        &TzarvoTheme::textColor},
    {DesignColor::SelectedText, "selected text",
        {0xfff4f4f8, 0xfff4f4f8, 0xfff4f4f8, 0xffffffff, 0xffffffff, 0xff98667e},
        &TzarvoTheme::selectedTextColor},
    {DesignColor::Page, "page", {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xff10101c, 0xff0d2726, 0xff1f101b},
        &TzarvoTheme::pageColor},
    {DesignColor::Card, "card", {0xffffffff, 0xffffffff, 0xffffffff, 0xff212436, 0xff204b44, 0xff3e2635},
        &TzarvoTheme::cardColor},
    {DesignColor::PhotoPage, "photo page",
        {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xff5f6480, 0xff0d2726, 0xff1f101b},
        &TzarvoTheme::photoPageColor},
    {DesignColor::Header, "header", {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xff10101c, 0xff0e2725, 0xff1f111c},
        &TzarvoTheme::headerColor},
    {DesignColor::HeaderText, "header text",
        {0xff4a4a4a, 0xff4a4a4a, 0xff4a4a4a, 0xffdce3ff, 0xffffffff, 0xfff9e3fd},
        &TzarvoTheme::headerTextColor},
    {DesignColor::BackButton, "back button",
        {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xffdce3ff, 0xffffffff, 0xfff9e3fd},
        &TzarvoTheme::backButtonColor},
    {DesignColor::Separator, "separator",
        {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xff10101c, 0xff10101c, 0xff10101c},
        &TzarvoTheme::separatorColor},
    {DesignColor::Shadow, "shadow", {0xffa4a4a8, 0xffa4a4a8, 0xffa4a4a8, 0xc2000000, 0xc2000000, 0xc2000000},
        &TzarvoTheme::shadowColor},
    {DesignColor::PhotoShadow, "photo shadow",
        {0xc2000000, 0xc2000000, 0xc2000000, 0xc2000000, 0xc2000000, 0xc2000000},
        &TzarvoTheme::photoShadowColor},
    {DesignColor::Button, "button", {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xff5f6480, 0xff4e8c8c, 0xff98667e},
        &TzarvoTheme::buttonColor},
    {DesignColor::ButtonSelected, "button selected",
        {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xff10101c, 0xff183935, 0xff1f101b},
        &TzarvoTheme::buttonSelectedColor},
    {DesignColor::ButtonIcon, "button icon",
        {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xffffffff, 0xffffffff, 0xffffffff},
        &TzarvoTheme::buttonIconColor},
    {DesignColor::ButtonSelectedIcon, "button selected icon",
        {0xffefeff4, 0xffefeff4, 0xffefeff4, 0xffffffff, 0xffffffff, 0xffffffff},
        &TzarvoTheme::buttonSelectedIconColor},
    {DesignColor::ButtonDisabled, "button disabled",
        {0xfff7f7f9, 0xfff7f7f9, 0xfff7f7f9, 0xff404358, 0xff376b68, 0xff6a4558},
        &TzarvoTheme::buttonDisabledColor},
    {DesignColor::ButtonDisabledSelected, "button disabled selected",
        {0xffa2d9e1, 0xff90d0ef, 0xffefb3bc, 0xff10101c, 0xff183935, 0xff1f101b},
        &TzarvoTheme::buttonDisabledSelectedColor},
    {DesignColor::DisabledIcon, "disabled icon",
        {0xffa2d9e1, 0xff90d0ef, 0xffefb3bc, 0xff9fa0ab, 0xff96b4b3, 0xffb3a2ab},
        &TzarvoTheme::disabledIconColor},
    {DesignColor::DisabledSelectedIcon, "disabled selected icon",
        {0xfff7f7f9, 0xfff7f7f9, 0xfff7f7f9, 0xff9fa0ab, 0xff96b4b3, 0xffb3a2ab},
        &TzarvoTheme::disabledSelectedIconColor},
    {DesignColor::Label, "label", {0xff4a4a4a, 0xff4a4a4a, 0xff4a4a4a, 0xffffffff, 0xffffffff, 0xfffdf3f4},
        &TzarvoTheme::labelColor},
    {DesignColor::SecondaryText, "secondary text",
        {0xff717171, 0xff717171, 0xff717171, 0xffaaaaaa, 0xffdddddd, 0xffaaaaaa},
        &TzarvoTheme::secondaryTextColor},
    {DesignColor::Chart, "chart", {0xff2dbecd, 0xff00afed, 0xfffd687d, 0xffcdc3f4, 0xff4e8c8c, 0xfffdf3f4},
        &TzarvoTheme::chartColor},
};

} // namespace

TEST_F(Design, EveryGetterFollowsItsSchemeTable)
{
    // Counts on Chart being the last enumerator: the roles run from 0 to Chart, so the table needs
    // Chart + 1 rows. A role added before Chart without a row of its own fails here.
    ASSERT_EQ(std::size(kColorRows), static_cast<std::size_t>(DesignColor::Chart) + 1);
    for (const auto& row : kColorRows) {
        SCOPED_TRACE(row.name);
        for (int scheme = 1; scheme <= 6; ++scheme) {
            SCOPED_TRACE(scheme);
            const TAlphaColor want = row.schemes[scheme - 1];
            // Two layers are checked apart. The table is compared with the scheme's own colour,
            // the theme getter with the drawn one, since the drawn colour may be a shade that
            // differs from the table.
            EXPECT_EQ(DesignColorFor(1, scheme, row.role), want);
            design.setDesign(1, scheme, false, nullptr);
            EXPECT_EQ((theme.*row.getter)(), DesignDrawnColorFor(1, scheme, row.role));
        }
        // Schemes outside 1..6 answer as scheme 1; the classic design answers 0.
        for (int scheme : {0, 7, -1, 100}) {
            design.setDesign(1, scheme, false, nullptr);
            EXPECT_EQ((theme.*row.getter)(), DesignDrawnColorFor(1, 1, row.role)) << scheme;
        }
        // Design 1 is the only type with colours. Types 2 and -1 answer 0 just like the classic 0,
        // even though scheme 4 is a valid one.
        for (int type : {0, 2, -1}) {
            design.setDesign(type, 4, false, nullptr);
            EXPECT_EQ((theme.*row.getter)(), 0u) << type;
        }
    }
}

// Icons and controls stand out 3:1 from the surfaces they are drawn on. A drawn colour is the
// scheme's own wherever that already does, and otherwise a shade of it.
TEST_F(Design, DrawnColoursStandOutFromTheirSurfaces)
{
    // A role that is drawn and the surfaces it can lie on. It has to reach the contrast on each of
    // them, so one shade must suit them all.
    struct Pair {
        DesignColor drawn;
        std::vector<DesignColor> on;
    };
    const Pair pairs[] = {
        {DesignColor::Accent, {DesignColor::Card, DesignColor::Page}},
        {DesignColor::ButtonIcon, {DesignColor::Button, DesignColor::Card}},
        {DesignColor::ButtonSelectedIcon, {DesignColor::ButtonSelected}},
        {DesignColor::BackButton, {DesignColor::Header}},
        {DesignColor::Chart, {DesignColor::Card}},
        {DesignColor::Text, {DesignColor::Card, DesignColor::Page}},
        {DesignColor::HeaderText, {DesignColor::Header}},
    };
    for (int scheme = 1; scheme <= 6; ++scheme) {
        SCOPED_TRACE(scheme);
        for (const Pair& p : pairs) {
            // Both sides are taken as drawn colours, because that is the pair that meets on the
            // screen.
            const TAlphaColor c = DesignDrawnColorFor(1, scheme, p.drawn);
            for (DesignColor surface : p.on)
                EXPECT_GE(ContrastRatio(c, DesignDrawnColorFor(1, scheme, surface)), kControlContrast)
                    << std::hex << c << " role " << int(p.drawn) << " on role " << int(surface);
        }
        // Shades keep the hue: the strongest channel of the own colour stays the strongest.
        const TAlphaColor own = DesignColorFor(1, scheme, DesignColor::Accent);
        const TAlphaColor drawn = DesignDrawnColorFor(1, scheme, DesignColor::Accent);
        // Gives 0, 1 or 2 for red, green or blue. 0xff2dbecd gives 2, as cd is above be and 2d;
        // 0xfffd687d gives 0. On a tie the earlier channel wins: 0xff4e8c8c has equal green and
        // blue and gives 1, and a darker shade that keeps them equal gives 1 as well.
        auto strongest = [](TAlphaColor c) {
            const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            return r >= g && r >= b ? 0 : g >= b ? 1 : 2;
        };
        EXPECT_EQ(strongest(drawn), strongest(own)) << std::hex << own << " -> " << drawn;
    }
    // Colours that already stand out, and the surfaces themselves, are the scheme's own.
    EXPECT_EQ(DesignDrawnColorFor(1, 4, DesignColor::ButtonIcon), 0xffffffffu);
    EXPECT_EQ(DesignDrawnColorFor(1, 1, DesignColor::Card), 0xffffffffu);
    EXPECT_EQ(DesignDrawnColorFor(1, 4, DesignColor::BackButton), 0xffdce3ffu);
    EXPECT_EQ(DesignDrawnColorFor(0, 1, DesignColor::Accent), 0u);
}

TEST_F(Design, DarkSchemes)
{
    // Dark needs both design 1 and a scheme from 4 to 6. Schemes 0 and 7 count as scheme 1 and are
    // light, and other design types stay light whatever the scheme says.
    struct Case {
        int type, scheme;
        bool dark;
    } cases[] = {{1, 1, false}, {1, 3, false}, {1, 4, true}, {1, 5, true}, {1, 6, true}, {1, 0, false},
        {1, 7, false}, {0, 4, false}, {2, 5, false}};
    for (const auto& c : cases) {
        design.setDesign(c.type, c.scheme, false, nullptr);
        EXPECT_EQ(theme.isDark(), c.dark) << c.type << "/" << c.scheme;
    }
}

namespace {
// One font factory with the family it asks for first and its size in pixels at scale 1; the test
// multiplies the size by the scale.
struct FontCase {
    const char* name;
    QFont (TzarvoTheme::*factory)() const;
    const char* family;
    QFont::Weight weight;
    double size;
};
} // namespace

TEST_F(Design, FontFactoriesPerDesignAndScale)
{
    const FontCase classic[] = {
        {"cell", &TzarvoTheme::newCellFont, "Arial", QFont::Normal, 16},
        {"title", &TzarvoTheme::titleFont, "Arial", QFont::Bold, 16},
        {"value", &TzarvoTheme::valueFont, "Arial", QFont::Normal, 16},
        {"small", &TzarvoTheme::smallFont, "Arial", QFont::Normal, 14},
        {"medium", &TzarvoTheme::mediumFont, "Arial", QFont::Normal, 16},
        {"medium regular", &TzarvoTheme::mediumRegularFont, "Arial", QFont::Normal, 16},
        {"large", &TzarvoTheme::largeFont, "Arial", QFont::Normal, 16},
        {"huge", &TzarvoTheme::hugeFont, "Arial", QFont::Normal, 40},
        {"tiny", &TzarvoTheme::tinyFont, "Arial", QFont::Light, 9},
        {"smaller", &TzarvoTheme::smallerFont, "Arial", QFont::Light, 12},
        {"group header", &TzarvoTheme::groupHeaderFont, "Arial", QFont::Normal, 10},
        {"photo icon", &TzarvoTheme::photoIconFont, "Arial", QFont::Normal, 16},
    };
    const FontCase one[] = {
        {"cell", &TzarvoTheme::newCellFont, "SF Pro Display", QFont::Light, 18},
        {"title", &TzarvoTheme::titleFont, "SF Pro Display", QFont::DemiBold, 24},
        {"value", &TzarvoTheme::valueFont, "SF Pro Display", QFont::Light, 14},
        {"small", &TzarvoTheme::smallFont, "SF Pro Display", QFont::Light, 14},
        {"medium", &TzarvoTheme::mediumFont, "SF Pro Display", QFont::Light, 16},
        {"medium regular", &TzarvoTheme::mediumRegularFont, "SF Pro Display", QFont::Normal, 16},
        {"large", &TzarvoTheme::largeFont, "SF Pro Display", QFont::Light, 30},
        {"huge", &TzarvoTheme::hugeFont, "SF Pro Display", QFont::Normal, 40},
        {"tiny", &TzarvoTheme::tinyFont, "SF Pro Display", QFont::Light, 9},
        {"smaller", &TzarvoTheme::smallerFont, "SF Pro Display", QFont::Light, 12},
        {"group header", &TzarvoTheme::groupHeaderFont, "SF Pro Display", QFont::Light, 12},
        {"photo icon", &TzarvoTheme::photoIconFont, "SF Pro Display", QFont::Normal, 18},
    };
    // At 1.5 the tiny font is the one that lands on a half: 9 * 1.5 = 13.5, and std::lround rounds
    // halves away from zero, so 14 is expected. A factory that cut the fraction off would give 13.
    for (double scale : {1.0, 1.5, 2.0}) {
        theme.setScale(scale);
        for (int type : {0, 1}) {
            design.setDesign(type, 1, false, nullptr);
            // Spans give both tables one type whatever their length, so a row can be added to one
            // design without the other.
            for (const auto& c :
                type == 1 ? std::span<const FontCase>(one) : std::span<const FontCase>(classic)) {
                SCOPED_TRACE(std::string(c.name) + " type " + std::to_string(type) + " scale "
                    + std::to_string(scale));
                const QFont f = (theme.*c.factory)();
                // The font holds a list of families with substitutes behind the wanted one, so
                // only the first entry is compared. value(0) gives an empty string for an empty
                // list instead of an assertion, and the check then simply fails.
                EXPECT_EQ(f.families().value(0), QString::fromLatin1(c.family));
                EXPECT_EQ(f.weight(), c.weight);
                // Sizes are whole pixels.
                EXPECT_EQ(designFontSize(f), std::lround(c.size * scale));
            }
        }
    }
}

TEST_F(Design, MissingFamiliesFallBackToFreeFonts)
{
    // The wanted family comes first and its free substitute second. A family without a known
    // substitute stays alone in the list.
    EXPECT_EQ(designFontFamilies("SF Pro Display"), QStringList({"SF Pro Display", "Inter"}));
    EXPECT_EQ(designFontFamilies("Calibri"), QStringList({"Calibri", "Carlito"}));
    EXPECT_EQ(designFontFamilies("Arial"), QStringList({"Arial", "Liberation Sans"}));
    EXPECT_EQ(designFontFamilies("DejaVu Sans"), QStringList({"DejaVu Sans"}));
    design.setDesign(1, 1, false, nullptr);
    // The fonts carry the whole list, so Qt can take the second family where the first is not
    // installed.
    EXPECT_TRUE(theme.titleFont().families().contains("Inter"));
    design.setDesign(0, 0, false, nullptr);
    EXPECT_TRUE(theme.titleFont().families().contains("Liberation Sans"));
}

TEST_F(Design, SharedCellFontsKeepTheirDesignUntilApplied)
{
    // Builds the shared fonts for the classic design first, so that there is a known state which
    // setDesign could wrongly change.
    design.applyDesign();
    EXPECT_EQ(theme.cellFont().families().value(0), "Arial");
    design.setDesign(1, 2, false, nullptr);
    // Without applyDesign the shared fonts stay as they were; the factories already follow.
    EXPECT_EQ(theme.cellFont().families().value(0), "Arial");
    EXPECT_EQ(theme.newCellFont().families().value(0), "SF Pro Display");
    design.applyDesign();
    EXPECT_EQ(theme.cellFont().families().value(0), "SF Pro Display");
    EXPECT_EQ(designFontSize(theme.scaledCellFont()), 18);
    // Sizes only the scaled cell font: 16 * 1.5 = 24. The plain shared font must keep its 18, so
    // the two cannot be one font object.
    theme.setScaledCellFontSize(16 * 1.5);
    EXPECT_EQ(designFontSize(theme.scaledCellFont()), 24);
    EXPECT_EQ(designFontSize(theme.cellFont()), 18);
}

TEST_F(Design, GroupShapesByDesignAndScheme)
{
    QWidget owner;
    // Scheme 5 would give cut corners in design 1. The classic design has no cards at all, so the
    // result is null and callers must expect that.
    design.setDesign(0, 5, false, nullptr);
    EXPECT_EQ(createGroupShape(theme, &owner, true, true), nullptr);

    // The tag adds 1 for a card that starts a group and 2 for one that ends it, so a card alone
    // has 3 and a middle row 0. The path is drawn in a box of 100 by 100 with the top right and
    // bottom left corners cut. The cut-corner schemes are checked by tag, path and handler, the
    // others by corners, where 15 means all four flags.
    struct Case {
        bool top, bottom;
        int tag;
        const char* path;
        unsigned corners;
        bool handler;
    } cases[] = {
        {true, true, 3, "M0,0 L90,0 L100,10 L100,100 L10,100 L0,90 Z", 15, true},
        {true, false, 1, "M0,0 L90,0 L100,10 L100,100 L0,100 Z", CornerTopLeft | CornerTopRight, true},
        {false, true, 2, "M0,0 L100,0 L100,100 L10,100 L0,90 Z", CornerBottomLeft | CornerBottomRight, true},
        {false, false, 0, "M0,0 L100,0 L100,100 L0,100 Z", 0, false},
    };
    for (int scheme : {5, 6}) {
        design.setDesign(1, scheme, false, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.tag);
            // The owner widget is the parent and deletes its shapes, which is why the tests hold
            // plain pointers and never free them.
            auto* s = createGroupShape(theme, &owner, c.top, c.bottom);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->parent(), &owner);
            EXPECT_EQ(s->kind(), TzarvoGroupShape::Kind::Path);
            EXPECT_EQ(s->tag, c.tag);
            EXPECT_EQ(s->pathData, QString::fromLatin1(c.path));
            EXPECT_EQ(s->resizeHandler, c.handler);
            // The card must not swallow mouse events: with this attribute they go to the widget it
            // lies on.
            EXPECT_TRUE(s->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
    }
    // Each scheme other than 5 and 6, including those out of range, gives a rounded rectangle.
    // Rounding does not depend on the size, so no resize handler is wanted.
    for (int scheme : {0, 1, 2, 3, 4, 7}) {
        design.setDesign(1, scheme, false, nullptr);
        for (const auto& c : cases) {
            auto* s = createGroupShape(theme, &owner, c.top, c.bottom);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->kind(), TzarvoGroupShape::Kind::Rectangle);
            EXPECT_EQ(s->radius, 21);
            EXPECT_EQ(s->corners, c.corners);
            EXPECT_FALSE(s->resizeHandler);
        }
    }
}

TEST_F(Design, CutCornersKeepTheirSizeOnResize)
{
    // The cuts have fixed sizes, 24 at the top right and 12 at the bottom left. For 200 by 60 the
    // top edge ends at 200 - 24 = 176 and the left edge at 60 - 12 = 48. Tag 1 keeps just the
    // first cut, tag 2 just the second.
    EXPECT_EQ(cutCornerPath(3, 200, 60), QString("M0,0 L176,0 L200,24 L200,60 L12,60 L0,48 Z"));
    EXPECT_EQ(cutCornerPath(1, 200, 60), QString("M0,0 L176,0 L200,24 L200,60 L0,60 Z"));
    EXPECT_EQ(cutCornerPath(2, 200, 60), QString("M0,0 L200,0 L200,60 L12,60 L0,48 Z"));
    // Fractions are rounded down.
    EXPECT_EQ(cutCornerPath(3, 100.9, 50.5), QString("M0,0 L76,0 L100,24 L100,50 L12,50 L0,38 Z"));
    // Tags other than 1 to 3 have no cut, so there is no path to compute. The caller gets nullopt
    // and has to keep the path it has.
    EXPECT_EQ(cutCornerPath(0, 200, 60), std::nullopt);
    EXPECT_EQ(cutCornerPath(4, 200, 60), std::nullopt);

    QWidget owner;
    owner.resize(400, 400);
    // A child counts as visible only while its parent is shown, and Qt holds back resize events
    // for hidden widgets. Without this the resize below would not reach the handler at once.
    owner.show();
    design.setDesign(1, 5, false, nullptr);
    auto* cut = createGroupShape(theme, &owner, true, true);
    cut->show();
    cut->resize(200, 60);
    EXPECT_EQ(cut->pathData, QString("M0,0 L176,0 L200,24 L200,60 L12,60 L0,48 Z"));
    auto* plain = createGroupShape(theme, &owner, false, false);
    plain->show();
    // A middle card has no resize handler and keeps the path of the 100 by 100 box: nothing in it
    // is cut, so there is no corner size to preserve.
    plain->resize(200, 60);
    EXPECT_EQ(plain->pathData, QString("M0,0 L100,0 L100,100 L0,100 Z"));
    // Sized while hidden: the cuts follow once the card shows.
    auto* later = createGroupShape(theme, &owner, false, true);
    later->resize(150, 40);
    later->show();
    EXPECT_EQ(later->pathData, QString("M0,0 L150,0 L150,40 L12,40 L0,28 Z"));
    // A path card with tag 0 keeps its path even when told about a resize.
    shapeMonitor().resizeBackgroundShapeSize(plain);
    EXPECT_EQ(plain->pathData, QString("M0,0 L100,0 L100,100 L0,100 Z"));

    // Only path cards are touched by the monitor.
    design.setDesign(1, 1, false, nullptr);
    auto* round = createGroupShape(theme, &owner, true, true);
    // Sets a tag that would ask for cuts on a path card. The path still stays empty, which shows
    // that the kind of the shape decides and not the tag alone.
    round->tag = 3;
    round->resize(200, 60);
    shapeMonitor().resizeBackgroundShapeSize(round);
    EXPECT_TRUE(round->pathData.isEmpty());
    QWidget other;
    // The monitor accepts a widget that is no group shape, and null, and does nothing with either.
    shapeMonitor().resizeBackgroundShapeSize(&other);
    shapeMonitor().resizeBackgroundShapeSize(nullptr);
}

TEST_F(Design, RestylingAGroupShape)
{
    QWidget owner;
    owner.resize(400, 400);
    owner.show();
    design.setDesign(1, 6, false, nullptr);
    auto* s = createGroupShape(theme, &owner, false, false);
    s->show();
    s->resize(300, 80);
    // Turns a middle card into the top one of a group, which changes its tag, path and handler
    // together. From here on resizing has to cut its corner.
    styleGroupShape(theme, s, true, false);
    // Restyling also sets the size back to 50 by 50. The path checked below is still the one of
    // the 100 by 100 box and not one cut for 50 by 50, which would read L26,0 L50,24. The real
    // size comes with the next resize: 300 - 24 = 276.
    EXPECT_EQ(s->size(), QSize(50, 50));
    EXPECT_EQ(s->tag, 1);
    EXPECT_EQ(s->pathData, QString("M0,0 L90,0 L100,10 L100,100 L0,100 Z"));
    EXPECT_TRUE(s->resizeHandler);
    s->resize(300, 80);
    EXPECT_EQ(s->pathData, QString("M0,0 L276,0 L300,24 L300,80 L0,80 Z"));

    design.setDesign(1, 2, false, nullptr);
    auto* r = createGroupShape(theme, &owner, true, true);
    // In a rounded scheme restyling changes the set of corners; the new pair replaces all four.
    styleGroupShape(theme, r, false, true);
    EXPECT_EQ(r->corners, unsigned(CornerBottomLeft | CornerBottomRight));

    // The classic design leaves a shape alone.
    design.setDesign(0, 2, false, nullptr);
    // A size other than the 50 by 50 that restyling sets, so that an unwanted restyle would show.
    r->resize(120, 70);
    styleGroupShape(theme, r, true, true);
    EXPECT_EQ(r->size(), QSize(120, 70));
    EXPECT_EQ(r->corners, unsigned(CornerBottomLeft | CornerBottomRight));
    // Null is accepted here too; the call only has to return.
    styleGroupShape(theme, nullptr, true, true);
}

TEST_F(Design, PathData)
{
    const auto p = parsePathData("M0,0 L90,0 L100,10 L100,100 L10,100 L0,90 Z");
    // Has to stop the test when it fails, since the next line dereferences the result.
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->boundingRect(), QRectF(0, 0, 100, 100));
    // Numbers may be negative or have a fraction, and the path need not be closed with Z.
    EXPECT_TRUE(parsePathData("M-1.5,2 L3,4").has_value());
    // One fault rejects the whole string instead of giving a partial path: blank text, an unknown
    // command, a missing coordinate, a line before the first M, a command without numbers, letters
    // in place of numbers and a wrong separator.
    for (const char* bad : {"", "   ", "X1,2", "M1", "L1,2", "M1,2 L", "M1,2 Lx,y", "M1;2"})
        EXPECT_FALSE(parsePathData(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST_F(Design, SettingTheDesignWithoutAccountsStoresNothing)
{
    // No session to keep it: the look alone changes.
    design.setDesign(1, 4, false, nullptr);
    EXPECT_EQ(theme.designType(), 1);
    EXPECT_EQ(theme.colorScheme(), 4);
    // Only the controller object gives the design a place to be kept.
    TTestMivo mivo(nullptr);
    // This controller has no accounts yet, so even with a place to store the design there is
    // nothing to save it in, and no file may be written.
    design.setDesign(1, 2, false, &mivo);
    // Relies on no file being there beforehand. The test below deletes the one it writes for the
    // same reason.
    EXPECT_FALSE(QFile::exists(TMivo::settingsFilePath()));
}

TEST_F(Design, SavingTheDesignStoresItInTheCurrentAccount)
{
    TTestMivo mivo(nullptr);
    // Removes a leftover file, so that finding one later proves that this call wrote it.
    QFile::remove(TMivo::settingsFilePath());
    mivo.editAccountList().push_back(std::make_unique<TzarvoSettings>());
    mivo.editAccountList().push_back(std::make_unique<TzarvoSettings>());
    // Account numbers count from 0: 1 is the second of the two accounts added above.
    mivo.setAccountNr(1);
    // Differs from the -2 expected after saving, so the check shows that the field was really
    // written.
    mivo.editAccountList()[1]->preferedDesign = 3;
    mivo.editAccountList()[0]->designColorScheme = 2;
    // Gives the shared font its classic size of 16 first; the design 1 family found at the end can
    // then only come from the saving call.
    design.applyDesign();
    EXPECT_EQ(designFontSize(theme.cellFont()), 16);
    // With a controller that has a current account the call does three things: it stores type,
    // scheme and the third argument as autoDarkMode in that account, writes the settings file and
    // applies the design. No separate applyDesign is needed.
    design.setDesign(1, 6, true, &mivo);
    // A reference to the account held by the list. It stays valid to the end because no account is
    // removed.
    const TzarvoSettings& acc = *mivo.accountList()[1];
    EXPECT_EQ(acc.designType, 1);
    EXPECT_EQ(acc.designColorScheme, 6);
    EXPECT_TRUE(acc.autoDarkMode);
    EXPECT_EQ(acc.preferedDesign, -2);
    // The other account keeps its own.
    EXPECT_EQ(mivo.accountList()[0]->designColorScheme, 2);
    // Saved and applied: the shared cell font is the design-one font now.
    EXPECT_TRUE(QFile::exists(TMivo::settingsFilePath()));
    EXPECT_EQ(theme.cellFont().families().value(0), "SF Pro Display");
    // Without saving nothing is stored.
    design.setDesign(1, 3, false, nullptr);
    // The theme has moved on to scheme 3 while the account still holds 6: without a controller the
    // two may differ.
    EXPECT_EQ(acc.designColorScheme, 6);
    QFile::remove(TMivo::settingsFilePath());
}

TEST_F(Design, StyleSheetFollowsTheDarkSchemes)
{
    if (!BuiltinResourceExists(QStringLiteral("AppStyle"))
        || !BuiltinResourceExists(QStringLiteral("AppStyleDark")))
        GTEST_SKIP() << "no built-in style sheets in this build";
    // Dereferenced without a check, as the skip above has made sure that the resource exists.
    const QString dark = QString::fromUtf8(*BuiltinResource(QStringLiteral("AppStyleDark")));
    design.setDesign(1, 1, false, nullptr);
    EXPECT_FALSE(designStyleSheet(theme).contains(dark));
    EXPECT_EQ(qApp->styleSheet(), designStyleSheet(theme));
    design.setDesign(1, 5, false, nullptr);
    // The dark rules have to come at the end: in a style sheet the later of two equally specific
    // rules wins, so this is how they replace the light ones.
    EXPECT_TRUE(designStyleSheet(theme).endsWith(dark));
    EXPECT_EQ(qApp->styleSheet(), designStyleSheet(theme));
    // Scheme 5 is dark only in design 1. The classic design must drop the dark rules again,
    // although the scheme number has not changed.
    design.setDesign(0, 5, false, nullptr);
    EXPECT_FALSE(qApp->styleSheet().contains(dark));
    // The sheet belongs to the application and not to the fixture, so it is taken off here for
    // later tests.
    qApp->setStyleSheet(QString());
}

// Under the program's style sheet every entry of a menu, of the menu bar and of an open drop-down
// list is at least 44 px high: they were 22 to 26 px.
TEST_F(Design, MenusAndDropDownRowsTakeAFinger)
{
    if (!BuiltinResourceExists(QStringLiteral("AppStyle")))
        GTEST_SKIP() << "no built-in style sheet in this build";
    // One light and one dark scheme, so the heights are checked both without and with the dark
    // rules added.
    for (int scheme : {1, 4}) {
        SCOPED_TRACE(scheme);
        design.setDesign(1, scheme, false, nullptr);
        qApp->setStyleSheet(designStyleSheet(theme));
        QWidget window;
        auto* bar = new QMenuBar(&window);
        QMenu* menu = bar->addMenu(QStringLiteral("zarvo"));
        QAction* about = menu->addAction(QStringLiteral("About"));
        menu->addSeparator();
        QAction* quit = menu->addAction(QStringLiteral("Quit"));
        auto* combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Français")});
        combo->move(0, 80);
        window.resize(400, 300);
        window.show();
        EXPECT_GE(bar->actionGeometry(menu->menuAction()).height(), 44);
        // The menu is never opened, so Qt has not styled it yet. Polishing applies the style
        // sheet, and only then does actionGeometry give the styled heights. The separator is left
        // out of the check, as it is no entry to tap.
        menu->ensurePolished();
        for (QAction* a : {about, quit})
            EXPECT_GE(menu->actionGeometry(a).height(), 44) << a->text().toStdString();
        // The list has to be open: its rows are laid out with their final heights only when the
        // view is shown.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        for (int i = 0; i < combo->count(); ++i)
            EXPECT_GE(view->visualRect(view->model()->index(i, 0)).height(), 44) << i;
        combo->hidePopup();
    }
    // Runs after the loop, when the window of the last round is already destroyed, and leaves the
    // application without a sheet.
    qApp->setStyleSheet(QString());
}
