// The settings window opening over a controller object with 20 accounts, as the menu opens it:
// the window fills its lists and edits from copies of the accounts (FormShow), the scroll box is
// shown at its size in a window and painted once. Goal: under 100 ms.
#include "base/languages.h"
#include "controller/mivo.h"
#include "link/connectorapi.h"
#include "link/linkconfig.h"
#include "link/settings.h"
#include "pages/design.h"
#include "pages/scrollboxfix.h"
#include "support/fakedialogs.h"
#include "support/testmivo.h"
#include "support/widgetmain.h"
#include "windows/settingsform.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QTemporaryDir>

#include <memory>

namespace {

// Also bounds the example data below: the loop index goes into the account name, the user name and
// both host names, so no two accounts look alike.
constexpr int kAccounts = 20;

// A connector that never connects: the window only reads and writes accounts.
class IdleConnector : public TzarvoConnectorBase {
public:
    void Connect() override { }
    void Disconnect() override { }
    void Reconnect() override { }
    void CloseCon() override { }
    void RequestEx(TzarvoRequest*, bool, int) override { }
    void RequestS(TzarvoRequest*, const QString&, int, bool, const QString&, const QString&, const QString&,
        const QString&) override
    {
    }
    void setBackground(bool) override { }
};

// Builds a controller whose list holds exactly the twenty accounts made here, because the list is
// cleared first. The list takes ownership of the settings objects, and the caller owns the
// controller.
std::unique_ptr<TMivo> controllerWithAccounts(const TLinkConfig& linkConfig)
{
    // The first factory makes the idle connector; the second returns a null pointer in place of a
    // web-call object.
    auto mivo = std::make_unique<TTestMivo>(
        nullptr, [](QObject*) { return std::make_unique<IdleConnector>(); },
        [](QObject*) { return std::unique_ptr<IzarvoWebCall>(); }, linkConfig);
    mivo->editAccountList().clear();
    for (int i = 0; i < kAccounts; ++i) {
        auto a = std::make_unique<TzarvoSettings>();
        a->Accountname = QStringLiteral("Account %1").arg(i);
        a->Username = QStringLiteral("user%1").arg(i);
        a->Password = QStringLiteral("secret-%1").arg(i);
        a->LocalHost = QStringLiteral("10.0.%1.2").arg(i);
        a->RemoteHost = QStringLiteral("home%1.example").arg(i);
        // Profiles are numbered 1 to 8, so the value 3 set below names one of them.
        for (int p = 0; p < 8; ++p)
            a->profiles.push_back({p + 1, QStringLiteral("Profile %1").arg(p + 1)});
        a->Profile = 3;
        mivo->editAccountList().push_back(std::move(a));
    }
    // Set after the list is filled, so that number 7 falls inside 0 to 19.
    mivo->setAccountNr(7);
    return mivo;
}

void BM_SettingsWindowOpensWith20Accounts(benchmark::State& state)
{
    // Declared first, so it is destroyed last: the directory goes after the window and the
    // controller. The variable is set before the controller is made, so that data paths taken from
    // it lead here.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    TLinkConfig cfg;
    cfg.webServiceBase = QStringLiteral("https://127.0.0.1:9");
    auto mivo = controllerWithAccounts(cfg);
    TzarvoTheme theme;
    TzarvoDesign design(theme);
    design.setDesign(1, 1, false, nullptr);
    QWidget host;
    host.resize(900, 760);
    host.show();
    TFakeDialogs dialogs;
    const TzarvoLanguages words;
    TsettingsForm form(*mivo, *mivo, *mivo, dialogs, words, theme);
    QImage target(627, 689, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        form.FormShow();
        // QWidget::setParent hides the widget, so show() has to follow in every round.
        form.ScrollBox->setParent(&host);
        form.ScrollBox->setGeometry(0, 0, 627, 689);
        form.ScrollBox->show();
        form.ScrollBox->render(&target);
        form.CancelButtonClick();
        // The box returns to the form, so the next round starts alike and the form is its parent
        // again at the end. The cancel click and this move lie inside the timed loop and count in
        // the result.
        form.ScrollBox->setParent(&form);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_SettingsWindowOpensWith20Accounts)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
