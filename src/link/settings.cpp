/*
 * Keeps one controller account: its stored record, its credentials and the relay state built on
 * them. LoadFromStream reads record versions 1 to 15 and resets the relay state; SaveToStream
 * writes version 15 in the same field order. getNewZCSHash fetches a token from the web service
 * when needed and derives a hash from it, and relayTarget hands out the host, port and device
 * number that came with the token; both take the account's web lock. A separate registry lock
 * guards the map of living accounts and their pin counts, on which the destructor waits.
 */
#include "link/settings.h"

#include "base/hash.h"
#include "base/log.h"
#include "base/text.h"
#include "link/dataprotector.h"
#include "link/linkconfig.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QMutexLocker>
#include <QWaitCondition>

#include <atomic>
#include <limits>

namespace {

// Registry of living accounts: id -> account, and the pins that keep one alive.
QMutex registryMutex;
// Shared by all accounts, so a waiter may be woken by another account's last pin and has to check
// its own count again.
QWaitCondition pinsReleased;
QHash<quint64, TzarvoSettings*>& registry()
{
    static QHash<quint64, TzarvoSettings*> map;
    return map;
}
std::atomic<quint64> nextAccountId {1};

constexpr int kCurrentVersion = 15;
// Versions 1 to 6 hold the secret fields as plain text, 7 to 14 scrambled, 15 through
// DataProtector.
constexpr int kFirstScrambled = 7;
constexpr int kFirstProtected = 15;
const QString kBadFile = QStringLiteral("Error in settings file");

// The values also index unopened_, which has six places: a new field needs a larger array there
// and its own case in scrambleKey.
enum class Field { Username, Password, SharedKey, SN, LocalHost, AppToken };
quint16 scrambleKey(Field f)
{
    switch (f) {
    case Field::Username:
        return kScrambleKeyUsername;
    case Field::Password:
        return kScrambleKeyPassword;
    case Field::SharedKey:
        return kScrambleKeySharedKey;
    case Field::SN:
        return kScrambleKeySN;
    case Field::LocalHost:
        return kScrambleKeyLocalHost;
    case Field::AppToken:
        return kScrambleKeyAppToken;
    }
    return 0;
}

// Milliseconds since 1899-12-30 00:00 local time, the time scale of the relay service.
qint64 nowMsSince1899()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The UTC offset turns the epoch time into local time, and 25569 is the number of days from
    // 1899-12-30 to 1970-01-01. One hour east of UTC adds 3600 * 1000 ms.
    return now.toMSecsSinceEpoch() + qint64(now.offsetFromUtc()) * 1000 + 25569LL * 86400000LL;
}

// Returns 0 for an unknown tag. "zsv7" gives 7; "zsv07" gives 0, because 7 written back is not
// "07"; "zsv16" gives 0 as it is above the current version.
int versionOfTag(const QString& tag)
{
    if (!tag.startsWith(QLatin1String("zsv")))
        return 0;
    const QString digits = tag.mid(3);
    bool ok = false;
    const int v = digits.toInt(&ok);
    // Exactly the written forms: no sign, no leading zero, no blanks.
    if (!ok || v < 1 || v > kCurrentVersion || QString::number(v) != digits)
        return 0;
    return v;
}

qint64 parseNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw ZarvoReadError(kBadFile.toStdString());
    return v;
}

// Goes through 64 bits so that a value outside the int range is refused instead of being cut to a
// wrong number.
int parseInt(const QString& text)
{
    const qint64 v = parseNumber(text);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw ZarvoReadError(kBadFile.toStdString());
    return int(v);
}

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

class RecordReader {
public:
    RecordReader(QIODevice& s, int version)
        : stream_(s)
        , version_(version)
    {
    }
    QString text() { return ReadStreamString(stream_); }
    // A protected field in the form its version stored it. A protected value that cannot be
    // opened (the master key is gone) reads as empty: the user enters it again.
    QString secret(Field f, bool& lost, QString& unopened)
    {
        const QString stored = text();
        unopened.clear();
        if (version_ >= kFirstProtected) {
            if (auto plain = DataProtector::Unprotect(stored))
                return *plain;
            // Only ever set, not cleared, so one flag gathers the result over all secret fields of
            // a record. The stored text goes back to the caller for SaveToStream to write again.
            lost = true;
            unopened = stored;
            return {};
        }
        if (version_ >= kFirstScrambled)
            return UnscrambleText(stored, scrambleKey(f));
        return stored;
    }

private:
    QIODevice& stream_;
    int version_;
};

