#pragma once
// Helpers shared by the files of the controller object.
#include <QString>

namespace mivo {

// The translation of one of the program's own texts.
QString tr(const QString& key);
// Switches the user-interface language to code when its table loads, else reloads the current
// one; answers the language code now in use.
QString switchLanguage(const QString& code);

inline const QString CRLF = QStringLiteral("\r\n");

} // namespace mivo
