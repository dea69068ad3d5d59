// Texts measured on renders, in the classic design and in every colour scheme of design one: the
// dialog box, the page header and the list cells each keep their texts at 4.5:1 or more against
// what lies behind them.
#include "app/dialoggeometry.h"
#include "app/dialoglayer.h"
#include "base/clock.h"
#include "base/colors.h"
#include "cells/cellclasses.h"
#include "controller/mivofakes.h"
#include "pages/basecell.h"
#include "pages/cellfactory.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pageframework.h"
#include "pages/pageheader.h"
#include "pages/pagestestkit.h"
#include "support/testutil.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

struct Look {
    int design;
    int scheme;
};
constexpr Look kLooks[] = {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}};

std::string lookName(const Look& l)
{
    return l.design == 1 ? "design one, scheme " + std::to_string(l.scheme) : std::string("classic");
}

struct Measured {
    double ratio = 1;
    TAlphaColor text = 0, background = 0;
    bool hasText = false;
};

// The background is the most frequent colour of the area; the text its pixel of highest
// contrast to that (the core of a glyph; its smoothed edges lie in between).
Measured measure(const QImage& img, const QRect& area)
{
    const QRect r = area.intersected(img.rect());
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[img.pixel(x, y) | 0xff000000u];
    Measured m;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            m.background = it.key();
        }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = ContrastRatio(it.key(), m.background);
        if (c > m.ratio) {
            m.ratio = c;
            m.text = it.key();
        }
    }
    m.hasText = m.ratio > 1.5;
    return m;
}

void expectReadable(const QImage& img, const QRect& area, const std::string& what)
{
    const Measured m = measure(img, area);
    EXPECT_TRUE(m.hasText) << what << ": no text found";
    EXPECT_GE(m.ratio, kReadableContrast)
        << what << std::hex << ": text " << m.text << " on " << m.background;
}

class ReadableLooks : public MivoFixture {
protected:
    Tree tree;
    int oldType = 0, oldScheme = 0;
    void SetUp() override
    {
        MivoFixture::SetUp();
        oldType = getDesignType();
        oldScheme = getColorScheme();
        InstallPageFramework();
        RegisterDeviceCells();
        TzarvoPageComponent* home = tree.addPage(1, QStringLiteral("Home"));
        Tree::addCell(home, "groupheader", "Living room");
        Tree::addCell(home, "switch", "Ceiling light", "1/1/1");
        Tree::addCell(home, "dimmer", "Reading lamp", "1/1/2");
        Tree::addCell(home, "subpage", "Garden", QString(), QString(), "2");
        tree.addPage(2, QStringLiteral("Garden"));
    }
    void TearDown() override
    {
        setDesign(oldType, oldScheme, false, false);
        MivoFixture::TearDown();
    }
};

} // namespace

TEST_F(ReadableLooks, HeaderAndListCells)
{
    for (const Look& look : kLooks) {
        SCOPED_TRACE(lookName(look));
        setDesign(look.design, look.scheme, false, false);
        TManualClockScope time;
        auto root = pageFrame(10, 1);
        TzarvoLayout layout(nullptr, TzarvoFrame::fromData(*root), tree.root.get());
        layout.resize(480, 480);
        layout.show();
        QCoreApplication::processEvents();
        time.advance(300); // the page's delayed initialisation
        const QImage shot = layout.grab().toImage();

        const auto headers = layout.findChildren<TzarvoPageHeader*>();
        ASSERT_FALSE(headers.isEmpty());
        for (TzarvoPageHeader* h : headers) {
            if (!h->isVisible())
                continue;
            const QRect r(h->nameLabel->mapTo(&layout, QPoint(0, 0)), h->nameLabel->size());
            expectReadable(shot, r, "title \"" + h->nameLabel->text().toStdString() + "\"");
        }
        int cells = 0;
        for (TzarvoBaseCell* c : layout.findChildren<TzarvoBaseCell*>()) {
            if (!c->isVisible() || !c->pagecomponent || c->pagecomponent->name().isEmpty())
                continue;
            for (TzCellLabel* l : {c->leftLabel.get(), c->rightLabel.get()}) {
                if (!l || !l->isVisible() || l->text().trimmed().isEmpty())
                    continue;
                const QRect r(c->mapTo(&layout, l->geometry().topLeft()), l->geometry().size());
                expectReadable(shot, r, "cell text \"" + l->text().toStdString() + "\"");
                ++cells;
            }
        }
        EXPECT_GE(cells, 3);
    }
}

TEST_F(ReadableLooks, PinDialog)
{
    for (const Look& look : kLooks) {
        SCOPED_TRACE(lookName(look));
        setDesign(look.design, look.scheme, false, false);
        QWidget window;
        window.resize(600, 600);
        auto* layer = new TDialogLayer(&window);
        layer->setGeometry(window.rect());
        layer->windowSize = [&window] { return window.size(); };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        layer->showPopupEx("", "Authentication required", "PIN", "Cancel", "OK", nullptr, nullptr, true, "1");
        layer->edit()->setText("12");
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage();
        auto at = [&window](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        expectReadable(shot, at(layer->label1()), "title");
        expectReadable(shot, at(layer->label2()), "second text");
        expectReadable(shot, at(layer->edit()).adjusted(2, 2, -2, -2), "entry");
        expectReadable(shot, at(layer->button1()).adjusted(4, 4, -4, -4), "first button");
        expectReadable(shot, at(layer->button2()).adjusted(4, 4, -4, -4), "second button");
        for (int k = 0; k < dialoggeometry::kPadKeys; ++k)
            expectReadable(shot, at(layer->padKey(k)), "pad key " + std::to_string(k));
        // The entry field itself stands out from the box only as much as it likes, but its box
        // and the dialog's box belong to one scheme: both light or both dark.
        const Measured box = measure(shot, at(layer->box()));
        const Measured entry = measure(shot, at(layer->edit()).adjusted(2, 2, -2, -2));
        EXPECT_EQ(RelativeLuminance(box.background) > 0.4, RelativeLuminance(entry.background) > 0.4)
            << std::hex << box.background << " / " << entry.background;
    }
}
