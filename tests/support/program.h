#pragma once
// The program's main window as the program makes it, the fixture of every test that drives the
// whole program; what it talks to is a named use of it: the showcase device or one of its
// fragments over loopback (deviceprogram.h), a built-in demo (demoprogram.h), or a fake link
// whose requests the test reads (fakeLink). The test main empties the per-user folder before
// every test, so each starts as a first run.
//
//   class Menus : public TProgram<> {
//   protected:
//       Menus() : TProgram({.fakeLink = true}) { }
//   };
// A parameterised test names its base: TProgram<::testing::TestWithParam<int>>.
#include "app/functionwindows.h"
#include "app/mainform.h"
#include "app/pageui.h"
#include "app/subwindowlayer.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/mivofakes.h"
#include "link/settings.h"
#include "model/pagecomponent.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/pages.h"
#include "support/fakedialogs.h"
#include "support/programwindow.h"
#include "support/testcontroller.h"
#include "support/testutil.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

// ---- accounts ----

// An account on 127.0.0.1 with credentials ("user", "secret1"); nothing listens there.
inline std::unique_ptr<TzarvoSettings> LoopbackAccount(const QString& name = QStringLiteral("home"))
{
    auto acc = std::make_unique<TzarvoSettings>();
    acc->Accountname = name;
    acc->LocalHost = QStringLiteral("127.0.0.1");
    acc->Username = QStringLiteral("user");
    acc->Password = QStringLiteral("secret1");
    return acc;
}

// That account on a loopback test controller, its certificate trusted.
inline std::unique_ptr<TzarvoSettings> AccountOn(const TestController& ctl)
{
    auto acc = LoopbackAccount();
    acc->setLocal(QStringLiteral("127.0.0.1:%1").arg(ctl.port()));
    acc->appcert = ctl.fingerprint();
    return acc;
}

// The account as the controller object's only one, and the current one; nothing connects yet.
inline void UseOnlyAccount(TMivo& mivo, std::unique_ptr<TzarvoSettings> account)
{
    mivo.editAccountList().clear();
    mivo.editAccountList().push_back(std::move(account));
    mivo.setAccountNr(0);
    // The connector named the account the window started with, which is gone now.
    if (mivo.zarvoConnector)
        mivo.zarvoConnector->settings = mivo.currentAccount();
}

// ---- what is shown ----

// The first visible widget of that kind under root that match accepts; none while there is none.
template <typename W, typename Match> W* ShownWidget(const QWidget* root, Match match)
{
    for (W* w : root->findChildren<W*>())
        if (w->isVisible() && match(*w))
            return w;
    return nullptr;
}

// The visible cell of that kind on the status group.
template <typename Cell> Cell* ShownCell(const QWidget* root, const QString& group)
{
    return ShownWidget<Cell>(
        root, [&](const Cell& c) { return c.pagecomponent && c.pagecomponent->statusGroup() == group; });
}

// The visible cell of that kind whose component's value is id (a controller's number).
template <typename Cell> Cell* ShownCellOfId(const QWidget* root, const QString& id)
{
    return ShownWidget<Cell>(
        root, [&](const Cell& c) { return c.pagecomponent && c.pagecomponent->nodeValue() == id; });
}

inline bool PagesSliding(const QWidget& form)
{
    for (auto* s : form.findChildren<TzarvoPages*>())
        if (s->animating)
            return true;
    return false;
}

// Shows a page once no slide runs (a push during a slide is dropped), and waits until it is on
// top and taps count again.
inline ::testing::AssertionResult ShowPage(TMainForm& form, int nr, int timeoutMs = 5000)
{
    IzarvoLayout* layout = form.controller() ? form.controller()->currentLayout() : nullptr;
    if (!layout)
        return ::testing::AssertionFailure() << "no pages to show " << nr << " on";
    if (!testutil::waitUntil([&] { return !PagesSliding(form); }, timeoutMs))
        return ::testing::AssertionFailure() << "the pages never stopped sliding";
    layout->GotoPageNr(nr);
    const bool onTop = testutil::waitUntil(
        [&] {
            for (auto* c : form.findChildren<TzarvoPageController*>())
                if (c->pc && c->pc->nodeValue() == QString::number(nr) && c->isVis())
                    return !PagesSliding(form);
            return false;
        },
        timeoutMs);
    if (!onTop) {
        QStringList seen;
        for (auto* c : form.findChildren<TzarvoPageController*>())
            seen << (c->pc ? c->pc->nodeValue() : QString()) + (c->isVis() ? "+" : "-");
        for (auto* st : form.findChildren<TzarvoPages*>())
            seen << QStringLiteral("stack%1/%2").arg(st->animating).arg(st->pagesL.size());
        return ::testing::AssertionFailure()
            << "page " << nr << " is not on top: " << seen.join(',').toStdString();
    }
    if (!testutil::waitUntil([&] { return !form.pageUI().scrollGuard().scrolledRecently(); }, timeoutMs))
        return ::testing::AssertionFailure() << "page " << nr << " kept scrolling";
    return ::testing::AssertionSuccess();
}

