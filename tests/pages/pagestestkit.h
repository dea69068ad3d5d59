#pragma once
// Configuration trees, recording cells and a controller object with a fake connector for the
// tests of the page framework.
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "model/framedata.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/cellfactory.h"
#include "pages/design.h"
#include "pages/pageframework.h"
#include "pages/pagekit.h"

#include "controller/mivofakes.h"
#include "support/fakedialogs.h"
#include "support/testpagekit.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace pagestest {

// A tree shaped as the parser makes it: root "base" (value -1) whose section holds the pages;
// each page has one section holding its cells.
struct Tree {
    std::unique_ptr<TzarvoPageComponent> root;

    // binding: what the nodes ask of the controller; none: they ask nothing.
    explicit Tree(IzarvoNodeBinding* binding = nullptr)
    {
        root = std::make_unique<TzarvoPageComponent>(binding);
        root->setComponentType(QStringLiteral("page"));
        root->setName(QStringLiteral("base"));
        root->setNodeValue(QStringLiteral("-1"));
        root->addChild({QStringLiteral("section")});
    }
    TzarvoPageComponent* addPage(int number, const QString& name, TzarvoPageComponent* under = nullptr)
    {
        TzarvoPageComponent* p
            = (under ? under->getSection(0) : root->getSection(0))
                  ->addChild({QStringLiteral("page"), name, {}, {}, QString::number(number)});
        p->addChild({QStringLiteral("section")});
        return p;
    }
    static TzarvoPageComponent* addCell(TzarvoPageComponent* page, const QString& type, const QString& name,
        const QString& statusgroup = QString(), const QString& extra = QString(),
        const QString& value = QString())
    {
        return page->getSection(0)->addChild({type, name, statusgroup, {}, value, extra});
    }
};

// A cell that records what the page and the factory tell it.
class RecordingCell : public TzarvoBaseCell {
public:
    RecordingCell(const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc)
        : TzarvoBaseCell(kit, owner, pc)
    {
        factoryEntry.setTopLabel = [this](const QString& t) { calls << QStringLiteral("top:") + t; };
        factoryEntry.setHeightRatio = [this](double xy) { calls << QStringLiteral("xy:%1").arg(xy); };
        factoryEntry.setAsPWRChart = [this](bool fc, int phase) {
            calls << QStringLiteral("chart:%1/%2").arg(fc ? 1 : 0).arg(phase);
        };
        factoryEntry.Connect = [this] { calls << QStringLiteral("connect"); };
    }
    QStringList calls;
    QStringList status; // "S:id=value/type" and "G:..."
    int polls = 0, shows = 0, hides = 0, didShows = 0, webHides = 0;
    // Poll the node's status group as a device cell does.
    bool pollsGroup = false;

    void setExtra(const QString& e) override
    {
        TzarvoBaseCell::setExtra(e);
        calls << QStringLiteral("extra:") + e;
    }
    void setValue(const QString& id, const QString&, const QString& v, int tag) override
    {
        calls << QStringLiteral("value:%1=%2/%3").arg(id, v).arg(tag);
    }
    void processStatusString(const QString& g, const QString& v, const QString& t) override
    {
        status << QStringLiteral("S:%1=%2/%3").arg(g, v, t);
        TzarvoBaseCell::processStatusString(g, v, t);
    }
    void processGroupString(const QString& g, const QString& v, const QString& t) override
    {
        status << QStringLiteral("G:%1=%2/%3").arg(g, v, t);
    }
    // The "S" and "G" lines of the node's status group, as a device cell takes them.
    void statusIds(TStatusIds& ids) const override
    {
        TzarvoBaseCell::statusIds(ids);
        if (pagecomponent && !pagecomponent->statusGroup().isEmpty()) {
            ids.s.append(pagecomponent->statusGroup());
            ids.g.append(pagecomponent->statusGroup());
        }
    }
    void RefreshValues() override
    {
        ++polls;
        if (pollsGroup && pagecomponent)
            kit.values.getValueForGroup(pagecomponent->statusGroup(), this, 0);
        TzarvoBaseCell::RefreshValues();
    }
    void willShow() override { ++shows; }
    void willHide() override { ++hides; }
    void didShow() override { ++didShows; }
    void HideWebsites() override { ++webHides; }
};

