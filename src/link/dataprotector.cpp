/*
 * Turns secret strings into self-describing encrypted text and back, and looks after the key this
 * needs. Encryption asks masterKey() for the key, which comes from the cache, the desktop
 * keychain, the key file or a fresh random key, in that order. Decryption reads the key id stored
 * in the value and accepts just a key with that id. The cached key, the second key from the file
 * and the key's source share keyMutex; keychain calls run on a helper thread while that lock is
 * held, so other callers wait meanwhile. Failures come back as empty results.
 */
#include "link/dataprotector.h"

#include "base/folders.h"
#include "base/log.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <memory>

namespace DataProtector {
namespace {

constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;
constexpr int kKeyIdLen = 4;
const QString kPrefix = QStringLiteral("zp1:");
const QByteArray kKeyFileHeader = QByteArrayLiteral("zarvo-key-1:");
// Mixed into the authentication tag but not stored in the value: changing these bytes makes
// existing values fail to open.
const QByteArray kAad = QByteArrayLiteral("zarvo stored field 1");
const QString kService = QStringLiteral("zarvo");
const QString kKeyName = QStringLiteral("master key");
// Secret-service calls never hold up start-up for longer than this.
constexpr int kKeychainWaitMs = 3000;

QMutex keyMutex;

// A key that cannot be had is asked for again by every protected field: its line goes to the
// log once per run.
void logOnce(const QString& line)
{
    static QMutex onceMutex;
    static QSet<QString> logged;
    {
        QMutexLocker lock(&onceMutex);
        if (logged.contains(line))
            return;
        logged.insert(line);
    }
    Log(line);
}
std::optional<QByteArray> cachedKey;
// A key file left from a run that could not reach the secret service: what it protected still
// opens while the secret service holds the main key.
std::optional<QByteArray> fileKeyBeside;
KeySource cachedSource = KeySource::None;
std::atomic<bool> useSecretService {true};

// The first four bytes of the key's SHA-256, used to pick the key for a value. Two keys sharing an
// id would still be told apart by the GCM tag check.
QByteArray keyId(const QByteArray& key)
{
    unsigned char md[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()), md);
    return QByteArray(reinterpret_cast<const char*>(md), kKeyIdLen);
}

bool secretServiceReachable()
{
    if (!useSecretService.load())
        return false;
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Found also stands for a successful write. Unavailable covers errors and time-outs, and must stay
// apart from NotFound, which alone lets masterKey() store a new key in the service.
enum class KeychainResult { Found, NotFound, Unavailable };

struct KeychainOutcome {
    KeychainResult result = KeychainResult::Unavailable;
    QByteArray data;
};

// Runs one keychain job on a thread of its own with its own event loop, so no caller (the UI
// thread included) ever spins a nested loop; gives up after kKeychainWaitMs.
KeychainOutcome runKeychainJob(bool write, const QByteArray& data)
{
    // Shared with the worker, because a worker left behind after the time-out may still write here
    // once this function has returned.
    auto outcome = std::make_shared<KeychainOutcome>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    QThread* worker = QThread::create([outcome, done, write, data] {
        QEventLoop loop;
        std::unique_ptr<QKeychain::Job> job;
        if (write) {
            auto* w = new QKeychain::WritePasswordJob(kService);
            w->setBinaryData(data);
            job.reset(w);
        } else {
            job.reset(new QKeychain::ReadPasswordJob(kService));
        }
        // The unique_ptr owns the job; self-deletion would free it twice.
        job->setAutoDelete(false);
        // Stops the library from storing the key unencrypted itself; masterKey() has the key file
        // for that case.
        job->setInsecureFallback(false);
        job->setKey(kKeyName);
        KeychainOutcome local;
        QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
            if (j->error() == QKeychain::NoError) {
                local.result = KeychainResult::Found;
                if (!write)
                    local.data = static_cast<QKeychain::ReadPasswordJob*>(j)->binaryData();
            } else if (j->error() == QKeychain::EntryNotFound) {
                local.result = KeychainResult::NotFound;
            }
            loop.quit();
        });
        // On time-out the loop ends with local still at Unavailable.
        QTimer::singleShot(kKeychainWaitMs, &loop, &QEventLoop::quit);
        job->start();
        loop.exec();
        *outcome = local;
        done->store(true);
    });
    worker->start();
    // The worker's own timer ends its loop at 3000 ms; the extra 500 ms let it finish normally,
    // which leaves this branch for a call that blocks inside it.
    if (!worker->wait(QDeadlineTimer(kKeychainWaitMs + 500))) {
        // A hung secret service: leave its thread behind rather than block the caller.
        logOnce(QStringLiteral("Secret service did not answer; using the key file"));
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        return {};
    }
    delete worker;
    return done->load() ? *outcome : KeychainOutcome {};
}

