// Renders a photo page with a dozen icons to PNG files beside the test program, to look at, and
// checks that every icon and the cell below the photo painted.
#include "base/clock.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/photopage.h"
#include "pages/roundedimage.h"

#include "pages/pagestestkit.h"
#include "phototestkit.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

// A plain floor plan: rooms as outlined rectangles on a light ground.
QImage floorPlan()
{
    QImage img(1600, 900, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the ground is filled before anything is drawn over
    // it.
    img.fill(QColor(236, 232, 222));
    QPainter p(&img);
    p.setPen(QPen(QColor(60, 60, 60), 12));
    p.drawRect(40, 40, 1520, 820);
    p.drawLine(700, 40, 700, 860);
    p.drawLine(40, 450, 700, 450);
    p.drawLine(1100, 40, 1100, 500);
    p.drawLine(700, 500, 1560, 500);
    // The tinted floors stop short of the walls. The 12 pixel pen covers about 6 pixels on either
    // side of its line, so the wall at x=40 reaches to about 46, while this floor runs from 60 to
    // 679 and clears the wall at 700.
    p.fillRect(QRect(60, 60, 620, 370), QColor(214, 226, 236));
    p.fillRect(QRect(720, 520, 820, 320), QColor(226, 236, 214));
    return img;
}

class PhotoScreenshot : public PageKitFixture {
protected:
    // The page's set-up and its delayed repaints are the program's clock.
    TManualClockScope clock;
    Tree tree;
    // Set while the fixture is constructed, so the picture lookup is in place before SetUp()
    // installs the pages and before any icon is made.
    phototest::SourcePictures pictures {pagePictures};

    void SetUp() override
    {
        PageKitFixture::SetUp();
        installPages();
        TzarvoPageComponent* plan = tree.addPage(1, QStringLiteral("Ground floor"));
        plan->setIexKind(1);
        plan->setOptions(QStringLiteral("pbgicontype=2"));
        plan->setRawOptions(plan->options());
        // Hands back the new cell so that a caller can set more on it, as the rtc line does with
        // its node value.
        auto add = [&](const char* type, const char* group, const char* options, const char* name = "") {
            TzarvoPageComponent* c = Tree::addCell(plan, QString::fromLatin1(type), QString::fromLatin1(name),
                QString::fromLatin1(group), QString::fromLatin1(options));
            c->setRawOptions(c->options());
            return c;
        };
        // Thirteen cells follow, and render() asserts that many icons, so adding or removing one
        // means changing that count too. This switch stays first because render() clicks
        // icons.first().
        add("switch", "1/1/1", "posx=120,posy=230,pfgicon0=5-0-0,pfgicon1=6-0-0", "Socket");
        add("switch", "1/1/2", "posx=260,posy=230,pfgicon0=5-0-0,pfgicon1=6-0-0,pbgicon=1");
        add("dimmer", "1/1/3", "posx=120,posy=370,pfgicon0=1-0-0,pfgicon1=2-0-0");
        add("tempc", "2/1/1", "posx=80,posy=60,fontsize=110");
        add("freevalue", "2/1/2", "posx=960,posy=60,units=*s;kWh,factor=0.001,decimals=2,textalign=r");
        add("humid", "2/1/3", "posx=80,posy=120");
        add("time", "2/1/4", "posx=480,posy=880,date=0,tick=0");
        add("text", "", "posx=500,posy=560,fontsize=140", "Garden room");
        add("rgb", "", "posx=520,posy=700,RSt=3/1/1,GSt=3/1/2,BSt=3/1/3,pfgicon1=20-0-0");
        // The node value 4 pairs this cell with the id rtc4 in the block that render() pushes.
        add("rtc", "", "posx=760,posy=150", "")->setNodeValue(QStringLiteral("4"));
        add("iconrow", "", "posx=880,posy=150,nroficons=1,icon0stat=4/1/1-eq-1-i,icon0icim=12-0-0");
        add("flextext", "5/1/1", "posx=760,posy=400,sizex=200,desc=Gate: ");
        add("sendvalue", "6/1/1", "posx=640,posy=330,pfgicon1=30-0-0");
    }

    // The photo page of frame 10, showing the floor plan.
    static TzarvoPhotoPage* photoPageOf(TzarvoLayout& l)
    {
        // The id must match the one given to pageFrame() by the callers. A missing frame, page or
        // photo page gives null, which they assert on.
        TzarvoFrame* f = l.frame->getFrameById(10);
        if (!f || !f->page || !f->page->top())
            return nullptr;
        auto* p = qobject_cast<TzarvoPhotoPage*>(f->page->top()->photopage.data());
        if (p) {
            // The picture goes to both the page's bitmap and the image that shows it. render()
            // calls doLayout() after this, so that layout runs with the plan in place.
            p->FGbitmap = floorPlan();
            p->FGimage->setBitmap(p->FGbitmap);
        }
        return p;
    }

    void render(const char* name)
    {
        TzarvoLayout l(kit(), nullptr, TzarvoFrame::fromData(*pageFrame(10, 1)), tree.root.get());
        l.resize(900, 620);
        l.show();
        TzarvoPhotoPage* p = photoPageOf(l);
        ASSERT_NE(p, nullptr);
        p->doLayout(nullptr);
        // One line for each followed id, with a value that shows. For the time cell, 45296 seconds
        // are 12 h 34 min 56 s, and the 1 sent for 4/1/1 meets the icon row's condition "eq-1".
        pushStatus(QStringLiteral("S 1/1/1 1.001 1\r\nS 1/1/3 5.001 60\r\nS 2/1/1 9.001 21.5\r\n"
                                  "S 2/1/2 14.056 123456\r\nS 2/1/3 9.007 48.2\r\nS 2/1/4 10.001 45296\r\n"
                                  "S 3/1/1 5.010 200\r\nS 3/1/2 5.010 120\r\nS 3/1/3 5.010 30\r\n"
                                  "S rtc4 16.000 ")
            + QString::fromLatin1(QByteArray("iconState=0,heatCoolState=1").toBase64())
            + QStringLiteral("\r\nS 4/1/1 1.001 1\r\nS 5/1/1 16.000 open\r\n"));
        ASSERT_EQ(p->icons.size(), 13);
        // The first switch's cell in the strip below the photo.
        p->onIconClick(p->icons.first(), false);
        // The manual clock stands still until it is moved, so the delayed repaints set off by the
        // status and the click have to be run here, before the grab.
        clock.advance(350);
        const QPixmap shot = l.grab();
        const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(name);
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(file, "PNG")) << file.toStdString();

        // Each icon painted where it stands, and so did the tapped switch's cell below the photo.
        const QImage img = shot.toImage();
        for (TzarvoPhotoIcon* icon : p->icons)
            EXPECT_GE(paintedBy(l, *icon, img), 20) << icon->pc->componentType().toStdString();
        ASSERT_TRUE(p->cell);
        EXPECT_GE(paintedBy(l, *p->cell, img), 100);
    }
};

} // namespace

TEST_F(PhotoScreenshot, FloorPlanClassic)
{
    render("photo_page_classic.png");
}

TEST_F(PhotoScreenshot, FloorPlanDesignOne)
{
    // Set before render() builds its layout and still in force when that layout is destroyed,
    // since the layout is local to render().
    DesignScope d1(design, 1);
    render("photo_page_design_one.png");
}

// The page is laid out by the time it is first painted: laying it out again changes nothing.
TEST_F(PhotoScreenshot, FirstPaintIsLaidOut)
{
    // The clock is not advanced in this test: processEvents() delivers the posted events, and what
    // waits on the manual clock stays out of both pictures.
    for (int type : {0, 1}) {
        DesignScope d(design, type);
        TzarvoLayout l(kit(), nullptr, TzarvoFrame::fromData(*pageFrame(10, 1)), tree.root.get());
        TzarvoPhotoPage* p = photoPageOf(l);
        ASSERT_NE(p, nullptr);
        l.resize(900, 620);
        l.show();
        QCoreApplication::processEvents();
        const QImage first = l.grab().toImage();
        p->doLayout(nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(first == l.grab().toImage()) << "design " << type;
    }
}
