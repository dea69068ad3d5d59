/*
 * Drives the real dialog layer in a shown window, through its buttons, pad and keys. showPopup and
 * showPopupEx return at once with the dialog queued, while the popupYN, popupOC, popupPIN and
 * popupMVC questions wait in an event loop of their own until answered. A test therefore has to
 * hand its answer to soon() before it asks, or the question would wait without end. Closing a
 * dialog brings back the one beneath it, and the tests check that its texts, height and typed
 * digits come back too.
 */
#include "app/dialoggeometry.h"
#include "app/dialoglayer.h"
#include "base/languages.h"
#include "model/theme.h"
#include "support/testutil.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A window 886 x 800 holding the layer, with a small German table.
class DialogLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(words.load(QStringLiteral("de")));
        window.resize(886, 800);
        // The window owns the layer. As it is declared after words and theme it is destroyed
        // before them, so the layer does not outlive the tables it was given.
        layer = new TDialogLayer(words, theme, &window);
        layer->setGeometry(0, 0, 886, 800);
        layer->windowSize = [this] { return window.size(); };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Runs f from the event loop once the question is up.
    static void soon(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }

    // A small German table; the layer shows its texts through it.
    TzarvoLanguages words {[](const QString& code) -> std::optional<QByteArray> {
        if (code != QLatin1String("de"))
            return std::nullopt;
        // The English text is the key. A text without an entry, such as "First", is shown as it
        // stands, which lets the tests compare their own titles directly.
        return QByteArray(
            "\"OK\" = \"Gut\";\r\n\"Cancel\" = \"Abbrechen\";\r\n\"Yes\" = \"Ja\";\r\n"
            "\"No\" = \"Nein\";\r\n\"Warning\" = \"Warnung\";\r\n\"Loading . . .\" = \"Laden\";\r\n");
    }};
    const TzarvoTheme theme;
    QWidget window;
    TDialogLayer* layer = nullptr;
};

} // namespace

TEST_F(DialogLayer, QueuedDialogsShowOneAfterTheOther)
{
    int queued = 0, emptied = 0;
    layer->onDialogQueued = [&] { ++queued; };
    layer->onQueueEmpty = [&] { ++emptied; };
    // The procedure reads a only when the button is clicked, by which time the returned id has
    // been stored in it.
    const int a = layer->showPopup(
        "", "First", "one", "OK", "", [&] { layer->closePopup(a); }, nullptr, false);
    const int b = layer->showPopup("", "Second", "two", "OK", "", nullptr, nullptr, false);
    EXPECT_EQ(queued, 2);
    EXPECT_TRUE(layer->isVisible());
    EXPECT_EQ(layer->label1()->text(), "First");
    layer->popupbutton1Click();
    EXPECT_EQ(layer->currentpopup()->id, b);
    EXPECT_EQ(layer->label1()->text(), "Second");
    // The queue counts as empty only after its last dialog closes, so moving on from the first to
    // the second reports nothing.
    EXPECT_EQ(emptied, 0);
    // A button without a procedure does nothing.
    layer->popupbutton1Click();
    EXPECT_EQ(layer->currentpopup()->id, b);
    layer->closePopup(b);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(emptied, 1);
}

TEST_F(DialogLayer, OnTopDialogComesBackTranslatedAtItsOwnHeight)
{
    const QString longText(71, QLatin1Char('x'));
    const int first = layer->showPopup("", "Warning", longText, "OK", "Cancel", nullptr, nullptr, false);
    EXPECT_EQ(layer->box()->height(), 137 + dialoggeometry::kButtonRoom);
    // The last argument puts this dialog in front of the open one instead of behind it. The first
    // one has to be built again afterwards, from its own texts, captions and height, since both
    // share the same widgets.
    const int top = layer->showPopup("", "Top", "short", "Yes", "", nullptr, nullptr, true);
    EXPECT_EQ(layer->currentpopup()->id, top);
    EXPECT_EQ(layer->box()->height(), 120 + dialoggeometry::kButtonRoom);
    EXPECT_FALSE(layer->button2()->isVisible());
    layer->closePopup(top);
    ASSERT_EQ(layer->currentpopup()->id, first);
    EXPECT_EQ(layer->label1()->text(), "Warnung");
    EXPECT_EQ(layer->label2()->text(), longText);
    EXPECT_EQ(layer->button1()->text(), "Gut");
    EXPECT_EQ(layer->button2()->text(), "Abbrechen");
    EXPECT_TRUE(layer->button1()->isVisible());
    EXPECT_TRUE(layer->button2()->isVisible());
    EXPECT_EQ(layer->box()->height(), 137 + dialoggeometry::kButtonRoom);
    EXPECT_EQ(layer->label2()->height(), 57);
}

