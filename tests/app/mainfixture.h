#pragma once
// The main window over a controller object whose connector is a fake and that makes no web
// calls, with one account that has both hosts and credentials.
#include "app/mainform.h"
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/mivofakes.h"
#include "link/settings.h"
#include "support/programwindow.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class MainFormFixture : public ::testing::Test {
protected:
    std::unique_ptr<TMainForm> form;
    TMivo* mivo = nullptr;
    FakeConnector* con = nullptr;
    // The dialogs and the desktop's services the window is handed; none: its own. Set before SetUp.
    IzarvoDialogs* dialogs = nullptr;
    IzarvoDesktop* desktop = nullptr;
    // What the window's pages are built with; none: empty page interfaces.
    TPagePartsFiller pageParts;
    // What the controller object goes by. Set before SetUp.
    TLinkConfig linkConfig;

    void SetUp() override
    {
        form = MakeProgramWindow(
            QSize(1920, 1080),
            [this](QObject*) {
                auto c = std::make_unique<FakeConnector>();
                con = c.get();
                return c;
            },
            {}, desktop, dialogs, pageParts, linkConfig);
        mivo = form->controller();
        mivo->editAccountList().clear();
        mivo->editAccountList().push_back(makeAccount());
        mivo->setAccountNr(0);
    }
    void TearDown() override { form.reset(); }
    static std::unique_ptr<TzarvoSettings> makeAccount(const QString& name = QStringLiteral("home"))
    {
        auto acc = std::make_unique<TzarvoSettings>();
        acc->Accountname = name;
        acc->LocalHost = QStringLiteral("127.0.0.1");
        acc->Username = QStringLiteral("user");
        acc->Password = QStringLiteral("secret1");
        return acc;
    }
    TzarvoSettings& account() { return *mivo->editAccountList().front(); }
    void showForm()
    {
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
};
