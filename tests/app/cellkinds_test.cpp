// The cell kinds the program registers: which class and steps each component type gets on a list
// page and in a photo page's pop-up, and that every type has one kind.
#include "app/pageui.h"
#include "cells/devicekinds.h"
#include "media/mediakinds.h"
#include "model/pagecomponent.h"
#include "pages/cellkinds.h"
#include "pages/photopopup.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Turns a recipe into a list of short strings, so that one comparison checks the steps, their
// order and their arguments. A step whose kind has no case here adds nothing to the list, so a new
// kind needs a case of its own before the tables can see it.
QStringList stepNames(const TCellRecipe& r)
{
    QStringList l;
    for (const TCellStep& s : r.steps) {
        switch (s.kind) {
        case TCellStepKind::Title:
            l << "title";
            break;
        case TCellStepKind::TopLabelTitle:
            l << "toptitle";
            break;
        case TCellStepKind::HeaderTitle:
            l << "header";
            break;
        case TCellStepKind::IndiColor:
            l << "indi";
            break;
        // The text is appended even when it is empty: the emptystartup row, which has no extra,
        // expects "extra:" and not a missing step.
        case TCellStepKind::Extra:
            l << "extra:" + s.text;
            break;
        case TCellStepKind::FirstValueF1:
            l << "F1";
            break;
        case TCellStepKind::FirstValueI1:
            l << "I1";
            break;
        // The number is written in its shortest form, so a ratio of 0.6 gives "xy:0.6" and a ratio
        // of 1 gives "xy:1", not "xy:1.0".
        case TCellStepKind::HeightRatio:
            l << QStringLiteral("xy:%1").arg(s.number);
            break;
        // The flag comes first as 1 or 0, then the number: a set flag with 3 reads "chart:1/3".
        case TCellStepKind::PWRChart:
            l << QStringLiteral("chart:%1/%2").arg(s.flag ? 1 : 0).arg(s.number);
            break;
        case TCellStepKind::Connect:
            l << "connect";
            break;
        }
    }
    return l;
}

// The parts as the program fills them in.
class ProgramKinds : public ::testing::Test {
protected:
    TzarvoPageParts parts;
    // Runs before each test on a new fixture object, so what one test does to the parts cannot
    // reach the next.
    void SetUp() override { ProgramPageParts()(parts); }

    // Builds the component description in the order type, design, group, extra, value, and asks
    // for the recipe of a list row. The result is a plain value, not an optional: on a list every
    // type gets a cell, an unknown one a plain row.
    TCellRecipe listRecipe(
        const char* type, int design, const char* group, const char* extra, const char* value)
    {
        const QString t = QString::fromLatin1(type), g = QString::fromLatin1(group),
                      e = QString::fromLatin1(extra), v = QString::fromLatin1(value);
        return CellRecipeFor(parts.kinds, {t, design, g, e, v});
    }
    // Unlike the list version, the answer can be empty, which means that the pop-up has no cell
    // for this component. That is not the same as a plain cell without steps. The group g stays a
    // null string here.
    std::optional<TCellRecipe> popupRecipe(const char* type, int design, const char* extra, const char* value)
    {
        const QString t = QString::fromLatin1(type), g, e = QString::fromLatin1(extra),
                      v = QString::fromLatin1(value);
        return PopupCellRecipeFor(parts.kinds, {t, design, g, e, v});
    }
};

} // namespace

