// The showcase pages of the cameras, built by the pages as the program builds them, against
// loopback sources: every camera shows live pictures, the intercom shows nothing, the photo
// page's camera icons embed their frames.
#include "cameratestkit.h"
#include "controller/profileparser.h"
#include "media/cameracell.h"
#include "media/cameraframe.h"
#include "media/camerastreams.h"
#include "media/cameraview.h"
#include "media/mediacells.h"
#include "model/pagecomponent.h"
#include "pages/listpage.h"
#include "pages/pageframework.h"
#include "pages/photoicon.h"
#include "pages/photopage.h"
#include "pages/photoviews.h"
#include "showcasecamerasources.h"
#include "support/fakecontroller.h"
#include "support/testpagekit.h"
#include "support/testutil.h"

#if __has_include("support/showcase.h")
#include "support/showcase.h"
// Defined only where the showcase header exists, so the test of the whole showcase profile is
// built just in that case.
#define ZARVO_SHOWCASE 1
#endif

#include <gtest/gtest.h>

using testutil::waitUntil;

namespace {

using Sources = TShowcaseCameraSources;

// The fragment in a profile of its own: one page frame showing page 250.
QByteArray profileOf(const QHash<QString, QString>& vars)
{
    // Each port goes in as the hex of its decimal digits: port 8080 becomes 38303830.
    return ShowcaseFragmentProfileXML(QStringLiteral("25-cameras.xml"), vars).toUtf8();
}

// The last entry of the path findPage returns is taken as the page itself; an empty path gives
// nullptr, which the tests assert against before building anything.
TzarvoPageComponent* pageNumbered(TzarvoPageComponent* root, int nr)
{
    const QList<TzarvoPageComponent*> path = root->findPage(nr, 0, 20);
    return path.isEmpty() ? nullptr : path.last();
}

// The kit and the controller scope are built from door, so door has to stay declared first:
// members are constructed in this order and destroyed in reverse.
class ShowcaseCameras : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPageKinds(pk.parts);
        RegisterMediaCells(pk.parts, TCameraStreams::Create());
    }
    TFakeController door;
    TTestPageKit pk {door};
    cameratest::ControllerHere here {door};
};

} // namespace

TEST_F(ShowcaseCameras, EveryCameraOfTheListPageShowsLivePictures)
{
    // Declared first because the profile needs the ports of sources already listening, and because
    // the sources must outlive the page that reads from them.
    Sources src;
    TProfileParseResult r = parseProfileXML(profileOf(src.vars()));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    TzarvoPageComponent* page = pageNumbered(r.basePage.get(), 250);
    ASSERT_NE(page, nullptr);
    // The page component is a bare pointer into the tree r.basePage owns, so r has to outlive the
    // list.
    TzarvoListPage list(pk.kit, nullptr, page);
    list.resize(480, 1600);
    list.show();
    QList<TzarvoCameraCell*> cams;
    // Cells of other kinds are skipped, so the indices below count camera cells only, in page
    // order.
    for (TzarvoBaseCell* c : list.cells)
        if (auto* cc = qobject_cast<TzarvoCameraCell*>(c))
            cams << cc;
    ASSERT_EQ(cams.size(), 4);
    EXPECT_TRUE(cams[3]->onlyintercom);
    TCameraFrame* quad = cams[1]->cameraFrame;
    ASSERT_EQ(quad->count(), 4);
    EXPECT_EQ(quad->viewType, 4);
    EXPECT_EQ(cams[2]->cameraFrame->viewType, 2);
    // getCamera counts from 1. The quad's camera 3 is left out here, since without the RTSP source
    // it has no server and the wait would run out.
    std::vector<TCameraView*> views {
        cams[0]->cameraFrame->getCamera(1), quad->getCamera(1), quad->getCamera(2), quad->getCamera(4)};
#ifdef ZARVO_RTSP_SOURCE
    // Appended last, so a failure printed as "camera 4" means the quad's camera 3.
    views.push_back(quad->getCamera(3));
#endif
    for (size_t i = 0; i < views.size(); ++i)
        EXPECT_TRUE(waitUntil([&] { return !views[i]->picture().isNull(); }, 15000)) << "camera " << i;
    EXPECT_EQ(views[0]->picture().size(), QSize(640, 480));
    EXPECT_GE(src.snapshot.connections(), 1);
}

TEST_F(ShowcaseCameras, ThePhotoPageEmbedsCameraFramesInItsIcons)
{
    Sources src;
    TProfileParseResult r = parseProfileXML(profileOf(src.vars()));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    TzarvoPageComponent* page = pageNumbered(r.basePage.get(), 251);
    ASSERT_NE(page, nullptr);
    TzarvoPhotoPage photo(pk.kit, nullptr, page);
    photo.resize(1000, 700);
    photo.show();
    QList<TCameraFrame*> frames;
    // Icons whose view is not a camera frame give null from the cast and are passed over.
    for (TzarvoPhotoIcon* icon : photo.icons)
        if (auto* f = dynamic_cast<TCameraFrame*>(icon->view()))
            frames << f;
    ASSERT_EQ(frames.size(), 2);
    for (TCameraFrame* f : frames)
        EXPECT_TRUE(waitUntil([&] { return !f->getCamera(1)->picture().isNull(); }, 10000));
    EXPECT_GE(src.mjpeg.connections(), 1);
}

#ifdef ZARVO_SHOWCASE
// Only parses the profile and looks up both pages; no page is shown and no picture awaited.
TEST_F(ShowcaseCameras, TheShowcaseProfileHoldsTheCameraPages)
{
    Sources src;
    TProfileParseResult r = parseProfileXML(ShowcaseProfileXML(src.vars()).toUtf8());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_NE(pageNumbered(r.basePage.get(), 250), nullptr);
    EXPECT_NE(pageNumbered(r.basePage.get(), 251), nullptr);
}
#endif
