// The three demos in a German locale: every number a page shows uses the user's decimal mark.
#include "base/languages.h"
#include "model/pagecomponent.h"
#include "pages/cellparts.h"
#include "pages/layout.h"
#include "pages/zlabel.h"
#include "support/demoprogram.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>

namespace {

class DemoNumbers : public TDemoProgram<int> {
protected:
    QLocale before;

    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        startDemo(GetParam());
    }
    void TearDown() override
    {
        TDemoProgram::TearDown();
        QLocale::setDefault(before);
    }
};

TEST_P(DemoNumbers, EveryPageWritesNumbersWithTheUsersDecimalMark)
{
    // A number with a point between digits that is not part of a date, a time or an address.
    static const QRegularExpression pointed(QStringLiteral(R"((?<![\d.])\d+\.\d+(?![\d.]))"));
    TzarvoPageComponent* section = mivo->basePage ? mivo->basePage->getSection(0) : nullptr;
    ASSERT_TRUE(section);
    QStringList wrong;
    for (int i = 0; i < section->childCount(); ++i) {
        TzarvoPageComponent* page = section->child(i);
        mivo->layout->GotoPageNr(page->nodeValue().toInt());
        // The page's values arrive from the demo device.
        for (int t = 0; t < 8; ++t)
            clock.advance(500);
        QStringList texts;
        for (QLabel* l : form->findChildren<QLabel*>())
            if (l->isVisible())
                texts << l->text();
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
            if (b->isVisible())
                texts << b->text();
        for (TzLabel* l : form->findChildren<TzLabel*>())
            if (l->isVisible())
                texts << l->text();
        for (TzPartHost* h : form->findChildren<TzPartHost*>())
            for (TzPart* part : h->parts())
                if (auto* l = dynamic_cast<TzCellLabel*>(part); l && l->isVisible())
                    texts << l->text();
        for (const QString& t : texts)
            if (pointed.match(t).hasMatch())
                wrong << page->name() + QStringLiteral(": ") + t;
    }
    wrong.removeDuplicates();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoNumbers, ::testing::Values(1, 2, 3));

} // namespace
