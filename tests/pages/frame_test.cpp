#include "base/folders.h"
#include "base/typedvalue.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "pages/frame.h"

#include "support/testutil.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TzarvoFrameData> frame(const char* type, const char* pt, int pv, int pm, int id, int target,
    int page, const char* align, int base = 0)
{
    auto f = std::make_unique<TzarvoFrameData>();
    f->frameType = QString::fromLatin1(type);
    f->framePt = QString::fromLatin1(pt);
    f->framePv = pv;
    f->framePm = pm;
    f->frameId = id;
    f->frameTarget = target;
    f->framePage = page;
    f->frameAlign = QString::fromLatin1(align);
    f->baseframeid = base;
    return f;
}

// The frame tree the Free Pascal fixture program writes.
std::unique_ptr<TzarvoFrameData> fixtureFrames(bool old)
{
    const char* d = "d";
    auto root = frame("h", "r", 0, 0, 1, -1, -1, d, 5);
    root->childeren.push_back(frame("p", "x", 300, 200, 5, -1, 1, old ? d : "ml"));
    auto v = frame("v", "p", 40, 100, 2, -1, -1, old ? d : "r");
    v->childeren.push_back(frame("p", "x", 1040, 0, 7, 5, 3, "mb"));
    v->childeren.push_back(frame("p", "r", 0, 0, 8, -1, 4, d));
    root->childeren.push_back(std::move(v));
    root->childeren.push_back(frame("p", "r", 0, 50, 6, 5, 2, old ? d : "r"));
    return root;
}

std::vector<int> lengths(const std::vector<TFrameSizeOut>& out)
{
    std::vector<int> l;
    for (const auto& o : out)
        l.push_back(o.visible ? o.length : -1);
    return l;
}

std::vector<TFrameNotice> notices(const std::vector<TFrameSizeOut>& out)
{
    std::vector<TFrameNotice> n;
    for (const auto& o : out)
        n.push_back(o.notice);
    return n;
}

} // namespace

TEST(FrameSizing, FixedPercentAndRest)
{
    using N = TFrameNotice;
    const std::vector<TFrameSizeIn> kids = {{"x", 200, 0}, {"p", 50, 0}, {"r", 0, 0}, {"r", 0, 0}};
    const struct {
        int length;
        std::vector<int> expected; // -1: hidden
        std::vector<N> told;
    } cases[] = {
        {1000, {200, 500, 150, 150}, {N::None, N::None, N::None, N::None}},
        // The percent child's 175 is capped by the 150 left; the rest children get 0, which is
        // not greater than their minimum 0.
        {350, {200, 150, -1, -1}, {N::None, N::None, N::WillHide, N::WillHide}},
        {150, {150, -1, -1, -1}, {N::None, N::WillHide, N::WillHide, N::WillHide}},
        {0, {-1, -1, -1, -1}, {N::WillHide, N::WillHide, N::WillHide, N::WillHide}},
    };
    for (const auto& c : cases) {
        const auto out = ComputeFrameSizes(c.length, kids);
        EXPECT_EQ(lengths(out), c.expected) << c.length;
        EXPECT_EQ(notices(out), c.told) << c.length;
    }
}

TEST(FrameSizing, MinimumHidesAndShowsOnce)
{
    std::vector<TFrameSizeIn> kids = {{"x", 300, 400}};
    auto out = ComputeFrameSizes(350, kids);
    EXPECT_FALSE(out[0].visible);
    EXPECT_EQ(out[0].notice, TFrameNotice::WillHide);
    kids[0].visible = false;
    kids[0].length = out[0].length;
    out = ComputeFrameSizes(450, kids);
    EXPECT_TRUE(out[0].visible);
    EXPECT_EQ(out[0].length, 300);
    EXPECT_EQ(out[0].notice, TFrameNotice::WillShow);
    kids[0].visible = true;
    out = ComputeFrameSizes(460, kids);
    EXPECT_EQ(out[0].notice, TFrameNotice::None);
    // Hidden twice: told once.
    kids[0].visible = false;
    out = ComputeFrameSizes(100, kids);
    EXPECT_EQ(out[0].notice, TFrameNotice::None);
}

