#pragma once
// Helpers shared by the files of the controller object.
#include <QString>

namespace mivo {

inline const QString CRLF = QStringLiteral("\r\n");

} // namespace mivo
