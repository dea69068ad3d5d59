// What list and photo pages hand on to each of their children (a list's cells, a photo's icons):
// colours, the websites and demo video notices, the show and hide notices, the reads the children
// asked for, and the report that the page opened.
#include "pages/listpage.h"
#include "pages/photopage.h"
#include "pages/photoviews.h"

#include "pages/pagestestkit.h"
#include "phototestkit.h"

#include <functional>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

// A cell that writes each notice its page hands it to a log ("A:willHide").
class NoticedCell : public TzarvoBaseCell {
public:
    NoticedCell(const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc, QStringList& log)
        : TzarvoBaseCell(kit, owner, pc)
        , log_(log)
    {
    }
    void setFGColor(TAlphaColor c) override
    {
        TzarvoBaseCell::setFGColor(c);
        note("fg");
    }
    void setSPColor(TAlphaColor c) override
    {
        TzarvoBaseCell::setSPColor(c);
        note("sp");
    }
    void HideWebsites() override { note("hideWebsites"); }
    void ShowWebsites() override { note("showWebsites"); }
    void pauseDemoVideo() override { note("pauseDemoVideo"); }
    void showDemoVideo() override { note("showDemoVideo"); }
    void willShow() override { note("willShow"); }
    void willHide() override { note("willHide"); }
    void didShow() override { note("didShow"); }

private:
    void note(const char* what) { log_ << pagecomponent->name() + ':' + QLatin1String(what); }
    QStringList& log_;
};

// The camera view of a photo icon; the icon hands its hide notice on to it.
class NoticedView : public QWidget, public IzarvoPhotoView {
public:
    NoticedView(QWidget* parent, const QString& name, QStringList& log)
        : QWidget(parent)
        , name_(name)
        , log_(log)
    {
    }
    QWidget* viewWidget() override { return this; }
    void setExtra(const QString&) override { }
    void setFgColor(TAlphaColor) override { }
    void setValue(const QString&) override { }
    void doLayout() override { }
    void willHide() override { log_ << name_ + QStringLiteral(":willHide"); }

private:
    QString name_;
    QStringList& log_;
};

// One kind of page: the node type its children are made from, whether they are cells (which take
// every call), how the page is made and its children.
struct PageKind {
    const char* name;
    const char* childType;
    bool cells;
    std::function<TzarvoPageBase*(const TzarvoPageKit&, TzarvoPageComponent*)> make;
    std::function<QList<QObject*>(TzarvoPageBase*)> children;
};

// Page: the page class; children: its list of children.
template <typename Page, typename Child>
PageKind pageKind(const char* name, const char* childType, bool cells, QList<Child*> Page::*children)
{
    return {name, childType, cells,
        [](const TzarvoPageKit& kit, TzarvoPageComponent* node) -> TzarvoPageBase* {
            return new Page(kit, nullptr, node);
        },
        [children](TzarvoPageBase* p) {
            QList<QObject*> out;
            for (Child* c : dynamic_cast<Page*>(p)->*children)
                out << c;
            return out;
        }};
}

std::vector<PageKind> pageKinds()
{
    return {pageKind("list", "switch", true, &TzarvoListPage::cells),
        pageKind("photo", "camera", false, &TzarvoPhotoPage::icons)};
}

class PageChildrenTest : public PageKitFixture {
protected:
    Tree tree;
    phototest::SourcePictures pictures {pagePictures};
    QStringList log;

    void SetUp() override
    {
        PageKitFixture::SetUp();
        pageParts.registerCell(kSwitchCell,
            [this](const TzarvoCellKit& k, QObject* o, TzarvoPageComponent* pc, bool)
                -> std::unique_ptr<TzarvoBaseCell> { return std::make_unique<NoticedCell>(k, o, pc, log); });
        pageParts.registerPhotoView(TPhotoViewKind::Camera,
            [this](const TzarvoCellKit&, const TPhotoViewRequest& r, QWidget* parent) -> IzarvoPhotoView* {
                return new NoticedView(parent, r.pc->name(), log);
            });
    }

