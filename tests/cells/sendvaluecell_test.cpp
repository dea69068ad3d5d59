// The send-value cell: options, what a tap does, scenes and scene learning, pulses, links and
// account switches from the options, and the cell as a scene-editor row.
#include "base/folders.h"
#include "base/listitems.h"
#include "cells/sceneitemlist.h"
#include "cells/sendvaluecell.h"

#include "celltestkit.h"

#include <QUrl>

using celltest::CellFixture;
using celltest::FakeSceneList;
using celltest::Node;

// Checks the send-value button in two layers: first the pure rules that parse the option text and
// choose one action from it, then real cells driven through the fixture. Cell tests simulate
// touches, move a fake clock forward and read what reached the fake controller, so no test waits
// in real time. A tap's action runs 250 ms after the tap, so a test must advance the clock before
// it looks at the result. Pulse buttons differ: they send on the press itself.
TEST(SendValueRules, Options)
{
    const TSendValueOptions scene
        = ParseSendValueOptions(QStringLiteral("5.010IM129 right,IInv=1,IconID=0,sceneID=23"));
    EXPECT_EQ(scene.eis, QStringLiteral("5.010"));
    EXPECT_EQ(scene.iconNr, 129);
    EXPECT_EQ(scene.iconId, 0);
    EXPECT_TRUE(scene.iconInverted);
    EXPECT_FALSE(scene.iconLeft);
    EXPECT_EQ(scene.sceneId, 23);

    // With nothing after the type, typeOnly is set while the type is still read.
    const TSendValueOptions typeOnly = ParseSendValueOptions(QStringLiteral("1.001"));
    EXPECT_TRUE(typeOnly.typeOnly);
    EXPECT_EQ(typeOnly.eis, QStringLiteral("1.001"));

    const TSendValueOptions left = ParseSendValueOptions(QStringLiteral("1.001IM113 left,confirm=1"));
    EXPECT_TRUE(left.iconLeft);
    EXPECT_TRUE(left.confirm);
    EXPECT_EQ(left.iconNr, 113);

    // "stopdemo" is looked for in the whole text, the rest only after the type.
    EXPECT_TRUE(ParseSendValueOptions(QStringLiteral("stopdemo=1")).stopdemo);
    // Text after IM that is no number gives icon 0 rather than an error.
    EXPECT_EQ(ParseSendValueOptions(QStringLiteral("1.001IMxyz")).iconNr, 0);
    // "https://example.org" as hexadecimal UTF-8.
    EXPECT_EQ(ParseSendValueOptions(QStringLiteral("1.001,url=68747470733a2f2f6578616d706c652e6f7267")).url,
        QStringLiteral("https://example.org"));
    const TSendValueOptions p = ParseSendValueOptions(
        QStringLiteral("1.001,puls=1,pulsMin=0.5,pulsMax=99999,upValue=0,upGroup=1/1/5,upEIS=1.001"));
    EXPECT_TRUE(p.puls);
    EXPECT_DOUBLE_EQ(p.pulsMin, 0.5);
    EXPECT_DOUBLE_EQ(p.pulsMax, 3600); // held to an hour
    EXPECT_EQ(p.upValue, QStringLiteral("0"));
    // A positive time below the floor is raised to 0.05 s, but a negative one becomes 0, not the
    // floor.
    EXPECT_DOUBLE_EQ(ClampPulseSeconds(0.0001), 0.05);
    EXPECT_DOUBLE_EQ(ClampPulseSeconds(-1), 0);
}

