#pragma once
// The value store "status.zlf": last known values per account, "name=value" lines.
#include <QString>

#include <initializer_list>

// A file that is there but cannot be read (or is beyond 64 MB) leaves the store empty; it is
// kept as a numbered ".damaged" copy first, or, when that fails, never written over.
void LoadStatusCache();
void SaveStatusCache();
// Why the last load found the file unreadable, as logged; empty when it was fine or missing.
QString StatusCacheLoadProblem();
// Removes every line whose name, up to its first ".", is the account number.
void PruneStatusCache(int account);
// Removes every line of the account whose name ends in one of the suffixes (compared without
// case, as names are): one pass over the store, whatever the number of names.
void ClearStatusValues(int account, std::initializer_list<const char*> suffixes);

QString GetStatusValue(const QString& name);
// An empty value removes the line.
void SetStatusValue(const QString& name, const QString& value);
int GetStatusInt(const QString& name);
double GetStatusFloat(const QString& name);
void SetStatusInt(const QString& name, int value);
void SetStatusFloat(const QString& name, double value);

// The whole store, for tests: number of lines.
int StatusCacheCount();
