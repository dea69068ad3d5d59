#pragma once
// Per-user folders, install identity, version, atomic file writes and desktop helpers.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// QStandardPaths::GenericDataLocation + "/zarvo/", created when missing; ends with "/".
QString AppDataFolder();
// The folder of the program file, ending with "/".
QString ExeFolder();
// The install id: a GUID kept in the file "RegID" (mode 0600) in the per-user folder.
QString GetInstallID();
QString RandomLetters(int n);
QString DefaultDeviceName();
// major, minor, release, build as decimal texts.
void GetAppVersion(QString parts[4]);

// Writes the whole file through a temporary file and a rename, so a crash or a full disk never
// leaves a half-written file. privateFile: mode 0600. False when anything failed (the old
// file then stays as it was).
bool WriteFileAtomic(const QString& path, const QByteArray& data, bool privateFile = false);

// Reading a file of ours. Only a regular file is read (also through a link): a FIFO, a device
// or a socket in its place is refused without waiting on it, and no more than maxBytes are
// read whatever size the file claims.
enum class TFileRead { Ok, Missing, NotRegular, TooLarge, Failed };
struct TFileContent {
    TFileRead status = TFileRead::Missing;
    QByteArray bytes; // only with Ok
    QString error; // why, for the log; empty with Ok and Missing
    bool ok() const { return status == TFileRead::Ok; }
};
TFileContent ReadRegularFile(const QString& path, qint64 maxBytes);
// Opens a regular file for appending (created when missing, mode 0644 less the umask); -1 for
// anything else, never waiting on a FIFO. The descriptor belongs to the caller.
int OpenRegularFileForAppend(const QString& path);

class IzarvoDesktop;

// Opens http and https links only; anything else (local files, programs) is refused and logged.
void OpenLink(IzarvoDesktop& desktop, const QString& text);
// The address OpenLink opens: "http://" put in front of a text without http/https; nullopt
// for an "open ..." text and anything that is no http or https address with a host.
std::optional<QUrl> LinkToOpen(const QString& text);
// The file a named sound is played from: ExeFolder + "Sounds/" + base name + ".wav"; only the
// base name of the text counts; empty when nothing is left.
QString SoundFilePath(const QString& name);
// Creates or deletes the marker file "GPXF" in the per-user folder.
void SetGraphicsFixMarker(bool on);
// The marker file is there: the next start renders in software.
bool GraphicsFixMarkerSet();
