// Every text the function windows show goes through the translation tables: under a table that
// marks each of its texts, no window shows one of them unmarked, as a literal written into the
// code would be.
#include "base/builtin.h"
#include "base/clock.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "pages/alertframe.h"
#include "pages/cellparts.h"
#include "pages/scrollboxfix.h"
#include "pages/zlabel.h"
#include "support/fakecontroller.h"
#include "support/fakedialogs.h"
#include "support/scenewindowstates.h"
#include "support/schedulewindowstates.h"
#include "support/smallwindowstates.h"
#include "support/testpagekit.h"
#include "windows/settingsform.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A table text "OK" is shown as the same word between these two marks. The check looks for the
// opening mark alone, so a text joined from marked and plain pieces passes.
constexpr QChar kOpen(0x27E6);
constexpr QChar kClose(0x27E7);

// The English table with every text between marks; the English texts themselves, to look for.
struct MarkedTable {
    // UTF-8 in the form the language loader reads; it stays empty when the English resource is not
    // found.
    QByteArray table;
    QSet<QString> english;
};
MarkedTable markedEnglish()
{
    MarkedTable m;
    const std::optional<QByteArray> en = BuiltinResource(QStringLiteral("LSen"));
    if (!en)
        return m;
    m.table = "\xEF\xBB\xBF";
    // The key stops at the first quote, but the text runs to the last quote before the semicolon,
    // so quotes inside a text are kept. The optional \r is there because lines are split at \n
    // only.
    static const QRegularExpression entry(QStringLiteral(R"re(^"([^"]+)" = "(.*)";\r?$)re"));
    for (const QString& line : QString::fromUtf8(*en).split(u'\n')) {
        const auto e = entry.match(line);
        // Lines that are no entry are dropped, and langcode is left out of both the marked table
        // and the texts to look for.
        if (!e.hasMatch() || e.captured(1) == QLatin1String("langcode"))
            continue;
        const QString text = e.captured(2);
        m.english.insert(text);
        m.table += "\"" + e.captured(1).toUtf8() + "\" = \"" + (kOpen + text + kClose).toUtf8() + "\";\r\n";
    }
    return m;
}

// Every text a window shows to a user, as it stands now.
QStringList shownTexts(QWidget* root)
{
    QStringList out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // findChildren returns descendants only, and the root may itself be a widget with text.
    all.prepend(root);
    for (QWidget* w : all) {
        // Asks whether the widget would show if the root did, so hidden panels inside a window are
        // skipped.
        if (!w->isVisibleTo(root))
            continue;
        // The first matching type decides. A combo box gives all its items, not just the chosen
        // one; a line edit gives only its placeholder, because its content is data.
        if (auto* l = qobject_cast<QLabel*>(w))
            out << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            out << b->text() << b->toolTip();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            out << e->placeholderText();
        else if (auto* z = qobject_cast<TzLabel*>(w))
            out << z->text();
        else if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i)
                out << list->item(i)->text();
        // Kept out of the chain above, so a host that also matches one of those types gives both
        // its own text and its labels. Labels are reached through the host's parts and checked for
        // being hidden one by one.
        if (auto* host = qobject_cast<TzPartHost*>(w))
            for (TzPart* part : host->parts())
                if (auto* l = dynamic_cast<TzCellLabel*>(part); l && !l->isHidden())
                    out << l->text();
    }
    return out;
}

class Untranslated : public ::testing::Test {
protected:
    TManualClockScope clock;
    TFakeController door;
    TFakeDialogs dialogs;
    // Has to stand before words, whose loader copies the table while the members are built in
    // order.
    MarkedTable marked = markedEnglish();
    // The marked table as language "xx"; every window here is made with it.
    TzarvoLanguages words {[table = marked.table](const QString& code) -> std::optional<QByteArray> {
        if (code == QLatin1String("xx"))
            return table;
        // This loader refuses every other code, so it never hands out an unmarked table.
        return std::nullopt;
    }};
    TTestCellKit cells {door, dialogs, words};
    // Lines of state and text, gathered over all windows so that one run reports every finding.
    QStringList found;

    void SetUp() override
    {
        // With no texts to look for, nothing could ever be found and the window test would pass
        // without checking anything.
        ASSERT_FALSE(marked.english.isEmpty());
        ASSERT_TRUE(words.load(QStringLiteral("xx")));
    }
    // A text of the table shown without its marks came past the table.
    void look(QWidget* w, const QString& state)
    {
        w->show();
        // Several rounds, so that events posted while handling earlier ones are delivered before
        // the texts are read.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Both conditions count: a plain "OK" is reported if the table has that text, while a name
        // that is no table text, such as one a user gave, is not.
        for (const QString& t : shownTexts(w))
            if (!t.contains(kOpen) && marked.english.contains(t.trimmed()))
                found << state + QStringLiteral(": ") + t;
    }
};

TEST_F(Untranslated, FunctionWindowsShowOnlyTextsFromTheTables)
{
    for (const auto& states : {SceneWindowStates(WindowServicesOf(door, dialogs, cells.kit, cells.design)),
             ScheduleWindowStates(WindowServicesOf(door, dialogs, cells.kit, cells.design)),
             SmallWindowStates(WindowServicesOf(door, dialogs, cells.kit, cells.design))})
        for (const auto& [name, make] : states) {
            // Each window is owned here and freed before the next one is made.
            std::unique_ptr<QWidget> w(make());
            look(w.get(), name);
        }
    // Only the stored option says English; the form is still given words, which holds the marked
    // table.
    door.options.Lang = QStringLiteral("en");
    TsettingsForm settings(door, door, door, dialogs, words, cells.theme);
    settings.FormShow();
    look(settings.ScrollBox, QStringLiteral("settings"));
    // The state is part of each line, so a text repeated within one state collapses, but the same
    // text in two states stays listed twice.
    found.removeDuplicates();
    EXPECT_TRUE(found.isEmpty()) << found.join(QStringLiteral("\n")).toStdString();
}

TEST_F(Untranslated, TheAlertOverlaysButtonComesFromTheTable)
{
    TzarvoAlertFrame alert(words, nullptr);
    alert.ShowMessage(QStringLiteral("Water alarm: cellar"));
    // Compared whole, closing mark included, which is stricter than look().
    EXPECT_EQ(alert.okButton()->text(), kOpen + QStringLiteral("OK") + kClose);
}

} // namespace

namespace {

TEST(ScheduleEditorTexts, LabelsReadAsTheirOwnKeysInGerman)
{
    // "To" and "Hour" are words of their own beside the table's "to" (auf) and "hour"; "Time"
    // names the time mode.
    TManualClockScope clock;
    TFakeController door;
    TFakeDialogs dialogs;
    TzarvoLanguages words;
    ASSERT_TRUE(words.load(QStringLiteral("de")));
    TTestCellKit cells {door, dialogs, words};
    for (const auto& [name, make] :
        ScheduleWindowStates(WindowServicesOf(door, dialogs, cells.kit, cells.design))) {
        // Skipped before make is called, so the other schedule windows are never built.
        if (name != QLatin1String("scheduler-period"))
            continue;
        std::unique_ptr<QWidget> w(make());
        // Gives the first label of that object name, or an empty string when there is none, which
        // then fails the comparison.
        const auto text = [&](const char* object) {
            for (QLabel* l : w->findChildren<QLabel*>(QLatin1String(object)))
                return l->text();
            return QString();
        };
        // A lookup that ignored case could give "auf", the word for "to", here.
        EXPECT_EQ(text("ToLabel"), QStringLiteral("Bis"));
        EXPECT_EQ(text("FromLabel"), QStringLiteral("Von"));
        EXPECT_EQ(text("HourLabel"), QStringLiteral("Stunde"));
        auto* time = w->findChild<QPushButton*>(QStringLiteral("SpeedButtonL"));
        ASSERT_TRUE(time);
        EXPECT_EQ(time->text(), QStringLiteral("Uhrzeit"));
    }
}

} // namespace
