// The cell factory on real cells: what each made cell is told, in order, and the stand-in for a
// class that is not built.
#include "pages/cellfactory.h"
#include "pages/cellkinds.h"
#include "pages/pagecell.h"
#include "pages/photopopup.h"

#include "pages/pagestestkit.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

// Cells come from the real CreateCellFor, but the classes listed in makers are built as
// RecordingCell, which logs each step as a string. A type whose class is not listed there may come
// back as a plain base cell and then has no log to compare.
class CellFactoryTest : public PageKitFixture {
protected:
    RecordingMakers makers {pageParts, {kFreeControlCell, kFreeValueCell, kWebCell, kCameraCell, kClockCell}};
    std::vector<std::unique_ptr<TzarvoPageComponent>> nodes;
    // Declared after nodes, so the cells are destroyed first and none outlives the node it was
    // made from.
    std::vector<std::unique_ptr<TzarvoBaseCell>> cells;

    // Builds a node, lets the factory make its cell and keeps both until the test ends, so the
    // returned pointer needs no owner. The default group 1/2/3 is what shows up again in the
    // logged value steps.
    TzarvoBaseCell* make(const char* type, const char* extra = "own=1", const char* value = "",
        const char* group = "1/2/3", bool prevShadow = false,
        const std::function<void(TzarvoPageComponent&)>& prepare = {})
    {
        auto n = std::make_unique<TzarvoPageComponent>();
        n->setComponentType(QString::fromLatin1(type));
        n->setName(QStringLiteral("Living room"));
        n->setOptions(QString::fromLatin1(extra));
        n->setNodeValue(QString::fromLatin1(value));
        n->setStatusGroup(QString::fromLatin1(group));
        // Runs after the defaults and before the factory call, so it can replace a default or add
        // a cached value that the factory then finds.
        if (prepare)
            prepare(*n);
        cells.emplace_back(CreateCellFor(kit(), nullptr, n.get(), prevShadow, 1));
        // Moving the unique_ptr does not move the node: the address handed to the factory stays
        // valid.
        nodes.push_back(std::move(n));
        return cells.back().get();
    }
    // Use it only on cells of a class given to the makers. On another cell the cast yields null
    // and there is no log to read.
    static QStringList calls(TzarvoBaseCell* c) { return dynamic_cast<RecordingCell*>(c)->calls; }
};

} // namespace

TEST_F(CellFactoryTest, SetPointCellGetsItsOptionsPresetAndOptionsAgain)
{
    // The preset extra sits between two passes of the node's own options, so the node's options
    // are the last ones applied.
    TzarvoBaseCell* c = make("tempcontrol");
    EXPECT_EQ(calls(c),
        (QStringList {"top:Living room", "extra:own=1",
            "extra:units=*s;*g;C,factor=1,shift=0,decimals=2,sendEIS=9.001", "extra:own=1"}));
    EXPECT_EQ(CellClassName(c->factoryEntry.cls), "TzarvoFreeControlCell");
}

TEST_F(CellFactoryTest, ValueCellsStartFromTheirCachedValue)
{
    // A float value gets the unit preset first, then the cached value, then the own options.
    TzarvoBaseCell* v = make(
        "tempc", "own=1", "", "1/2/3", false, [](TzarvoPageComponent& n) { n.setCurrentFValue(21.5); });
    // Formatted with the default locale, as the decimal sign differs: 21.5 in one locale is 21,5
    // in another.
    const QString shown = QLocale().toString(21.5, 'g', 15);
    EXPECT_EQ(calls(v), (QStringList {"extra:units=*s;*g;C", "value:1/2/3=" + shown + "/0", "extra:own=1"}));
    EXPECT_EQ(v->leftLabel->text(), "Living room");
    // The integer is logged as plain digits, without locale formatting, and here the own options
    // run both before and after the value.
    EXPECT_EQ(calls(make("time", "own=1", "", "1/2/3", false,
                  [](TzarvoPageComponent& n) { n.setCurrentIValue(1700000000); })),
        (QStringList {"extra:own=1", "value:1/2/3=1700000000/0", "extra:own=1"}));
}

TEST_F(CellFactoryTest, WebAndCameraCellsGetTheirExtras)
{
    // A node value of 1000 arrives as 1, while an empty one falls back to 0.6. The size step comes
    // before the options.
    EXPECT_EQ(calls(make("url", "own=1", "1000")), (QStringList {"xy:1", "extra:own=1"}));
    EXPECT_EQ(calls(make("url", "own=1", "")), (QStringList {"xy:0.6", "extra:own=1"}));
    EXPECT_EQ(calls(make("pwrelement", "showchart=2,phase=2", "", "0")),
        (QStringList {"xy:0.72", "chart:1/2", "extra:showchart=2,phase=2"}));
    // The connect step lies between two passes of the options, so they are already set when it
    // runs.
    EXPECT_EQ(calls(make("camera")), (QStringList {"extra:own=1", "connect", "extra:own=1"}));
}

