#pragma once
// The program's languages with the built-in English table loaded, as a user with an English
// system sees the windows (keys such as "WindNNW" or "ScreenCleanText" differ from their texts).
#include "base/languages.h"

struct TEnglishWords : TzarvoLanguages {
    TEnglishWords() { load(QStringLiteral("en")); }
};