// Registers RecordingCell for the given classes while it lives.
struct RecordingMakers {
    TzarvoPageParts& parts;
    std::vector<TCellClass> classes;
    bool poll = false;
    RecordingMakers(TzarvoPageParts& into, std::vector<TCellClass> cls, bool pollGroups = false)
        : parts(into)
        , classes(std::move(cls))
        , poll(pollGroups)
    {
        for (TCellClass c : classes)
            parts.registerCell(c,
                [this](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc,
                    bool) -> std::unique_ptr<TzarvoBaseCell> {
                    auto cell = std::make_unique<RecordingCell>(kit, owner, pc);
                    cell->pollsGroup = poll;
                    return cell;
                });
    }
    ~RecordingMakers()
    {
        for (TCellClass c : classes)
            parts.unregisterCell(c);
    }
};

// The controller object with a fake connector, and the page kit over it with the recording
// dialogs. Whatever holds cells or pages frees them before TearDown.
class PageKitFixture : public MivoFixture {
protected:
    TFakeDialogs pageDialogs;
    TzarvoPictures pagePictures;
    std::unique_ptr<TCellPopups> pagePopups;
    TScrollGuard pageScrollGuard;
    TRecordingPageHost pageHost;
    // The style sheet over the controller object's theme, which the pages read.
    TzarvoDesign design {theme};
    // Made with the fixture: kinds may be registered before SetUp.
    TzarvoPageParts pageParts;
    std::unique_ptr<TzarvoPageKit> pageKit;

    PageKitFixture() { RegisterProgramCellKinds(pageParts.kinds); }

    void SetUp() override
    {
        MivoFixture::SetUp();
        pagePopups = std::make_unique<TCellPopups>(TCellPopupServices {pageDialogs, *mivo, theme});
        pageKit.reset(new TzarvoPageKit {{*mivo, *mivo, *mivo, *mivo, pageDialogs, pageDialogs, pagePictures,
                                             *pagePopups, words, pageScrollGuard, theme},
            pageParts, pageHost});
    }
    // The pop-ups send through the controller object: they go before it.
    void TearDown() override
    {
        if (pagePopups)
            pagePopups->clear();
        MivoFixture::TearDown();
    }
    const TzarvoPageKit& kit() const { return *pageKit; }
    // Pushed status as the controller hands it on.
    void pushStatus(const QString& text) { mivo->statusBus()->deliver(text); }
    // Photo pages, and the controller builds its page interfaces with the kit.
    void installPages()
    {
        RegisterPageKinds(pageParts);
        mivo->layoutFactory = [this](QObject* owner, TzarvoPageComponent* tree, TzarvoFrameData* frames) {
            return MakePageLayout(kit(), owner, tree, frames);
        };
    }
};

// Sets a design type (and scheme 1) for the lifetime of the object.
struct DesignScope {
    TzarvoDesign& design;
    int oldType, oldScheme;
    DesignScope(TzarvoDesign& d, int type)
        : design(d)
        , oldType(d.theme().designType())
        , oldScheme(d.theme().colorScheme())
    {
        design.setDesign(type, 1, false, nullptr);
    }
    ~DesignScope() { design.setDesign(oldType, oldScheme, false, nullptr); }
};

inline std::unique_ptr<TzarvoFrameData> pageFrame(
    int id, int page, int target = -1, const char* pt = "r", int pv = 0)
{
    auto f = std::make_unique<TzarvoFrameData>();
    f->frameType = QStringLiteral("p");
    f->frameId = id;
    f->framePage = page;
    f->frameTarget = target;
    f->framePt = QString::fromLatin1(pt);
    f->framePv = pv;
    return f;
}

inline std::unique_ptr<TzarvoFrameData> container(const char* type, int id, int base = 0)
{
    auto f = std::make_unique<TzarvoFrameData>();
    f->frameType = QString::fromLatin1(type);
    f->frameId = id;
    f->baseframeid = base;
    return f;
}

// The pixels of shot (a grab of top) that w painted: those that change where w stands when it is
// hidden. Nothing where w is out of sight.
inline int paintedBy(QWidget& top, QWidget& w, const QImage& shot)
{
    const QRect at = QRect(w.mapTo(&top, QPoint(0, 0)), w.size()).intersected(shot.rect());
    w.hide();
    const QImage without = top.grab().toImage();
    w.show();
    int n = 0;
    for (int y = at.top(); y <= at.bottom(); ++y)
        for (int x = at.left(); x <= at.right(); ++x)
            n += shot.pixel(x, y) != without.pixel(x, y);
    return n;
}

} // namespace pagestest
