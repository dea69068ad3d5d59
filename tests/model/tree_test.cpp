/*
 * Builds small component trees by hand and checks what their nodes store, parse, ask for and lay
 * out. A recording binding takes the controller's place: it notes each value read, energy read and
 * visibility reset, and the tests feed answers back through setValue or processStatusString.
 * Option texts are set first and take effect for conditions, page colours and camera data when
 * Init, initVisEn or InitTree reads them. Current values live outside the nodes in a store shared
 * by account and key, so tests choose accounts and groups that keep their cases apart.
 */
#include "base/clock.h"
#include "base/colors.h"
#include "base/text.h"
#include "base/valuestore.h"
#include "model/componenttree.h"
#include "model/pagecomponent.h"
#include "support/recordingbinding.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Read = TRecordingBinding::Read;

// Gives each test a fresh binding and a clock that moves when a test advances it. Trees made in a
// test body are destroyed before these members, so the binding a tree points to outlives it.
class TreeTest : public ::testing::Test {
protected:
    // Fills the node's texts by position: type first, node value fifth, options sixth, with name,
    // status group and the fourth text left empty. The parent owns the new node, so the returned
    // pointer is good for as long as the root lives.
    static TzarvoPageComponent* add(
        TzarvoPageComponent* parent, const char* type, const QString& value = {}, const QString& extra = {})
    {
        return parent->addChild({QString::fromLatin1(type), {}, {}, {}, value, extra});
    }

    // root "base" -> section -> pages 1..n, each with a section.
    std::unique_ptr<TzarvoPageComponent> parsedShape(int pages)
    {
        auto root = std::make_unique<TzarvoPageComponent>(&binding);
        root->setComponentType(QStringLiteral("page"));
        root->setName(QStringLiteral("base"));
        // The root gets a number no page of the shape has, so that findPage(-1, ...) can be
        // answered by the root itself.
        root->setNodeValue(QStringLiteral("-1"));
        TzarvoPageComponent* s = add(root.get(), "section");
        // Page i becomes cell i - 1 of the root's section, and pageSection counts on that order.
        for (int i = 1; i <= pages; ++i)
            add(add(s, "page", QString::number(i)), "section");
        return root;
    }

    // Works on a root from parsedShape with nr from 1 to the number of pages. Beyond that getCell
    // gives nullptr, which is followed here without a check. Cells a test adds to the pages' own
    // sections do not disturb the count.
    static TzarvoPageComponent* pageSection(TzarvoPageComponent* root, int nr)
    {
        return root->getSection(0)->getCell(nr - 1)->getSection(0);
    }

    TRecordingBinding binding;
    TManualClockScope clock {QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0)).toMSecsSinceEpoch()};
};

} // namespace

TEST_F(TreeTest, CurrentValuesLiveInTheValueStoreUnderAccountAndKey)
{
    binding.account = 3;
    TzarvoPageComponent n {&binding};
    n.setComponentType(QStringLiteral("switch"));
    n.setStatusGroup(QStringLiteral("0"));
    // A status group of "0" is no key of its own: the name then takes its middle part from the RSt
    // option, giving "3.12.I1". Once the options are emptied the middle part is empty too, giving
    // "3..I1".
    n.setOptions(QStringLiteral("RSt=12"));
    n.setCurrentIValue(5);
    EXPECT_EQ(GetStatusValue(QStringLiteral("3.12.I1")), QStringLiteral("5"));
    n.setOptions({});
    n.setCurrentIValue(6);
    EXPECT_EQ(GetStatusValue(QStringLiteral("3..I1")), QStringLiteral("6"));
    // The key is case-sensitive in the node's own lookup.
    n.setOptions(QStringLiteral("rst=12"));
    EXPECT_EQ(n.statusName(".I1"), QStringLiteral("3..I1"));

    binding.account = 2;
    TzarvoPageComponent m {&binding};
    m.setStatusGroup(QStringLiteral("1/2/3"));
    m.setCurrentFValue(21.5);
    EXPECT_DOUBLE_EQ(GetStatusFloat(QStringLiteral("2.1/2/3.F1")), 21.5);
    // Nodes with the same key share their values.
    TzarvoPageComponent twin {&binding};
    twin.setStatusGroup(QStringLiteral("1/2/3"));
    EXPECT_DOUBLE_EQ(twin.currentFValue(), 21.5);
    // The equals sign is part of the value and must come back whole through the other node.
    twin.setCurrentSValue(QStringLiteral("a=b"));
    EXPECT_EQ(m.currentSValue(), QStringLiteral("a=b"));
}

TEST_F(TreeTest, LoadingATreeResetsOnlyTheFirstIntegerAndFloat)
{
    binding.account = 4;
    TzarvoPageComponent root {&binding};
    TzarvoPageComponent* n = root.addChild({QStringLiteral("rgb"), {}, QStringLiteral("9/9/9")});
    TzarvoPageComponent* keyed = root.addChild(
        {QStringLiteral("switch"), {}, QStringLiteral("0"), {}, {}, QStringLiteral("RSt=12")});
    // Fills both slots of each number type and the text, so that a reset reaching too far would
    // show.
    n->setCurrentIValue(7);
    n->setCurrentIValue2(8);
    n->setCurrentFValue(1.5);
    n->setCurrentFValue2(2.5);
    n->setCurrentSValue(QStringLiteral("x"));
    keyed->setCurrentIValue(5);
    // Two names that no node of this tree uses. The one under account 5 must survive the load; the
    // one under account 4 goes, although it belongs to no node and is written with a small f.
    SetStatusValue(QStringLiteral("5.9/9/9.I1"), QStringLiteral("3"));
    SetStatusValue(QStringLiteral("4.other.f1"), QStringLiteral("2"));
    n->Init(); // a node on its own changes no value
    EXPECT_EQ(n->currentIValue(), 7);
    root.InitTree();
    EXPECT_EQ(n->currentIValue(), 0);
    EXPECT_DOUBLE_EQ(n->currentFValue(), 0);
    EXPECT_EQ(keyed->currentIValue(), 0);
    EXPECT_EQ(n->currentIValue2(), 8);
    EXPECT_DOUBLE_EQ(n->currentFValue2(), 2.5);
    EXPECT_EQ(n->currentSValue(), QStringLiteral("x"));
    // One pass over the account's values: the names compare without case, as every read does.
    EXPECT_EQ(GetStatusValue(QStringLiteral("4.other.F1")), QString());
    EXPECT_EQ(GetStatusValue(QStringLiteral("5.9/9/9.I1")), QStringLiteral("3"));
}