TEST_F(DialogLayer, GeometryOfTheBox)
{
    struct Case {
        int length;
        int height;
        int labelHeight;
    } cases[] = {{70, 120, 40}, {71, 137, 57}, {140, 154, 74}};
    for (const auto& c : cases) {
        const int id = layer->showPopup(
            "", "t", QString(c.length, QLatin1Char('y')), "OK", "No", nullptr, nullptr, false);
        const int shown = c.height + dialoggeometry::kButtonRoom;
        // The height shown is the text's height plus the room for the buttons, and it is this sum
        // that is centred in the 800 of the layer.
        EXPECT_EQ(layer->box()->geometry(), QRect(293, (800 - shown) / 2, 300, shown)) << c.length;
        EXPECT_EQ(layer->label2()->height(), c.labelHeight);
        // Both buttons sit 10 either side of the centre.
        EXPECT_EQ(layer->button1()->geometry().right() + 1, 140);
        EXPECT_EQ(layer->button2()->x(), 160);
        layer->closePopup(id);
    }
    const int one = layer->showPopup("Big", "", "", "OK", "", nullptr, nullptr, false);
    // A single button moves to the centre of the 300 wide box, and labels with an empty text are
    // hidden.
    EXPECT_EQ(layer->button1()->x(), 150 - dialoggeometry::kButtonSize.width() / 2);
    EXPECT_TRUE(layer->bigLabel()->isVisible());
    EXPECT_FALSE(layer->label1()->isVisible());
    EXPECT_FALSE(layer->label2()->isVisible());
    layer->closePopup(one);
}

TEST_F(DialogLayer, TextsArePlainText)
{
    layer->showPopup("", "<b>x</b>", "<i>y</i>", "OK", "", nullptr, nullptr, false);
    // QLabel detects rich text by default and would show "<b>x</b>" as a bold x, so the format has
    // to be set on each of the three labels.
    for (QLabel* l : {layer->bigLabel(), layer->label1(), layer->label2()})
        EXPECT_EQ(l->textFormat(), Qt::PlainText);
}

TEST_F(DialogLayer, PinEntryWithPadAndEnter)
{
    bool answer = false;
    soon([&] {
        EXPECT_EQ(layer->box()->height(), 378 + dialoggeometry::kButtonRoom);
        EXPECT_TRUE(layer->pad()->isVisible());
        EXPECT_TRUE(layer->edit()->isVisible());
        EXPECT_TRUE(layer->edit()->hasFocus());
        EXPECT_EQ(layer->padKey(dialoggeometry::kBackspaceKey)->text(), QString::fromUtf8("\u232B"));
        EXPECT_EQ(layer->label2()->text(), "PIN");
        // 4, 7, 1, 2, backspace, 1 -> "4711"
        for (int key : {3, 6, 0, 1, dialoggeometry::kBackspaceKey, 0})
            layer->padKey(key)->click();
        EXPECT_EQ(layer->edit()->text(), "4711");
        // A window resize keeps the PIN box at its height.
        window.resize(900, 700);
        layer->setGeometry(0, 0, 900, 700);
        // relayout() works the box out again from the current dialog. It has to remember that this
        // is a PIN entry, or the short text would shrink the box to the 120 of a plain message.
        layer->relayout();
        EXPECT_EQ(layer->box()->height(), 378 + dialoggeometry::kButtonRoom);
        QTest::keyClick(layer->edit(), Qt::Key_Return);
    });
    answer = layer->popupPIN("Authentication required", "4711");
    EXPECT_TRUE(answer);
    EXPECT_FALSE(layer->isVisible());
    EXPECT_EQ(layer->waitingQuestions(), 0);
}

