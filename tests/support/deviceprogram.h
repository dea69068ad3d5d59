#pragma once
// The program's main window on the real link to the showcase device over loopback, the fixture of
// tests that drive the whole program: the window and its controller object are made as the
// program makes them, the one account points at the device, and the device's configuration is
// loaded and its pages built before the test begins. What the controller object asks goes to a
// recorder that answers yes.
//
//   class Blinds : public TDeviceProgram<> {
//   protected:
//       Blinds() : TDeviceProgram({.fragment = QStringLiteral("10-switches.xml")}) { }
//   };
// A parameterised test names its base: TDeviceProgram<::testing::TestWithParam<int>>.
#include "app/mainform.h"
#include "app/mainparts.h"
#include "app/menus.h"
#include "app/pageui.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "model/pagecomponent.h"
#include "pages/pagecontroller.h"
#include "pages/pages.h"
#include "support/fakedialogs.h"
#include "support/programwindow.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

struct TDeviceProgramOptions {
    // The fragment ("10-switches.xml") whose pages the device serves alone; empty: the showcase.
    QString fragment;
    // The showcase's placeholders.
    QHash<QString, QString> vars;
    // Off: the account names the device's configuration already, so the program takes it without
    // a question, but no page is built; for tests of the function windows.
    bool loadPages = true;
    // The user's own choices in the account, before the program connects.
    std::function<void(TzarvoSettings&)> tuneAccount;
};

template <typename Base = ::testing::Test> class TDeviceProgram : public Base {
protected:
    explicit TDeviceProgram(const TDeviceProgramOptions& options = {})
        : device(options.vars, options.fragment)
        , options_(options)
    {
    }

    TShowcaseDevice device;
    // The controller object's questions and messages; answered yes.
    TFakeDialogs dialogs;
    std::unique_ptr<TMainForm> form;

    TMivo& controller() const { return *form->controller(); }

    void SetUp() override
    {
        ASSERT_FALSE(device.profileXML().isEmpty()) << "no such showcase fragment";
        InstallLinkServices(TLinkConfig());
        dialogs.answer = true;
        form = MakeProgramWindow(QSize(1280, 900), {}, TzarvoDialogServices {dialogs, dialogs}, nullptr,
            nullptr, ProgramPageParts());
        auto account = device.account();
        if (!options_.loadPages)
            account->MD5 = ShowcaseChecksum(device.profileXML());
        if (options_.tuneAccount)
            options_.tuneAccount(*account);
        TMivo& m = controller();
        m.editAccountList().clear();
        m.editAccountList().push_back(std::move(account));
        m.setAccountNr(0);
        form->resize(1000, 800);
        form->show();
        m.Reconnect();
        ASSERT_TRUE(testutil::waitUntil([&] { return m.connected; }, 15000))
            << dialogs.messages().join('|').toStdString();
        if (!options_.loadPages)
            return;
        form->parts()->menus()->ReloadProfileMenuClick();
        ASSERT_TRUE(testutil::waitUntil(
            [&] { return m.currentAccount()->MD5 == ShowcaseChecksum(device.profileXML()); }, 30000))
            << device.requests().join('\n').right(2000).toStdString();
        ASSERT_TRUE(testutil::waitUntil([&] { return m.currentLayout() != nullptr; }, 10000));
    }
    void TearDown() override
    {
        if (form)
            controller().Disconnect();
        form.reset();
    }

    // Shows a page once no slide runs (a push during a slide is dropped), and waits until it is
    // on top and taps count again.
    void gotoPage(int nr)
    {
        ASSERT_TRUE(controller().currentLayout());
        ASSERT_TRUE(testutil::waitUntil([&] { return !sliding(); }));
        controller().currentLayout()->GotoPageNr(nr);
        ASSERT_TRUE(testutil::waitUntil([&] {
            for (auto* c : form->findChildren<TzarvoPageController*>())
                if (c->pc && c->pc->nodeValue() == QString::number(nr) && c->isVis())
                    return !sliding();
            return false;
        })) << "page "
            << nr;
        ASSERT_TRUE(testutil::waitUntil([this] { return !form->pageUI().scrollGuard().scrolledRecently(); }));
    }
    // The shown cell of that kind on the status group; none while there is none.
    template <typename Cell> Cell* shownCell(const QString& group) const
    {
        for (Cell* c : form->findChildren<Cell*>())
            if (c->pagecomponent && c->pagecomponent->statusGroup() == group && c->isVisible())
                return c;
        return nullptr;
    }

private:
    bool sliding() const
    {
        for (auto* s : form->findChildren<TzarvoPages*>())
            if (s->animating)
                return true;
        return false;
    }
    const TDeviceProgramOptions options_;
};