TEST_F(TreeTest, SetValueStoresByComponentType)
{
    // The tag picks the slot: for rgb, tags 0, 1 and 2 fill the three integers, and for
    // freecontrol tag 1 fills the second float. A comma reads as a decimal point, so "21,5" gives
    // 21.5. Integers are rounded down and not toward zero, so "2,9" gives 2 and "-0.5" gives -1. A
    // text that is no number stores 0, and a camera stores nothing.
    const struct {
        const char* type;
        const char* value;
        int tag;
        int i1, i2, i3;
        double f1, f2;
        const char* s1;
    } cases[] = {
        {"switch", "1", 0, 1, 0, 0, 0, 0, ""},
        {"time", "2,9", 0, 2, 0, 0, 0, 0, ""},
        {"switch", "-0.5", 0, -1, 0, 0, 0, 0, ""},
        {"switch", "abc", 0, 0, 0, 0, 0, 0, ""},
        {"dimmer", "45.7", 0, 45, 0, 0, 45.7, 0, ""},
        {"tempc", "21,5", 0, 0, 0, 0, 21.5, 0, ""},
        {"humid", "x", 0, 0, 0, 0, 0, 0, ""},
        {"flextext", "Hello, world", 0, 0, 0, 0, 0, 0, "Hello, world"},
        {"pwrelement", "{\"a\":1}", 0, 0, 0, 0, 0, 0, "{\"a\":1}"},
        {"tempcontrol", "20.5", 0, 0, 0, 0, 20.5, 0, ""},
        {"freecontrol", "19", 1, 0, 0, 0, 0, 19, ""},
        {"rgb", "10", 0, 10, 0, 0, 0, 0, ""},
        {"rgb", "20", 1, 0, 20, 0, 0, 0, ""},
        {"rgb", "30.9", 2, 0, 0, 30, 0, 0, ""},
        {"camera", "5", 0, 0, 0, 0, 0, 0, ""},
    };
    int k = 0;
    for (const auto& c : cases) {
        TzarvoPageComponent n {&binding};
        n.setComponentType(QString::fromLatin1(c.type));
        // A group of its own for each case: nodes with the same key share their values in the
        // store, so a shared group would carry one case's numbers into the next.
        n.setStatusGroup(QStringLiteral("sv/%1").arg(k++));
        n.setValue(QString::fromUtf8(c.value), QString(), c.tag);
        SCOPED_TRACE(std::string(c.type) + " " + c.value);
        EXPECT_EQ(n.currentIValue(), c.i1);
        EXPECT_EQ(n.currentIValue2(), c.i2);
        EXPECT_EQ(n.currentIValue3(), c.i3);
        EXPECT_DOUBLE_EQ(n.currentFValue(), c.f1);
        EXPECT_DOUBLE_EQ(n.currentFValue2(), c.f2);
        EXPECT_EQ(n.currentSValue(), QString::fromUtf8(c.s1));
    }
}

TEST_F(TreeTest, VisibilityValueChangeAsksForARelayoutOnce)
{
    TzarvoPageComponent n {&binding};
    n.setRawOptions(QStringLiteral("vis=2"));
    n.initVisEn();
    // Going from unknown to known counts as a change, so even the first answer asks for a
    // relayout.
    n.setValue(QStringLiteral("1"), QString(), kVisibleTag);
    EXPECT_EQ(n.visibilityValue(), 1);
    EXPECT_EQ(binding.visibilityResets, 1);
    n.setValue(QStringLiteral("1"), QString(), kVisibleTag);
    EXPECT_EQ(binding.visibilityResets, 1);
    // Condition values are brought down to 0 or 1 before they are kept: -3 becomes 0 here, and 7
    // becomes 1 for the enable value.
    n.setValue(QStringLiteral("-3"), QString(), kVisibleTag);
    EXPECT_EQ(n.visibilityValue(), 0);
    EXPECT_EQ(binding.visibilityResets, 2);
    n.setValue(QStringLiteral("7"), QString(), kEnableTag);
    EXPECT_EQ(n.enableValue(), 1);
    n.setValue(QStringLiteral("x"), QString(), kEnableTag);
    EXPECT_EQ(n.enableValue(), 0);
    // The count is still 2: a change of the enable value needs no new layout.
    EXPECT_EQ(binding.visibilityResets, 2);
}

TEST_F(TreeTest, ConditionsMoveFromUnknownToPendingToKnown)
{
    // Mode 2 holds when the value is 1. Mode 3 holds when it is 0, and so does 7 in the last case.
    // The reply is what the controller would send for the condition's id.
    const struct {
        quint8 mode;
        const char* reply;
        bool expected;
    } cases[] = {{2, "1", true}, {2, "0", false}, {3, "1", false}, {3, "0", true}, {7, "0", true}};
    for (const auto& c : cases) {
        binding.reads.clear();
        TzarvoPageComponent n {&binding};
        n.setRawOptions(QStringLiteral("en=%1,encid=77").arg(c.mode));
        n.initVisEn();
        EXPECT_EQ(n.enableMode(), c.mode);
        // The first question is what sends the read. Until a value arrives the node counts as
        // disabled, whatever its mode.
        EXPECT_FALSE(n.isEnabled());
        ASSERT_EQ(binding.reads.size(), 1u);
        EXPECT_EQ(binding.reads[0], (Read {QStringLiteral("77"), &n, kEnableTag}));
        EXPECT_EQ(n.enableValue(), kConditionPending);
        EXPECT_FALSE(n.isEnabled()); // pending: no second read
        EXPECT_EQ(binding.reads.size(), 1u);
        n.setValue(QString::fromLatin1(c.reply), QString(), kEnableTag);
        EXPECT_EQ(n.isEnabled(), c.expected) << int(c.mode) << c.reply;
    }
    binding.reads.clear();
    TzarvoPageComponent never {&binding};
    // Mode 0 is settled without a value and a node without an en key gets mode 1, which holds
    // without one. Neither sends a read, even though both carry an encid.
    never.setRawOptions(QStringLiteral("en=0,encid=5"));
    never.initVisEn();
    EXPECT_FALSE(never.isEnabled());
    TzarvoPageComponent always {&binding};
    always.setRawOptions(QStringLiteral("encid=5"));
    always.initVisEn();
    EXPECT_TRUE(always.isEnabled());
    EXPECT_TRUE(always.isVisible());
    EXPECT_TRUE(binding.reads.empty());
}

TEST_F(TreeTest, ConditionWithoutIdStaysPendingForGood)
{
    TzarvoPageComponent n {&binding};
    // A mode that needs a value but no viscid to read it from. The question still moves the value
    // to pending, so the node stays hidden, and a later refresh has no id to ask for either.
    n.setOptions(QStringLiteral("vis=2"));
    n.initVisEn();
    EXPECT_FALSE(n.isVisible());
    EXPECT_EQ(n.visibilityValue(), kConditionPending);
    EXPECT_FALSE(n.isVisible());
    EXPECT_TRUE(binding.reads.empty());
    n.refreshVisEnStatus();
    EXPECT_TRUE(binding.reads.empty());
}