TEST_F(DialogLayer, TypedPinSurvivesTheLoadingDialogClosingMeanwhile)
{
    // A new page interface or a failed profile list closes the loading dialog, which shows the
    // current dialog again, as does a message on top of it when it closes: the digits typed so
    // far stay.
    soon([&] {
        for (int key : {3, 6})
            layer->padKey(key)->click();
        // No loading dialog is open here, so this call must leave the PIN question standing and
        // its digits untouched.
        layer->HideLoadingForm();
        EXPECT_TRUE(layer->isVisible());
        EXPECT_EQ(layer->edit()->text(), "47");
        layer->ShowLoadingForm();
        layer->HideLoadingForm();
        EXPECT_EQ(layer->edit()->text(), "47");
        // A message on top of it comes and goes.
        layer->popupOK("Warning", "Connection lost");
        EXPECT_FALSE(layer->edit()->isVisible());
        layer->button1()->click();
        EXPECT_TRUE(layer->edit()->isVisible());
        EXPECT_EQ(layer->edit()->text(), "47");
        // Key 0 types "1", so two taps complete "47" to "4711".
        for (int key : {0, 0})
            layer->padKey(key)->click();
        QTest::keyClick(layer->edit(), Qt::Key_Return);
    });
    EXPECT_TRUE(layer->popupPIN("Authentication required", "4711"));
    // Another PIN question starts empty.
    soon([&] {
        EXPECT_EQ(layer->edit()->text(), "");
        layer->button1()->click();
    });
    EXPECT_FALSE(layer->popupPIN("Authentication required", "4711"));
}

TEST_F(DialogLayer, PinEntryCaretEditing)
{
    // showPopupEx puts up the PIN box without waiting, so the edit can be driven straight from the
    // test.
    layer->showPopupEx("", "t", "PIN", "Cancel", "OK", nullptr, nullptr, true, "1");
    layer->edit()->setText("123");
    layer->edit()->setCursorPosition(0);
    layer->Label1Click(dialoggeometry::kBackspaceKey);
    EXPECT_EQ(layer->edit()->text(), "123");
    layer->edit()->setCursorPosition(1);
    // The digit goes in at the caret, not at the end: "1|23" becomes "19|23". The typed 5 then
    // lands behind the 9, giving "19523".
    layer->Label1Click(8); // "9"
    EXPECT_EQ(layer->edit()->text(), "1923");
    EXPECT_EQ(layer->edit()->cursorPosition(), 2);
    // Only digits can be typed.
    QTest::keyClicks(layer->edit(), "a5");
    EXPECT_EQ(layer->edit()->text(), "19523");
}

TEST_F(DialogLayer, PinAnswers)
{
    struct Case {
        const char* typed;
        int button;
        bool result;
    } cases[]
        = {{"4711", 2, true}, {"4712", 2, false}, {"4711", 1, false}, {"", 2, false}, {"47110", 2, false}};
    // The entry must match as a whole, so "47110" fails although it starts with the PIN, and
    // button 1 cancels even with the right digits typed. The message left by the wrong "4712" is
    // not dismissed here, so the next question has to come up in front of it for its buttons to be
    // the ones clicked.
    for (const auto& c : cases) {
        soon([&] {
            layer->edit()->setText(QString::fromLatin1(c.typed));
            c.button == 1 ? layer->button1()->click() : layer->button2()->click();
        });
        EXPECT_EQ(layer->popupPIN("t", "4711"), c.result) << c.typed << " " << c.button;
    }
}