// Each value is encoded by itself, so that a "&" or "=" inside a password is not read as a
// separator of the form.
QString bodyFor(qint64 cliID, const QString& host, const QString& user, const QString& password)
{
    return QStringLiteral("clientID=") + URLEncodeForm(QString::number(cliID)) + QStringLiteral("&host=")
        + URLEncodeForm(host) + QStringLiteral("&username=") + URLEncodeForm(user)
        + QStringLiteral("&password=") + URLEncodeForm(password);
}

QString serviceUrl(const TLinkConfig& config, const char* path)
{
    return config.webServiceBase + QLatin1String(path);
}

// "panel:8080" gives host "panel" and port 8080. A text without a colon, or with one as its first
// character, is taken whole as the host with port 2199.
void splitHostPort(const QString& text, QString& host, int& port)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        host = text.left(colon);
        port = SafeStrToInt(text.mid(colon + 1), 2199);
    } else {
        host = text;
        port = 2199;
    }
}

} // namespace

TzarvoSettings::TzarvoSettings()
    : webLock_(std::make_unique<QMutex>())
    , id_(nextAccountId.fetch_add(1))
{
    QMutexLocker lock(&registryMutex);
    registry().insert(id_, this);
}

TzarvoSettings::~TzarvoSettings()
{
    QMutexLocker lock(&registryMutex);
    // Leaves the map before waiting: from here on pin() finds nothing, so the count can only fall.
    // The wait gives up the registry lock, which ~Pin needs to lower the count.
    registry().remove(id_);
    while (pins_ > 0)
        pinsReleased.wait(&registryMutex);
}

TzarvoSettings* TzarvoSettings::find(quint64 id)
{
    QMutexLocker lock(&registryMutex);
    return registry().value(id, nullptr);
}

// Lookup and count happen under one lock, so the destructor cannot run through between finding the
// account and pinning it.
TzarvoSettings::Pin TzarvoSettings::pin(quint64 id)
{
    QMutexLocker lock(&registryMutex);
    TzarvoSettings* a = registry().value(id, nullptr);
    if (!a)
        return Pin();
    ++a->pins_;
    return Pin(a);
}

TzarvoSettings::Pin::~Pin()
{
    // A default pin, a pin for an unknown number and a moved-from pin hold nothing to release.
    if (!account_)
        return;
    QMutexLocker lock(&registryMutex);
    // The account is not touched after this lock is released, since its destructor may then go on.
    if (--account_->pins_ == 0)
        pinsReleased.wakeAll();
}

void TzarvoSettings::setLocal(const QString& host)
{
    splitHostPort(host, LocalHost, LocalPort);
}

void TzarvoSettings::setRemote(const QString& host)
{
    splitHostPort(host, RemoteHost, RemotePort);
}

QStringList TzarvoSettings::ownHosts() const
{
    QStringList hosts;
    for (const QString& h : {LocalHost, RemoteHost})
        if (!h.isEmpty())
            hosts << h;
    return hosts;
}

