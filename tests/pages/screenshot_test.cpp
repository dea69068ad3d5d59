// Renders a small two-frame configuration to PNG files beside the test program, to look at, and
// checks that both frames and each of their cells painted.
#include "base/clock.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pageframework.h"

#include "pages/pagestestkit.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QSet>

#include <memory>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

class Screenshot : public PageKitFixture {
protected:
    // The pages' delayed set-up is the program's clock.
    TManualClockScope clock;
    Tree tree;
    void SetUp() override
    {
        PageKitFixture::SetUp();
        installPages();
        TzarvoPageComponent* home = tree.addPage(1, QStringLiteral("Home"));
        Tree::addCell(home, "groupheader", "Living room");
        Tree::addCell(home, "switch", "Ceiling light", "1/1/1");
        Tree::addCell(home, "dimmer", "Reading lamp", "1/1/2");
        Tree::addCell(home, "tempc", "Temperature", "2/1/1");
        Tree::addCell(home, "subpage", "Garden", QString(), QString(), "2");
        TzarvoPageComponent* garden = tree.addPage(2, QStringLiteral("Garden"));
        Tree::addCell(garden, "switch", "Pond pump", "3/1/1");
        Tree::addCell(garden, "sendvalue", "All off", "3/1/2");
    }
    // The two frames, shown.
    std::unique_ptr<TzarvoLayout> showLayout()
    {
        auto root = container("h", 1, 11);
        root->childeren.push_back(pageFrame(10, 1, 11, "x", 360));
        root->childeren.push_back(pageFrame(11, 2));
        auto l
            = std::make_unique<TzarvoLayout>(kit(), nullptr, TzarvoFrame::fromData(*root), tree.root.get());
        l->resize(800, 480);
        l->show();
        return l;
    }
    void render(const char* name)
    {
        auto l = showLayout();
        clock.advance(350); // the pages' delayed set-up
        const QPixmap shot = l->grab();
        const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();
        // Both frames painted their page: text and pictures give many colours, an empty or
        // unpainted frame one or two.
        const QImage img = shot.toImage();
        EXPECT_GE(coloursIn(img, QRect(0, 0, 360, img.height())), 16) << "left frame";
        EXPECT_GE(coloursIn(img, QRect(360, 0, img.width() - 360, img.height())), 16) << "right frame";
        // Each cell painted where it stands: the page without it differs there.
        int cells = 0;
        for (TzarvoListPage* page : l->findChildren<TzarvoListPage*>()) {
            for (TzarvoBaseCell* cell : page->cells) {
                // The second design's title row over each page is not one of the page's cells.
                if (cell->pagecomponent->componentType() == QLatin1String("page"))
                    continue;
                EXPECT_GE(paintedBy(*l, *cell, img), 100) << cell->pagecomponent->name().toStdString();
                ++cells;
            }
        }
        EXPECT_EQ(cells, 7);
    }
    static int coloursIn(const QImage& img, const QRect& r)
    {
        QSet<QRgb> seen;
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2)
                seen.insert(img.pixel(x, y));
        return int(seen.size());
    }
};

} // namespace

TEST_F(Screenshot, TwoFramesClassic)
{
    render("pages_two_frames_classic.png");
}

TEST_F(Screenshot, TwoFramesDesignOne)
{
    DesignScope d1(design, 1);
    render("pages_two_frames_design1.png");
}

// What the first paint shows is the finished page: the pages' delayed initialisation, a moment
// later, changes nothing that can be seen.
TEST_F(Screenshot, FirstPaintIsTheFinishedPage)
{
    for (int type : {0, 1}) {
        DesignScope d(design, type);
        auto l = showLayout();
        QCoreApplication::processEvents();
        const QImage first = l->grab().toImage();
        clock.advance(350);
        const QImage settled = l->grab().toImage();
        EXPECT_TRUE(first == settled) << "design " << type;
    }
}
