#pragma once
// Readers of the JSON texts the controller delivers to the media views (weather, charging station,
// energy manager): bytes to a JSON object or nothing, and member reads that treat a member of
// the wrong JSON type as missing, so a controller that writes a number as a string never breaks
// a view.
#include <QJsonObject>
#include <QString>

#include <optional>

// Larger texts are refused before parsing: no status value of these views comes near it.
inline constexpr qsizetype kMediaJsonMaxBytes = 1 << 20;

// A JSON text that is one object; nothing for anything else (also for a text above the bound).
std::optional<QJsonObject> ParseJsonObject(const QByteArray& utf8);
// The base-64 text of a UTF-8 JSON object, as status values carry it; nothing when the text is no
// strict base 64 or the decoded text is no JSON object.
std::optional<QJsonObject> DecodeBase64JsonObject(const QString& text);

std::optional<double> JsonNumber(const QJsonObject& o, QLatin1String key);
std::optional<bool> JsonBool(const QJsonObject& o, QLatin1String key);
std::optional<QString> JsonString(const QJsonObject& o, QLatin1String key);
// A whole number within the 64-bit range, exact for whole numbers (a fraction is cut off);
// nothing for other types.
std::optional<qint64> JsonInt(const QJsonObject& o, QLatin1String key);