// The records carry no names, so their order is the format: a change here needs the same change in
// LoadFromStream and a new version number.
void TzarvoSettings::SaveToStream(QIODevice& stream) const
{
    auto put = [&](const QString& t) { WriteStreamString(t, stream); };
    auto secret = [&](const QString& t, Field f) {
        const QString& unopened = unopened_[size_t(f)];
        // A value entered since the load wins; only a field still empty gets its unopened text
        // back. Protecting the empty text instead would overwrite credentials that a later run
        // might open.
        if (t.isEmpty() && !unopened.isEmpty()) {
            put(unopened);
            return;
        }
        const QString p = DataProtector::Protect(t);
        // The empty result is still written, because leaving a record out would shift all fields
        // after it.
        if (p.isEmpty() && !t.isEmpty())
            Log(QStringLiteral("A protected account field could not be stored"));
        put(p);
    };
    put(QStringLiteral("zsv%1").arg(kCurrentVersion));
    put(Accountname);
    secret(Username, Field::Username);
    secret(Password, Field::Password);
    secret(SharedKey, Field::SharedKey);
    secret(SN, Field::SN);
    secret(LocalHost, Field::LocalHost);
    secret(AppToken, Field::AppToken);
    put(QString::number(LocalPort));
    put(RemoteHost);
    put(QString::number(RemotePort));
    put(QString::number(returnToPage));
    put(QString::number(returnToPageTime));
    put(MD5);
    put(QString::number(Profile));
    put(flag(mainConfigPWREnabled));
    put(flag(deviceHasPWRSetup));
    put(QString::number(preferedDesign));
    // Four places that LoadFromStream reads and discards from version 3 on; they keep the
    // following fields in position.
    for (int i = 0; i < 4; ++i)
        put(QStringLiteral("0"));
    put(QString::number(AlertSinceWhen));
    put(QString::number(cliID));
    put(flag(useZCS));
    put(appcert);
    put(QString::number(designType));
    put(QString::number(designColorScheme));
    put(flag(autoDarkMode));
    put(QString::number(profiles.size()));
    for (const TzarvoProfileItem& p : profiles) {
        put(QString::number(p.Id));
        put(p.Name);
    }
}

void TzarvoSettings::LoadFromStream(QIODevice& stream)
{
    // Loading may reuse an account: profiles are appended below, and unopened texts of an earlier
    // load must not be saved into this one.
    profiles.clear();
    unopened_ = {};
    const int v = versionOfTag(ReadStreamString(stream));
    if (v == 0)
        throw ZarvoReadError(kBadFile.toStdString());
    RecordReader r(stream, v);
    bool lost = false;

    Accountname = r.text();
    Username = r.secret(Field::Username, lost, unopened_[size_t(Field::Username)]);
    Password = r.secret(Field::Password, lost, unopened_[size_t(Field::Password)]);
    SharedKey = r.secret(Field::SharedKey, lost, unopened_[size_t(Field::SharedKey)]);
    // A field newer than the record's version must not be read at all, or it would swallow the
    // next one. In a version 10 record SharedKey is followed directly by LocalHost, so SN stays
    // empty.
    SN = v >= 11 ? r.secret(Field::SN, lost, unopened_[size_t(Field::SN)]) : QString();
    LocalHost = r.secret(Field::LocalHost, lost, unopened_[size_t(Field::LocalHost)]);
    AppToken = v >= 14 ? r.secret(Field::AppToken, lost, unopened_[size_t(Field::AppToken)]) : QString();
    LocalPort = parseInt(r.text());
    RemoteHost = r.text();
    RemotePort = parseInt(r.text());
    returnToPage = v >= 4 ? parseInt(r.text()) : 0;
    returnToPageTime = v >= 8 ? parseInt(r.text()) : 60;
    MD5 = r.text();
    Profile = parseInt(r.text());
    // Anything but "0" counts as set for the two PWR flags, while useZCS and autoDarkMode need
    // exactly "1".
    mainConfigPWREnabled = v >= 13 ? r.text() != QLatin1String("0") : true;
    if (v >= 12) {
        deviceHasPWRSetup = r.text() != QLatin1String("0");
        preferedDesign = SafeStrToInt(r.text(), -2);
    } else {
        deviceHasPWRSetup = false;
        preferedDesign = -2;
    }
    if (v >= 3) {
        for (int i = 0; i < 4; ++i)
            r.text();
    }
    // 64 bits: a 32-bit read of a large position would refuse the whole file.
    AlertSinceWhen = v >= 2 ? parseNumber(r.text()) : 0;
    cliID = v >= 5 ? parseNumber(r.text()) : 0;
    if (v >= 6)
        useZCS = r.text() == QLatin1String("1");
    appcert = v >= 9 ? r.text() : QString();
    if (v >= 10) {
        designType = int(parseNumber(r.text()));
        designColorScheme = int(parseNumber(r.text()));
        autoDarkMode = r.text() == QLatin1String("1");
    } else {
        designType = 0;
        designColorScheme = 0;
        autoDarkMode = false;
    }
    const int count = parseInt(r.text());
    // Checked before the loop, so a damaged count ends in the read error rather than in a huge or
    // skipped list.
    if (count < 0 || count > 100000)
        throw ZarvoReadError(kBadFile.toStdString());
    for (int i = 0; i < count; ++i) {
        TzarvoProfileItem item;
        item.Id = parseInt(r.text());
        item.Name = r.text();
        profiles.append(item);
    }

    // The relay token is not part of the record; this makes the next getNewZCSHash fetch one.
    hashValidto = 0;
    nextNewHash = true;
    // Records before version 5 have no client number, and a stored 0 counts as none. The clock
    // supplies one, which the next save keeps.
    if (cliID == 0)
        cliID = nowMsSince1899();
    if (lost)
        Log(QStringLiteral("Account \"%1\": stored credentials could not be opened with this user's key")
                .arg(Accountname));
    registerLogSecrets();
}

