// The camera frame, the camera cell and the shared full-screen window: options, layouts,
// sequence timing, selection, the cell's height, and every way out of full screen.
#include "base/clock.h"
#include "base/modulestate.h"
#include "media/cameracell.h"
#include "media/cameraframe.h"
#include "media/camerafullscreen.h"
#include "media/camerastreams.h"
#include "media/cameraview.h"
#include "media/mediacells.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/cellfactory.h"
#include "pages/design.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using testutil::hex;

// The members are built in the order they stand, so the controller exists before the page kit that
// takes it, and they go in reverse. Frames that a test body makes as locals are gone before these
// members are.
class Frame : public ::testing::Test {
protected:
    void SetUp() override { pk.design.setDesign(0, 1, false, nullptr); }
    void TearDown() override { pk.design.setDesign(1, 1, false, nullptr); }
    TFakeController door;
    TTestPageKit pk {door};
    std::shared_ptr<TCameraStreams> streams = TCameraStreams::Create();
};

} // namespace

// The expected list holds one rectangle per camera, and an empty QRect marks a camera that is not
// shown. Cameras 5 and 6 of the last row therefore still need an entry, although a quad has places
// for four.
TEST(CameraFrameLayout, SingleSequenceQuadAndSelection)
{
    const QRect a(10, 10, 400, 300);
    struct Case {
        // selected and seq count from 1, and -1 means no selection. Selected 3 fills the third
        // rectangle. The sequence number matters only for view type 2: with seq 2, type 1 still
        // shows camera 1, while type 2 shows camera 2.
        int viewType, count, selected, seq;
        std::vector<QRect> rects;
    };
    const Case cases[] = {
        {1, 1, -1, 1, {a}},
        {1, 3, -1, 2, {a, QRect(), QRect()}},
        {2, 3, -1, 2, {QRect(), a, QRect()}},
        {4, 4, -1, 1,
            {QRect(10, 10, 200, 150), QRect(210, 10, 200, 150), QRect(10, 160, 200, 150),
                QRect(210, 160, 200, 150)}},
        {4, 4, 3, 1, {QRect(), QRect(), a, QRect()}},
        {4, 6, -1, 1,
            {QRect(10, 10, 200, 150), QRect(210, 10, 200, 150), QRect(10, 160, 200, 150),
                QRect(210, 160, 200, 150), QRect(), QRect()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraFrameLayout(c.viewType, c.count, c.selected, c.seq, a), c.rects)
            << c.viewType << "/" << c.count << "/" << c.selected;
    // Odd sizes leave no pixel out.
    const auto odd = CameraFrameLayout(4, 4, -1, 1, QRect(0, 0, 101, 51));
    // Halving 101 x 51 gives 50 and 25. The last quarter takes the remainder, 51 x 26, so that it
    // ends exactly at the frame's edge: 50 + 51 = 101 and 25 + 26 = 51.
    EXPECT_EQ(odd[3], QRect(50, 25, 51, 26));
}

// One option string feeds both cameras. A CAM02 key goes to camera 2, while a key without a number
// reaches camera 1 alone: camera 2 keeps its warning and its neverZCS of false although noWarning
// and ZCS=0 are given. Addresses and the login are written as hex, so a comma or an equals sign in
// them cannot split the list.
TEST_F(Frame, CameraOptionsReachTheirViewsInOrder)
{
    TCameraFrame f(pk.cells(), streams);
    // The count must come before the keys of camera 2.
    f.setExtra(QStringLiteral("SCC=2,CAM02url=%1,CAM01url=%2,username=%3,password=%4,size=640x480,refresh=0,"
                              "pan-min=-50,tilt-max=bad,ZCS=0,tilt-inv=1,noWarning=,forceUDP=1,demonr=x,"
                              "CAM02rtspurl=%5,CAM02forceUDP=0,CAMxxurl=%6,ptz-method=POST")
                   .arg(hex("http://cam2"), hex("http://cam1"), hex("us\xc3\xa9r"), hex("pw"),
                       hex("rtsp://cam2/s"), hex("http://nobody")));
    ASSERT_EQ(f.count(), 2);
    TCameraView* c1 = f.getCamera(1);
    TCameraView* c2 = f.getCamera(2);
    EXPECT_EQ(c1->FURL, QStringLiteral("http://cam1"));
    EXPECT_EQ(c2->FURL, QStringLiteral("http://cam2"));
    // The hex stands for UTF-8 bytes, so the two bytes c3 a9 must come back as one letter.
    EXPECT_EQ(c1->username(), QString::fromUtf8("us\xc3\xa9r"));
    EXPECT_EQ(c1->csize(), QSize(640, 480));
    EXPECT_DOUBLE_EQ(c1->refreshtime(), 1); // never a period of 0
    EXPECT_DOUBLE_EQ(c1->minpan, -50);
    // A value that is no number does not end the reading of the list: tilt-max=bad leaves the
    // limit at 100, and the keys after it still take effect.
    EXPECT_DOUBLE_EQ(c1->maxtilt, 100);
    EXPECT_TRUE(c1->neverZCS);
    EXPECT_TRUE(c1->tiltInv);
    EXPECT_FALSE(c1->warning);
    // forceUDP is the reverse of rtsptcp: 1 turns TCP off for camera 1, and 0 leaves it on for
    // camera 2.
    EXPECT_FALSE(c1->rtsptcp);
    EXPECT_EQ(c1->demonr, 0);
    EXPECT_EQ(c1->ptzmethod, QStringLiteral("POST"));
    EXPECT_TRUE(c2->isRTSP);
    EXPECT_TRUE(c2->rtsptcp);
    EXPECT_TRUE(c2->warning);
    EXPECT_FALSE(c2->neverZCS);
    // Camera numbers start at 1. A number outside 1 to count() gives a null pointer, so a caller
    // with an unchecked number has to test for it.
    EXPECT_EQ(f.getCamera(3), nullptr);
    EXPECT_EQ(f.getCamera(0), nullptr);

    // The other order: camera 2 does not exist yet when its address is read.
    TCameraFrame g(pk.cells(), streams);
    g.setExtra(QStringLiteral("CAM02url=%1,SCC=2").arg(hex("http://cam2")));
    ASSERT_EQ(g.count(), 2);
    // The address is dropped, not held back for later: the view that SCC=2 then makes starts
    // without one.
    EXPECT_TRUE(g.getCamera(2)->FURL.isEmpty());

    // Counts are held to 1..16; a count that is no number changes nothing.
    g.setExtra(QStringLiteral("SCC=500"));
    EXPECT_EQ(g.count(), kMaxCameras);
    g.setExtra(QStringLiteral("SCC=0"));
    EXPECT_EQ(g.count(), 1);
    g.setExtra(QStringLiteral("SCC=two"));
    EXPECT_EQ(g.count(), 1);
}

TEST_F(Frame, QuadWithSelectionFillsTheFrameWithOneCamera)
{
    TCameraFrame f(pk.cells(), streams);
    // A margin of 10 on each side leaves 400 x 300 of this size, so each quarter is 200 x 150 and
    // camera 2 starts at x = 10 + 200 = 210.
    f.resize(420, 320);
    f.show();
    // QUAD=1 brings the count to four without an SCC key, and CSEL=1 is what allows a view to be
    // selected.
    f.setExtra(QStringLiteral("QUAD=1,CSEL=1"));
    ASSERT_EQ(f.count(), 4);
    EXPECT_EQ(f.viewType, 4);
    EXPECT_EQ(f.shownCameras(), (std::vector<int> {1, 2, 3, 4}));
    EXPECT_EQ(f.getCamera(2)->geometry(), QRect(210, 10, 200, 150));
    TCameraView* three = f.getCamera(3);
    EXPECT_TRUE(three->allowselect);
    // SelectCam works as a switch: the first call gives camera 3 the whole area inside the margin,
    // and the second call on the same view brings the quad back.
    three->SelectCam();
    EXPECT_EQ(f.shownCameras(), (std::vector<int> {3}));
    EXPECT_EQ(three->geometry(), QRect(10, 10, 400, 300));
    three->SelectCam();
    EXPECT_EQ(f.shownCameras(), (std::vector<int> {1, 2, 3, 4}));
    // Options applied again start from a single view unless they say otherwise.
    f.setExtra(QString());
    EXPECT_EQ(f.viewType, 1);
    EXPECT_EQ(f.shownCameras(), (std::vector<int> {1}));
}

// Clicks given to the window, over pictures on show: they reach the view under them and the
// select icon over its picture.
TEST_F(Frame, ClicksOverAPictureReachTheViewAndItsSelectIcon)
{
    // Declared before the frame and so destroyed after it. Time moves only where the test advances
    // it, which keeps the waits below exact.
    TManualClockScope clock;
    TCameraFrame f(pk.cells(), streams);
    f.resize(420, 320);
    f.setExtra(QStringLiteral("QUAD=1,CSEL=1"));
    f.show();
    // The clicks go to the native window, which has to exist and be on the screen before Qt can
    // pass them on to the widget under the point.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int i = 1; i <= 4; ++i)
        f.getCamera(i)->onFrame(picture);
    // Delivers events still in the queue, so that nothing the pictures posted is left waiting when
    // the click comes.
    QCoreApplication::sendPostedEvents();
    TCameraView* two = f.getCamera(2);
    EXPECT_FALSE(two->controlsShown());
    // The frame is itself the top-level window, so a view's geometry in the frame is also its
    // position in window coordinates.
    const QPoint middle = two->geometry().center();
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, middle);
    // The controls are looked for only after a full second on the clock. The test thus allows a
    // delay after the click but does not fix its length.
    clock.advance(1000);
    ASSERT_TRUE(two->controlsShown());
    clock.advance(1000);
    QWidget* icon = two->selectIcon();
    ASSERT_TRUE(icon->isVisible());
    // The icon's centre is translated to the frame because the click is again given to the window.
    // If the picture lay over the icon, the picture would get the click and the selection below
    // would fail.
    QTest::mouseClick(f.windowHandle(), Qt::LeftButton, {}, icon->mapTo(&f, icon->rect().center()));
    EXPECT_EQ(f.shownCameras(), (std::vector<int> {2}));
}

TEST_F(Frame, SequenceShowsEachCameraInTurnOnTheClock)
{
    TManualClockScope clock;
    TCameraFrame f(pk.cells(), streams);
    f.resize(400, 300);
    f.show();
    f.setExtra(QStringLiteral("SEQ=5,SCC=3"));
    EXPECT_EQ(f.shownCameras(), (std::vector<int> {1}));
    // The first change within the timer's first 3 s, then every 5 s.
    const std::pair<int, int> steps[] = {{2999, 1}, {1, 2}, {4999, 2}, {1, 3}, {5000, 1}, {5000, 2}};
    // Each step advances the clock and names the camera expected then. In total time: camera 1 at
    // 2999 ms, 2 at 3000, still 2 at 7999, 3 at 8000, back to 1 at 13000 and 2 at 18000. The steps
    // of 2999 and 4999 catch a change that comes a millisecond early.
    for (const auto& [ms, cam] : steps) {
        clock.advance(ms);
        EXPECT_EQ(f.shownCameras(), (std::vector<int> {cam})) << "after " << clock.clock().elapsedMs();
    }
    // A period of 0 becomes 1 s, not a busy timer.
    f.setExtra(QStringLiteral("SEQ=0,SCC=3"));
    EXPECT_DOUBLE_EQ(f.seqTime, 1);
    // Three cameras without a SEQ key are no sequence, so applying these options must also stop
    // the timer that the earlier ones started.
    f.setExtra(QStringLiteral("SCC=3"));
    EXPECT_FALSE(f.sequenceTimer()->isActive());
}

TEST_F(Frame, FullScreenIsLeftByEscapeCloseButtonAndTheSystem)
{
    // Declared before the home widget, which owns the frame, so the window outlives the frame that
    // holds a pointer to it through the kit.
    TCameraFullScreenForm form(pk.words);
    TzarvoCellKit kit = pk.cells();
    kit.fullScreen = &form;
    QWidget home;
    home.resize(500, 400);
    auto* f = new TCameraFrame(kit, streams, &home);
    f->setGeometry(0, 0, 420, 320);
    f->setExtra(QStringLiteral("QUAD=1"));
    home.show();
    enum class Way { Escape, CloseButton, SystemLeaves, ExitProc };
    // The same frame and window go through all four ways, so each round also proves that full
    // screen can be entered again after the way before it.
    for (Way way : {Way::Escape, Way::CloseButton, Way::SystemLeaves, Way::ExitProc}) {
        f->MouseDblClick();
        ASSERT_TRUE(f->fulls);
        EXPECT_EQ(form.owner(), f);
        ASSERT_TRUE(form.canExit());
        EXPECT_TRUE(form.isVisible());
        // In full screen the views become children of the window. Every way out has to give them
        // back to the frame, which is checked after the switch.
        EXPECT_EQ(f->getCamera(1)->parentWidget(), &form);
        // Measured from the window's own rectangle with the margin of 10, so the check holds on a
        // screen of any size.
        EXPECT_EQ(
            f->getCamera(4)->geometry().bottomRight(), form.rect().adjusted(10, 10, -10, -10).bottomRight());
        switch (way) {
        case Way::Escape:
            QTest::keyClick(&form, Qt::Key_Escape);
            break;
        case Way::CloseButton:
            QTest::mouseClick(form.closeButton(), Qt::LeftButton);
            break;
        case Way::SystemLeaves:
            // Only the window state changes here, with no call to the window's own exit. The
            // window has to notice the change and run the same way out.
            form.setWindowState(Qt::WindowNoState);
            break;
        case Way::ExitProc:
            form.exitFullScreen();
            break;
        }
        // All ways must end alike: flag cleared, no owner, window hidden, views back in the frame
        // and laid out for its 420 x 320 again.
        EXPECT_FALSE(f->fulls) << int(way);
        EXPECT_EQ(form.owner(), nullptr) << int(way);
        EXPECT_FALSE(form.canExit()) << int(way);
        EXPECT_FALSE(form.isVisible()) << int(way);
        EXPECT_EQ(f->getCamera(1)->parentWidget(), f) << int(way);
        EXPECT_EQ(f->getCamera(2)->geometry(), QRect(210, 10, 200, 150)) << int(way);
    }
}

TEST_F(Frame, AFrameFreedInFullScreenLeavesItFirst)
{
    TCameraFullScreenForm form(pk.words);
    TzarvoCellKit kit = pk.cells();
    kit.fullScreen = &form;
    auto f = std::make_unique<TCameraFrame>(kit, streams);
    f->MouseDblClick();
    ASSERT_EQ(form.owner(), f.get());
    // At this moment the views are children of the window, so Qt would not delete them along with
    // the frame's children. The frame's destructor has to leave full screen itself.
    f.reset();
    EXPECT_EQ(form.owner(), nullptr);
    EXPECT_FALSE(form.canExit());
    EXPECT_FALSE(form.isVisible());
    // The window sees no children of the freed frame left behind.
    EXPECT_TRUE(form.findChildren<TCameraView*>().isEmpty());

    // Another panel (a chart later) takes the window: the frame shown before leaves first.
    TCameraFrame a(kit, streams), b(kit, streams);
    a.MouseDblClick();
    QObject chart;
    bool chartLeft = false;
    // The owner can be any QObject. Its first callback is its way out: exitFullScreen runs it, and
    // it hands the window back by calling leave with the same owner. Entering while frame a still
    // has the window makes a leave first.
    form.enter(&chart,
        [&] {
            chartLeft = true;
            form.leave(&chart);
        },
        {});
    EXPECT_FALSE(a.fulls);
    EXPECT_EQ(form.owner(), &chart);
    form.exitFullScreen();
    EXPECT_TRUE(chartLeft);
    EXPECT_EQ(form.owner(), nullptr);
}

TEST(CameraCellHeight, FollowsThePictureAndTheTitle)
{
    struct Case {
        double w, ratio;
        int extra;
        bool name, d1;
        double scale;
        bool create;
        double height;
    };
    // Without a name, width 400 gives (400 - 20) * 0.75 + 20 = 305. A name adds 30, and the extra
    // 90 is added on top: 335 + 90 = 425. Width 2000 would give 1505 and is held to 1000, and
    // width 10 would give 12.5 and is raised to 44. With create set, even the wide cell gives 44.
    const Case cases[] = {
        {400, 0.75, 0, false, false, 1, false, 305},
        {400, 0.75, 0, true, false, 1, false, 335},
        {400, 0.75, 0, false, true, 1.5, false, 365},
        {400, 0.75, 90, true, false, 1, false, 425},
        {2000, 0.75, 0, false, false, 1, false, 1000},
        {2000, 0.75, 0, false, false, 1, true, 44},
        {10, 0.75, 0, false, false, 1, false, 44},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(
            CameraCellHeight(c.w, c.ratio, c.extra, c.name, c.d1, c.scale, c.create).height, c.height)
            << c.w << " " << c.ratio << " " << c.name << c.d1 << c.create;
}

TEST_F(Frame, TheFactoryMakesCameraCellsThatConnectAndIntercomsThatHide)
{
    // Has to come before CreateCellFor, since this is what makes the camera cells known to the
    // factory.
    RegisterMediaCells(pk.parts, streams);
    // The picture's aspect comes from the "size" option.
    auto node = [](const QString& name, const QString& extra) {
        auto pc = std::make_unique<TzarvoPageComponent>();
        pc->setComponentType(QStringLiteral("camera"));
        pc->setName(name);
        pc->setOptions(extra);
        pc->Init();
        return pc;
    };
    auto cam = node(QStringLiteral("Door"), QStringLiteral("demonr=1,size=320x240"));
    std::unique_ptr<TzarvoBaseCell> cell(CreateCellFor(pk.kit, nullptr, cam.get(), false, 0));
    // The class name is checked before the static_cast below, which would not notice a cell of
    // another type.
    ASSERT_STREQ(cell->metaObject()->className(), "TzarvoCameraCell");
    auto* cc = static_cast<TzarvoCameraCell*>(cell.get());
    ASSERT_NE(cc->cameraFrame, nullptr);
    EXPECT_EQ(cc->cameraFrame->getCamera(1)->demonr, 1);
    // Only the width is set here, and doLayout finds the height from it. The ratio 240 / 320 =
    // 0.75 makes the picture 380 x 285, and with 20 of margin and 30 for the name the cell is 335
    // high. The frame starts at y = 10 + 30 = 40.
    cell->resize(400, cell->height());
    cell->doLayout(nullptr);
    EXPECT_EQ(cell->height(), 335);
    EXPECT_EQ(cc->cameraFrame->geometry(), QRect(10, 40, 380, 285));
    // The factory connected it: the demo stand-in plays.
    EXPECT_FALSE(cc->cameraFrame->getCamera(1)->firstConnect);

    // A camera component without options has no camera to show, so the cell makes no frame and
    // hides itself.
    auto intercom = node(QStringLiteral("Bell"), QString());
    std::unique_ptr<TzarvoBaseCell> bell(CreateCellFor(pk.kit, nullptr, intercom.get(), false, 0));
    auto* bc = static_cast<TzarvoCameraCell*>(bell.get());
    EXPECT_TRUE(bc->onlyintercom);
    EXPECT_EQ(bc->cameraFrame, nullptr);
    EXPECT_TRUE(bell->isHidden());
    // These calls have no results to check: they must simply return when there is no camera frame
    // behind the cell.
    bc->Connect();
    bc->willHide();
    bc->didShow();
}