TEST(FrameSizing, RestSharesTakeWhatIsLeftInOrder)
{
    const struct {
        int length;
        std::vector<TFrameSizeIn> kids;
        std::vector<int> expected;
    } cases[] = {
        {1000, {{"r", 0, 0}, {"r", 0, 0}, {"r", 0, 0}}, {333, 333, 334}},
        // A hidden rest child leaves its share to those after it.
        {300, {{"r", 0, 200}, {"r", 0, 0}}, {-1, 300}},
        // A child of no known kind counts in the share but is never sized.
        {600, {{"r", 0, 0}, {"q", 0, 0, true, 77}}, {300, 77}},
        {500, {{"p", 150, 0}, {"r", 0, 0}}, {500, -1}},
        {100, {{"x", -20, 0}, {"r", 0, 0}}, {-20, 120}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lengths(ComputeFrameSizes(c.length, c.kids)), c.expected) << c.length;
}

TEST(FrameSizing, FramesStillShownTakeTheRoomOfHiddenOnes)
{
    const struct {
        int length;
        std::vector<TFrameSizeIn> kids;
        std::vector<int> expected;
    } cases[] = {
        // A 360 px menu beside a page that needs more than 400: wide enough for both, then the
        // menu alone across the whole window rather than beside an empty strip.
        {1000, {{"x", 360, 0}, {"r", 0, 400}}, {360, 640}},
        {560, {{"x", 360, 0}, {"r", 0, 400}}, {560, -1}},
        // A shown rest frame takes the room before a fixed one.
        {700, {{"x", 200, 0}, {"r", 0, 0}, {"r", 0, 300}}, {200, 500, -1}},
        {500, {{"p", 50, 300}, {"x", 200, 0}}, {-1, 500}},
        // Nothing hidden: a gap the configuration leaves stays.
        {1000, {{"x", 200, 0}, {"p", 30, 0}}, {200, 300}},
        // A child of no known kind keeps its length and takes nothing.
        {600, {{"x", 100, 0}, {"q", 0, 0, true, 50}, {"r", 0, 900}}, {550, 50, -1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lengths(ComputeFrameSizes(c.length, c.kids)), c.expected) << c.length;
}

TEST(FrameSizing, DockingCodesAndOffsets)
{
    EXPECT_EQ(FrameDock(QStringLiteral("h"), QStringLiteral("ml")), TFrameDock::StartOutermost);
    EXPECT_EQ(FrameDock(QStringLiteral("h"), QStringLiteral("mr")), TFrameDock::EndOutermost);
    EXPECT_EQ(FrameDock(QStringLiteral("h"), QStringLiteral("r")), TFrameDock::End);
    EXPECT_EQ(FrameDock(QStringLiteral("h"), QStringLiteral("b")), TFrameDock::Start);
    EXPECT_EQ(FrameDock(QStringLiteral("h"), QStringLiteral("mt")), TFrameDock::Start);
    EXPECT_EQ(FrameDock(QStringLiteral("v"), QStringLiteral("mt")), TFrameDock::StartOutermost);
    EXPECT_EQ(FrameDock(QStringLiteral("v"), QStringLiteral("mb")), TFrameDock::EndOutermost);
    EXPECT_EQ(FrameDock(QStringLiteral("v"), QStringLiteral("b")), TFrameDock::End);
    EXPECT_EQ(FrameDock(QStringLiteral("v"), QStringLiteral("r")), TFrameDock::Start);

    using D = TFrameDock;
    // d(100) ml(50) r(200) mr(10) d(30, hidden) d(40): outermost first, then the others in order.
    const std::vector<TFrameDockIn> kids = {{D::Start, 100}, {D::StartOutermost, 50}, {D::End, 200},
        {D::EndOutermost, 10}, {D::Start, 30, false}, {D::Start, 40}};
    EXPECT_EQ(ComputeFrameOffsets(1000, kids), (std::vector<int> {50, 0, 790, 990, 0, 150}));
}

TEST(LayoutsCache, WriterMatchesFreePascalGolden)
{
    QByteArray golden;
    ASSERT_EQ(ReadTypedValueFile(testutil::fixturePath(QStringLiteral("typedvalue/layouts_v2.zcf")), golden),
        TCacheRead::Ok);
    EXPECT_EQ(fixtureFrames(false)->SaveToBytes().toHex(), golden.toHex());
}

TEST(LayoutsCache, ReadsCurrentAndOldRecords)
{
    for (bool old : {false, true}) {
        TzarvoFrameData root;
        QString error;
        ASSERT_TRUE(
            root.LoadFromFile(testutil::fixturePath(old ? QStringLiteral("typedvalue/layouts_old.zcf")
                                                        : QStringLiteral("typedvalue/layouts_v2.zcf")),
                &error))
            << error.toStdString();
        EXPECT_TRUE(root.sameTree(*fixtureFrames(old))) << old;
    }
}

TEST(LayoutsCache, RoundTripMissingAndDamaged)
{
    const QString path = AppDataFolder() + QStringLiteral("layouts.test.zcf");
    auto tree = fixtureFrames(false);
    ASSERT_TRUE(tree->SaveToFile(path));
    TzarvoFrameData back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_TRUE(back.sameTree(*tree));
    QFile::remove(path);
    TzarvoFrameData none;
    EXPECT_TRUE(none.LoadFromFile(path));
    EXPECT_TRUE(none.sameTree(TzarvoFrameData())); // one page frame showing the root page
    EXPECT_EQ(none.framePage, -1);

    const QByteArray whole = tree->SaveToBytes();
    for (qsizetype n = 0; n < whole.size(); ++n) {
        TzarvoFrameData partial;
        EXPECT_THROW(partial.LoadFromBytes(whole.left(n)), ZarvoReadError) << n;
    }
    // Frames nested beyond any real layout.
    auto deep = std::make_unique<TzarvoFrameData>();
    TzarvoFrameData* at = deep.get();
    for (int i = 0; i < 40; ++i) {
        at->childeren.push_back(std::make_unique<TzarvoFrameData>());
        at = at->childeren.back().get();
    }
    TzarvoFrameData refused;
    EXPECT_THROW(refused.LoadFromBytes(deep->SaveToBytes()), ZarvoReadError);
}

namespace {

// A page stack that records what reaches it.
class FakeStack : public QWidget, public IzarvoPageStack {
public:
    FakeStack(QString name, QStringList& log)
        : name(std::move(name))
        , log(log)
    {
    }
    ~FakeStack() override { log << name + QStringLiteral(" freed"); }
    QWidget* stackWidget() override { return this; }
    void PushPage(TzarvoPageComponent* pc, bool first) override
    {
        log << QStringLiteral("%1 push %2%3")
                   .arg(name, pc->nodeValue(), first ? QStringLiteral(" first") : QString());
    }
    void doLayout(QObject*) override { }
    void willShow() override { log << name + QStringLiteral(" willShow"); }
    void willHide() override { log << name + QStringLiteral(" willHide"); }
    void HideWebsites() override { log << name + QStringLiteral(" hideWeb"); }
    void ShowWebsites() override { }
    void pauseDemoVideo() override { }
    void showDemoVideo() override { }
    void RefreshValues(QObject*) override { log << name + QStringLiteral(" poll"); }
    void RefreshImages() override { }
    void iconsVisibilityUpdate() override { }
    void doLayoutE() override { }

    QString name;
    QStringList& log;
};

class FrameWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.setComponentType(QStringLiteral("page"));
        root.setNodeValue(QStringLiteral("-1"));
        TzarvoPageComponent* sec = root.addChild({QStringLiteral("section")});
        for (int i = 1; i <= 4; ++i)
            sec->addChild({QStringLiteral("page"), {}, {}, {}, QString::number(i)});
    }
    // h (id 1, base 5): x300 min 200 (id 5, page 1, left outermost), v 40% min 100 (id 2, right)
    // holding x1040 (id 7, bottom outermost) and rest (id 8), and rest min 50 (id 6, right).
    std::unique_ptr<TzarvoFrame> build()
    {
        auto f = TzarvoFrame::fromData(*fixtureFrames(false));
        f->setLayoutRoot(nullptr, &host, &root, [this](TzarvoFrame* frame) {
            auto* s = new FakeStack(QStringLiteral("s%1").arg(frame->frameId), log);
            frame->setPageStack(reinterpret_cast<TzarvoPages*>(s), s);
        });
        f->setGeometry(0, 0, 1000, 600);
        return f;
    }

    QWidget host;
    TzarvoPageComponent root;
    QStringList log;
};

} // namespace

TEST_F(FrameWidgets, BuildLayoutAndRoute)
{
    auto f = build();
    EXPECT_EQ(f->parentWidget(), &host);
    ASSERT_EQ(f->childeren.size(), 3);
    TzarvoFrame* left = f->childeren[0];
    TzarvoFrame* v = f->childeren[1];
    TzarvoFrame* right = f->childeren[2];
    EXPECT_NE(left->pageStack(), nullptr);
    EXPECT_EQ(v->pageStack(), nullptr); // containers hold no stack
    f->doLayout();
    EXPECT_EQ(left->geometry(), QRect(0, 0, 300, 600));
    // v: 40 % of 1000 = 400; the rest child gets the 300 left; both dock right, in child order.
    EXPECT_EQ(v->geometry(), QRect(600, 0, 400, 600));
    EXPECT_EQ(right->geometry(), QRect(300, 0, 300, 600));
    EXPECT_EQ(v->childeren[0]->geometry(), QRect(0, 0, 400, 600)); // x1040 capped by the 600
    EXPECT_FALSE(v->childeren[1]->isShownFlag());

    EXPECT_EQ(f->getFrameById(-2), left);
    EXPECT_EQ(f->getFrameById(8), v->childeren[1]);
    EXPECT_EQ(f->getFrameById(99), nullptr);
    EXPECT_EQ(f->getFirstVisibleFrame(), left);
    EXPECT_TRUE(f->hasMultipleFrames());
    EXPECT_FALSE(left->hasMultipleFrames());
    EXPECT_EQ(f->findFirstPages(), left->page);

    log.clear();
    f->HideWebsites();
    EXPECT_EQ(log.size(), 4);
    log.clear();
    f->willShow(); // hidden frames are skipped
    EXPECT_EQ(log, (QStringList {"s5 willShow", "s7 willShow", "s6 willShow"}));
    log.clear();
    f->willHide(); // hidden ones too
    EXPECT_EQ(log.size(), 4);
}

TEST_F(FrameWidgets, ShrinkingHidesAndGrowingShowsWithNotices)
{
    auto f = build();
    f->doLayout();
    log.clear();
    f->resize(240, 600); // the fixed frame needs more than 200, the others get nothing
    f->doLayout();
    EXPECT_TRUE(f->childeren[0]->isShownFlag());
    EXPECT_FALSE(f->childeren[1]->isShownFlag());
    EXPECT_FALSE(f->childeren[2]->isShownFlag());
    EXPECT_TRUE(log.contains(QStringLiteral("s6 willHide")));
    EXPECT_TRUE(log.contains(QStringLiteral("s7 willHide")));
    EXPECT_FALSE(f->getFrameById(6)->isVis());
    EXPECT_TRUE(f->getFrameById(5)->isVis());
    log.clear();
    f->resize(1000, 600);
    f->doLayout();
    EXPECT_EQ(log.count(QStringLiteral("s6 willShow")), 1);
    EXPECT_EQ(log.count(QStringLiteral("s7 willShow")), 1);
    EXPECT_EQ(log.count(QStringLiteral("s8 willShow")), 0); // still no room
}

TEST_F(FrameWidgets, PagesAndTeardown)
{
    auto f = build();
    log.clear();
    f->InitPages();
    // Frames with a page number push that page as first page; -1 or a missing page pushes nothing.
    EXPECT_EQ(
        log, (QStringList {"s5 push 1 first", "s7 push 3 first", "s8 push 4 first", "s6 push 2 first"}));
    log.clear();
    TzarvoFrame* left = f->getFrameById(5);
    TzarvoPageComponent* page3 = root.findPage(3, 0, 20).last();
    left->gotoPage(page3, left->page);
    left->gotoPage(page3, nullptr);
    EXPECT_EQ(log, (QStringList {"s5 push 3", "s5 push 3 first"}));
    log.clear();
    f.reset();
    // Each frame frees its stack, then its children last first.
    EXPECT_EQ(log, (QStringList {"s6 freed", "s8 freed", "s7 freed", "s5 freed"}));
}

TEST_F(FrameWidgets, ToDataKeepsTheTree)
{
    auto f = build();
    TzarvoFrameData back;
    f->toData(back);
    EXPECT_TRUE(back.sameTree(*fixtureFrames(false)));
}