// The extra "own=1" works as a marker: where it turns up among the steps shows when the
// component's own text is applied. For tempc the units of the type come first, then F1, then the
// own text; for freevalue the own text comes both before and after F1.
TEST_F(ProgramKinds, ListPageClassesAndSteps)
{
    const struct {
        const char* type;
        // Matters for rtc in this table: design 1 expects the small cell, design 0 the full one.
        int design;
        // Matters for pwrelement, together with the extra. Group "0" expects the overview cell,
        // and "17" the element cell even with showchart=1. Group "x" with showchart=1, or "0" with
        // showchart=2, expects a web cell with a chart step.
        const char* group;
        // For a pwrelement chart the options also set the chart step:
        // "showchart=2,phase=1,phase=3" expects "chart:1/3", while "showchart=1" without a phase
        // expects "chart:0/0".
        const char* extra;
        // For url this decides the height ratio: "1000" expects 1, while an empty value and the
        // non-number "x" both expect 0.6. The "3" of the subpage row changes nothing against the
        // page row.
        const char* value;
        TCellClass cls;
        QStringList steps;
    } cases[] = {
        {"page", 0, "", "own=1", "", kPageCell, {"indi", "title", "extra:own=1"}},
        {"subpage", 0, "", "own=1", "3", kPageCell, {"indi", "title", "extra:own=1"}},
        {"switch", 0, "", "own=1", "", kSwitchCell, {"title", "extra:own=1"}},
        {"dimmer", 0, "", "own=1", "", kDimmerCell, {"title", "extra:own=1"}},
        {"sendvalue", 0, "", "own=1", "", kSendValueCell, {"title", "extra:own=1"}},
        {"url", 0, "", "own=1", "", kWebCell, {"xy:0.6", "extra:own=1"}},
        {"url", 0, "", "own=1", "x", kWebCell, {"xy:0.6", "extra:own=1"}},
        {"url", 0, "", "own=1", "1000", kWebCell, {"xy:1", "extra:own=1"}},
        {"freevalue", 0, "", "own=1", "", kFreeValueCell, {"title", "extra:own=1", "F1", "extra:own=1"}},
        {"tempc", 0, "", "own=1", "", kFreeValueCell, {"title", "extra:units=*s;*g;C", "F1", "extra:own=1"}},
        {"inten", 0, "", "own=1", "", kFreeValueCell, {"title", "extra:units=*s;lux", "F1", "extra:own=1"}},
        {"wind", 0, "", "own=1", "", kFreeValueCell, {"title", "extra:units=*s;m/s", "F1", "extra:own=1"}},
        {"press", 0, "", "own=1", "", kFreeValueCell, {"title", "extra:units=*s;pa", "F1", "extra:own=1"}},
        {"humid", 0, "", "own=1", "", kFreeValueCell, {"title", "extra:units=*s;*p;", "F1", "extra:own=1"}},
        {"time", 0, "", "own=1", "", kClockCell, {"title", "extra:own=1", "I1", "extra:own=1"}},
        {"freecontrol", 0, "", "own=1", "", kFreeControlCell, {"toptitle", "extra:own=1", "extra:own=1"}},
        {"tempcontrol", 0, "", "own=1", "", kFreeControlCell,
            {"toptitle", "extra:own=1", "extra:units=*s;*g;C,factor=1,shift=0,decimals=2,sendEIS=9.001",
                "extra:own=1"}},
        {"camera", 0, "", "own=1", "", kCameraCell, {"extra:own=1", "connect", "extra:own=1"}},
        {"iconrow", 0, "", "own=1", "", kIconRowCell, {"extra:own=1", "extra:own=1"}},
        {"flextext", 0, "", "own=1", "", kFlexTextCell, {"extra:own=1", "extra:own=1"}},
        {"rgb", 0, "", "own=1", "", kRGBCell, {"title", "extra:own=1", "extra:own=1"}},
        {"graph", 0, "", "own=1", "", kGraphCell, {"extra:own=1", "extra:own=1"}},
        {"sonos", 0, "", "own=1", "", kSonosCell, {"extra:own=1", "extra:own=1"}},
        {"rtc", 1, "", "own=1", "", kRTCSmallCell, {"extra:own=1", "extra:own=1"}},
        {"rtc", 0, "", "own=1", "", kRTCCell, {"extra:own=1", "extra:own=1"}},
        {"albumcover", 0, "", "own=1", "", kImageCell, {"extra:own=1"}},
        {"weatherinfo", 0, "", "own=1", "", kWeatherCell, {"extra:own=1"}},
        {"ocppcharger", 0, "", "own=1", "", kChargerCell, {"title", "extra:own=1"}},
        {"pwrelement", 0, "0", "own=1", "", kPWROverviewCell, {"extra:own=1"}},
        {"pwrelement", 0, "17", "showchart=1", "", kPWRElementCell, {"extra:showchart=1"}},
        {"pwrelement", 0, "0", "showchart=2,phase=1,phase=3", "", kWebCell,
            {"xy:0.72", "chart:1/3", "extra:showchart=2,phase=1,phase=3"}},
        {"pwrelement", 0, "x", "showchart=1", "", kWebCell, {"xy:0.72", "chart:0/0", "extra:showchart=1"}},
        {"emptystartup", 0, "", "", "", kEmptyStartCell, {"extra:"}},
        {"groupheader", 0, "", "own=1", "", kPlainCell, {"header", "extra:own=1"}},
        // Photo-only and unknown types, and types compared exactly: plain rows.
        {"text", 0, "", "own=1", "", kPlainCell, {"extra:own=1"}},
        {"staticimage", 0, "", "own=1", "", kPlainCell, {"extra:own=1"}},
        {"tempcx", 0, "", "own=1", "", kPlainCell, {"extra:own=1"}},
        {"Switch", 0, "", "own=1", "", kPlainCell, {"extra:own=1"}},
        {"nothing", 0, "", "own=1", "", kPlainCell, {"extra:own=1"}},
        {"", 0, "", "own=1", "", kPlainCell, {"extra:own=1"}},
    };
    for (const auto& c : cases) {
        const TCellRecipe r = listRecipe(c.type, c.design, c.group, c.extra, c.value);
        // EXPECT lets the remaining rows run after a mismatch. The extra is printed with the type
        // because several rows share a type, as the pwrelement ones do.
        EXPECT_EQ(r.cls, c.cls) << c.type << " " << c.extra;
        EXPECT_EQ(stepNames(r), c.steps) << c.type << " " << c.extra;
    }
    EXPECT_EQ(CellClassName(kEmptyStartCell), "TzarvoEmptyStartCell");
    EXPECT_EQ(CellClassName(kPlainCell), "TzarvoBaseCell");
}

