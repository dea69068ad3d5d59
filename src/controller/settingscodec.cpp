/*
 * Turns the bytes of a settings file into a settings record and back. The content is a run of
 * strings without names, so a string's position and the file's version alone say what it is.
 * Decoding inflates what it can, finds the version by its tag, walks kItems past the rows newer
 * than that version, then reads the accounts; the first error stops it and is returned as text
 * beside what was read so far. Encoding walks the same table and hands back either a whole file or
 * an error. CompleteLoadedSettings is a separate step for the caller to run after decoding.
 */
#include "controller/settingscodec.h"

#include "base/text.h"
#include "base/zlibstream.h"
#include "link/dataprotector.h"

#include <QBuffer>
#include <QLocale>

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include <zlib.h>

namespace {

using A = TzarvoAppSettings;
using R = TzarvoSettingsRecord;

// The file limit bounds the compressed bytes; this bounds what they unpack to, since zlib can
// shrink repetitive data about a thousandfold. It is tested after a chunk is added, so the content
// can pass it by up to 16 KiB.
constexpr qsizetype kMaxContentBytes = 64 * 1024 * 1024;

// The settings window offers 0.5 to 4.
constexpr double kMaxPageScale = 10.0;

// The version tags in the order they appeared; each version holds the items of the one before
// and adds some.
enum Version { V1, V1b, V1c, V1d, V1e, V1f, V1g, V1h, V1i, V1j, V1k, V1l };
// A new version needs its enumerator, its tag below and this constant moved together: the writer
// stamps files with it and the tag search ends at it.
constexpr Version kCurrentVersion = V1l;
constexpr const char* kVersionTags[] = {"zarvoSettingsV1", "zarvoSettingsV1b", "zarvoSettingsV1c",
    "zarvoSettingsV1d", "zarvoSettingsV1e", "zarvoSettingsV1f", "zarvoSettingsV1g", "zarvoSettingsV1h",
    "zarvoSettingsV1i", "zarvoSettingsV1j", "zarvoSettingsV1k", "zarvoSettingsV1l"};
static_assert(std::size(kVersionTags) == kCurrentVersion + 1);

std::optional<Version> versionOfTag(const QString& tag)
{
    for (int v = V1; v <= kCurrentVersion; ++v) {
        if (tag == QLatin1String(kVersionTags[v]))
            return Version(v);
    }
    return std::nullopt;
}

// Blanks around the number are accepted; an empty text, other characters or a value beyond int
// throw, which ends the decoding at this item.
int toInt(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok)
        throw ZarvoReadError("Error in settings file");
    return v;
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

void setFirstRunWindow(A& a)
{
    a.WinState = 0;
    a.WinLeft = -1;
    a.WinTop = -1;
    a.WinWidth = 400;
    a.WinHeight = 650;
}

// One item after the version tag: where it stands, since when files hold it, how it is read
// and written. Reader and writer both walk the table below, so they cannot disagree.
struct Item {
    int number; // the tag is item 1
    Version since;
    void (*read)(R&, const QString&);
    QString (*write)(const R&);
};

// The member is a template argument and not a capture: lambdas without captures convert to the
// plain function pointers of Item.
template <int A::*F> constexpr Item numberItem(int number, Version since)
{
    return {number, since, [](R& r, const QString& s) { r.app.*F = toInt(s); },
        [](const R& r) { return QString::number(r.app.*F); }};
}

// A flag that is on unless its text is "0".
template <bool A::*F> constexpr Item flagItem(int number, Version since)
{
    // An empty or unknown text therefore counts as on; item 3 in the table is the other way round,
    // on only for "1".
    return {number, since, [](R& r, const QString& s) { r.app.*F = s != QLatin1String("0"); },
        [](const R& r) { return flag(r.app.*F); }};
}

// Three outcomes: a plain text is the PIN itself; a protected one that opens gives the PIN; one
// that does not open leaves SetupPIN empty and keeps the stored text in unopenedPIN for writePIN.
void readPIN(R& r, const QString& s)
{
    A& a = r.app;
    a.unopenedPIN.clear();
    if (!DataProtector::IsProtectedForm(s)) {
        a.SetupPIN = s; // the plain form of earlier files
        return;
    }
    const std::optional<QString> pin = DataProtector::Unprotect(s);
    if (!pin)
        a.unopenedPIN = s;
    a.SetupPIN = pin.value_or(QString());
}

QString writePIN(const R& r)
{
    const A& a = r.app;
    if (a.SetupPIN.isEmpty() && !a.unopenedPIN.isEmpty())
        return a.unopenedPIN;
    // Protect reports failure by an empty text, so an empty result counts as one only when there
    // was a PIN to protect. The throw makes EncodeSettingsFile return no bytes.
    const QString stored = DataProtector::Protect(a.SetupPIN);
    if (stored.isEmpty() && !a.SetupPIN.isEmpty())
        throw std::runtime_error("the PIN could not be protected");
    return stored;
}

void readScale(R& r, const QString& s)
{
    // A scale the settings window cannot make (0, negative, or beyond a float from a damaged
    // file) would size every page to nothing or to millions.
    const double scale = DotStrToFloat(s).value_or(1.0);
    r.app.GSF = scale > 0 && scale <= kMaxPageScale ? float(scale) : 1.0f;
}

QString writeScale(const R& r)
{
    QString scale = QString::number(double(r.app.GSF), 'g', 7);
    scale.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return scale;
}

constexpr int kLanguageItem = 22;

// Row order is stream order, not the order in which versions added items: a V1 file has item 23
// right after its tag, as the other rows came later. A wrong version in one row would shift the
// reading of the strings behind it.
constexpr Item kItems[] = {
    {2, V1l, [](R& r, const QString& s) { r.app.DeviceName = s; },
        [](const R& r) { return r.app.DeviceName; }},
    {3, V1l, [](R& r, const QString& s) { r.app.DeviceNameChanged = s == QLatin1String("1"); },
        [](const R& r) { return flag(r.app.DeviceNameChanged); }},
    numberItem<&A::introdone>(4, V1i),
    numberItem<&A::WinState>(5, V1b),
    numberItem<&A::WinLeft>(6, V1b),
    numberItem<&A::WinTop>(7, V1b),
    numberItem<&A::WinWidth>(8, V1b),
    numberItem<&A::WinHeight>(9, V1b),
    {10, V1g, readPIN, writePIN},
    flagItem<&A::PINreqScene>(11, V1g),
    flagItem<&A::PINreqScheduler>(12, V1g),
    flagItem<&A::PINreqAlert>(13, V1g),
    flagItem<&A::PINreqSimu>(14, V1h),
    flagItem<&A::PINreqStyle>(15, V1j),
    flagItem<&A::PINreqFirmwareUpdate>(16, V1k),
    flagItem<&A::PINreqPWR>(17, V1k),
    flagItem<&A::FSButtons>(18, V1f),
    flagItem<&A::autosnap>(19, V1c),
    flagItem<&A::autohide>(20, V1c),
    {21, V1d, readScale, writeScale},
    {kLanguageItem, V1e, [](R& r, const QString& s) { r.app.Lang = s; },
        [](const R& r) { return r.app.Lang; }},
    {23, V1, [](R& r, const QString& s) { r.accounts.current = toInt(s); },
        [](const R& r) { return QString::number(r.accounts.current); }},
};

constexpr bool itemsInFileOrder()
{
    for (size_t i = 0; i < std::size(kItems); ++i) {
        if (kItems[i].number != int(i) + 2)
            return false;
    }
    return true;
}
static_assert(itemsInFileOrder(), "the rows are the items in the order of the file");

// Item 24, the number of account records, follows the table.
constexpr int kAccountCountItem = 24;

// What a stream yields up to its first damage; complete tells whether it ended cleanly.
QByteArray inflatePrefix(const QByteArray& data, bool& complete)
{
    complete = false;
    QByteArray out;
    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return out;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    zs.avail_in = uInt(data.size());
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof(chunk);
        rc = inflate(&zs, Z_NO_FLUSH);
        // What came out before the damage is kept: the items check themselves.
        out.append(chunk, qsizetype(sizeof(chunk) - zs.avail_out));
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        if (out.size() > kMaxContentBytes)
            break;
        // No input left and room still in the chunk means inflate has nothing more to give. With a
        // full chunk it may hold more output, so the loop goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break; // truncated
    }
    // Damage, missing bytes, an empty file or a stop at the size limit before the end leave rc at
    // another value.
    complete = rc == Z_STREAM_END;
    inflateEnd(&zs);
    return out;
}

