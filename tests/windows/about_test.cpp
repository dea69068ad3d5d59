/*
 * Checks the about window's version text, first from the function that builds it and then on the
 * shown form.
 */
#include "model/theme.h"
#include "support/englishwords.h"
#include "windows/aboutform.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(About, VersionWithoutTheBuildNumberNamingThisPlatform)
{
    const TEnglishWords words;
    // The fourth part is the build number: the text has to end in 3.12.4, with no 7 after it.
    const QString parts[4]
        = {QStringLiteral("3"), QStringLiteral("12"), QStringLiteral("4"), QStringLiteral("7")};
    const QString text = AboutVersionText(words, parts);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" 3.12.4"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Linux"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Windows")));

    const TzarvoTheme theme;
    TAboutForm form(words, theme);
    form.show();
    EXPECT_EQ(form.height(), 255);
    EXPECT_TRUE(form.Label1->text().contains(QStringLiteral("version ")));
}

} // namespace