TEST_F(TreeTest, InitVisEnReadsRawOptionsFirst)
{
    TzarvoPageComponent n {&binding};
    n.setRawOptions(QStringLiteral("vis=3,viscid=12"));
    // Each key is looked up by itself: vis and viscid come from the raw options, which win over
    // the 2 and 99 here, while en is missing there and is taken from these.
    n.setOptions(QStringLiteral("vis=2,en=2,encid=-1,viscid=99"));
    n.initVisEn();
    EXPECT_EQ(n.visibilityMode(), 3);
    EXPECT_EQ(n.visibilityConditionId(), 12u);
    EXPECT_EQ(n.enableMode(), 2);
    EXPECT_EQ(n.enableConditionId(), 0u); // -1 is no id
    // An id that cannot be read becomes 0, which means none, and raises no error. The second id is
    // the largest an unsigned 64-bit number holds, so a signed or narrower type on the way would
    // spoil it.
    n.setRawOptions(QStringLiteral("viscid=abc,encid=18446744073709551615"));
    n.setOptions({});
    n.initVisEn();
    EXPECT_EQ(n.visibilityConditionId(), 0u);
    EXPECT_EQ(n.enableConditionId(), 18446744073709551615ull);
    EXPECT_EQ(n.visibilityMode(), 1);
    // Unlike an id, a mode that is no integer throws.
    n.setRawOptions(QStringLiteral("en=x"));
    EXPECT_THROW(n.initVisEn(), ZarvoReadError);
}

// A load binding.reads the conditions of each pair of option texts once and hands them to every node
// with that pair: nodes that share one text but not the other still get their own.
TEST_F(TreeTest, LoadedNodesSharingOptionTextsGetTheirOwnConditions)
{
    // Several raw texts repeat with different extra texts, so a result remembered by the raw text
    // alone would fail the second or third case. Within one text the last of a repeated key wins:
    // "vis=3,viscid=5,vis=2" gives mode 2.
    const struct {
        const char* raw;
        const char* extra;
        int en;
        quint64 encid;
        int vis;
        quint64 viscid;
    } cases[] = {
        {"vis=2,viscid=7", "", 1, 0, 2, 7},
        {"vis=2,viscid=7", "en=3,encid=9", 3, 9, 2, 7},
        {"vis=2,viscid=7", "en=2,encid=4,vis=3", 2, 4, 2, 7},
        {"", "en=3,encid=9", 3, 9, 1, 0},
        {"en=0", "en=3,encid=9", 0, 9, 1, 0},
        {"scene=1,sensor=2", "en=3,encid=9", 3, 9, 1, 0}, // may hold a key, holds none
        {"vis=3,viscid=5,vis=2", "icon=4", 1, 0, 2, 5},
        {"icon=4", "icon=4", 1, 0, 1, 0},
    };
    auto root = parsedShape(2);
    // Built as a load builds: a text met again is the same text of the pool.
    root->tree()->beginBuild();
    // Every pair three times, in an order that mixes them.
    std::vector<std::pair<TzarvoPageComponent*, size_t>> made;
    for (int round = 0; round < 3; ++round)
        for (size_t k = 0; k < std::size(cases); ++k) {
            // 3 and 8 share no factor, so each round meets each of the eight cases once; round 0
            // goes 0, 3, 6, 1, 4, 7, 2, 5. In round 1, k = 5 gives (15 + 1) % 8 = 0, so made[8 +
            // 5] carries the same pair as made[0], but under the other page.
            const size_t c = (k * 3 + size_t(round)) % std::size(cases);
            TzarvoPageComponent* n
                = pageSection(root.get(), 1 + round % 2)
                      ->addChild({QStringLiteral("switch"), {}, {}, {}, {},
                          QString::fromLatin1(cases[c].extra), QString::fromLatin1(cases[c].raw)});
            made.emplace_back(n, c);
        }
    root->tree()->endBuild();
    // The premise: nodes of one pair hold the very same texts.
    EXPECT_EQ(TzarvoComponentTree::textsOf(made[0].first).rawOptions,
        TzarvoComponentTree::textsOf(made[std::size(cases) + 5].first).rawOptions);
    root->InitTree();
    for (const auto& [n, c] : made) {
        SCOPED_TRACE(std::string(cases[c].raw) + " | " + cases[c].extra);
        EXPECT_EQ(n->enableMode(), cases[c].en);
        EXPECT_EQ(n->enableConditionId(), cases[c].encid);
        EXPECT_EQ(n->visibilityMode(), cases[c].vis);
        EXPECT_EQ(n->visibilityConditionId(), cases[c].viscid);
        // Loading reads the modes and ids from the texts; the values stay unknown until somebody
        // asks.
        EXPECT_EQ(n->enableValue(), kConditionUnknown);
    }
}

