// zarvo_render: draws the showcase pages offscreen, one PNG per page and look (classic; design one
// light and dark) under <build>/renders, with the device's first values shown. A tool to look at,
// not a test.
//   zarvo_render [--out DIR] [--pages FIRST-LAST] [--width W] [--lang CODE]
#include "base/languages.h"
#include "cells/cellclasses.h"
#include "cells/colorwheelpopup.h"
#include "cells/rtcpopup.h"
#include "controller/profileparser.h"
#include "controller/services.h"
#include "media/camerafullscreen.h"
#include "media/camerastreams.h"
#include "media/chartview.h"
#include "media/mediacells.h"
#include "media/sonoscell.h"
#include "media/sonoscompact.h"
#include "media/sonosfsview.h"
#include "media/sonosimagecell.h"
#include "media/statistics.h"
#include "model/nodebinding.h"
#include "model/pagecomponent.h"
#include "pages/basecell.h"
#include "pages/design.h"
#include "pages/listpage.h"
#include "pages/page.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/scrollboxfix.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/scenewindowstates.h"
#include "support/schedulewindowstates.h"
#include "support/showcase.h"
#include "support/showcase_charts.h"
#include "support/showcase_players.h"
#include "support/showcase_webenergy.h"
#include "support/smallwindowstates.h"
#include "support/testpagekit.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>

#include <cstdio>
#include <functional>
#include <utility>

#include <unistd.h>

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

