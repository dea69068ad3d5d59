// The window tests read the English table, as a user with an English system sees the windows.
#include "base/languages.h"

#include <gtest/gtest.h>

namespace {

class EnglishTexts : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(LoadLanguage(QStringLiteral("en"))); }
};

[[maybe_unused]] ::testing::Environment* const kEnglish
    = ::testing::AddGlobalTestEnvironment(new EnglishTexts);

} // namespace