// Several options can stand in one text, yet a tap does one thing, so these cases fix which wins:
// leaving the demo, then a link, then a menu, then an account switch. A scene or a plain value is
// considered only after those.
TEST(SendValueRules, ActionOrder)
{
    auto action = [](const char* extra, bool longPush = false, int accounts = 2, bool node = true) {
        return SendValueActionFor(
            ParseSendValueOptions(QString::fromLatin1(extra)), longPush, accounts, node);
    };
    using A = TSendValueAction;
    EXPECT_EQ(action("stopdemo=1,gotoMenu=2"), A::LeaveDemo);
    // The choice rests on the option being present: 41 is hexadecimal for "A", which is no web
    // address, and OpenLink is still chosen.
    EXPECT_EQ(action("1.001,url=41,gotoMenu=2"), A::OpenLink);
    EXPECT_EQ(action("1.001,gotoMenu=2,gotoAccount=1"), A::OpenMenu);
    EXPECT_EQ(action("1.001,gotoAccount=1"), A::SwitchAccount);
    EXPECT_EQ(action("1.001,gotoAccount=-2"), A::SwitchAccount); // demo 2
    // Accounts count from 0, so with two of them 0 and 1 are valid. An invalid number gives no
    // action at all; it does not fall back to sending the value.
    EXPECT_EQ(action("1.001,gotoAccount=2"), A::None); // no third account
    EXPECT_EQ(action("1.001,gotoAccount=-9"), A::None);
    // Pulse mode takes the tap out of play, even with a scene set, because the press and release
    // do the sending.
    EXPECT_EQ(action("1.001,puls=1,sceneID=3"), A::None);
    EXPECT_EQ(action("5.010,sceneID=3"), A::ActivateScene);
    EXPECT_EQ(action("5.010,sceneID=3,scenelearn=1"), A::ActivateScene);
    // Learning needs both scenelearn=1 and a long push; with either one absent the scene is
    // activated.
    EXPECT_EQ(action("5.010,sceneID=3,scenelearn=1", true), A::LearnScene);
    EXPECT_EQ(action("5.010,sceneID=3,scenelearn=0", true), A::ActivateScene);
    EXPECT_EQ(action("1.001"), A::SendValue);
    EXPECT_EQ(action("1.001", false, 1, false), A::None);
}

class SendValueCell : public CellFixture {
protected:
    std::unique_ptr<TzarvoPageComponent> node;
    std::unique_ptr<TzarvoSendValueCell> button(
        const QString& extra, const QString& value = QStringLiteral("1"))
    {
        // The cell gets only a raw pointer, so the fixture holds the component to keep it alive
        // after this method returns. The next call replaces it.
        node = Node(QStringLiteral("sendvalue"), extra, QString(), QStringLiteral("4/0/4"), value);
        return make<TzarvoSendValueCell>(node.get());
    }
};

TEST_F(SendValueCell, SceneButtonSendsTheSceneALittleLater)
{
    auto cell = button(QStringLiteral("5.010IM129 right,IInv=1,IconID=0,sceneID=23"));
    EXPECT_EQ(cell->EIS(), QStringLiteral("5.010"));
    ASSERT_TRUE(cell->iconim);
    EXPECT_TRUE(cell->rightBox == cell->iconim.get());
    EXPECT_EQ(cell->animationType, 2);
    tap(cell.get(), QPoint(60, 20));
    // Stopping at 249 ms and then adding 1 pins the delay to exactly 250 ms.
    clock.advance(249);
    EXPECT_TRUE(door.sends.isEmpty());
    clock.advance(1);
    // A scene goes to group 0/0/0 with the scene number as its value; the node's own group 4/0/4
    // and value 1 are not used.
    EXPECT_EQ(sent(), QStringList {QStringLiteral("0/0/0 5.010 23")});
}

TEST_F(SendValueCell, TypeOnlySendsTheNodeValue)
{
    auto cell = button(QStringLiteral("1.001"), QStringLiteral("1"));
    tap(cell.get(), QPoint(60, 20));
    clock.advance(250);
    EXPECT_EQ(sent(), QStringList {QStringLiteral("4/0/4 1.001 1")});
    // A letter type stands for its main number.
    auto letter = button(QStringLiteral("A.001"), QStringLiteral("7"));
    EXPECT_EQ(letter->EIS(), QStringLiteral("10.001"));
}