// The account records store a field they cannot protect as empty: writing would drop it.
bool credentialsWouldBeLost(const TzarvoAccountList& accounts)
{
    const bool credentials = std::any_of(accounts.begin(), accounts.end(), [](const auto& acc) {
        return !acc->Username.isEmpty() || !acc->Password.isEmpty() || !acc->SharedKey.isEmpty()
            || !acc->SN.isEmpty() || !acc->LocalHost.isEmpty() || !acc->AppToken.isEmpty();
    });
    // One trial on a dummy text tests whether Protect works at all in this run. It is skipped when
    // no account has credentials, so such a list can be saved without it.
    return credentials && DataProtector::Protect(QStringLiteral("-")).isEmpty();
}

} // namespace

TzarvoSettingsFileRead DecodeSettingsFile(const QByteArray& file, const TzarvoAppSettings& start)
{
    TzarvoSettingsFileRead r;
    r.app = start;
    if (file.size() > kMaxSettingsFileBytes) {
        r.error = QStringLiteral("larger than a settings file can be");
        return r;
    }
    bool whole = false;
    QByteArray content = inflatePrefix(file, whole);
    QBuffer in(&content);
    in.open(QIODevice::ReadOnly);
    QString where = QStringLiteral("version tag");
    try {
        const std::optional<Version> version = versionOfTag(ReadStreamString(in));
        // Cleared before the table runs, so files from V1k on set them again by items 16 and 17
        // and older ones leave them off, whatever start had.
        r.app.PINreqFirmwareUpdate = false;
        r.app.PINreqPWR = false;
        if (!version)
            throw ZarvoReadError("Wrong file format");
        if (*version == V1)
            setFirstRunWindow(r.app);
        for (const Item& item : kItems) {
            if (item.since > *version)
                continue;
            where = QStringLiteral("item %1").arg(item.number);
            item.read(r, ReadStreamString(in));
            r.namesLanguage = r.namesLanguage || item.number == kLanguageItem;
        }
        where = QStringLiteral("item %1").arg(kAccountCountItem);
        const int count = toInt(ReadStreamString(in));
        if (count < 0)
            throw ZarvoReadError("Error in settings file");
        for (int i = 0; i < count; ++i) {
            where = QStringLiteral("account %1 of %2").arg(i + 1).arg(count);
            // Joins the list only after LoadFromStream returns: an account that breaks off half
            // read is dropped, and those before it stay.
            auto acc = std::make_unique<TzarvoSettings>();
            acc->LoadFromStream(in);
            r.accounts.push_back(std::move(acc));
        }
    } catch (const std::exception& e) {
        r.error = where + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    // Reported even when every item could be read. Damage that also stops the reading at item 5
    // gives "Damaged stream; item 5: " and the reason.
    if (!whole)
        r.error = r.error.isEmpty() ? QStringLiteral("Damaged stream")
                                    : QStringLiteral("Damaged stream; ") + r.error;
    return r;
}

void CompleteLoadedSettings(TzarvoSettingsRecord& r)
{
    TzarvoAccountList& accounts = r.accounts;
    if (accounts.empty()) {
        auto acc = std::make_unique<TzarvoSettings>();
        acc->setLocal(QString());
        acc->setRemote(QString());
        acc->Profile = 0;
        acc->Accountname = QStringLiteral("New account");
        accounts.push_back(std::move(acc));
        setFirstRunWindow(r.app);
    }
    // The list has at least one account here, which qBound needs for its upper end. With three
    // accounts, 7 becomes 2 and -1 becomes 0.
    accounts.current = qBound(0, accounts.current, int(accounts.size()) - 1);
}

TzarvoSettingsFileWrite EncodeSettingsFile(const TzarvoAppSettings& app, const TzarvoAccountList& accounts)
{
    // The items are written from a record as they are read into one; the accounts follow them.
    TzarvoSettingsRecord items;
    items.app = app;
    items.accounts.current = accounts.current;
    QByteArray content;
    QBuffer out(&content);
    out.open(QIODevice::WriteOnly);
    try {
        WriteStreamString(QLatin1String(kVersionTags[kCurrentVersion]), out);
        for (const Item& item : kItems)
            WriteStreamString(item.write(items), out);
        if (credentialsWouldBeLost(accounts))
            return {{}, QStringLiteral("the account credentials could not be protected")};
        WriteStreamString(QString::number(accounts.size()), out);
        for (const auto& acc : accounts)
            acc->SaveToStream(out);
    } catch (const std::exception& e) {
        return {{}, QString::fromUtf8(e.what())};
    }
    out.close();
    QByteArray file = ZlibCompress(content, 9);
    if (file.isEmpty())
        return {{}, QStringLiteral("the settings could not be compressed")};
    return {std::move(file), {}};
}