// ---- the fixture ----

struct TProgramOptions {
    // The screen the window opens on.
    QSize screen {1280, 900};
    // What the pages are built with; none: every configuration gets an empty page interface.
    TPagePartsFiller pageParts {};
    // The controller object on a fake connector (`con`) that records what it is asked to send;
    // off: the real link.
    bool fakeLink = false;
    // Where the controller object's warnings and questions go: the fixture's `dialogs`, or off,
    // the window's dialogs.
    bool recordControllerDialogs = true;
    // The dialogs and the desktop's services the window and its parts are handed; none: its own.
    IzarvoDialogs* windowDialogs = nullptr;
    IzarvoDesktop* desktop = nullptr;
    // What the controller object and its connectors go by.
    TLinkConfig linkConfig {};
};

// The window at 1920x1080 over a fake link, warning in its own dialogs: for tests of what the
// window itself does with its menus, accounts and windows.
inline TProgramOptions FakeLinkProgram()
{
    return {.screen = QSize(1920, 1080), .fakeLink = true, .recordControllerDialogs = false};
}

template <typename Base = ::testing::Test> class TProgram : public Base {
protected:
    explicit TProgram(TProgramOptions options = {})
        : options(std::move(options))
    {
    }

    // A fixture may change these in its SetUp before the program is made.
    TProgramOptions options;
    // The controller object's warnings and questions, with recordControllerDialogs.
    TFakeDialogs dialogs;
    std::unique_ptr<TMainForm> form;
    TMivo* mivo = nullptr;
    // With fakeLink: the controller object's connector.
    FakeConnector* con = nullptr;
    // The function windows, once hosted.
    std::unique_ptr<TFunctionWindows> windows;

    void SetUp() override { makeProgram(); }
    void TearDown() override
    {
        if (!form)
            return;
        // Questions asked while the program goes answer no.
        dialogs.answer = false;
        dialogs.answerWith = {};
        if (!options.fakeLink)
            mivo->Disconnect();
        if (windows) {
            form->subWindows()->releaseAll();
            // The windows hold the main window's controller and dialogs: they go first.
            form->setFunctionWindows(nullptr);
            windows.reset();
        }
        form.reset();
        mivo = nullptr;
        con = nullptr;
    }

    // The main window and its controller object, one account on 127.0.0.1 ("home").
    void makeProgram()
    {
        ConnectorFactory connectors;
        if (options.fakeLink)
            connectors = [this](QObject*) {
                auto c = std::make_unique<FakeConnector>();
                con = c.get();
                return c;
            };
        const auto controllerDialogs = options.recordControllerDialogs
            ? std::optional<TzarvoDialogServices>(TzarvoDialogServices {dialogs, dialogs})
            : std::nullopt;
        form = MakeProgramWindow(options.screen, std::move(connectors), controllerDialogs, options.desktop,
            options.windowDialogs, options.pageParts, options.linkConfig);
        mivo = form->controller();
        UseOnlyAccount(*mivo, LoopbackAccount());
    }
    TzarvoSettings& account() { return *mivo->editAccountList().front(); }
    void showForm()
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    // The function windows on these services, hosted in the main window as the program does.
    void hostWindows(const TFunctionWindowServices& services)
    {
        windows = std::make_unique<TFunctionWindows>(services);
        form->setFunctionWindows(windows.get());
    }
    void hostWindows() { hostWindows(MainWindowServices(*form)); }

    void gotoPage(int nr) { ASSERT_TRUE(ShowPage(*form, nr)); }
    template <typename Cell> Cell* shownCell(const QString& group) const
    {
        return ShownCell<Cell>(form.get(), group);
    }
};