// unreadable: a key file is there but cannot be opened (it must not be replaced then).
std::optional<QByteArray> readKeyFile(bool* unreadable = nullptr)
{
    // A FIFO or a device in its place is not read, and not replaced either.
    const TFileContent f = ReadRegularFile(KeyFilePath(), 4096);
    // Missing leaves unreadable untouched, which lets masterKey() go on to make a new key.
    if (f.status == TFileRead::Missing)
        return std::nullopt;
    if (f.status != TFileRead::Ok && f.status != TFileRead::TooLarge) {
        if (unreadable)
            *unreadable = true;
        return std::nullopt;
    }
    const QByteArray content = f.bytes.trimmed();
    if (content.startsWith(kKeyFileHeader)) {
        const auto decoded = QByteArray::fromBase64Encoding(
            content.mid(kKeyFileHeader.size()), QByteArray::AbortOnBase64DecodingErrors);
        // Strict decoding and the length test keep a partly garbled line from becoming a different
        // key.
        if (decoded && decoded.decoded.size() == kKeyLen) {
            // Someone widened the mode: narrow it again.
            QFile::setPermissions(KeyFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return decoded.decoded;
        }
    }
    // Keep a damaged key file for inspection instead of overwriting it.
    const QString aside = KeyFilePath() + QStringLiteral(".damaged");
    // QFile::rename does not overwrite, so an earlier .damaged file has to go first; just the
    // latest one is kept.
    QFile::remove(aside);
    QFile::rename(KeyFilePath(), aside);
    Log(QStringLiteral("Key file damaged; moved aside"));
    return std::nullopt;
}

bool writeKeyFile(const QByteArray& key)
{
    return WriteFileAtomic(KeyFilePath(), kKeyFileHeader + key.toBase64() + '\n', true);
}

QByteArray newKey()
{
    QByteArray key(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyLen) != 1)
        return {};
    return key;
}

// Under keyMutex. Order: a key in the secret service, else the key file, else a new key kept
// where it can be kept.
std::optional<QByteArray> masterKey()
{
    if (cachedKey)
        return cachedKey;
    const bool service = secretServiceReachable();
    KeychainResult serviceState = KeychainResult::Unavailable;
    if (service) {
        const KeychainOutcome read = runKeychainJob(false, {});
        serviceState = read.result;
        // An entry of the wrong length is ignored: serviceState stays Found, so the code below
        // turns to the key file and does not overwrite the entry.
        if (read.result == KeychainResult::Found && read.data.size() == kKeyLen) {
            cachedKey = read.data;
            cachedSource = KeySource::SecretService;
            if (QFile::exists(KeyFilePath()))
                fileKeyBeside = readKeyFile();
            return cachedKey;
        }
    }
    bool unreadable = false;
    if (auto fileKey = readKeyFile(&unreadable)) {
        cachedKey = *fileKey;
        cachedSource = KeySource::KeyFile;
        return cachedKey;
    }
    if (unreadable) {
        // A new key would leave everything the old one protected closed for good.
        logOnce(QStringLiteral("Key file cannot be read; stored secrets stay closed"));
        return std::nullopt;
    }
    const QByteArray key = newKey();
    if (key.isEmpty())
        return std::nullopt;
    // A write is tried only after the service said there is no entry. After a time-out or error an
    // entry may exist, and writing would replace the key that older values need.
    if (serviceState == KeychainResult::NotFound
        && runKeychainJob(true, key).result == KeychainResult::Found) {
        cachedKey = key;
        cachedSource = KeySource::SecretService;
        return cachedKey;
    }
    // The key is cached after it has been stored, not before; otherwise values could be protected
    // under a key that is gone after exit.
    if (!writeKeyFile(key)) {
        logOnce(QStringLiteral("Could not store the key file"));
        return std::nullopt;
    }
    cachedKey = key;
    cachedSource = KeySource::KeyFile;
    return cachedKey;
}

std::optional<QByteArray> currentKey()
{
    QMutexLocker lock(&keyMutex);
    return masterKey();
}

