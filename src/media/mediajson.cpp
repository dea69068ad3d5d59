/*
 * Turns bytes or base-64 text into a JSON object and reads typed members from it. Base-64 text is
 * decoded first and then takes the same path as plain bytes, so both meet the same size bound and
 * the same check that the root is an object. The member readers return nothing for a missing
 * member or another type, and do no conversion from strings.
 */
#include "media/mediajson.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

std::optional<QJsonObject> ParseJsonObject(const QByteArray& utf8)
{
    if (utf8.size() > kMediaJsonMaxBytes)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// With the bound of 1048576 bytes, text of up to 1398104 characters is let through to decoding;
// ParseJsonObject then checks the exact decoded size.
std::optional<QJsonObject> DecodeBase64JsonObject(const QString& text)
{
    // Base 64 grows the text by a third: the bound applies to the decoded size.
    if (text.size() > kMediaJsonMaxBytes / 3 * 4 + 4)
        return std::nullopt;
    const QByteArray latin = text.trimmed().toLatin1();
    if (latin.isEmpty())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return ParseJsonObject(*decoded);
}

std::optional<double> JsonNumber(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        return std::nullopt;
    return v.toDouble();
}

std::optional<bool> JsonBool(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (!v.isBool())
        return std::nullopt;
    return v.toBool();
}

std::optional<QString> JsonString(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<qint64> JsonInt(const QJsonObject& o, QLatin1String key)
{
    const QJsonValue v = o.value(key);
    // Whole numbers keep all 64 bits (ids above 2^53 lose nothing).
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    // A fraction has no integer form, so toInteger gives kNone and the double path below cuts it.
    // A true -2^63 also equals kNone and takes that path, which yields the same number because a
    // double holds it exactly.
    if (const qint64 i = v.toInteger(kNone); v.isDouble() && i != kNone)
        return i;
    const std::optional<double> d = JsonNumber(o, key);
    // 2^63 itself is out of range; doubles near it are exact powers of two.
    if (!d || *d >= 9223372036854775808.0 || *d < -9223372036854775808.0)
        return std::nullopt;
    // The cut goes towards zero: 3.7 gives 3 and -3.7 gives -3.
    return qint64(std::trunc(*d));
}