TEST_F(SendValueCell, ConfirmedButton)
{
    for (const bool yes : {false, true}) {
        door.clear();
        page->answer = yes;
        auto cell = button(QStringLiteral("1.001IM113 left,confirm=1"));
        EXPECT_TRUE(cell->leftBox == cell->iconim.get());
        tap(cell.get(), QPoint(200, 20));
        clock.advance(300);
        EXPECT_EQ(door.sends.size(), yes ? 1 : 0);
    }
    // The page going away while asking: nothing is scheduled.
    door.clear();
    page->answer = true;
    auto cell = button(QStringLiteral("1.001,confirm=1"));
    // The answer is yes, so only the cell's destruction can stop the send. The cell is freed while
    // its own question is still open, so the code after the question must notice that before it
    // touches a member or starts the timer.
    page->whileAsking = [&] { cell.reset(); };
    tap(cell.get(), QPoint(200, 20));
    clock.advance(300);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SendValueCell, LeavingTheCellCancelsItsAction)
{
    auto cell = button(QStringLiteral("1.001"));
    tap(cell.get(), QPoint(60, 20));
    // The tap's 250 ms have not run yet, so the waiting action must end with the cell; otherwise
    // it would fire on a freed object.
    cell.reset();
    clock.advance(1000);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SendValueCell, NavigationInsteadOfSending)
{
    // Leaving the demo is expected to go to this account number, as the first row shows.
    door.accountnr = 1;
    door.accounts = 2;
    const struct {
        const char* extra;
        const char* call;
    } cases[] = {
        {"stopdemo=1", "GotoAccount 1"},
        {"1.001,gotoMenu=3", "GotoMenu 3"},
        {"1.001,gotoAccount=0", "GotoAccount 0"},
        {"1.001,gotoAccount=-3", "GotoAccount -3"},
        {"1.001,gotoAccount=5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        door.clear();
        auto cell = button(QString::fromLatin1(c.extra));
        tap(cell.get(), QPoint(60, 20));
        clock.advance(250);
        // A row with a null call expects complete silence: account 5 does not exist, so nothing is
        // called and nothing is sent.
        EXPECT_EQ(door.calls, c.call ? QStringList {QLatin1String(c.call)} : QStringList());
        EXPECT_TRUE(door.sends.isEmpty());
    }
}

TEST_F(SendValueCell, LinksOpenOnlyOnTheWeb)
{
    const QList<QUrl>& opened = pk.dialogs.openedUrls;
    auto hex = [](const char* s) { return QString::fromLatin1(QByteArray(s).toHex()); };
    for (const char* link : {"https://example.org/a", "open /usr/bin/xterm"}) {
        auto cell = button(QStringLiteral("1.001,url=") + hex(link));
        tap(cell.get(), QPoint(60, 20));
        clock.advance(250);
    }
    // Both links were tapped, but only the https one was opened. The refused one does not turn
    // into a value send either.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.org/a")));
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(SendValueCell, SceneLearningOnALongPush)
{
    auto cell = button(QStringLiteral("5.010IM115 left,sceneID=23,scenelearn=1"));
    press(cell.get(), QPoint(200, 20));
    // The push is held for 1500 ms so that the release counts as long; the action then still waits
    // its usual 250 ms.
    clock.advance(1500);
    release(cell.get(), QPoint(200, 20));
    clock.advance(250);
    EXPECT_EQ(page->questions, QStringList {QStringLiteral("Please confirm learn scenario.")});
    EXPECT_EQ(door.calls, QStringList {QStringLiteral("learnScene 23")});
    EXPECT_TRUE(door.sends.isEmpty());
    // A short tap activates it.
    door.clear();
    tap(cell.get(), QPoint(200, 20));
    clock.advance(250);
    EXPECT_EQ(sent(), QStringList {QStringLiteral("0/0/0 5.010 23")});
    // The photo page's long press asks too; a no learns nothing.
    door.clear();
    page->answer = false;
    // Called directly, this asks and learns at once, with no clock advance needed.
    cell->longClickAction();
    EXPECT_TRUE(door.calls.isEmpty());
    page->answer = true;
    cell->longClickAction();
    EXPECT_EQ(door.calls, QStringList {QStringLiteral("learnScene 23")});
}

TEST_F(SendValueCell, PulseReleasedEarly)
{
    auto cell
        = button(QStringLiteral("1.001,puls=1,pulsMin=0.5,pulsMax=5,upValue=0,upGroup=4/0/9,upEIS=1.001"));
    press(cell.get(), QPoint(200, 20));
    EXPECT_EQ(sent(), QStringList {QStringLiteral("4/0/4 1.001 1")}); // on the press
    clock.advance(200);
    release(cell.get(), QPoint(200, 20));
    // The release came at 200 ms, before pulsMin. The up value therefore waits until 500 ms after
    // the press: 200 + 299 is 499, one short.
    clock.advance(299);
    EXPECT_EQ(door.sends.size(), 1);
    clock.advance(1); // 500 ms after the press
    EXPECT_EQ(sent().last(), QStringLiteral("4/0/9 1.001 0"));
    clock.advance(10000);
    EXPECT_EQ(door.sends.size(), 2); // the tap itself sends nothing in pulse mode
}

TEST_F(SendValueCell, PulseHeldPastItsMaximum)
{
    auto cell
        = button(QStringLiteral("1.001,puls=1,pulsMin=0.5,pulsMax=5,upValue=0,upGroup=4/0/9,upEIS=1.001"));
    press(cell.get(), QPoint(200, 20));
    clock.advance(4999);
    EXPECT_EQ(door.sends.size(), 1);
    // At 5000 ms pulsMax ends the pulse though the finger is still down; the release a second
    // later must not send the up value again.
    clock.advance(1);
    EXPECT_EQ(sent().last(), QStringLiteral("4/0/9 1.001 0"));
    clock.advance(1000);
    release(cell.get(), QPoint(200, 20));
    clock.advance(2000);
    EXPECT_EQ(door.sends.size(), 2); // the up value once
    // No timer may stay behind once the pulse is over.
    EXPECT_EQ(clock.clock().pendingTimers(), 0);
}

TEST_F(SendValueCell, PulseWithOnlyAMaximumReleasedEarly)
{
    auto cell = button(QStringLiteral("1.001,puls=1,pulsMax=5,upValue=0,upGroup=4/0/9"));
    press(cell.get(), QPoint(200, 20));
    clock.advance(1000);
    release(cell.get(), QPoint(200, 20));
    clock.advance(10000);
    // Without pulsMin, a release before pulsMax drops the up value altogether: only the press
    // value is ever sent, even after the 5 s have passed.
    EXPECT_EQ(sent(), QStringList {QStringLiteral("4/0/4 1.001 1")});
}

TEST_F(SendValueCell, SceneRowHandsItsTapToTheList)
{
    SceneListItem item;
    item.name = QStringLiteral("All off");
    item.iscommand = true;
    FakeSceneList list;
    QList<SceneListItem*> picked;
    list.onPartSelectItem = [&](SceneListItem* i) { picked << i; };
    auto row = make<TzarvoSendValueCell>(nullptr);
    // A scene-editor row has no node; these two links tell it which item it shows and which list
    // to inform. Both are raw pointers, so item and list are declared before the row and outlive
    // it.
    row->linkedObject = &item;
    row->linkedParent = &list;
    tap(row.get(), QPoint(60, 20));
    clock.advance(1000);
    EXPECT_EQ(picked, QList<SceneListItem*> {&item});
    EXPECT_TRUE(door.sends.isEmpty());
    // The list may free the row from its handler (a rebuild).
    list.onPartSelectItem = [&](SceneListItem*) { row.reset(); };
    // The handler destroys the row while SelectCell is still running on it, so nothing after the
    // handler call may use the row's members.
    row->SelectCell(nullptr);
    EXPECT_FALSE(row);
    clock.advance(1000);
    EXPECT_TRUE(door.sends.isEmpty());
}
