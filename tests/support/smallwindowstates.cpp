/*
 * Lists small windows by name, each with a factory that builds it in a fixed state. Nothing is
 * constructed until a factory is called, and each call makes a new window that the caller must
 * dispose of. The factories feed the windows made-up results through the same slots and signals
 * that take real ones, so the texts and numbers here decide what is drawn. Each holds its own copy
 * of the services, as it runs after SmallWindowStates has returned.
 */
#include "support/smallwindowstates.h"

#include "base/clock.h"
#include "base/listitems.h"
#include "controller/frontdoor.h"
#include "pages/scrollboxfix.h"
#include "windows/aboutform.h"
#include "windows/alertlogform.h"
#include "windows/cleanscreenform.h"
#include "windows/firmwareform.h"
#include "windows/introform.h"
#include "windows/pwrform.h"
#include "windows/styleform.h"

namespace {

// A window hosted in its scroll box at the box's own size, shown and filled.
template <class W> QWidget* hostedWindow(W* w, TScrollBoxFix* box, const std::function<void(W*)>& fill)
{
    // The sizes are set before FormShow, and fill comes last, so its data lands in a window
    // already laid out and shown.
    w->resize(qRound(box->preferedWidth), qRound(box->preferedHeight));
    box->resize(w->size());
    w->FormShow();
    // An empty fill is allowed, as the style window passes; calling an empty std::function would
    // throw.
    if (fill)
        fill(w);
    return w;
}

} // namespace

std::vector<std::pair<QString, std::function<QWidget*()>>> SmallWindowStates(const TFunctionWindowServices& s)
{
    std::vector<std::pair<QString, std::function<QWidget*()>>> items;
    items.push_back(
        {QStringLiteral("window-alertlog"), [s] {
             auto* w
                 = new TAlertLogForm(s.values, s.data, s.session, s.accounts, s.cells.words, s.cells.theme);
             // The window type is spelled out because it cannot be deduced from a lambda passed
             // where a std::function is expected.
             return hostedWindow<TAlertLogForm>(w, w->ScrollBox, [s](TAlertLogForm*) {
                 AlertLogItemList l;
                 const char* texts[] = {"Window open: kitchen", "Doorbell", "Water alarm: cellar"};
                 for (int i = 0; i < 3; ++i) {
                     auto* a = new AlertLogItem;
                     a->Message = QString::fromLatin1(texts[i]);
                     // The fixed 0 suits one-digit hours only: the rows read 07:15, 08:15 and
                     // 09:15, and a fourth would read 010:15.
                     a->When = QStringLiteral("17.12.2026 0%1:15").arg(7 + i);
                     a->snapshot = i == 1 ? 2501 : 0;
                     l.emplace_back(a);
                 }
                 // The rows go out through the results object's signal, not by a call on the
                 // window, hence the unused parameter.
                 emit s.data.functionResults().alertsLoaded(l);
             });
         }});
    // page is captured by value, since the factories run when the loop is long over.
    for (int page = 1; page <= 4; ++page)
        items.push_back({QStringLiteral("window-intro%1").arg(page), [s, page] {
                             auto* w = new TIntroForm(s.session, s.dialogs, s.cells.words);
                             return hostedWindow<TIntroForm>(
                                 w, w->ScrollBoxFix1, [page](TIntroForm* f) { f->setToPage(page); });
                         }});
    items.push_back({QStringLiteral("window-style"), [s] {
                         auto* w = new TStyleForm(s.session, s.accounts, s.cells.words, s.design);
                         return hostedWindow<TStyleForm>(w, w->ScrollBox, {});
                     }});
    items.push_back({QStringLiteral("window-pwr"),
        [s] {
            auto* w = new TPWRForm(s.cells);
            return hostedWindow<TPWRForm>(w, w->ScrollBox, [](TPWRForm* f) {
                // The consumers differ on purpose in their optional fields: only the first has
                // allow_prio, only the second is active, and the third has little beyond
                // allow_enable.
                f->JSONloaded(QStringLiteral(
                    R"([{"id":1,"name":"Dishwasher","subtype":3,"enabled":true,"allow_enable":true,"scheduled_ot":1730,"allow_prio":true},)"
                    R"({"id":2,"name":"Heat pump","subtype":9,"active":true,"finish_ot":1405},{"id":3,"name":"Car","subtype":1,"allow_enable":true}])"));
                f->HTMLloaded(QStringLiteral(
                    "<!-- GRID3 --><!-- INSERT --><h3>Energy today</h3><p>Production 12.4 kWh</p>"));
            });
        }});
    items.push_back({QStringLiteral("window-firmware"), [s] {
                         auto* w = new TFirmwareUpdateForm(
                             s.values, s.session, s.accounts, s.firmware, s.cells.words, s.cells.theme);
                         w->FormShow();
                         // The answers are handed straight to the window: the first names version
                         // 2003109, the second 2003110, one higher.
                         w->fwResult(1, 200, QStringLiteral("SN=SC0001\nCFWV=2003109\n"));
                         w->fwResult(2, 200, QStringLiteral("OK\nFWVersion=2003110\n"));
                         // Sized after the answers, so that the texts they bring count towards the
                         // size.
                         w->adjustSize();
                         return static_cast<QWidget*>(w);
                     }});
    items.push_back({QStringLiteral("window-firmware-progress"), [s] {
                         auto* w = new TFirmwareUpdateForm(
                             s.values, s.session, s.accounts, s.firmware, s.cells.words, s.cells.theme);
                         w->FormShow();
                         // The update is started by its button before the status of 40 arrives,
                         // the order a real update has.
                         w->Button1Click();
                         w->fwResult(3, 200, QStringLiteral("OK\nfw status 40\n"));
                         w->adjustSize();
                         return static_cast<QWidget*>(w);
                     }});
    items.push_back({QStringLiteral("window-about"),
        [s] { return static_cast<QWidget*>(new TAboutForm(s.cells.words, s.cells.theme)); }});
    // Times are in milliseconds and the names in seconds: 12000 gives "window-cleanscreen-12s".
    for (int t : {0, 12000})
        items.push_back({QStringLiteral("window-cleanscreen-%1s").arg(t / 1000), [s, t] {
                             auto* w = new TCleanScreenForm(s.cells.words);
                             w->resize(1024, 600);
                             // Shown on a clock of its own, moved to t; drawn as it was then.
                             TManualClockScope clock;
                             // The clock must be in place before the window is shown and advance
                             // only afterwards, so that exactly t passes between showing and the
                             // click.
                             w->show();
                             clock.advance(t);
                             w->circleClick(1);
                             // The clock ends with this return, so steps that depend on the moved
                             // time belong above it.
                             return static_cast<QWidget*>(w);
                         }});
    return items;
}
