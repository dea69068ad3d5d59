// Qt's own texts follow the program's language: a text field's context menu reads in the
// language the user chose, not in English.
#include "base/languages.h"

#include <QLineEdit>
#include <QMenu>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(QtTexts, ATextFieldsContextMenuIsInTheProgramsLanguage)
{
    struct Case {
        const char* code;
        const char* undo;
        const char* paste;
    };
    // The Debian package qt6-translations-l10n holds these (tools/install-deps.sh installs it).
    const Case cases[] = {
        {"de", "&Rückgängig", "Einf&ügen"}, {"fr", "&Annuler", "Co&ller"},
        {"nl", "&Ongedaan maken", "P&lakken"}, {"it", "Ann&ulla", "&Incolla"}, {"es", "&Deshacer", "&Pegar"},
        {"sv", "&Ångra", "Klistra &in"}, {"ru", "&Отменить действие", "В&ставить"},
        {"en", "&Undo", "&Paste"}, // last: back to English
    };
    TzarvoLanguages words;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_TRUE(words.load(QString::fromLatin1(c.code)));
        QLineEdit field;
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction* a : menu->actions())
            texts << a->text().section(u'\t', 0, 0);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.undo))) << texts.join(" | ").toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.paste))) << texts.join(" | ").toStdString();
    }
}

} // namespace
