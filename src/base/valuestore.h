#pragma once
// The value store "status.zlf": last known values per account, "name=value" lines.
#include <QString>

void LoadStatusCache();
void SaveStatusCache();
// Removes every line whose name, up to its first ".", is the account number.
void PruneStatusCache(int account);

QString GetStatusValue(const QString& name);
// An empty value removes the line.
void SetStatusValue(const QString& name, const QString& value);
int GetStatusInt(const QString& name);
double GetStatusFloat(const QString& name);
void SetStatusInt(const QString& name, int value);
void SetStatusFloat(const QString& name, double value);

// The whole store, for tests: number of lines.
int StatusCacheCount();
