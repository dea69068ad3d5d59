// The controller's side of the settings window: account copies, list order with the running
// account, checks and profiles of an account that is not the current one, the options.
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/mivofakes.h"
#include "link/settings.h"
#include "support/testmivo.h"

#include <gtest/gtest.h>

namespace {

// Remembers which account the connector served as each request started.
class AccountRecordingConnector : public FakeConnector {
public:
    // Borrowed pointers in call order. The account list owns the accounts, so tests only compare
    // these addresses.
    std::vector<TzarvoSettings*> servedAccounts;
    void RequestEx(TzarvoRequest* r, bool persistifconnected, int localremote) override
    {
        // Noted on entry, while the call is still running: the controller object may point
        // settings back to the running account as soon as the call returns, and a later look would
        // miss the switch.
        servedAccounts.push_back(settings);
        FakeConnector::RequestEx(r, persistifconnected, localremote);
    }
    void RequestS(TzarvoRequest* r, const QString& host, int port, bool useZCS, const QString& un,
        const QString& pw, const QString& sk, const QString& iCert) override
    {
        // Requests to an explicit address come through here instead of RequestEx, so both
        // overrides must record or an account check would leave no trace.
        servedAccounts.push_back(settings);
        FakeConnector::RequestS(r, host, port, useZCS, un, pw, sk, iCert);
    }
};

class MivoAccountsTest : public ::testing::Test {
protected:
    AccountRecordingConnector* con = nullptr;
    std::unique_ptr<TMivo> mivo;

    void SetUp() override
    {
        // The raw pointer is taken before ownership goes to the controller object with the return;
        // con is therefore valid only as long as mivo lives.
        mivo = std::make_unique<TTestMivo>(nullptr, [this](QObject*) {
            auto c = std::make_unique<AccountRecordingConnector>();
            con = c.get();
            return c;
        });
        // The accounts get indexes 0 to 3 in this order. Each certificate is the account's letter
        // repeated 64 times, so a request carrying another account's certificate is noticed.
        for (const char* name : {"a", "b", "c", "d"}) {
            auto acc = std::make_unique<TzarvoSettings>();
            acc->Accountname = QLatin1String(name);
            acc->LocalHost = QStringLiteral("10.0.0.1");
            acc->Username = QStringLiteral("user-") + QLatin1String(name);
            acc->Password = QStringLiteral("secret1");
            acc->appcert = QString(64, QLatin1Char(name[0]));
            mivo->editAccountList().push_back(std::move(acc));
        }
        mivo->setAccountNr(1);
        // Tests compare con->settings with currentAccount() after an operation, so both have to
        // start on the same account, "b" at index 1.
        con->settings = mivo->currentAccount();
    }
    void TearDown() override { mivo.reset(); }
    QStringList names() const
    {
        QStringList n;
        for (const auto& a : mivo->accountList())
            n << a->Accountname;
        return n;
    }
};

} // namespace

TEST_F(MivoAccountsTest, RecordsAreCopiesSavedBackWhole)
{
    auto r = mivo->accountRecord(2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Accountname, "c");
    r->Password = "changed1";
    EXPECT_EQ(mivo->accountList()[2]->Password, "secret1") << "a copy, not the account";
    r->LocalPort = 2200;
    r->profiles = {{3, "Home"}};
    mivo->saveAccountRecord(2, *r);
    EXPECT_EQ(mivo->accountList()[2]->Password, "changed1");
    EXPECT_EQ(mivo->accountList()[2]->LocalPort, 2200);
    ASSERT_EQ(mivo->accountList()[2]->profiles.size(), 1);
    EXPECT_EQ(mivo->accountList()[2]->profiles[0].Name, "Home");

    // With four accounts the valid indexes are 0 to 3, so these are the nearest ones outside on
    // either side.
    EXPECT_FALSE(mivo->accountRecord(4));
    EXPECT_FALSE(mivo->accountRecord(-1));
    mivo->saveAccountRecord(9, *r); // outside the list: nothing
    EXPECT_EQ(mivo->accountList().size(), 4u);
    // A new account goes to the end and its index is returned: four accounts were there, so it
    // gets 4.
    EXPECT_EQ(mivo->addAccount(*r), 4);
    EXPECT_EQ(mivo->accountList()[4]->Password, "changed1");
}

