// Esc and Enter under a real window manager, typed as a user types them: they reach the topmost
// dialog wherever the focus was left, a window's unapplied edits are asked about before it
// closes, and a question about a switch goes with its answer or with the switch.
#include "app/menus.h"
#include "app/settingswindow.h"
#include "base/languages.h"
#include "cells/switchcell.h"
#include "controller/mivo.h"
#include "desktop/desktopprogram.h"
#include "link/settings.h"
#include "model/pagecomponent.h"
#include "pages/scrollboxfix.h"
#include "support/codeprinters.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

namespace {

class DesktopDialogKeys : public DesktopProgram {
protected:
    QPoint middleOf(const QWidget* w) const { return w->mapToGlobal(w->rect().center()); }
    // Compares with the translated text, so callers pass the untranslated message and the check
    // holds in whatever language is set.
    bool dialogSays(const QString& text) const
    {
        const TDialogLayer* d = form->dialogs();
        return d->isVisible() && d->currentpopup() && d->label2()->text() == form->languages().text(text);
    }
    // The click gives the field the focus and ctrl+a selects its old text, so the typing replaces
    // it. The field may not hold the text yet on return; wait for it.
    void typeInto(QLineEdit* edit, const QString& text)
    {
        click(middleOf(edit));
        key(QStringLiteral("ctrl+a"));
        desktop::Run(QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    }
};

} // namespace

// The script answers three dialogs in turn: the password warning, the question after Esc and the
// question after Cancel. Between them it checks that the window is still there with its edits.
TEST_F(DesktopDialogKeys, EscAndEnterReachTheTopmostLayerAndUnappliedEditsAreAskedAbout)
{
    form->parts()->menus()->GeneralSettingsMenuClick();
    auto* settings = dynamic_cast<TAppSettingsWindow*>(windows->window(FunctionWindow::Settings));
    ASSERT_NE(settings, nullptr);
    // The settings window has no top-level window here: it counts as open while the main window's
    // popup layer holds its ScrollBox.
    const auto hosted = [&] { return form->subWindows()->windowpopupitem() == settings->ScrollBox; };
    ASSERT_TRUE(waitFor([&] { return hosted() && settings->PasswordEdit->isVisible(); }));
    const QString savedName = form->controller()->currentAccount()->Accountname;
    typeInto(settings->AccountNameEdit, QStringLiteral("Holiday"));
    typeInto(settings->PasswordEdit, QStringLiteral("abc"));
    // The password is typed last, so once it has arrived in full the account name has too.
    ASSERT_TRUE(
        waitFor([&] { return settings->changed && settings->PasswordEdit->text() == QLatin1String("abc"); }));

    const QString tooShort = QStringLiteral("Password too short.");
    const QString discard
        = QStringLiteral("Settings have changed, are you sure to continue without applying these changed?");
    // Should a step never come, the open questions are cancelled, so that no loop waiting for an
    // answer keeps the test from ending.
    TUserScript user([this] { form->dialogs()->cancelQuestions(); });
    user.step(
        "Apply", [] { return true; }, [&] { click(middleOf(settings->ApplyButton)); });
    user.step(
        "the warning over the window", [&] { return dialogSays(tooShort); },
        [&] { key(QStringLiteral("Escape")); });
    // An empty queue shows that the first Esc was handled. Only then is the second one sent, so it
    // meets the window and not the warning.
    user.step(
        "Esc closed the warning only", [&] { return form->dialogs()->queue().empty(); },
        [&] {
            EXPECT_TRUE(hosted());
            EXPECT_EQ(settings->AccountNameEdit->text(), QStringLiteral("Holiday"));
            key(QStringLiteral("Escape"));
        });
    user.step(
        "Esc on the window asks first", [&] { return dialogSays(discard); },
        [&] { key(QStringLiteral("Escape")); });
    // Esc counts as no here: the discard question goes, but the window and the typed name remain
    // for the Cancel button to ask about again.
    user.step(
        "Esc answered no: the window stays with its edits", [&] { return form->dialogs()->queue().empty(); },
        [&] {
            EXPECT_TRUE(hosted());
            EXPECT_EQ(settings->AccountNameEdit->text(), QStringLiteral("Holiday"));
            click(middleOf(settings->CancelButton));
        });
    user.step(
        "Cancel asks too", [&] { return dialogSays(discard); }, [&] { key(QStringLiteral("Return")); });
    // 25 s is longer than the script's own 20 s, so a stuck script gives up first and can name its
    // step.
    ASSERT_TRUE(waitFor([&] { return user.finished(); }, 25000));
    // finished() is also true after giving up; an empty waitingAt() proves that every step ran.
    ASSERT_EQ(user.waitingAt(), QString());
    // Enter answered yes: the window closes without the edits.
    EXPECT_TRUE(waitFor([&] { return form->subWindows()->windowpopupitem() == nullptr; }, 3000));
    // "Holiday" was typed but never applied, so the account must still carry the name read at the
    // start.
    EXPECT_EQ(form->controller()->currentAccount()->Accountname, savedName);
}

// F10 moves the focus to the menu bar before the warning appears, so the key that follows has to
// reach the dialog from there. Each round must leave the queue empty for the next one.
TEST_F(DesktopDialogKeys, EnterAndEscReachAWarningAfterTheMenuBarHadTheFocus)
{
    for (const char* k : {"Return", "Escape"}) {
        SCOPED_TRACE(k);
        key(QStringLiteral("F10"));
        ASSERT_TRUE(waitFor([&] { return form->menuBar()->isVisible() && form->menuBar()->hasFocus(); }));
        // A warning from the background meanwhile.
        form->dialogService().showWarning(
            form->languages(), QStringLiteral("Could not succesfully connect to the device."));
        ASSERT_TRUE(waitFor([&] { return form->dialogs()->isVisible(); }));
        key(QString::fromLatin1(k));
        EXPECT_TRUE(waitFor([&] { return form->dialogs()->queue().empty(); }, 3000));
    }
}

TEST_F(DesktopDialogKeys, SwitchQuestionGoesWithEscOrWithItsSwitch)
{
    gotoPage(showcasePage(QStringLiteral("10-switches.xml")));
    // Finds a visible toggle that asks for confirmation, or null while the page has none, which
    // lets the wait below try again.
    const auto asking = [&]() -> TzarvoSwitchCell* {
        for (auto* c : form->findChildren<TzarvoSwitchCell*>())
            if (c->confirmb && c->look() == TzarvoSwitchCell::Look::Toggle && c->isVisible())
                return c;
        return nullptr;
    };
    TzarvoSwitchCell* cell = nullptr;
    ASSERT_TRUE(waitFor([&] { return (cell = asking()) != nullptr; }));
    const bool was = cell->fonoff;
    const QString sure = QStringLiteral("Are you sure?");
    const auto questionShown = [&] { return dialogSays(sure); };

    // Esc answers the question with Cancel: the switch goes back and the question with it.
    TUserScript user([this] { form->dialogs()->cancelQuestions(); });
    // Taps 40 pixels in from the right edge at half height: in a cell of 300 by 60 that is the
    // point (260, 30).
    user.step(
        "tap", [] { return true; },
        [&] { click(cell->mapToGlobal(QPoint(cell->width() - 40, cell->height() / 2))); });
    user.step("the question", questionShown, [&] { key(QStringLiteral("Escape")); });
    // The last step only types Esc, so the script can be finished while the question is still
    // open; the empty queue is waited for as well.
    ASSERT_TRUE(waitFor([&] { return user.finished() && form->dialogs()->queue().empty(); }, 25000));
    ASSERT_EQ(user.waitingAt(), QString());
    EXPECT_EQ(cell->fonoff, was);

    // The pages are built anew while the question is open: it closes with its switch.
    QPointer<TzarvoSwitchCell> gone(cell);
    TUserScript again([this] { form->dialogs()->cancelQuestions(); }, 10000);
    again.step(
        "tap again", [] { return true; },
        [&] { click(cell->mapToGlobal(QPoint(cell->width() - 40, cell->height() / 2))); });
    // Rebuilding the layout destroys the cell, so from here on only the QPointer may be asked
    // about it, not the plain pointer.
    again.step("the question again", questionShown, [&] { form->controller()->recreateLayout(); });
    // Nothing is left to do in this step: it passes once the switch is destroyed and its question
    // has left the queue without a key being typed.
    again.step(
        "the question goes with its switch", [&] { return !gone && form->dialogs()->queue().empty(); },
        nullptr);
    ASSERT_TRUE(waitFor([&] { return again.finished(); }, 15000));
    EXPECT_EQ(again.waitingAt(), QString());
}
