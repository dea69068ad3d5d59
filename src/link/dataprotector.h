#pragma once
// Per-user protection of stored secrets (account credentials, app token, PIN): AES-256-GCM
// under a random master key that lives in the desktop's secret service when one answers, else
// in a 0600 key file in the per-user folder.
#include <QByteArray>
#include <QString>

#include <optional>

namespace DataProtector {

// The protected form of text: "zp1:" and Base64 (ASCII only). The empty text stays empty.
QString Protect(const QString& text);
// The text back; nullopt when the form is damaged or was made under another master key.
std::optional<QString> Unprotect(const QString& stored);
// Whether stored looks like the output of Protect (it may still fail to open).
bool IsProtectedForm(const QString& stored);

// Where the master key comes from.
enum class KeySource { None, SecretService, KeyFile };
KeySource CurrentKeySource();
// The key file's path (per-user folder + "zarvo.key").
QString KeyFilePath();

// Whether the secret service is tried at all (on by default; tests switch it off).
void SetUseSecretService(bool use);
// Forgets the cached master key, so the next call loads it again (tests).
void ForgetCachedKey();

} // namespace DataProtector