TEST_F(MivoAccountsTest, TheRunningAccountFollowsItsRecordThroughTheList)
{
    // The address identifies the account whatever its index becomes, which is what the swaps and
    // the removal below change.
    TzarvoSettings* running = mivo->currentAccount();
    // "b" moves from index 1 to 2. The account number has to move with it, or currentAccount()
    // would now give "c".
    mivo->swapAccounts(1, 2);
    EXPECT_EQ(names(), QStringList({"a", "c", "b", "d"}));
    EXPECT_EQ(mivo->currentAccount(), running);
    mivo->swapAccounts(0, 3);
    EXPECT_EQ(mivo->currentAccount(), running) << "a swap of others leaves it alone";
    mivo->swapAccounts(3, 7); // outside: nothing
    EXPECT_EQ(names(), QStringList({"d", "c", "b", "a"}));

    // The list is d, c, b, a and "b" is at 2. Dropping "d" shifts it to 1, so the number must go
    // down by one.
    mivo->removeAccount(0);
    EXPECT_EQ(names(), QStringList({"c", "b", "a"}));
    EXPECT_EQ(mivo->currentAccount(), running) << "removing one before it renumbers it";
    EXPECT_EQ(con->disconnects, 0);
}

TEST_F(MivoAccountsTest, RemovingTheRunningAccountStopsItsConnection)
{
    mivo->removeAccount(1);
    EXPECT_EQ(names(), QStringList({"a", "c", "d"}));
    // The first account takes over, not "c", which has just moved into the freed index 1.
    EXPECT_EQ(mivo->accountNr(), 0);
    EXPECT_EQ(con->disconnects, 1);
    // The connector never keeps a freed account.
    EXPECT_EQ(con->settings, mivo->accountList()[0].get());
}

TEST_F(MivoAccountsTest, ChecksAndProfilesOfAnotherAccountUseThatAccount)
{
    // Account 3 is "d", while "b" stays the running one throughout.
    TzarvoSettings* edited = mivo->editAccountList()[3].get();
    ASSERT_TRUE(mivo->checkAccountSettings(3, "u", "p", "k", "10.9.9.9:2300", true, nullptr, 22));
    ASSERT_EQ(con->sent.size(), 1u);
    EXPECT_EQ(con->sent[0].host, "10.9.9.9");
    EXPECT_EQ(con->sent[0].port, 2300);
    EXPECT_EQ(con->sent[0].cert, edited->appcert) << "what the checked account expects";
    // This was recorded during the call, whereas the next line reads the pointer after it;
    // together they show the switch and the switch back.
    EXPECT_EQ(con->servedAccounts.back(), edited);
    EXPECT_EQ(con->settings, mivo->currentAccount()) << "the connector serves the running account again";

    // Two refusals: a port that is not a number, then an index past the four accounts.
    EXPECT_FALSE(mivo->checkAccountSettings(3, "u", "p", "k", "host:x", false, nullptr, 21));
    EXPECT_FALSE(mivo->checkAccountSettings(8, "u", "p", "k", "host", false, nullptr, 21));

    // Emptied so that the count below covers the profile requests alone.
    con->servedAccounts.clear();
    mivo->getProfiles(3, nullptr);
    ASSERT_EQ(con->servedAccounts.size(), 2u) << "local and remote";
    EXPECT_EQ(con->servedAccounts[0], edited);
    EXPECT_EQ(con->servedAccounts[1], edited);
    EXPECT_EQ(con->settings, mivo->currentAccount());
    EXPECT_EQ(mivo->accountNr(), 1);
}

TEST_F(MivoAccountsTest, OptionsApplyWholeAndThePINOnlyBySetSetupPIN)
{
    // Starting from the present options matters because they are applied as a whole: a field not
    // set here keeps its value.
    TzarvoAppOptions o = mivo->appOptions();
    o.autosnap = true;
    o.autohide = true;
    o.FSButtons = true;
    o.DeviceName = "Panel";
    o.GSF = 1.5f;
    o.pin.SetupPIN = "9999"; // not applied here
    mivo->applyAppOptions(o);
    // A reference, so the PIN set further down shows through s without fetching the settings
    // again.
    const TzarvoAppSettings& s = mivo->appSettings();
    EXPECT_TRUE(s.autosnap && s.autohide && s.FSButtons);
    EXPECT_EQ(s.DeviceName, "Panel");
    EXPECT_FLOAT_EQ(s.GSF, 1.5f);
    EXPECT_TRUE(s.SetupPIN.isEmpty());

    TzarvoPINChoice pin;
    pin.SetupPIN = "1234";
    pin.PINreqScene = true;
    mivo->setSetupPIN(pin);
    EXPECT_EQ(s.SetupPIN, "1234");
    EXPECT_TRUE(s.PINreqScene);
    EXPECT_FALSE(s.PINreqAlert);
    EXPECT_EQ(mivo->appOptions().pin, pin);
}
