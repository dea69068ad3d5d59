#pragma once
// Locale-independent text and number helpers, delimited texts, encodings and stored strings.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class QIODevice;

// Raised by the stream readers when the data ends early or is malformed.
struct ZarvoReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

int SafeStrToInt(const QString& s, int def);
qint64 SafeStrToInt64(const QString& s, qint64 def);
// Every "," read as "."; nullopt when the text is no number.
std::optional<double> DotStrToFloat(const QString& s);
double ParseFloat(const QString& s);
double ParseFloatDef(const QString& s, double def);
QString FloatToDotStr(double v);

void SplitDelimited(QChar delimiter, const QString& text, QStringList& list);
QStringList SplitDelimited(QChar delimiter, const QString& text);
QString GetDelimitedValue(
    const QString& text, const QString& key, QChar pairSep, QChar listSep, bool* found = nullptr);
// The cell option lookup: "key=value" parts separated by ",".
QString GetExtraValue(const QString& text, const QString& key, bool* found = nullptr);
// The lines of a text; a line ends at CR LF, CR or LF. A last line without its end counts,
// an empty remainder after the last line end does not. The views point into text.
QList<QStringView> SplitTextLines(QStringView text);
QString TextBetween(const QString& text, const QString& startMarker, const QString& endMarker);
QString TextAfter(const QString& text, const QString& marker);
// A request body: a list whose only item is the whole text.
QStringList BodyTextList(const QString& text);

QString HexToUTF8String(const QString& hex);
// The unit escape codes of option texts ("*e;" euro, "*s;" blank, "*p;" %, "*k;" comma, "*i;" =,
// "*n;" &, "*g;" degree, "*2;" and "*3;" superscripts), letters compared without case; anything
// else, a lone "*" included, stays as it is.
QString UnescapeUnits(const QString& text);
QString DecodeXMLEntities(const QString& text);
// Form encoding of the UTF-8 bytes; the result is plain ASCII.
QString URLEncodeForm(const QString& text);
QString FixFloatCommas(const QString& xml);
quint8 HexPairToByte(QChar hi, QChar lo);
QString ByteToHexPair(quint8 b);

// 32-bit little-endian count of UTF-16 code units, then the code units.
void WriteStreamString(const QString& text, QIODevice& stream);
// Throws ZarvoReadError when the stream ends early.
QString ReadStreamString(QIODevice& stream);

// Reversible scrambler of the account fields written by earlier versions. The running key
// advances as (key + scrambled byte) * kScrambleM + kScrambleA, modulo 65536.
inline constexpr quint16 kScrambleM = 0xA5C3;
inline constexpr quint16 kScrambleA = 0x3B71;
// The starting key of each protected account field: the stored records were written with
// these, so they never change.
inline constexpr quint16 kScrambleKeyUsername = 0x3A71;
inline constexpr quint16 kScrambleKeyPassword = 0x5C92;
inline constexpr quint16 kScrambleKeySharedKey = 0x1E4B;
inline constexpr quint16 kScrambleKeySN = 0x6D28;
inline constexpr quint16 kScrambleKeyLocalHost = 0x47B3;
inline constexpr quint16 kScrambleKeyAppToken = 0x2F65;

QString ScrambleText(const QString& text, quint16 key);
QString UnscrambleText(const QString& hex, quint16 key);