// Three outcomes are told apart: a cell of the type's own class, a plain cell without steps, and
// no cell at all. Where a type keeps its class, the own text that closes its list recipe is gone:
// switch has only "title" left, and freevalue ends at "F1". The types tempc and tempcx swap roles
// against the list: here tempc is the plain one and tempcx gets the free value cell with units.
TEST_F(ProgramKinds, PopupCellsDifferFromTheListWhereTheKindSaysSo)
{
    const struct {
        const char* type;
        int design;
        const char* extra;
        std::optional<TCellClass> cls; // nothing: no cell
        QStringList steps;
    } cases[] = {
        {"switch", 0, "own=1", kSwitchCell, {"title"}},
        {"freevalue", 0, "own=1", kFreeValueCell, {"title", "extra:own=1", "F1"}},
        {"rtc", 1, "own=1", kRTCSmallCell, {"extra:own=1"}},
        {"camera", 0, "own=1", kCameraCell, {"extra:own=1", "connect"}},
        {"sonos", 0, "own=1", kSonosCell, {"extra:own=1"}},
        {"sonos", 0, "compactplayer=1", std::nullopt, {}},
        {"pwrelement", 0, "showchart=2", kPWRElementCell, {}},
        {"tempc", 0, "own=1", kPlainCell, {}},
        {"tempcx", 0, "own=1", kFreeValueCell, {"title", "extra:units=*s;*g;C", "F1"}},
        {"albumcover", 0, "own=1", kPlainCell, {}},
        {"weatherinfo", 0, "own=1", kPlainCell, {}},
        {"groupheader", 0, "own=1", kPlainCell, {}},
        {"scene", 0, "own=1", kPlainCell, {}},
        {"nothing", 0, "own=1", kPlainCell, {}},
    };
    for (const auto& c : cases) {
        const std::optional<TCellRecipe> r = popupRecipe(c.type, c.design, c.extra, "");
        // This has to be an ASSERT: the lines below dereference both optionals, and r being set
        // proves c.cls set only once the two are known to agree.
        ASSERT_EQ(r.has_value(), c.cls.has_value()) << c.type << " " << c.extra;
        // Both sides are empty here, as for sonos with compactplayer=1, so there is no class and
        // no step to compare.
        if (!r)
            continue;
        EXPECT_EQ(r->cls, *c.cls) << c.type;
        EXPECT_EQ(stepNames(*r), c.steps) << c.type;
    }
}