// A mode that is no integer fails the whole load with the error a lone node gives, also when
// nodes before it carry the same texts.
TEST_F(TreeTest, BadConditionModeFailsTheLoadEveryTime)
{
    TzarvoPageComponent lone {&binding};
    lone.setRawOptions(QStringLiteral("vis=x2,viscid=3"));
    std::string expected;
    try {
        lone.initVisEn();
    } catch (const ZarvoReadError& e) {
        expected = e.what();
    }
    // Had the lone node not thrown, expected would be empty and the comparison below would mean
    // nothing.
    ASSERT_FALSE(expected.empty());
    auto root = parsedShape(1);
    root->tree()->beginBuild();
    // The good pair comes first and each pair comes twice, so the failing text is met after one
    // that was read without trouble.
    for (const char* raw : {"vis=2,viscid=3", "vis=2,viscid=3", "vis=x2,viscid=3", "vis=x2,viscid=3"})
        pageSection(root.get(), 1)
            ->addChild({QStringLiteral("dimmer"), {}, {}, {}, {}, {}, QString::fromLatin1(raw)});
    root->tree()->endBuild();
    // The second attempt shows that a failed load leaves nothing behind that would let the same
    // bad text pass the next time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            root->InitTree();
            ADD_FAILURE() << "the load went through";
        } catch (const ZarvoReadError& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST_F(TreeTest, OwnOptionLookupIsCaseSensitiveAndLastWins)
{
    TzarvoPageComponent n {&binding};
    // The quotes keep the comma inside q's value. A key without an equals sign, like b, has an
    // empty value, and c ends at its second equals sign.
    n.setOptions(QStringLiteral("a=1,A=2,a=3,b,c=x=y,\"q=1,2\""));
    n.setRawOptions(QStringLiteral("a=raw,z"));
    EXPECT_EQ(n.getExtraValue(QStringLiteral("a")), QStringLiteral("3"));
    EXPECT_EQ(n.getExtraValue(QStringLiteral("A")), QStringLiteral("2"));
    EXPECT_EQ(n.getExtraValue(QStringLiteral("b")), QString());
    EXPECT_EQ(n.getExtraValue(QStringLiteral("c")), QStringLiteral("x"));
    EXPECT_EQ(n.getExtraValue(QStringLiteral("q")), QStringLiteral("1,2"));
    // With true the raw options are asked first, and the node's other options answer for keys
    // missing there.
    EXPECT_EQ(n.getExtraValue(QStringLiteral("a"), true), QStringLiteral("raw"));
    EXPECT_EQ(n.getExtraValue(QStringLiteral("c"), true), QStringLiteral("x")); // falls back to extra
}

TEST_F(TreeTest, PageColours)
{
    // Colours are packed as alpha, red, green, blue from the highest byte down. With
    // "bgColorR=10,bgColorG=20" the result is 0xFF0A14FF: alpha and blue keep the default 255. A
    // component keeps just its low byte, so 256 becomes 0. Keys and the value of indicolor are
    // compared with case, so "White" leaves the icon colour at 0. A page without bgImageID answers
    // -1.
    const struct {
        const char* extra;
        bool bgSet, fgBarSet;
        TAlphaColor bg, fgBar;
        int icon, image;
    } cases[] = {
        {"fgBarColorB=200", false, true, 0, 0xFF0000C8u, 0, -1},
        {"bgColorR=10,bgColorG=20", true, false, 0xFF0A14FFu, 0, 0, -1},
        {"bgColorA=0,bgColorR=256", true, false, 0x0000FFFFu, 0, 0, -1},
        {"indicolor=White,bgImageID=42", false, false, 0, 0, 0, 42},
        {"indicolor=white", false, false, 0, 0, 1, -1},
        {"indicolor=black,bgcolorR=5", false, false, 0, 0, 2, -1},
    };
    for (const auto& c : cases) {
        TzarvoPageComponent p {&binding};
        p.setComponentType(QStringLiteral("page"));
        p.setOptions(QString::fromLatin1(c.extra));
        p.Init();
        SCOPED_TRACE(c.extra);
        EXPECT_EQ(p.hasBgColor(), c.bgSet);
        EXPECT_EQ(p.hasBarFgColor(), c.fgBarSet);
        // The colour is compared where the case sets it; otherwise the flag is what counts.
        if (c.bgSet) {
            EXPECT_EQ(p.backgroundColor(), c.bg);
        }
        if (c.fgBarSet) {
            EXPECT_EQ(p.barForegroundColor(), c.fgBar);
        }
        EXPECT_EQ(p.foregroundColor(), 0xFF000000u);
        EXPECT_FALSE(p.hasFgColor());
        EXPECT_EQ(p.pageIconColor(), c.icon);
        EXPECT_EQ(p.backgroundImageId(), c.image);
    }
    TzarvoPageComponent bad {&binding};
    bad.setComponentType(QStringLiteral("page"));
    bad.setOptions(QStringLiteral("bgColorR=red"));
    EXPECT_THROW(bad.Init(), ZarvoReadError);
    // Other nodes ignore colour options altogether.
    TzarvoPageComponent cell {&binding};
    cell.setComponentType(QStringLiteral("switch"));
    // The very text that makes a page throw is harmless here, because Init does not read it for a
    // switch. The image id therefore stays at 0 and does not even take the page's default of -1.
    cell.setOptions(QStringLiteral("bgColorR=red,bgImageID=4"));
    EXPECT_NO_THROW(cell.Init());
    EXPECT_EQ(cell.backgroundImageId(), 0);
}

// Every colour key sets its own component of its own group, the others keep their defaults;
// keys one letter off set nothing.
TEST_F(TreeTest, PageColourKeysOfEveryGroup)
{
    // Ties a key prefix to the two getters of its colour through member pointers. The defaults
    // stand in the order red, green, blue, alpha, the same order as the letters that complete the
    // key.
    struct Group {
        const char* prefix;
        bool (TzarvoPageComponent::*given)() const;
        TAlphaColor (TzarvoPageComponent::*color)() const;
        int defaults[4];
    };
    const Group groups[] = {
        {"bgColor", &TzarvoPageComponent::hasBgColor, &TzarvoPageComponent::backgroundColor,
            {255, 255, 255, 255}},
        {"fgColor", &TzarvoPageComponent::hasFgColor, &TzarvoPageComponent::foregroundColor, {0, 0, 0, 255}},
        {"spColor", &TzarvoPageComponent::hasSpColor, &TzarvoPageComponent::separatorColor,
            {255, 255, 255, 0}},
        {"bgBarColor", &TzarvoPageComponent::hasBarBgColor, &TzarvoPageComponent::barBackgroundColor,
            {0, 0, 150, 255}},
        {"fgBarColor", &TzarvoPageComponent::hasBarFgColor, &TzarvoPageComponent::barForegroundColor,
            {0, 0, 0, 255}},
    };
    auto page = [this](const QString& extra) {
        auto p = std::make_unique<TzarvoPageComponent>(&binding);
        p->setComponentType(QStringLiteral("page"));
        p->setOptions(extra);
        p->Init();
        return p;
    };
    for (size_t g = 0; g < std::size(groups); ++g)
        for (int c = 0; c < 4; ++c) {
            const QString key = QLatin1String(groups[g].prefix) + QLatin1Char("RGBA"[c]);
            SCOPED_TRACE(key.toStdString());
            // Another option in front makes sure the key is found when it does not open the text.
            const auto p = page(QStringLiteral("icon=3,") + key + QStringLiteral("=7"));
            int comps[4];
            std::copy(std::begin(groups[g].defaults), std::end(groups[g].defaults), comps);
            // The expected colour is the group's default with this one component replaced. For
            // bgBarColorG that is 0, 7, 150 and alpha 255.
            comps[c] = 7;
            // Exactly one flag may be set. This catches a bgBarColor key taken for a bgColor one,
            // as the names are so close.
            for (size_t other = 0; other < std::size(groups); ++other)
                EXPECT_EQ((p.get()->*groups[other].given)(), other == g) << groups[other].prefix;
            EXPECT_EQ((p.get()->*groups[g].color)(), MakeAlphaColor(comps[0], comps[1], comps[2], comps[3]));
        }
    // Wrong letter, wrong case, one letter too many, or no component letter at all: keys are
    // matched as a whole and with case.
    for (const char* miss : {"bgColorX=7", "bgcolorR=7", "bgColorRR=7", "BgColorR=7", "bgBarColor=7",
             "xgColorR=7", "fgBarcolorG=7", "spColo=7", "bgColor=7"}) {
        const auto p = page(QString::fromLatin1(miss));
        for (const Group& g : groups)
            EXPECT_FALSE((p.get()->*g.given)()) << miss << " " << g.prefix;
    }
    EXPECT_EQ(page(QStringLiteral("bgImageDisplayType=3,bgImageID=9"))->backgroundImageMode(), 3);
    EXPECT_THROW(page(QStringLiteral("bgImageDisplayType=x")), ZarvoReadError);
}

TEST_F(TreeTest, CameraAspectFromSizeOption)
{
    // The ratio is height by width: 400x300 gives 300 / 400 = 0.75. A width of 0 or a missing
    // height gives 0, and the negative width here gives 0.7. The size key is found without regard
    // to case, and MoboT24 turns the picture by 90 even with an empty value.
    const struct {
        const char* extra;
        double ratio;
        int iv;
    } cases[] = {
        {"size=400x300", 0.75, 0},
        {"size=0x300", 0, 0},
        {"size=-5x3", 0.7, 0},
        {"size=400", 0, 0},
        {"SIZE=4x2,MoboT24=", 0.5, 90},
        {"", 0, 0},
    };
    // One node for every case: each Init replaces what the one before found.
    TzarvoPageComponent cam {&binding};
    cam.setComponentType(QStringLiteral("camera"));
    for (const auto& c : cases) {
        cam.setOptions(QString::fromLatin1(c.extra));
        // The empty options come last, right after the case that sets both fields, so they show
        // that Init puts ratio and rotation back to 0.
        cam.Init();
        EXPECT_DOUBLE_EQ(cam.cameraAspect(), c.ratio) << c.extra;
        EXPECT_EQ(cam.cameraRotation(), c.iv) << c.extra;
    }
}

TEST_F(TreeTest, CellsAndSectionsSkipOtherTypes)
{
    TzarvoPageComponent s {&binding};
    TzarvoPageComponent* sw = add(&s, "switch");
    add(&s, "section");
    TzarvoPageComponent* dim = add(&s, "dimmer");
    add(&s, "nonsense");
    // Sections and unknown types do not count as cells, and indexes run over the cells alone: the
    // dimmer is the third child but cell 1. An index outside the range gives nullptr.
    EXPECT_EQ(s.getNumberOfCells(), 2);
    EXPECT_EQ(s.getCell(0), sw);
    EXPECT_EQ(s.getCell(1), dim);
    EXPECT_EQ(s.getCell(2), nullptr);
    EXPECT_EQ(s.getCell(-1), nullptr);
    EXPECT_EQ(s.getNumberOfSections(), 1);
    EXPECT_NE(s.getSection(0), nullptr);
    EXPECT_EQ(s.getSection(1), nullptr);
}

TEST_F(TreeTest, PinAndSpacer)
{
    TzarvoPageComponent p {&binding};
    p.setComponentType(QStringLiteral("page"));
    p.setOptions(QStringLiteral("pin=1234"));
    EXPECT_EQ(p.getPIN(), QStringLiteral("1234"));
    // The options stay as they are and no Init runs: the PIN is looked up when asked for and
    // depends on the type of that moment. The same goes for the spacer, which a text node is not.
    p.setComponentType(QStringLiteral("subpage"));
    EXPECT_EQ(p.getPIN(), QString());
    TzarvoPageComponent t {&binding};
    t.setComponentType(QStringLiteral("time"));
    t.setOptions(QStringLiteral("style=SPACER"));
    EXPECT_TRUE(t.isSpacer());
    t.setComponentType(QStringLiteral("text"));
    EXPECT_FALSE(t.isSpacer());
}

TEST_F(TreeTest, FindPageDescendsThroughPagesOnly)
{
    auto root = parsedShape(8);
    TzarvoPageComponent* page7 = root->getSection(0)->getCell(6);
    // A navigation cell to page 7 on page 2 never matches.
    add(pageSection(root.get(), 2), "subpage", QStringLiteral("7"));
    // The answer is the path from the asked node down to the page, with the sections in between
    // left out. An empty list means that no page was found.
    EXPECT_EQ(root->findPage(7, 0, 20), (QList<TzarvoPageComponent*> {root.get(), page7}));
    EXPECT_TRUE(root->findPage(99, 0, 20).isEmpty());
    EXPECT_EQ(root->findPage(-1, 0, 20), (QList<TzarvoPageComponent*> {root.get()}));
    EXPECT_TRUE(root->findPage(7, 0, 0).isEmpty()); // depth limit
    // Page 2's own section is asked for number 2 and still finds nothing: the search has to start
    // at a page.
    EXPECT_TRUE(pageSection(root.get(), 2)->findPage(2, 0, 20).isEmpty()); // sections never answer
}

TEST_F(TreeTest, RefreshValuesDepthFromRootAndFromPage)
{
    auto root = parsedShape(2);
    TzarvoPageComponent* a = add(pageSection(root.get(), 1), "switch");
    a->setStatusGroup(QStringLiteral("1/1/1"));
    TzarvoPageComponent* b = add(pageSection(root.get(), 2), "dimmer");
    b->setStatusGroup(QStringLiteral("2/2/2"));
    add(pageSection(root.get(), 2), "text")->setStatusGroup(QStringLiteral("never"));
    // The cells lie four links below the root, yet depth 2 reaches them, so not each link costs a
    // level. Reads come in tree order, and the text cell sends none although it has a status
    // group.
    root->refreshValuesDept(2);
    EXPECT_EQ(binding.reads,
        (std::vector<Read> {{QStringLiteral("1/1/1"), a, 0}, {QStringLiteral("2/2/2"), b, 0}}));
    binding.reads.clear();
    root->getSection(0)->getCell(1)->refreshValuesDept(2);
    EXPECT_EQ(binding.reads, (std::vector<Read> {{QStringLiteral("2/2/2"), b, 0}}));
    binding.reads.clear();
    root->refreshValuesDept(1); // pages reached, their cells not
    EXPECT_TRUE(binding.reads.empty());
}

TEST_F(TreeTest, RefreshValuesPerType)
{
    // An rtc asks by its node value and not by its status group, and asks nothing when that value
    // is empty. A charger whose group is no number asks nothing either. The ct option of a
    // tempcontrol is a second read under tag 1, which tells its answer from the first.
    const struct {
        const char* type;
        const char* statusgroup;
        const char* value;
        const char* extra;
        std::vector<std::pair<QString, int>> expected;
    } cases[] = {
        {"rtc", "x", "7", "", {{QStringLiteral("rtc7"), 0}}},
        {"rtc", "x", "", "", {}},
        {"ocppcharger", "1", "", "", {{QStringLiteral("cid1125899906842823"), 0}}},
        {"ocppcharger", "abc", "", "", {}},
        {"tempcontrol", "5/5/5", "", "ct=6/6/6",
            {{QStringLiteral("5/5/5"), 0}, {QStringLiteral("6/6/6"), 1}}},
        {"freecontrol", "5/5/5", "", "", {{QStringLiteral("5/5/5"), 0}}},
        // Red, green and blue are read into the first, second and third slot.
        {"rgb", "", "", "Bst=3,Rst=1,Gst=2",
            {{QStringLiteral("1"), 0}, {QStringLiteral("2"), 1}, {QStringLiteral("3"), 2}}},
        {"rgb", "", "", "bst=3", {{QStringLiteral("3"), 2}}},
        {"pwrelement", "", "", "", {{QStringLiteral("cid844424930131972"), 0}}},
        {"camera", "1/1/1", "", "", {}},
    };
    // The account is fixed before any node is made, so the expected ids do not hang on the
    // binding's default.
    binding.account = 11;
    for (const auto& c : cases) {
        binding.reads.clear();
        TzarvoPageComponent n {&binding};
        n.setComponentType(QString::fromLatin1(c.type));
        n.setStatusGroup(QString::fromLatin1(c.statusgroup));
        n.setNodeValue(QString::fromLatin1(c.value));
        // For rgb the keys are found without regard to case, so "bst=3" is read into slot 2, and
        // the reads go red, green, blue in whatever order the text names them.
        n.setOptions(QString::fromLatin1(c.extra));
        // Depth 0 still refreshes the node itself; it merely goes no further down.
        n.refreshValuesDept(0);
        std::vector<std::pair<QString, int>> got;
        for (const Read& r : binding.reads)
            got.push_back({r.id, r.tag});
        EXPECT_EQ(got, c.expected) << c.type << " " << c.extra;
    }
}

TEST_F(TreeTest, WeatherAndEnergyPollOnlyEveryHalfHour)
{
    binding.account = 7;
    TzarvoPageComponent w {&binding};
    w.setComponentType(QStringLiteral("weatherinfo"));
    w.setStatusGroup(QStringLiteral("weather1"));
    w.Init();
    w.refreshValuesDept(0);
    EXPECT_EQ(binding.reads.size(), 1u);
    // Exactly 30 minutes, 1,800,000 ms, is not enough: the wait must be exceeded, so the read
    // comes one second later.
    clock.advance(1800'000);
    w.refreshValuesDept(0);
    EXPECT_EQ(binding.reads.size(), 1u);
    clock.advance(1000);
    w.refreshValuesDept(0);
    EXPECT_EQ(binding.reads.size(), 2u);
    w.InitTree(); // a newly loaded tree polls at once
    w.refreshValuesDept(0);
    EXPECT_EQ(binding.reads.size(), 3u);

    TzarvoPageComponent e {&binding};
    e.setComponentType(QStringLiteral("pwrelement"));
    // A numeric status group sends the consumer's question to the energy reads. The number is
    // larger than 32 bits hold, so the id must stay a 64-bit value on its way to the binding.
    e.setStatusGroup(QStringLiteral("123456789012"));
    e.Init();
    e.refreshValuesDept(0);
    // The clock has not moved since the first refresh, so this one must add nothing.
    e.refreshValuesDept(0);
    ASSERT_EQ(binding.energyReads.size(), 1u);
    EXPECT_EQ(binding.energyReads[0].node, &e);
    EXPECT_EQ(binding.energyReads[0].id, 123456789012);
}

TEST_F(TreeTest, StatusStringsReachConditionsDownThePage)
{
    auto root = parsedShape(1);
    TzarvoPageComponent* cell = add(pageSection(root.get(), 1), "switch");
    cell->setRawOptions(QStringLiteral("vis=2,viscid=77,en=3,encid=78"));
    cell->initVisEn();
    TzarvoPageComponent* page = root->getSection(0)->getCell(0);
    // The line enters at the page and passes through its section to the cell, where the group is
    // compared with the visibility and enable ids. A match acts like setValue with that
    // condition's tag, hence the one relayout.
    page->processStatusString(QStringLiteral("77"), QStringLiteral("1"), QStringLiteral("S"), 15);
    EXPECT_EQ(cell->visibilityValue(), 1);
    EXPECT_EQ(binding.visibilityResets, 1);
    page->processStatusString(QStringLiteral("78"), QStringLiteral("1"), QString(), 15);
    EXPECT_EQ(cell->enableValue(), 1);
    // The value 1 has arrived, but mode 3 wants 0. An empty kind did not keep the line from being
    // taken.
    EXPECT_FALSE(cell->isEnabled());
    // A section at depth 0 passes nothing on.
    page->processStatusString(QStringLiteral("77"), QStringLiteral("0"), QString(), 1);
    EXPECT_EQ(cell->visibilityValue(), 1);
    // Page and section use up one level each: starting with 1 the section is left with 0 and
    // stops, while 2 is just enough for the cell.
    page->processStatusString(QStringLiteral("77"), QStringLiteral("0"), QString(), 2);
    EXPECT_EQ(cell->visibilityValue(), 0);
    // An empty group matches nothing, not even a node without id.
    TzarvoPageComponent lone {&binding};
    lone.setRawOptions(QStringLiteral("vis=2"));
    lone.initVisEn();
    // The node's id is 0 because it has no viscid. Without this rule an empty group might be taken
    // for that and settle a condition nobody answered.
    lone.processStatusString(QString(), QStringLiteral("1"), QString(), 0);
    EXPECT_EQ(lone.visibilityValue(), kConditionUnknown);
}

TEST_F(TreeTest, ResetVisEnReachesTenLevelsForConditionalNodesOnly)
{
    TzarvoPageComponent root {&binding};
    root.setRawOptions(QStringLiteral("vis=2,viscid=1"));
    root.initVisEn();
    root.setValue(QStringLiteral("1"), QString(), kVisibleTag);
    TzarvoPageComponent* n = &root;
    std::vector<TzarvoPageComponent*> chain;
    for (int i = 0; i < 12; ++i) {
        n = add(n, "page");
        // The first page below the root gets en=1, a mode that needs no value, and the others get
        // 2. The reset should forget values for conditional modes and leave the one of mode 1
        // alone.
        n->setRawOptions(QStringLiteral("vis=3,viscid=1,en=%1,encid=1").arg(i == 0 ? 1 : 2));
        n->initVisEn();
        n->setValue(QStringLiteral("0"), QString(), kVisibleTag);
        n->setValue(QStringLiteral("1"), QString(), kEnableTag);
        chain.push_back(n);
    }
    root.resetVisEnToAppOpen();
    EXPECT_EQ(root.visibilityValue(), kConditionUnknown);
    EXPECT_EQ(chain[0]->enableValue(), 1); // mode 1 keeps its value
    // The reset covers the root and ten levels under it, so chain[0] to chain[9] are unknown
    // again, and chain[10] still has the 0 it was given.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(chain[size_t(i)]->visibilityValue(), kConditionUnknown) << i;
    EXPECT_EQ(chain[10]->visibilityValue(), 0);
    EXPECT_EQ(chain[1]->enableValue(), kConditionUnknown);
}

TEST_F(TreeTest, DesignOneGrouping)
{
    binding.design = 1;
    TzarvoPageComponent page {&binding};
    page.setComponentType(QStringLiteral("page"));
    TzarvoPageComponent* s = add(&page, "section");
    TzarvoPageComponent* p1 = add(s, "page");
    TzarvoPageComponent* p2 = add(s, "page");
    TzarvoPageComponent* p3 = add(s, "subpage");
    TzarvoPageComponent* sw = add(s, "switch");
    TzarvoPageComponent* cam1 = add(s, "camera");
    // The vis=0 takes effect through initVisEn, so that call has to come before the grouping.
    TzarvoPageComponent* hidden = add(s, "switch", {}, QStringLiteral("vis=0"));
    hidden->initVisEn();
    TzarvoPageComponent* cam2 = add(s, "camera");
    TzarvoPageComponent* head = add(s, "groupheader");
    TzarvoPageComponent* last = add(s, "dimmer");
    page.setGrouping();
    // Packs the three marks as top, bottom and shadow margin. Each marked cell in this section is
    // a group by itself, so top and bottom go together, and the shadow is what tells them apart.
    auto flags = [](const TzarvoPageComponent* n) {
        return std::tuple(n->isTopOfGroup(), n->isBottomOfGroup(), n->hasBottomShadowMargin());
    };
    EXPECT_EQ(flags(p1), std::tuple(true, true, false));
    EXPECT_EQ(flags(p2), std::tuple(true, true, false));
    // The run of pages ends here, as the next cell is a switch, and the last of a run carries the
    // margin. A subpage belongs to the run just like a page.
    EXPECT_EQ(flags(p3), std::tuple(true, true, true));
    EXPECT_EQ(flags(sw), std::tuple(true, true, true)); // between a page and a camera
    EXPECT_EQ(flags(cam1), std::tuple(true, true, true));
    EXPECT_EQ(flags(hidden), std::tuple(false, false, false));
    EXPECT_EQ(flags(cam2), std::tuple(true, true, true)); // the hidden cell is skipped
    EXPECT_EQ(flags(head), std::tuple(false, false, false));
    EXPECT_EQ(flags(last), std::tuple(true, true, true));

    binding.design = 0;
    // Grouping again under design 0 must clear the marks set before and not just add new ones.
    page.setGrouping();
    EXPECT_EQ(flags(p1), std::tuple(false, false, false));
    EXPECT_EQ(flags(cam1), std::tuple(false, false, false));
}

// One node of each kind that asks the controller something: a cell whose visibility waits for
// a value, a weather cell and an energy consumer; under a page, so the grouping has cells to mark.
struct AskingTree {
    // The root is held by value and owns all other nodes; the pointers next to it are shortcuts
    // into its tree and end with it.
    TzarvoPageComponent root;
    TzarvoPageComponent* cell;
    TzarvoPageComponent* energy;
    TzarvoPageComponent* camera;

    explicit AskingTree(IzarvoNodeBinding* binding)
        : root(binding)
    {
        root.setComponentType(QStringLiteral("page"));
        TzarvoPageComponent* s = root.addChild({QStringLiteral("section")});
        cell = s->addChild({QStringLiteral("switch"), {}, QStringLiteral("1/1/1"), {}, {}, {},
            QStringLiteral("vis=2,viscid=77")});
        energy = s->addChild({QStringLiteral("pwrelement"), {}, QStringLiteral("42")});
        camera = s->addChild({QStringLiteral("camera")});
        // Comes after the last addChild, so that the walk reads the cell's visibility condition
        // too.
        root.InitTree();
    }
    // Everything that asks: the reads, the condition, a visibility change and the grouping.
    void ask()
    {
        root.refreshValuesDept(3);
        cell->isVisible();
        // The answer arrives before the grouping, which therefore finds a known visibility and
        // sends no read.
        cell->setValue(QStringLiteral("1"), QString(), kVisibleTag);
        root.getSection(0)->setGrouping();
    }
};

TEST_F(TreeTest, ANodeAsksTheBindingOfItsOwnTree)
{
    TRecordingBinding other;
    binding.account = 3;
    binding.design = 1;
    other.account = 8;
    // Two trees alive at once with different accounts and designs: a setting shared between them
    // would give one of them the other's answers.
    AskingTree mine(&binding);
    AskingTree theirs(&other);
    mine.ask();

    // The refresh sends the first two, the condition ahead of the cell's own value. The question
    // isVisible then sends the condition again.
    const std::vector<Read> asked {{QStringLiteral("77"), mine.cell, kVisibleTag},
        {QStringLiteral("1/1/1"), mine.cell, 0}, {QStringLiteral("77"), mine.cell, kVisibleTag}};
    EXPECT_EQ(binding.reads, asked);
    EXPECT_EQ(binding.energyReads, (std::vector<TRecordingBinding::EnergyRead> {{mine.energy, 42}}));
    EXPECT_EQ(binding.visibilityResets, 1);
    EXPECT_EQ(mine.cell->statusName(".I1"), QStringLiteral("3.1/1/1.I1"));
    EXPECT_TRUE(mine.camera->hasBottomShadowMargin()) << "the design of the tree's own binding";
    // The other tree heard nothing, and reads its own account and design.
    EXPECT_TRUE(other.reads.empty());
    EXPECT_TRUE(other.energyReads.empty());
    EXPECT_EQ(other.visibilityResets, 0);
    EXPECT_EQ(theirs.cell->statusName(".I1"), QStringLiteral("8.1/1/1.I1"));
    theirs.ask();
    ASSERT_EQ(other.reads.size(), asked.size());
    EXPECT_EQ(other.reads[1], (Read {QStringLiteral("1/1/1"), theirs.cell, 0}));
    EXPECT_FALSE(theirs.camera->hasBottomShadowMargin());
    // Asking the second tree must leave the first binding's list as it was.
    EXPECT_EQ(binding.reads, asked);
}

TEST_F(TreeTest, ATreeWithoutABindingAsksNothing)
{
    AskingTree lone(nullptr);
    // This binding belongs to no tree in the test. Its design is set so that a node falling back
    // on some other binding would show the shadow margin.
    binding.design = 1;
    lone.ask();
    // Calling the energy read directly goes past the half-hour wait, so the missing binding is met
    // here for certain.
    lone.energy->readEnergyJson(7);
    EXPECT_EQ(lone.root.binding(), nullptr);
    EXPECT_EQ(lone.cell->visibilityValue(), 1) << "an answer still counts";
    // The account of no controller, and the classic design's grouping.
    EXPECT_EQ(lone.cell->statusName(".I1"), QStringLiteral("0.1/1/1.I1"));
    EXPECT_FALSE(lone.camera->hasBottomShadowMargin());
    EXPECT_TRUE(binding.reads.empty());
    EXPECT_TRUE(binding.energyReads.empty());
}

TEST_F(TreeTest, ReferenceCyclesNeitherHangWalksNorFreeTwice)
{
    auto root = parsedShape(2);
    TzarvoPageComponent* sec2 = pageSection(root.get(), 2);
    TzarvoPageComponent* rootSection = root->getSection(0);
    // References into ancestors, as a cache file may hold: not owned by the new parent.
    sec2->addChildComponent(root.get()); // an ancestor is never adopted
    sec2->addChildComponent(rootSection);
    // A section as its own child is the shortest cycle.
    rootSection->addChildComponent(rootSection);
    EXPECT_FALSE(sec2->ownsChild(root.get()));
    // Added after the references, so the refresh has to get past the cycles to reach this cell.
    add(sec2, "switch")->setStatusGroup(QStringLiteral("9/9/9"));

    binding.design = 1;
    root->setGrouping();
    rootSection->setGrouping();
    // There is no page 42, so the search cannot end early, and the depth of 1000 is far too large
    // to stop a walk going in circles in good time. Much of this test passes just by ending. When
    // root leaves its scope, the references must not free their nodes a second time.
    EXPECT_TRUE(root->findPage(42, 0, 1000).isEmpty());
    root->refreshValuesDept(50);
    EXPECT_FALSE(binding.reads.empty());
    root->processStatusString(QStringLiteral("1"), QStringLiteral("1"), QString(), 1000);
    root->resetVisEnToAppOpen();
}

TEST_F(TreeTest, NodesLiveWithTheirRootAndTextsAsLongAsAnyoneHoldsThem)
{
    QString name, options;
    auto root = std::make_unique<TzarvoPageComponent>(&binding);
    TzarvoPageComponent* page = root->addChild({QStringLiteral("page"), QStringLiteral("K\u00FCche")});
    TzarvoPageComponent* sw = page->addChild(
        {QStringLiteral("switch"), QStringLiteral("Lamp"), {}, {}, {}, QStringLiteral("icon=5")});
    name = page->name();
    options = sw->options();
    // Texts changed or added later leave those handed out as they were.
    page->setName(QStringLiteral("Bad"));
    // Adds enough texts to make the tree's text storage grow while name and options still refer to
    // texts handed out earlier.
    for (int i = 0; i < 2000; ++i)
        sw->addChild({QStringLiteral("text"), QStringLiteral("Label %1").arg(i)});
    EXPECT_EQ(name, QStringLiteral("K\u00FCche"));
    EXPECT_EQ(page->name(), QStringLiteral("Bad"));
    EXPECT_EQ(sw->child(1999)->name(), QStringLiteral("Label 1999"));
    // A text ends in a 0, as the 16-bit form of a QString does.
    EXPECT_EQ(sw->child(7)->name().utf16()[7], 0);
    root.reset();
    EXPECT_EQ(name, QStringLiteral("K\u00FCche"));
    EXPECT_EQ(options, QStringLiteral("icon=5"));
    // Appending after the tree has gone checks that the string can still be changed, and not just
    // read, without its root.
    options.append(QStringLiteral(",unit=C"));
    EXPECT_EQ(options, QStringLiteral("icon=5,unit=C"));
}

TEST_F(TreeTest, ReferencesJoinOnlyFromTheirOwnTree)
{
    TzarvoPageComponent root {&binding};
    TzarvoPageComponent* a = root.addChild({QStringLiteral("section")});
    TzarvoPageComponent* b = root.addChild({QStringLiteral("switch")});
    // The same node may be referred to more than once, and each reference counts as a child.
    // Ownership stays with root, where the node was created.
    a->addChildComponent(b);
    a->addChildComponent(b);
    EXPECT_EQ(a->children(), (QList<TzarvoPageComponent*> {b, b}));
    EXPECT_FALSE(a->ownsChild(b));
    EXPECT_TRUE(root.ownsChild(b));
    TzarvoPageComponent other {&binding};
    TzarvoPageComponent* stranger = other.addChild({QStringLiteral("switch")});
    // A node of another tree is turned away, since its memory ends with its own root and the
    // reference could outlive it. This call and the one with nullptr leave the count at 2.
    a->addChildComponent(stranger);
    a->addChildComponent(nullptr);
    EXPECT_EQ(a->childCount(), 2);
    EXPECT_EQ(a->child(2), nullptr);
    EXPECT_EQ(a->child(-1), nullptr);
}

TEST_F(TreeTest, AGuardedNodeReadsAsNoneOnceItsTreeIsFreed)
{
    auto root = std::make_unique<TzarvoPageComponent>(&binding);
    TzarvoPageComponent* page = root->addChild({QStringLiteral("page"), QStringLiteral("Hall")});
    TzarvoPageComponent* lamp = page->addChild({QStringLiteral("switch"), QStringLiteral("Lamp")});
    TzarvoNodePointer held = lamp;
    // This handle is set to null and back to the page further down, so that a handle assigned
    // later is checked as well as those filled at the start.
    TzarvoNodePointer asBefore = page;
    TzarvoNodePointer top = root.get();
    EXPECT_EQ(held.data(), lamp);
    EXPECT_EQ(held->name(), QStringLiteral("Lamp"));
    EXPECT_EQ(asBefore->name(), QStringLiteral("Hall"));
    EXPECT_EQ(top.data(), root.get());
    asBefore = nullptr;
    EXPECT_TRUE(asBefore.isNull());
    asBefore = page;

    // A new tree may take the freed one's memory: the old handles still name nothing.
    root.reset();
    // Builds a tree of the same shape right after the old one is freed, which makes it likely that
    // an address is used again. A handle that compared addresses alone could then take a new node
    // for its old one.
    auto next = std::make_unique<TzarvoPageComponent>(&binding);
    next->addChild({QStringLiteral("page")})->addChild({QStringLiteral("switch")});
    EXPECT_TRUE(held.isNull());
    EXPECT_EQ(static_cast<TzarvoPageComponent*>(asBefore), nullptr);
    EXPECT_EQ(top.data(), nullptr);
    EXPECT_EQ(TzarvoNodePointer().data(), nullptr);
}
