// zarvo_render: draws the showcase pages offscreen, one PNG per page and look (classic; design one
// light and dark) under <build>/renders, with the device's first values shown. A tool to look at,
// not a test.
//   zarvo_render [--out DIR] [--pages FIRST-LAST] [--width W]
#include "cells/cellclasses.h"
#include "controller/profileparser.h"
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

#include "scenerenders.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>

#include <cstdio>
#include <functional>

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
    static std::vector<TRenderItem> items = [] {
        std::vector<TRenderItem> v;
        for (auto& [name, make] : SceneWindowRenders())
            v.push_back({name, make});
        return v;
    }();
    return items;
}

// Answers every read the widgets made with the device's values, as the controller would.
void answerReads(TFakeController& door, const QHash<QString, QString>& values)
{
    for (int round = 0; round < 3 && !door.reads.isEmpty(); ++round) {
        const QList<TFakeController::Read> reads = door.reads;
        door.reads.clear();
        for (const auto& r : reads) {
            if (!r.sender || !values.contains(r.group))
                continue;
            const QString v = values.value(r.group);
            // As the controller's reply dispatch tells receivers apart.
            if (auto* node = qobject_cast<TzarvoPageComponent*>(r.sender.data()))
                node->setValue(v, QString(), r.tag);
            else if (auto* photo = dynamic_cast<IzarvoStatusStringReceiver*>(r.sender.data()))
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
    InstallPageFramework();
    RegisterDeviceCells();
    TFakeController door;
    // The tree and the photo pages read through the node hooks, the cells through the door.
    PageComponentHooks.getValueForGroup
        = [&door](const QString& id, QObject* sender, int tag) { door.getValueForGroup(id, sender, tag); };

    const QString profile = ShowcaseProfileXML();
    const QHash<QString, QString> values = ShowcaseDeviceValues(profile);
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
            answerReads(door, values);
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
            answerReads(door, values);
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