TEST_F(ProgramKinds, EveryTypeHasOneKindAndEveryCellTypeOfTheTreeHasOne)
{
    // Counts how often each type name appears over all kinds, so a name listed twice inside one
    // kind shows up as well as one shared by two kinds.
    QMap<QString, int> claims;
    for (const TzarvoCellKind& k : parts.kinds.kinds())
        for (const QString& t : k.types)
            ++claims[t];
    for (auto it = claims.cbegin(); it != claims.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // The kinds of each layer claim no type another holds.
    TzarvoPageParts fresh;
    EXPECT_TRUE(RegisterDeviceCellKinds(fresh.kinds));
    // The device kinds are already in this registry, so a media kind that claims one of their
    // types would clash here.
    EXPECT_TRUE(RegisterMediaCellKinds(fresh.kinds));
    // Equal counts tie the two layers to the program's own set: a kind that the program registers
    // from anywhere else would make its count larger.
    EXPECT_EQ(fresh.kinds.kinds().size(), parts.kinds.kinds().size());
    // The names are written out by hand, so a cell type added to the component model is not
    // checked here until its name joins this list.
    for (const char* t : {"emptystartup", "switch", "dimmer", "page", "subpage", "sendvalue", "tempc",
             "inten", "wind", "press", "humid", "tempcontrol", "rgb", "camera", "time", "freevalue",
             "freecontrol", "flextext", "iconrow", "text", "sonos", "rtc", "url", "graph", "groupheader",
             "albumcover", "staticimage", "weatherinfo", "ocppcharger", "pwrelement"}) {
        // Checks the list itself first: a misspelt name stops the test here and is not reported as
        // a type without a kind.
        ASSERT_TRUE(TzarvoPageComponent::isCellType(QString::fromLatin1(t))) << t;
        EXPECT_TRUE(parts.kinds.find(QString::fromLatin1(t))) << t;
    }
}

TEST(CellKinds, ATypeClaimedTwiceIsRefusedWhole)
{
    TzarvoCellKinds kinds;
    TzarvoCellKind a;
    a.types = {QStringLiteral("lamp")};
    a.recipe = TitledCell(kSwitchCell);
    ASSERT_TRUE(kinds.add(a));
    TzarvoCellKind b;
    // The free name stands before the taken one on purpose. An add that stored names as it went
    // would have taken "fan" before it met "lamp"; the null result for "fan" below shows that
    // nothing of a refused kind stays behind.
    b.types = {QStringLiteral("fan"), QStringLiteral("lamp")};
    b.recipe = TitledCell(kDimmerCell);
    EXPECT_FALSE(kinds.add(b));
    EXPECT_EQ(kinds.find(QStringLiteral("fan")), nullptr);
    // The first claim must survive the refused one: "lamp" still gives the switch cell, not the
    // dimmer cell of b. The unchecked dereference relies on the ASSERT on the first add.
    EXPECT_EQ(
        kinds.find(QStringLiteral("lamp"))->recipe({QStringLiteral("lamp"), 0, {}, {}, {}}).cls, kSwitchCell);
    // Here the repeated name lies within one kind. No other kind holds "fan" at this point, as b
    // was refused.
    TzarvoCellKind twice;
    twice.types = {QStringLiteral("fan"), QStringLiteral("fan")};
    EXPECT_FALSE(kinds.add(twice));
    // A kind that names no type at all is refused too.
    EXPECT_FALSE(kinds.add(TzarvoCellKind {}));
    // Of the four adds only the first was accepted.
    EXPECT_EQ(kinds.kinds().size(), 1u);
    // An unclaimed type's icon is a plain picture.
    EXPECT_FALSE(kinds.photo(QStringLiteral("fan")).popup);
    EXPECT_EQ(kinds.photo(QStringLiteral("fan")).route, TPhotoRouteKind::None);
}
