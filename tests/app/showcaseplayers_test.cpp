// The music players in the showcase configuration: the real main window connected over loopback
// to the showcase device, which answers the players' statuses, album art and commands.
#include "app/mainform.h"
#include "app/menus.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "controller/mivo.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "media/mediacells.h"
#include "media/playercontrols.h"
#include "media/playerwidgets.h"
#include "media/sonoscell.h"
#include "media/sonoscompact.h"
#include "media/sonosfsview.h"
#include "media/sonosimagecell.h"
#include "model/pagecomponent.h"
#include "pages/flexlabel.h"
#include "pages/layout.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/scrollboxfix.h"
#include "support/deviceprogram.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

template <typename View> View* visiblePlayer(QWidget* root, const QString& udn)
{
    return ShownWidget<View>(root, [&](const View& v) { return v.state.UDN == udn; });
}

class ShowcasePlayers : public TDeviceProgram<> {
protected:
    ShowcasePlayers()
        : TDeviceProgram({.fragment = QStringLiteral("40-players.xml")})
    {
    }
    bool wrote(const QString& w) const { return device.writes().contains(w); }
};

const QString kSection = QString(QChar(0x00A7));

TEST_F(ShowcasePlayers, ListCellAlbumArtAndFullScreenPlayerAgainstTheDevice)
{
    gotoPage(400);
    TzarvoSonosCell* living = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            living = visiblePlayer<TzarvoSonosCell>(form.get(), QStringLiteral("RINCON_SC1"));
            return living && living->state.online && living->state.playing;
        },
        15000));
    EXPECT_EQ(living->musicLabel->text(), QStringLiteral("Harbour Lights at Dawn (Extended Version)"));
    EXPECT_TRUE(living->offlineView->isHidden());
    // The garage player is out of reach: covered.
    TzarvoSonosCell* garage = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            garage = visiblePlayer<TzarvoSonosCell>(form.get(), QStringLiteral("RINCON_SC3"));
            return garage && !garage->state.extStatus.isEmpty();
        },
        15000));
    EXPECT_FALSE(garage->offlineView->isHidden());
    // The album art came through the controller's proxy.
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            for (auto* c : form->findChildren<TzarvoImageCell*>())
                if (c->isVisible() && !c->image->picture().isNull())
                    return true;
            return false;
        },
        15000));

    // A tap on pause reaches the device as its group, the section sign in UTF-8 on the wire.
    living->controls->onPlayButtonClick();
    const QString pause = QStringLiteral("execcommandSONOSRINCON_SC1") + kSection + QStringLiteral("PAUSE=x");
    ASSERT_TRUE(testutil::waitUntil([&] { return wrote(pause); }, 10000))
        << device.writes().join(',').toStdString();
    EXPECT_FALSE(living->state.playing);
    // The device's status, taken once the guard is over, says paused too.
    ASSERT_TRUE(testutil::waitUntil([&] { return living->state.s7.startsWith(u'-'); }, 15000));
    EXPECT_FALSE(living->state.playing);

    // The full-screen player: favourites and rooms at once, own room first.
    living->onFSButtonClick();
    ASSERT_TRUE(living->sfv);
    TSonosFSView* v = living->sfv.data();
    EXPECT_EQ(v->favpl.size(), 5u);
    ASSERT_EQ(v->groups.size(), 3u);
    EXPECT_EQ(v->groups[0]->room.deviceId, QStringLiteral("RINCON_SC1"));
    EXPECT_TRUE(v->isVisible());
    ASSERT_TRUE(testutil::waitUntil([&] { return !v->metaImage->picture().isNull(); }, 15000));
    // The album-art cell beside the player shows the same track's cover.
    for (auto* c : form->findChildren<TzarvoImageCell*>())
        if (c->isVisible())
            EXPECT_EQ(c->url, v->model.imgurl);
    // Joining the kitchen to the group: the device names both.
    v->groups[1]->onClickEnable();
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            return wrote(QStringLiteral("execcommandSONOSRINCON_SC1") + kSection
                + QStringLiteral("ADDDEVICETOMYGROUP") + v->groups[1]->room.deviceId + QStringLiteral("=x"));
        },
        10000))
        << device.writes().join(',').toStdString();
    QPointer<TSonosFSView> left(v);
    v->onExitButtonClick();
    EXPECT_FALSE(living->sfv);
    // The view that left is freed a moment later, while the window and the controller object it
    // was handed still live.
    EXPECT_TRUE(testutil::waitUntil([&] { return left.isNull(); }, 5000));
}

TEST_F(ShowcasePlayers, CompactPlayerOnAPhotoPage)
{
    gotoPage(401);
    TzarvoSonosCompact* compact = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            compact = visiblePlayer<TzarvoSonosCompact>(form.get(), QStringLiteral("RINCON_SC1"));
            return compact && compact->state.online;
        },
        15000));
    EXPECT_TRUE(compact->offlineView->isHidden());
    EXPECT_EQ(compact->controls->playButton->pictureName(), QStringLiteral("sonospause"));
    compact->controls->onNextButtonClick();
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            return wrote(QStringLiteral("execcommandSONOSRINCON_SC1") + kSection + QStringLiteral("NEXT=x"));
        },
        10000))
        << device.writes().join(',').toStdString();
}

} // namespace