// The tree's node reads, kept for answerReads; the account and the design stay those of no
// controller, so the classic grouping holds in every look.
class TRenderNodeBinding : public IzarvoNodeBinding {
public:
    explicit TRenderNodeBinding(QList<TNodeRead>& reads)
        : reads_(reads)
    {
    }
    int accountNr() const override { return 0; }
    void getValueForGroup(const QString& id, QObject* sender, quint64 node, int tag) override
    {
        reads_.push_back({id, sender, node, tag});
    }
    void getPWRjson(QObject*, quint64, qint64) override { }
    void resetVisible() override { }
    int designType() const override { return 0; }

private:
    QList<TNodeRead>& reads_;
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

// Answers the charts' statistics requests with the showcase device's recordings.
void answerStatistics(TFakeController& door)
{
    const QDateTime now = QDateTime::currentDateTime();
    const auto requests = door.statisticsRequests;
    door.statisticsRequests.clear();
    for (const auto& [sid, sender] : requests)
        if (auto* series = dynamic_cast<IzarvoStatisticsReceiver*>(sender.data()))
            series->parseXMLString(
                QString::fromUtf8(ShowcaseStatisticsXML(sid, now.toSecsSinceEpoch() + now.offsetFromUtc())));
}

// A chart of the showcase shown in the full-screen window, as a double click shows it.
QWidget* fullScreenChart(const TzarvoCellKit& kit, TFakeController& door)
{
    auto* form = new TCameraFullScreenForm(kit.words);
    TzarvoCellKit shown = kit;
    shown.fullScreen = form;
    auto* view = new TChartView(shown, form, 303);
    view->title = QStringLiteral("Outside temperature");
    view->setExtra(QStringLiteral("yname=C2B043,showMinMax=yes,EIH=311,EID=303,EIW=302,EIM=312,EIY=313"));
    answerStatistics(door);
    view->ChartDblClick();
    form->setGeometry(0, 0, 1280, 800);
    return form;
}

// The players take a status in full only a second after they are made; a picture shows them as
// they are by then.
void settlePlayers(QWidget& host)
{
    for (auto* cell : host.findChildren<TzarvoSonosCell*>())
        cell->state.lastManualSend.reset();
    for (auto* compact : host.findChildren<TzarvoSonosCompact*>())
        compact->state.lastManualSend.reset();
}

// Album art as the controller's proxy answers it, for every view that shows some.
void answerAlbumArt(QWidget& host)
{
    for (auto* cell : host.findChildren<TzarvoImageCell*>())
        if (cell->url.size() >= 8)
            cell->parseImage(ShowcasePlayerCover(cell->url));
    for (auto* view : host.findChildren<TSonosFSView*>())
        if (!view->model.imgurl.isEmpty())
            view->parseImage(ShowcasePlayerCover(view->model.imgurl));
}

// The full-screen player of the living room, as its list cell opens it, with a panel open or not.
QWidget* fullScreenPlayer(const TzarvoCellKit& kit, QSize size, int panel)
{
    auto* host = new QWidget();
    host->resize(size);
    auto* v = new TSonosFSView(kit, host);
    v->setOpener({nullptr, QStringLiteral("RINCON_SC1"), {}, {}, {}});
    host->show();
    const QHash<QString, QString> values = ShowcasePlayerValues();
    v->processJson(QString::fromUtf8(QByteArray::fromBase64(values.value("sonosext-RINCON_SC1").toLatin1())));
    answerAlbumArt(*host);
    if (panel == 1)
        v->showFavPLView();
    else if (panel == 2)
        v->showRoomView();
    for (QPropertyAnimation* a : {v->favouritesSlide, v->roomsSlide})
        a->setCurrentTime(a->duration());
    return host;
}

// The function windows, made with services that live as long as the tool.
void addWindowRenders(const TFunctionWindowServices& services)
{
    for (const auto& states :
        {SceneWindowStates(services), ScheduleWindowStates(services), SmallWindowStates(services)})
        for (auto& [name, make] : states)
            ExtraRenders().push_back({name, make});
}

// A pop-up form of its own on a host of the hosted size; the host owns both.
template <typename Form>
QWidget* popupHost(const TCellPopupServices& services, const std::function<void(Form&)>& setUp)
{
    auto* host = new QWidget;
    host->setAttribute(Qt::WA_StyledBackground);
    host->setObjectName(QStringLiteral("popuphost"));
    host->setStyleSheet(QStringLiteral("QWidget#popuphost { background: #7f8790; }"));
    auto* form = new Form(services);
    form->setParent(host); // freed first: it frees its box
    setUp(*form);
    form->FormShow();
    form->ScrollBoxFix1->setParent(host);
    form->ScrollBoxFix1->move(0, 0);
    form->ScrollBoxFix1->show();
    setUp(*form);
    host->resize(form->ScrollBoxFix1->size());
    return host;
}

void addClimateRenders(const TCellPopupServices& services)
{
    auto rtc = [services](const char* name, const char* options, const char* record) {
        ExtraRenders().push_back(
            {QLatin1String(name), [services, options, record] {
                 return popupHost<TRTCPopupForm>(services, [options, record](TRTCPopupForm& f) {
                     auto* node = new TzarvoPageComponent;
                     QObject::connect(&f, &QObject::destroyed, [node] { delete node; });
                     node->setComponentType(QStringLiteral("rtc"));
                     node->setName(QStringLiteral("Living room"));
                     node->setNodeValue(QStringLiteral("1"));
                     node->setOptions(QLatin1String(options));
                     f.setPC(node);
                     f.setRTCstatus(QLatin1String(record));
                 });
             }});
    };
    rtc("popup-rtc-fan",
        "FANbutton=1,heatfan=1,showCurrentTemp=1,OFFbutton=1,ECObutton=1,Awaybutton=1,BPbutton=1",
        "setPoint=22.5,currentTemp=21.3,iconState=0,heatCoolState=2,canOperate=1,currentFanSpeed=2,"
        "setFanSpeed=-1");
    rtc("popup-rtc-hvac",
        "hvaccontrol=1,HVAC2button=1,HVAC3button=1,HVAC4button=1,HVAC5button=1,HVAC6button=1",
        "setPoint=24.0,iconState=0,heatCoolState=-1,HVACcontrolMode=3,canOperate=1");
    rtc("popup-rtc-eco", "ECObutton=1,OFFbutton=1", "setPoint=18.0,iconState=5,canOperate=1");
    rtc("popup-rtc-nomode", "noMode=1,showCurrentTemp=1,CF=1",
        "setPoint=70.5,currentTemp=69.0,iconState=0,canOperate=1");
    for (int type = 1; type <= 3; ++type) {
        ExtraRenders().push_back({QStringLiteral("popup-colour-type%1").arg(type), [services, type] {
                                      return popupHost<TColorWheelPopupForm>(
                                          services, [type, services](TColorWheelPopupForm& f) {
                                              f.setName(QStringLiteral("Colour light"));
                                              f.DesignOne = services.theme.designOne();
                                              f.SelectType = type;
                                              f.SetColor(0xFFC86432);
                                              f.settingColor = true;
                                              f.setCurrentColor(0xFFC86432);
                                              f.settingColor = false;
                                          });
                                  }});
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
    // The browser engine refuses to start its sandbox as root, and the web views need it.
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    QString out = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("renders"));
    int first = 100, last = 449, width = 480;
    QString lang = QStringLiteral("en");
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
        } else if (args[i] == QLatin1String("--lang")) {
            lang = args[i + 1];
        }
    }
    QDir().mkpath(out);
    // Texts and numbers as a user of that language sees them, not their keys.
    QLocale::setDefault(QLocale(lang));
    TFakeController door;
    TTestPageKit pk {door};
    pk.words.chooseAtStartFor(lang);
    addWindowRenders(WindowServicesOf(door, pk.dialogs, pk.cells(), pk.design));
    addClimateRenders({pk.dialogs, door, pk.theme});
    RegisterPageKinds(pk.parts);
    RegisterDeviceCells(pk.parts);
    RegisterMediaCells(pk.parts, TCameraStreams::Create());
    const TzarvoCellKit& kit = pk.cells();
    ExtraRenders().push_back({"player-full", [&kit] { return fullScreenPlayer(kit, QSize(800, 600), 0); }});
    ExtraRenders().push_back(
        {"player-full-portrait", [&kit] { return fullScreenPlayer(kit, QSize(600, 1000), 0); }});
    ExtraRenders().push_back(
        {"player-favourites", [&kit] { return fullScreenPlayer(kit, QSize(800, 600), 1); }});
    ExtraRenders().push_back({"player-rooms", [&kit] { return fullScreenPlayer(kit, QSize(800, 600), 2); }});
    TChartStatisticsController statistics {door};
    pk.kit.statistics = &statistics;
    ExtraRenders().push_back(
        {QStringLiteral("chart-fullscreen"), [&kit, &door] { return fullScreenChart(kit, door); }});
    // The tree reads through its binding, the cells and the photo pages through the door.
    QList<TNodeRead> nodeReads;
    TRenderNodeBinding binding {nodeReads};

    const QString profile = ShowcaseProfileXML();
    QHash<QString, QString> values = ShowcaseDeviceValues(profile);
    values.insert(ShowcaseWebEnergyValues());
    values.insert(ShowcasePlayerValues());
    TProfileParseOptions options;
    options.binding = &binding;
    TProfileParseResult parsed = parseProfileXML(profile.toUtf8(), options);
    if (!parsed.ok) {
        std::fprintf(stderr, "the showcase does not parse: %s\n", qPrintable(parsed.error));
        return 1;
    }
    door.tree = parsed.basePage.get();
    TzarvoPageComponent* pages = parsed.basePage->getSection(0);

    int written = 0;
    for (const TLook& look : kLooks) {
        pk.design.setDesign(look.design, look.scheme, false, nullptr);
        pk.design.applyDesign();
        for (int i = 0; pages && i < pages->childCount(); ++i) {
            TzarvoPageComponent* page = pages->child(i);
            const int nr = page->nodeValue().toInt();
            if (nr < first || nr > last || page->name().isEmpty())
                continue;
            const bool photo = page->iexKind() == 1;
            // The page is drawn as a user sees it a moment after it opened (its cells past their
            // first second), on a clock of its own.
            TManualClockScope clock;
            // A stack of its own, as a page frame holds it: the page counts as shown.
            QWidget host;
            auto* stack = new TzarvoPages(pk.kit, nullptr, page, parsed.basePage.get());
            stack->setParent(&host);
            auto fit = [&](int w, int h) {
                host.resize(w, h);
                stack->setGeometry(0, 0, w, h);
            };
            fit(photo ? 800 : width, photo ? 600 : 1600);
            host.show();
            settle();
            settlePlayers(host);
            clock.advance(1001);
            answerReads(door, nodeReads, values);
            answerStatistics(door);
            answerAlbumArt(host);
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
