#pragma once
// The log file "log.txt": safe from any thread, written by the UI thread.
#include <QString>

void OpenLogFile(const QString& path);
void CloseLogFile();
// Appends "time - text" CR LF; nothing happens while no log file is open.
void Log(const QString& text);

// Secrets (passwords, shared keys, app tokens, relay hashes) never reach the log: every
// registered text is masked in each line. Empty texts and texts under 4 characters are ignored.
void RegisterLogSecret(const QString& secret);