// The key that made a protected value, found by the key id stored with it.
std::optional<QByteArray> keyWithId(const QByteArray& id)
{
    QMutexLocker lock(&keyMutex);
    // masterKey() has to run first, since it fills fileKeyBeside. It may also create a key here,
    // whose id then does not match, and the value stays closed.
    const auto primary = masterKey();
    if (primary && keyId(*primary) == id)
        return primary;
    if (fileKeyBeside && keyId(*fileKeyBeside) == id)
        return fileKeyBeside;
    return std::nullopt;
}

struct CipherCtx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

} // namespace

QString KeyFilePath()
{
    return AppDataFolder() + QStringLiteral("zarvo.key");
}

KeySource CurrentKeySource()
{
    QMutexLocker lock(&keyMutex);
    return cachedSource;
}

void SetUseSecretService(bool use)
{
    useSecretService.store(use);
}

void ForgetCachedKey()
{
    QMutexLocker lock(&keyMutex);
    cachedKey.reset();
    fileKeyBeside.reset();
    cachedSource = KeySource::None;
}

bool IsProtectedForm(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

// An empty result for text that is not empty means failure, so callers must check before replacing
// a stored value.
QString Protect(const QString& text)
{
    if (text.isEmpty())
        return {};
    const auto key = currentKey();
    if (!key)
        return {};
    const QByteArray plain = text.toUtf8();
    // A fresh nonce per call is essential: reusing one under the same key breaks GCM. It also
    // makes equal texts give different outputs.
    QByteArray nonce(kNonceLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceLen) != 1)
        return {};
    CipherCtx ctx;
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(kTagLen, '\0');
    int len = 0;
    int fin = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key->constData());
    const auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    // The order matters: cipher, nonce length, key and nonce, then the extra data with a null
    // output, then the text; the tag exists after the final call.
    if (!ctx.p || EVP_EncryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.p, nullptr, nullptr, k, n) != 1
        || EVP_EncryptUpdate(ctx.p, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.constData()),
               int(kAad.size()))
            != 1
        || EVP_EncryptUpdate(ctx.p, reinterpret_cast<unsigned char*>(cipher.data()), &len,
               reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size()))
            != 1
        || EVP_EncryptFinal_ex(ctx.p, reinterpret_cast<unsigned char*>(cipher.data()) + len, &fin) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_GET_TAG, kTagLen, tag.data()) != 1)
        return {};
    // Key id at 0, nonce at 4, tag at 16, ciphertext from 32. For "hello" that is 37 bytes, 52
    // Base64 characters and 56 with the prefix.
    const QByteArray blob = keyId(*key) + nonce + tag + cipher;
    return kPrefix + QString::fromLatin1(blob.toBase64());
}

std::optional<QString> Unprotect(const QString& stored)
{
    if (stored.isEmpty())
        return QString();
    // Plain text is refused, not passed through; a caller that may hold unprotected values has to
    // test IsProtectedForm itself.
    if (!IsProtectedForm(stored))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.mid(kPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // 4 + 12 + 16 = 32 bytes is the least a value can hold; anything shorter would make the cuts
    // below fall short.
    if (!decoded || decoded.decoded.size() < kKeyIdLen + kNonceLen + kTagLen)
        return std::nullopt;
    const QByteArray& blob = decoded.decoded;
    const auto key = keyWithId(blob.left(kKeyIdLen));
    if (!key)
        return std::nullopt;
    const QByteArray nonce = blob.mid(kKeyIdLen, kNonceLen);
    QByteArray tag = blob.mid(kKeyIdLen + kNonceLen, kTagLen);
    const QByteArray cipher = blob.mid(kKeyIdLen + kNonceLen + kTagLen);
    CipherCtx ctx;
    QByteArray plain(cipher.size(), '\0');
    int len = 0;
    int fin = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key->constData());
    const auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    // The tag is checked by EVP_DecryptFinal_ex, so it must be set before that call. Until then
    // plain is unverified, and a failure drops it.
    if (!ctx.p || EVP_DecryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.p, nullptr, nullptr, k, n) != 1
        || EVP_DecryptUpdate(ctx.p, nullptr, &len, reinterpret_cast<const unsigned char*>(kAad.constData()),
               int(kAad.size()))
            != 1
        || EVP_DecryptUpdate(ctx.p, reinterpret_cast<unsigned char*>(plain.data()), &len,
               reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size()))
            != 1
        || EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.p, reinterpret_cast<unsigned char*>(plain.data()) + len, &fin) != 1)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

} // namespace DataProtector
