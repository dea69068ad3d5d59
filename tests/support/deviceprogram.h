#pragma once
// The program on the showcase device over loopback: the one account points at the device, the
// program connects, and the device's configuration is loaded and its pages built before the test
// begins. What the controller object asks goes to the fixture's recorder, which answers yes.
//
//   class Blinds : public TDeviceProgram<> {
//   protected:
//       Blinds() : TDeviceProgram({.fragment = QStringLiteral("10-switches.xml")}) { }
//   };
// A parameterised test names its base: TDeviceProgram<::testing::TestWithParam<int>>.
#include "app/menus.h"
#include "link/linkservices.h"
#include "support/program.h"
#include "support/showcase.h"

#include <QHash>
#include <QString>

#include <functional>

struct TDeviceProgramOptions {
    // The fragment ("10-switches.xml") whose pages the device serves alone; empty: the showcase.
    QString fragment {};
    // The showcase's placeholders.
    QHash<QString, QString> vars {};
    // Off: the account names the device's configuration already, so the program takes it without
    // a question, but no page is built; for tests of the function windows.
    bool loadPages = true;
    // The user's own choices in the account, before the program connects.
    std::function<void(TzarvoSettings&)> tuneAccount {};
    // What the pages are built with.
    TPagePartsFiller pageParts = ProgramPageParts();
};

template <typename Base = ::testing::Test> class TDeviceProgram : public TProgram<Base> {
protected:
    explicit TDeviceProgram(const TDeviceProgramOptions& options = {})
        : TProgram<Base>({.pageParts = options.pageParts})
        , device(options.vars, options.fragment)
        , deviceOptions_(options)
    {
    }

    TShowcaseDevice device;

    void SetUp() override
    {
        ASSERT_FALSE(device.profileXML().isEmpty()) << "no such showcase fragment";
        InstallLinkServices(TLinkConfig());
        this->dialogs.answer = true;
        // Made first by a test that hosts windows before the program connects.
        if (!this->form)
            this->makeProgram();
        auto account = device.account();
        if (!deviceOptions_.loadPages)
            account->MD5 = ShowcaseChecksum(device.profileXML());
        if (deviceOptions_.tuneAccount)
            deviceOptions_.tuneAccount(*account);
        TMivo& m = *this->mivo;
        UseOnlyAccount(m, std::move(account));
        this->form->resize(1000, 800);
        this->form->show();
        m.Reconnect();
        ASSERT_TRUE(testutil::waitUntil([&] { return m.connected; }, 15000))
            << this->dialogs.messages().join('|').toStdString() << " status " << name(m.currentStatus);
        if (!deviceOptions_.loadPages)
            return;
        this->form->parts()->menus()->ReloadProfileMenuClick();
        ASSERT_TRUE(testutil::waitUntil(
            [&] { return m.currentAccount()->MD5 == ShowcaseChecksum(device.profileXML()); }, 30000))
            << this->dialogs.questions().join('|').toStdString() << "\n"
            << device.requests().join('\n').right(2000).toStdString();
        ASSERT_TRUE(testutil::waitUntil([&] { return m.currentLayout() != nullptr; }, 10000));
    }

private:
    const TDeviceProgramOptions deviceOptions_;
};
