#pragma once
// Files of ours that could not be read are kept as evidence before anything writes over them,
// and the temporary files of a save that a kill cut short are cleared away.
#include <QString>

#include <optional>

// Copies at most: the first ones are never replaced (the earliest evidence), the last slot
// holds the newest.
inline constexpr int kMaxDamagedCopies = 5;

// Keeps the file at path beside it under the first free name of "<path>.damaged",
// "<path>.damaged.2" ... "<path>.damaged.5", byte for byte, also when this process may not read
// it (a second name for the same file). A file already kept under one of the names is not kept
// twice. The file itself stays where it is. Returns the name it is kept under, or nullopt.
std::optional<QString> KeepDamagedCopy(const QString& path);

// Removes what an atomic write left behind in folder when it was cut short ("<name>.tmpXXXXXX").
// Returns how many were removed.
int RemoveLeftoverTempFiles(const QString& folder);