TEST_F(CellFactoryTest, MissingClassStandsInAsANamedPlainRow)
{
    // The switch class is not among the makers, so a base cell is built. Its factoryEntry still
    // names the class that was wanted, and title and options are applied all the same.
    TzarvoBaseCell* c = make("switch");
    EXPECT_EQ(QString::fromLatin1(c->metaObject()->className()), "TzarvoBaseCell");
    EXPECT_EQ(CellClassName(c->factoryEntry.cls), "TzarvoSwitchCell");
    EXPECT_EQ(c->leftLabel->text(), "Living room");
    EXPECT_EQ(c->extra(), "own=1");
    TzarvoBaseCell* sonos = make("sonos", "udn=1");
    EXPECT_EQ(sonos->leftLabel->text(), "Living room");
}

TEST_F(CellFactoryTest, UnknownTypesAndHeaders)
{
    // Type names are case-sensitive: "Switch" does not match "switch", ends up as an unknown type
    // and gets no title, although the node has a name.
    TzarvoBaseCell* other = make("Switch");
    EXPECT_EQ(other->leftLabel->text(), "");
    EXPECT_EQ(CellClassName(other->factoryEntry.cls), "TzarvoBaseCell");
    // The last argument reaches the cell as prevHasShadow, and this kind's title is put in
    // capitals.
    TzarvoBaseCell* header = make("groupheader", "", "", "", true);
    EXPECT_TRUE(header->isHeader);
    EXPECT_TRUE(header->prevHasShadow);
    EXPECT_EQ(header->leftLabel->text(), "LIVING ROOM");
}

TEST_F(CellFactoryTest, AKindFlaggedAsHeaderMakesHeadersInTheListAndThePopUp)
{
    // Only the types and the header flag are set, no recipe, which separates what the flag does
    // from what a recipe's steps do.
    TzarvoCellKind banner;
    banner.types = {QStringLiteral("banner")};
    banner.header = true;
    ASSERT_TRUE(pageParts.kinds.add(banner));
    TzarvoBaseCell* listed = make("banner");
    EXPECT_TRUE(listed->isHeader);
    EXPECT_EQ(listed->height(), 35);
    EXPECT_EQ(listed->leftLabel->text(), ""); // the flag alone: no title step
    // A pop-up cell of a header kind is a header too, whatever its recipe.
    for (const char* type : {"banner", "groupheader"}) {
        auto n = std::make_unique<TzarvoPageComponent>();
        n->setComponentType(QString::fromLatin1(type));
        std::unique_ptr<TzarvoBaseCell> popped = CreatePopupCellFor(kit(), nullptr, n.get(), 0xff000000, 0);
        ASSERT_TRUE(popped) << type;
        EXPECT_TRUE(popped->isHeader) << type;
        nodes.push_back(std::move(n));
    }
    EXPECT_FALSE(make("switch")->isHeader);
}

TEST_F(CellFactoryTest, NavigationCellTakesThePageIconColour)
{
    auto* nav = qobject_cast<TzarvoPageCell*>(make("page"));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->leftLabel->text(), "Living room");
    EXPECT_TRUE(nav->rightBox == nav->rightImage.get());
    // After this call the right image object is still there, but it holds no bitmap.
    nav->setIndiColor(3);
    EXPECT_TRUE(nav->rightImage->bitmap().isNull());
}

TEST_F(CellFactoryTest, AKindOfItsOwnPlugsInWithItsClassAndSteps)
{
    constexpr TCellClass kLamp {"TestLampCell"};
    TzarvoCellKind lamp;
    lamp.types = {QStringLiteral("lamp")};
    lamp.recipe = TitledCell(kLamp);
    ASSERT_TRUE(pageParts.kinds.add(lamp));
    // A second set of makers adds the new class, so that this cell too is a RecordingCell and
    // calls() can read its log.
    RecordingMakers lamps {pageParts, {kLamp}};
    TzarvoBaseCell* c = make("lamp");
    EXPECT_EQ(CellClassName(c->factoryEntry.cls), "TestLampCell");
    EXPECT_EQ(c->factoryEntry.cls, kLamp);
    EXPECT_EQ(c->leftLabel->text(), "Living room");
    EXPECT_EQ(calls(c), (QStringList {"extra:own=1"}));
    // The types of the program's kinds stay theirs.
    TzarvoCellKind thief;
    thief.types = {QStringLiteral("switch")};
    // A type name belongs to one kind: adding a second kind for "switch" is refused by the return
    // value.
    EXPECT_FALSE(pageParts.kinds.add(thief));
}
