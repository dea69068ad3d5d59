// zarvo_render: draws the showcase pages offscreen, one PNG per page and look (classic; design one
// light and dark) under <build>/renders, with the device's first values shown. A tool to look at,
// not a test.
//   zarvo_render [--out DIR] [--pages FIRST-LAST] [--width W]
#include "base/languages.h"
#include "cells/cellclasses.h"
#include "controller/profileparser.h"
#include "controller/services.h"
#include "media/mediacells.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/design.h"
#include "pages/listpage.h"
#include "pages/page.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "support/fakecontroller.h"
#include "support/showcase.h"
#include "support/showcase_webenergy.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QScrollBar>

#include <cstdio>
#include <functional>
#include <utility>

namespace {

struct TLook {
    const char* name;
    int design;
    int scheme;
};
const TLook kLooks[] = {{"classic", 0, 1}, {"design1-light", 1, 1}, {"design1-dark", 1, 4}};

// Something else to draw in every look: a pop-up or a view a helper wants to see. Helpers add
// their items to ExtraRenders().
struct TRenderItem {
    QString name;
    std::function<QWidget*()> make;
};
std::vector<TRenderItem>& ExtraRenders()
{
    static std::vector<TRenderItem> items;
    return items;
}

// A value read of a configuration node: its tree's guarded object and the node's id in it.
struct TNodeRead {
    QString group;
    QPointer<QObject> tree;
    quint64 node = 0;
    int tag = 0;
};

// Answers every read the widgets and nodes made with the device's values, as the controller
// would.
void answerReads(TFakeController& door, QList<TNodeRead>& nodeReads, const QHash<QString, QString>& values)
{
    for (int round = 0;
         round < 3 && !(door.reads.isEmpty() && door.pwrReads.isEmpty() && nodeReads.isEmpty()); ++round) {
        const QList<TNodeRead> forNodes = std::exchange(nodeReads, {});
        for (const TNodeRead& r : forNodes) {
            // As the controller's reply dispatch finds the node again.
            if (values.contains(r.group))
                if (TzarvoPageComponent* node = TzarvoPageComponent::fromSender(r.tree, r.node))
                    node->setValue(values.value(r.group), QString(), r.tag);
        }
        // The energy manager's consumers, by their id.
        const QList<TFakeController::Read> pwrReads = std::exchange(door.pwrReads, {});
        for (const auto& r : pwrReads)
            if (auto* consumer = dynamic_cast<IzarvoPWRElementReceiver*>(r.sender.data());
                consumer && values.contains(r.group))
                consumer->setValue(r.group, QString(), values.value(r.group), r.tag);
        const QList<TFakeController::Read> reads = std::exchange(door.reads, {});
        for (const auto& r : reads) {
            if (!r.sender || !values.contains(r.group))
                continue;
            const QString v = values.value(r.group);
            if (auto* photo = dynamic_cast<IzarvoStatusStringReceiver*>(r.sender.data()))
                photo->processStatusString(r.group, v, r.tag);
            else if (auto* cell = dynamic_cast<IzarvoValueReceiver*>(r.sender.data()))
                cell->setValue(r.group, QString(), v, r.tag);
        }
        QCoreApplication::processEvents();
    }
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString out = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("renders"));
    int first = 100, last = 449, width = 480;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--out")) {
            out = args[i + 1];
        } else if (args[i] == QLatin1String("--pages")) {
            const QStringList r = args[i + 1].split(u'-');
            first = r.value(0).toInt();
            last = r.value(1, r.value(0)).toInt();
        } else if (args[i] == QLatin1String("--width")) {
            width = args[i + 1].toInt();
        }
    }
    QDir().mkpath(out);
    // Texts as an English-speaking user sees them, not their keys.
    InitUILanguageFor(QStringLiteral("en"));
    InstallPageFramework();
    RegisterDeviceCells();
    RegisterMediaCells();
    TFakeController door;
    // The tree and the photo pages read through the node hooks, the cells through the door.
    QList<TNodeRead> nodeReads;
    PageComponentHooks.getValueForGroup = [&](const QString& id, QObject* sender, quint64 node, int tag) {
        if (node)
            nodeReads.push_back({id, sender, node, tag});
        else
            door.getValueForGroup(id, sender, tag);
    };

    const QString profile = ShowcaseProfileXML();
    QHash<QString, QString> values = ShowcaseDeviceValues(profile);
    values.insert(ShowcaseWebEnergyValues());
    TProfileParseResult parsed = parseProfileXML(profile.toUtf8());
    if (!parsed.ok) {
        std::fprintf(stderr, "the showcase does not parse: %s\n", qPrintable(parsed.error));
        return 1;
    }
    door.tree = parsed.basePage.get();
    TzarvoPageComponent* pages = parsed.basePage->getSection(0);

    int written = 0;
    for (const TLook& look : kLooks) {
        setDesign(look.design, look.scheme, false, false);
        applyDesign();
        for (int i = 0; pages && i < pages->childCount(); ++i) {
            TzarvoPageComponent* page = pages->child(i);
            const int nr = page->nodeValue().toInt();
            if (nr < first || nr > last || page->name().isEmpty())
                continue;
            const bool photo = page->iexKind() == 1;
            // A stack of its own, as a page frame holds it: the page counts as shown.
            QWidget host;
            auto* stack = new TzarvoPages(nullptr, page, parsed.basePage.get());
            stack->setParent(&host);
            auto fit = [&](int w, int h) {
                host.resize(w, h);
                stack->setGeometry(0, 0, w, h);
            };
            fit(photo ? 800 : width, photo ? 600 : 1600);
            host.show();
            settle();
            answerReads(door, nodeReads, values);
            settle();
            // A list page is drawn whole: as tall as its cells.
            TzarvoPageController* top = stack->top();
            if (top && top->listpage) {
                int bottom = 0;
                for (const TzarvoBaseCell* c : top->listpage->cells)
                    if (!c->isHidden())
                        bottom = std::max(bottom, c->geometry().bottom() + 1);
                const int header = top->height() - top->listpage->height();
                fit(width, header + std::max(bottom, 100) + 20);
                settle();
            }
            const QString file
                = QDir(out).filePath(QStringLiteral("page%1-%2.png").arg(nr).arg(QLatin1String(look.name)));
            if (host.grab().save(file))
                ++written;
            door.clear();
        }
        for (const TRenderItem& item : ExtraRenders()) {
            std::unique_ptr<QWidget> w(item.make());
            if (!w)
                continue;
            w->show();
            settle();
            answerReads(door, nodeReads, values);
            const QString file
                = QDir(out).filePath(item.name + QLatin1Char('-') + QLatin1String(look.name) + ".png");
            if (w->grab().save(file))
                ++written;
            door.clear();
        }
    }
    std::printf("%d pictures in %s\n", written, qPrintable(QDir(out).absolutePath()));
    return written > 0 ? 0 : 1;
}