TEST_F(DialogLayer, WrongPinShakesTheBoxBeforeItCloses)
{
    QList<int> xs;
    bool shookWhileOpen = false;
    soon([&] {
        const int home = layer->box()->x();
        layer->edit()->setText("1234");
        layer->button2()->click();
        // Still there, moving: the wrong entry is seen before the question ends.
        EXPECT_TRUE(layer->shaking());
        EXPECT_TRUE(layer->isVisible());
        // The box swings out by a few pixels while the question is still open.
        testutil::waitUntil(
            [&] {
                // Each poll records the distance from the resting place. Polling stops at the
                // first swing of 3 pixels or when the shake is over, so the list is never empty
                // when it is checked below.
                xs << layer->box()->x() - home;
                return std::abs(xs.last()) >= 3 || !layer->shaking();
            },
            TDialogLayer::kShakeMs);
        shookWhileOpen = layer->isVisible();
        // Taps during the shake change nothing.
        layer->button1()->click();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(layer->popupPIN("t", "4711"));
    // The question returns only after the shake has run its time. The 50 ms allow for timers that
    // fire a little early.
    EXPECT_GE(t.elapsed(), TDialogLayer::kShakeMs - 50);
    EXPECT_TRUE(shookWhileOpen);
    EXPECT_TRUE(std::any_of(xs.begin(), xs.end(), [](int dx) { return std::abs(dx) >= 3; })) << xs.size();
    EXPECT_FALSE(layer->shaking());
    // Then the pad is gone and a message says why nothing opened; Esc sends it away.
    ASSERT_TRUE(layer->isVisible());
    EXPECT_FALSE(layer->pad()->isVisible());
    EXPECT_EQ(layer->label2()->text(), words.text("Wrong PIN."));
    EXPECT_TRUE(layer->handleKey(Qt::Key_Escape));
    EXPECT_FALSE(layer->isVisible());
    // The right PIN closes at once.
    soon([&] {
        layer->edit()->setText("4711");
        layer->button2()->click();
        EXPECT_FALSE(layer->shaking());
    });
    EXPECT_TRUE(layer->popupPIN("t", "4711"));
}

TEST_F(DialogLayer, ButtonsAreTouchSized)
{
    const int id = layer->showPopup("", "Title", "Text", "OK", "Cancel", nullptr, nullptr, false);
    for (QPushButton* b : {layer->button1(), layer->button2()}) {
        EXPECT_GE(b->width(), 44);
        EXPECT_GE(b->height(), 44);
        EXPECT_TRUE(layer->box()->rect().contains(b->geometry()));
        EXPECT_FALSE(b->geometry().intersects(layer->label2()->geometry()));
    }
    // With button 1 ending at pixel 139 and button 2 starting at 160 the difference is 21, well
    // above the minimum asked for.
    EXPECT_GE(layer->button2()->x() - layer->button1()->geometry().right(), 10);
    layer->closePopup(id);
    layer->showPopupEx("", "t", "PIN", "Cancel", "OK", nullptr, nullptr, true, "1");
    EXPECT_GT(layer->button1()->y(), layer->pad()->geometry().bottom());
    EXPECT_TRUE(layer->box()->rect().contains(layer->button1()->geometry()));
    // The shorter side decides: keys in the last row are 57 wide or more but only 49 high.
    for (int k = 0; k < dialoggeometry::kPadKeys; ++k)
        EXPECT_GE(std::min(layer->padKey(k)->width(), layer->padKey(k)->height()), 44) << k;
}

TEST_F(DialogLayer, CodeEntry)
{
    int silenced = 0;
    layer->onCodeEntry = [&] { ++silenced; };
    struct Case {
        const char* typed;
        int code;
        bool result;
    } cases[] = {
        {"", 0, false}, {"", 5, false}, {"1234", 1234, true}, {"01234", 1234, true}, {"1235", 1234, false}};
    // Codes are compared as numbers, unlike PINs, so "01234" answers 1234. An empty entry counts
    // as -1 and therefore does not match even the code 0.
    for (const auto& c : cases) {
        soon([&] {
            layer->edit()->setText(QString::fromLatin1(c.typed));
            layer->button2()->click();
        });
        EXPECT_EQ(layer->popupMVC("Code", "Enter the code", c.code), c.result) << c.typed;
    }
    // The callback ran once for each of the five questions, whether the code was right or wrong.
    EXPECT_EQ(silenced, 5);
    // A second code entry while one is open answers false at once.
    bool inner = true;
    soon([&] {
        EXPECT_TRUE(layer->mvcpopup);
        // inner starts as true, so finding it false proves that this call returned. It must not
        // wait, as the click that ends the outer question comes after it, and it does not run
        // onCodeEntry: the count goes from 5 to 6 for the outer question alone.
        inner = layer->popupMVC("Code", "again", 1);
        layer->button1()->click();
    });
    EXPECT_FALSE(layer->popupMVC("Code", "first", 1));
    EXPECT_FALSE(inner);
    EXPECT_FALSE(layer->mvcpopup);
    EXPECT_EQ(silenced, 6);
}

TEST_F(DialogLayer, QuestionsKeepTheInterfaceRunningAndNest)
{
    std::vector<std::string> order;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    soon([&] {
        // While the outer question waits, an inner one is asked and answered first.
        soon([&] {
            EXPECT_TRUE(testutil::waitUntil([&] { return ticks >= 3; }));
            EXPECT_EQ(layer->label1()->text(), "Inner");
            layer->button2()->click(); // "No"
        });
        // This call runs inside the outer question's event loop, so it has to return before the
        // outer one can. That fixes the order: "inner no" first, then "outer ok". The ticks
        // counted meanwhile show that timers still run while both wait.
        const bool inner = layer->popupYN("Inner", "?");
        order.push_back(inner ? "inner yes" : "inner no");
        EXPECT_EQ(layer->label1()->text(), "Outer");
        EXPECT_EQ(layer->button1()->text(), "Gut");
        layer->button1()->click(); // "OK"
    });
    const bool outer = layer->popupOC("Outer", "?");
    order.push_back(outer ? "outer ok" : "outer cancel");
    EXPECT_EQ(order, (std::vector<std::string> {"inner no", "outer ok"}));
    EXPECT_GE(ticks, 3);
}

TEST_F(DialogLayer, QuestionWithOwnCaptions)
{
    soon([&] {
        EXPECT_EQ(layer->button1()->text(), "Turn off");
        EXPECT_EQ(layer->button2()->text(), "Close");
        layer->button1()->click();
    });
    // Button 1 answers true whatever its caption says, so the caller has to pass the confirming
    // caption first.
    EXPECT_TRUE(layer->popupOC2("Warning", "Presence simulation is active.", "Turn off", "Close"));
    soon([&] { layer->button2()->click(); });
    EXPECT_FALSE(layer->popupOC2("Warning", "m", "A", "B"));
}

TEST_F(DialogLayer, CancelledQuestionsAnswerNo)
{
    // Cancelling ends the wait with the same false as a "No" and takes the dialog out of the
    // queue, so nothing stays on screen.
    soon([&] { layer->cancelQuestions(); });
    EXPECT_FALSE(layer->popupYN("t", "m"));
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(layer->queue().empty());
}

TEST_F(DialogLayer, LayerFreedWhileAQuestionWaits)
{
    QPointer<TDialogLayer> guard(layer);
    // The layer is deleted while its own popupOC is still on the stack. Once the wait ends, that
    // method has to notice this and return false without touching a member of the layer.
    soon([&] { delete layer; });
    EXPECT_FALSE(layer->popupOC("t", "m"));
    EXPECT_TRUE(guard.isNull());
}

TEST_F(DialogLayer, MessagesAndLoading)
{
    layer->popupOK("Title", "Message");
    EXPECT_EQ(layer->lastOKPopupID, layer->currentpopup()->id);
    EXPECT_EQ(layer->button1()->text(), "Gut");
    layer->button1()->click();
    EXPECT_TRUE(layer->queue().empty());

    layer->ShowLoadingForm();
    const int loading = layer->loadingID;
    EXPECT_EQ(layer->bigLabel()->text(), "Laden");
    // Asking again while the loading dialog is in the queue keeps the same id and adds nothing.
    // This also holds when a message covers it, where the queue stays at 2.
    layer->ShowLoadingForm();
    EXPECT_EQ(layer->loadingID, loading);
    EXPECT_EQ(layer->queue().size(), 1);
    // A message on top does not disturb the loading dialog below it.
    layer->popupOK("t", "m");
    layer->ShowLoadingForm();
    EXPECT_EQ(layer->queue().size(), 2);
    // Closes the dialog in front, here the message, and leaves the loading dialog as the current
    // one.
    layer->defaultClosePopup();
    EXPECT_EQ(layer->currentpopup()->id, loading);
    layer->HideLoadingForm();
    EXPECT_TRUE(layer->queue().empty());

    layer->ShowLoadingWithText("Reading");
    EXPECT_EQ(layer->bigLabel()->text(), "Reading");
    layer->button1()->click();
    EXPECT_TRUE(layer->queue().empty());
}

TEST_F(DialogLayer, EnterAnswersTheDefaultButton)
{
    int pressed = 0;
    layer->showPopup(
        "", "t", "m", "OK", "Cancel", [&] { pressed = 1; }, [&] { pressed = 2; }, false);
    // The key goes to the layer itself, not to a button, and still runs the first button's
    // procedure.
    QTest::keyClick(layer, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
}

TEST_F(DialogLayer, DialogWithoutButtons)
{
    const int id = layer->showPopup("Busy", "", "", "", "", nullptr, nullptr, false);
    EXPECT_FALSE(layer->button1()->isVisible());
    EXPECT_FALSE(layer->button2()->isVisible());
    // With no button to press, Enter has nothing to answer, and only closePopup with the dialog's
    // id takes it away.
    QTest::keyClick(layer, Qt::Key_Return);
    EXPECT_TRUE(layer->isVisible());
    layer->closePopup(id);
    EXPECT_FALSE(layer->isVisible());
}

TEST_F(DialogLayer, EscAndEnterAnswerEachKindOfQuestion)
{
    // Esc takes the cancelling answer, Enter the default one; the OK of a PIN entry is its second.
    struct Case {
        const char* name;
        int key;
        std::function<bool(TDialogLayer&)> ask;
        bool answer;
    } const cases[] = {
        {"yes/no, Esc", Qt::Key_Escape, [](TDialogLayer& l) { return l.popupYN("t", "m"); }, false},
        {"yes/no, Enter", Qt::Key_Return, [](TDialogLayer& l) { return l.popupYN("t", "m"); }, true},
        {"ok/cancel, Esc", Qt::Key_Escape, [](TDialogLayer& l) { return l.popupOC("t", "m"); }, false},
        {"own captions, Esc", Qt::Key_Escape,
            [](TDialogLayer& l) { return l.popupOC2("t", "m", "Turn off", "Close"); }, false},
        {"own captions, Enter", Qt::Key_Return,
            [](TDialogLayer& l) { return l.popupOC2("t", "m", "Turn off", "Close"); }, true},
        {"PIN, Esc", Qt::Key_Escape, [](TDialogLayer& l) { return l.popupPIN("t", "4711"); }, false},
        {"PIN, Enter", Qt::Key_Return, [](TDialogLayer& l) { return l.popupPIN("t", "4711"); }, true},
    };
    for (const Case& c : cases) {
        soon([&] {
            // The digits matter only to the PIN cases. With the right PIN already typed, the false
            // after Esc can only come from cancelling.
            layer->edit()->setText("4711");
            QTest::keyClick(layer, Qt::Key(c.key));
        });
        EXPECT_EQ(c.ask(*layer), c.answer) << c.name;
        EXPECT_TRUE(layer->queue().empty()) << c.name;
    }
}

TEST_F(DialogLayer, EscClosesAMessageAndNeverPassesADialogToWhatLiesBeneath)
{
    layer->popupOK("Warning", "Password too short.");
    // handleKey returns true when the layer has used the key. A dialog that cannot act on it still
    // returns true, so the key does not reach the page behind it.
    EXPECT_TRUE(layer->handleKey(Qt::Key_Escape));
    EXPECT_TRUE(layer->queue().empty());
    // A dialog without buttons keeps both keys to itself and stays.
    const int busy = layer->showPopup("Busy", "", "", "", "", nullptr, nullptr, false);
    EXPECT_TRUE(layer->handleKey(Qt::Key_Escape));
    EXPECT_TRUE(layer->handleKey(Qt::Key_Return));
    EXPECT_TRUE(layer->isVisible());
    layer->closePopup(busy);
    // Nothing shown: the keys are not the layer's.
    EXPECT_FALSE(layer->handleKey(Qt::Key_Escape));
    EXPECT_FALSE(layer->handleKey(Qt::Key_Return));
}

TEST_F(DialogLayer, QuestionAboutASubjectClosesWhenTheSubjectGoes)
{
    auto* subject = new QObject;
    soon([&] {
        EXPECT_TRUE(layer->isVisible());
        delete subject;
    });
    // The subject has to be set before the question is asked. Deleting it from the event loop then
    // ends the wait with false, as if cancelled, so the caller does not go on to act on an object
    // that is gone.
    layer->setNextQuestionSubject(subject);
    EXPECT_FALSE(layer->popupOC("Confirm", "Are you sure?"));
    EXPECT_TRUE(layer->queue().empty());
    // The subject was for that question only: the next one waits for its answer.
    soon([&] { layer->button1()->click(); });
    EXPECT_TRUE(layer->popupOC("Confirm", "Are you sure?"));
}