    // Page 4 of the kind with children A, B and C; the log holds only what comes after.
    std::unique_ptr<QWidget> makePage(const PageKind& kind, TzarvoPageBase*& page)
    {
        TzarvoPageComponent* node = tree.addPage(4, QStringLiteral("Hall"));
        for (const char* name : {"A", "B", "C"})
            Tree::addCell(node, QString::fromLatin1(kind.childType), QString::fromLatin1(name));
        page = kind.make(kit(), node);
        log.clear();
        return std::unique_ptr<QWidget>(dynamic_cast<QWidget*>(page));
    }
    // The page-opened reports the controller sent.
    QStringList pageOpenedReports() const
    {
        QStringList out;
        for (const SentRequest& s : con->sent)
            if (s.req->postcom == QLatin1String("/iphone/pageopen"))
                out << s.req->postbody.join(QString()).section(QStringLiteral("pageopened="), 1).trimmed();
        return out;
    }
};

} // namespace

// Each call reaches every child in page order; a photo's icons take only the hide notice (their
// cameras stop), as they draw in the colours they ask the page for and hold no websites or
// demo video of their own.
TEST_F(PageChildrenTest, SharedCallsReachEachChildInOrder)
{
    struct Call {
        const char* name;
        std::function<void(TzarvoPageBase&)> call;
        bool reachesIcons;
    };
    const std::vector<Call> calls = {
        {"fg", [](TzarvoPageBase& p) { p.SetfgColor(0xff112233); }, false},
        {"sp", [](TzarvoPageBase& p) { p.SetspColor(0xff445566); }, false},
        {"hideWebsites", [](TzarvoPageBase& p) { p.HideWebsites(); }, false},
        {"showWebsites", [](TzarvoPageBase& p) { p.ShowWebsites(); }, false},
        {"pauseDemoVideo", [](TzarvoPageBase& p) { p.pauseDemoVideo(); }, false},
        {"showDemoVideo", [](TzarvoPageBase& p) { p.showDemoVideo(); }, false},
        {"willShow", [](TzarvoPageBase& p) { p.willShow(); }, false},
        {"willHide", [](TzarvoPageBase& p) { p.willHide(); }, true},
        {"didShow", [](TzarvoPageBase& p) { p.didShow(); }, false},
    };
    for (const PageKind& kind : pageKinds()) {
        SCOPED_TRACE(kind.name);
        TzarvoPageBase* page = nullptr;
        const std::unique_ptr<QWidget> owner = makePage(kind, page);
        ASSERT_EQ(kind.children(page).size(), 3);
        for (const Call& c : calls) {
            SCOPED_TRACE(c.name);
            log.clear();
            c.call(*page);
            QStringList expected;
            if (kind.cells || c.reachesIcons)
                for (const char* child : {"A", "B", "C"})
                    expected << QStringLiteral("%1:%2").arg(QLatin1String(child), QLatin1String(c.name));
            EXPECT_EQ(log, expected);
        }
        // The page keeps the colours it handed on.
        EXPECT_EQ(page->GetfgColor(), 0xff112233u);
        EXPECT_EQ(page->GetspColor(), 0xff445566u);
    }
}

// Shown, a page of either kind tells the controller its number once its children were told.
TEST_F(PageChildrenTest, ShownPageReportsItsNumber)
{
    con->deviceFirmware = 2005002;
    for (const PageKind& kind : pageKinds()) {
        SCOPED_TRACE(kind.name);
        TzarvoPageBase* page = nullptr;
        const std::unique_ptr<QWidget> owner = makePage(kind, page);
        con->sent.clear();
        page->didShow();
        EXPECT_EQ(pageOpenedReports(), QStringList {QStringLiteral("7,4")});
    }
}

// Reads that children asked for lose their sender when the page leaves the senders, so a reply
// after the page went reaches no freed child.
TEST_F(PageChildrenTest, ChildrensReadsLeaveWithTheSenders)
{
    for (const PageKind& kind : pageKinds()) {
        SCOPED_TRACE(kind.name);
        TzarvoPageBase* page = nullptr;
        const std::unique_ptr<QWidget> owner = makePage(kind, page);
        std::vector<TzarvoRequest*> reads;
        int n = 0;
        for (QObject* child : kind.children(page)) {
            mivo->getValueForGroup(QStringLiteral("1/1/%1").arg(++n), child, 0);
            ASSERT_TRUE(last());
            reads.push_back(last());
        }
        ASSERT_EQ(reads.size(), 3u);
        page->removeAllSenders();
        for (TzarvoRequest* r : reads)
            EXPECT_EQ(r->sender, nullptr);
    }
}
