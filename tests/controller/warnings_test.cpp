// Numbered warnings: texts, shared once-only flags, forcing, grace period; connection failures.
#include "mivofakes.h"

namespace {

TEST(WarningTexts, EveryNumberHasItsKeyAndOthersNone)
{
    const std::vector<std::pair<int, const char*>> table = {
        {1, "Username, password or shared key are not valid."},
        {2, "Could not succesfully connect to the device."},
        {3, "The configuration in your zarvo is not the same as in your app."},
        {4, "There was no KNX connection. Check your device."},
        {5, "There was no enOcean connection. Check your device."},
        {6, "This profile was not selected for a device, please check this in the configuration."},
        {7, "The request was not complete, check the settings."},
        {8, "Error enabling remote access"},
        {9, "Error disabling remote access"},
        {10, "This user is not authorized for this operation."},
        {11, "zarvo Connect Service: Could not find your zarvo."},
        {12, "zarvo Connect Service: Could not get token, please try again later."},
        {14, "zarvo Connect Service: Not authorized."},
        {15,
            "zarvo Connect Service: This service is not available for your user at this moment. (No "
            "subscription)"},
        {21,
            "zarvo Connect Service: This service is not available for rhis device at this moment "
            "(subscription set "
            "for other devices)."},
        {22, "BruteForceProtection"},
        {24, "Presence simulation is active."},
    };
    for (const auto& [nr, key] : table) {
        SCOPED_TRACE(nr);
        EXPECT_EQ(WarningKey(nr, false), QString::fromUtf8(key));
    }
    for (int nr : {0, 13, 16, 17, 18, 19, 20, 23, 25})
        EXPECT_TRUE(WarningKey(nr, false).isEmpty()) << nr;
    EXPECT_EQ(WarningKey(1, true), "Password too short.");
    EXPECT_EQ(WarningKey(2, true), "Password too short.");
    EXPECT_EQ(WarningKey(6, true), WarningKey(6, false));
}

TEST(ConnectionFailedWarning, ByErrorNumberAndStatus)
{
    struct Case {
        int en, sc, warning;
    };
    const Case cases[] = {
        {111, 98, 12},
        {111, 99, 12},
        {111, 100, 12},
        {111, 102, 12},
        {111, 103, 12},
        {111, 104, 12},
        {111, 101, 11},
        {111, 105, 15},
        {111, 106, 14},
        {111, 107, 21},
        {111, 429, 22},
        {111, 0, 0},
        {111, 108, 0},
        {110, 429, 22},
        {110, 401, 0},
        {110, 500, 0},
        {101, 429, 22},
        {109, 429, 22},
        {101, 0, 2},
        {105, 0, 2},
        {0, 0, 2},
        {-2, 0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConnectionFailedWarning(c.en, c.sc), c.warning) << c.en << " " << c.sc;
}

class Warnings : public MivoFixture {
protected:
    DialogRecorder dialogs;
};

TEST_F(Warnings, SharedFlagsLetTheFirstOfAGroupThroughUntilReset)
{
    EXPECT_TRUE(mivo->WarningNR(2, false));
    EXPECT_FALSE(mivo->WarningNR(6, false));
    EXPECT_FALSE(mivo->WarningNR(9, false));
    EXPECT_TRUE(mivo->WarningNR(9, true)); // forced
    EXPECT_TRUE(mivo->WarningNR(11, false));
    EXPECT_FALSE(mivo->WarningNR(21, false));
    EXPECT_TRUE(mivo->WarningNR(10, false));
    EXPECT_TRUE(mivo->WarningNR(10, false));
    EXPECT_FALSE(mivo->WarningNR(13, true));
    mivo->ResetWarnings();
    EXPECT_TRUE(mivo->WarningNR(6, false));
    EXPECT_EQ(dialogs.messages.size(), 6);
}

TEST_F(Warnings, TooManyAttemptsShowsOnceEvenWhenForced)
{
    mivo->supportForumAddress = "https://forum.example";
    EXPECT_TRUE(mivo->WarningNR(22, false));
    EXPECT_FALSE(mivo->WarningNR(22, true));
    mivo->WarningNR(2, true);
    EXPECT_FALSE(mivo->WarningNR(22, false));
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_TRUE(dialogs.messages[0].startsWith("There have been too many failed login attempts"));
    EXPECT_TRUE(dialogs.messages[0].endsWith("For more information, see https://forum.example"));
}

TEST_F(Warnings, NothingDuringTheGracePeriod)
{
    mivo->justActive = true;
    EXPECT_FALSE(mivo->WarningNR(10, true));
    EXPECT_FALSE(mivo->WarningNR(2, true));
    EXPECT_FALSE(mivo->OtherWarning); // not shown, so not blocked later
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(Warnings, ShortPasswordReplacesTheConnectionText)
{
    account().Password = "abc";
    mivo->WarningNR(2, false);
    account().Password = "abcdef";
    mivo->WarningNR(2, true);
    EXPECT_EQ(dialogs.messages,
        (QStringList {"Password too short.", "Could not succesfully connect to the device."}));
}

TEST_F(Warnings, AcceptingTheChangedConfigurationShowsLoadingBeforeReloading)
{
    dialogs.answer = true;
    QStringList order;
    mivo->onShowLoadingForm = [&] { order << QStringLiteral("loading:%1").arg(con->sent.size()); };
    EXPECT_TRUE(mivo->WarningNR(3, false));
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0],
        "The configuration in your zarvo is not the same as in your app. "
        "Load profile configuration?");
    EXPECT_EQ(order, QStringList {"loading:0"});
    ASSERT_EQ(con->sent.size(), 2u);
    EXPECT_EQ(con->sent[0].req->toDo, 2);
    EXPECT_EQ(con->sent[0].req->sender, nullptr);
}

TEST_F(Warnings, DecliningTheChangedConfigurationLoadsNothing)
{
    dialogs.answer = false;
    mivo->WarningNR(3, false);
    EXPECT_TRUE(con->sent.empty());
}

TEST_F(Warnings, FailedRaceWarnsOnceUntilReactivated)
{
    mivo->ConnectionFailed(103, 0, "Could not connect.");
    mivo->ConnectionFailed(103, 0, "Could not connect.");
    EXPECT_EQ(dialogs.messages.size(), 1);
    mivo->setActive(true);
    mivo->setActive(false);
    mivo->setActive(true);
    mivo->ConnectionFailed(103, 0, "Could not connect.");
    EXPECT_EQ(dialogs.messages.size(), 1); // inside the grace period
    mivo->onActiveTimer();
    mivo->ConnectionFailed(103, 0, "Could not connect.");
    EXPECT_EQ(dialogs.messages.size(), 2);
    mivo->ConnectionFailed(110, 401, "Could not connect.");
    mivo->ConnectionFailed(111, 101, "Could not connect.");
    EXPECT_EQ(dialogs.messages.last(), "zarvo Connect Service: Could not find your zarvo.");
}

TEST_F(Warnings, PersistentStartStatusesWarn)
{
    dialogs.answer = false;
    mivo->ConnectionSucces(202, "Connected");
    mivo->ConnectionSucces(203, "Connected");
    mivo->ConnectionSucces(204, "Connected");
    mivo->ConnectionSucces(200, "Connected");
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.messages.size(), 2);
}

} // namespace