void TzarvoSettings::registerLogSecrets() const
{
    for (const QString* s : {&Password, &SharedKey, &AppToken, &ZCSHashID})
        RegisterLogSecret(*s);
}

QString TzarvoSettings::getNewZCSHash(const TLinkConfig& config, bool forceNew, int& ec)
{
    // Held during the web request too, so relayTarget and fetchNewAppCert on this account wait
    // until it ends.
    QMutexLocker lock(webLock_.get());
    QString result;
    if (forceNew || nextNewHash || nowMsSince1899() - hashValidto > 600000) {
        const HttpsPostResult reply = HttpsPostForm(serviceUrl(config, "/iphone/getZCSClientToken.php"),
            bodyFor(cliID, RemoteHost, Username, Password).toLatin1());
        if (reply.status == 200 && !reply.text.startsWith(QLatin1Char('-'))) {
            const QStringList parts = reply.text.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (parts.size() == 5) {
                ZCSHashID = parts[0];
                RegisterLogSecret(ZCSHashID);
                hashValidto = SafeStrToInt(parts[1], 0);
                ZCSdevID = SafeStrToInt(parts[2], 0);
                ZCShost = parts[3];
                ZCSport = SafeStrToInt(parts[4], 0);
                // The counter belongs to the token and starts again with a new one.
                ZCSHashVN = 0;
                nextNewHash = false;
            }
        } else {
            if (reply.status == 200)
                ec = SafeStrToInt(reply.text.mid(2).trimmed(), 99);
            else
                ec = 98;
            return result;
        }
    }
    const char marker = config.relayMarker;
    QByteArray input;
    // The hash covers marker, counter, marker and the token's raw bytes. As the counter rises with
    // each hash made, the same token yields a different hash for the next connection.
    input.append(marker);
    input.append(QByteArray::number(ZCSHashVN));
    input.append(marker);
    const QByteArray token = QByteArray::fromHex(ZCSHashID.toLatin1());
    // fromHex skips characters that are not hex digits, so only turning the bytes back into text
    // shows whether the token was hex throughout. The empty token would pass that comparison and
    // is excluded first.
    const bool tokenIsHex = !ZCSHashID.isEmpty() && ZCSHashID.size() % 2 == 0
        && token.toHex().compare(ZCSHashID.toLatin1(), Qt::CaseInsensitive) == 0;
    input.append(token);
    if (tokenIsHex)
        result = SHA256Hex(input);
    ec = result.isEmpty() ? -1 : 0;
    ++ZCSHashVN;
    return result;
}

std::optional<QString> TzarvoSettings::fetchNewAppCert(const TLinkConfig& config) const
{
    QMutexLocker lock(webLock_.get());
    const HttpsPostResult reply = HttpsPostForm(serviceUrl(config, "/iphone/getAppCert.php"),
        bodyFor(cliID, RemoteHost, Username, Password).toLatin1());
    if (reply.status != 200 || !reply.text.startsWith(QLatin1String("OK")))
        return std::nullopt;
    // A line end after the fingerprint would make every comparison fail.
    return reply.text.mid(3).trimmed();
}

void TzarvoSettings::getNewAppCert(const TLinkConfig& config)
{
    // A failed fetch keeps the fingerprint already stored.
    if (auto cert = fetchNewAppCert(config))
        appcert = *cert;
}

TzarvoSettings::RelayTarget TzarvoSettings::relayTarget() const
{
    // Copied under the web lock, so host, port and device number come from the same reply.
    QMutexLocker lock(webLock_.get());
    return RelayTarget {ZCShost, ZCSport, ZCSdevID, cliID};
}
