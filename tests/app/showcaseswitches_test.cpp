// The blinds and the brightness/colour-temperature pop-ups, which no demo holds, driven in the
// showcase configuration: the real main window connected over loopback to the showcase device,
// the pop-ups hosted in its sub-window layer, and the values they set reaching the device.
#if __has_include("support/showcase.h")
#include "app/mainform.h"
#include "app/menus.h"
#include "base/dialoghooks.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/colortemppopup.h"
#include "cells/dimmercell.h"
#include "cells/jalzpopup.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "controller/mivo.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "model/pagecomponent.h"
#include "pages/cellfactory.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/scrollboxfix.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

template <typename Cell> Cell* visibleCell(QWidget* root, const QString& group)
{
    for (Cell* c : root->findChildren<Cell*>())
        if (c->pagecomponent && c->pagecomponent->statusGroup() == group && c->isVisible())
            return c;
    return nullptr;
}

class ShowcaseSwitches : public ::testing::Test {
protected:
    TShowcaseDevice device;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        InstallLinkServices();
        InstallPageFramework();
        RegisterDeviceCells();
        QFile::remove(TMivo::settingsFilePath());
        MainFormOptions o;
        o.screenSize = QSize(1280, 900);
        o.quit = [] {};
        o.makeController = [](QObject* owner) {
            return std::make_unique<TMivo>(
                owner, [](QObject*) { return std::make_unique<TzarvoConnector>(); });
        };
        form = std::make_unique<TMainForm>(o);
        // The device's configuration is offered: yes.
        PopupYNHook = [](const QString&, const QString&) { return true; };
        PopupOCHook = [](const QString&, const QString&) { return true; };
        PopupOKHook = [](const QString&, const QString&) {};
        Mivo->settings.clear();
        Mivo->settings.push_back(device.account());
        Mivo->accountnr = 0;
        form->resize(1000, 800);
        form->show();
        Mivo->Reconnect();
    }
    void TearDown() override
    {
        if (Mivo)
            Mivo->Disconnect();
        form.reset();
        FreeCellPopups();
    }
    void load()
    {
        ASSERT_TRUE(testutil::waitUntil([&] { return Mivo->connected; }, 15000));
        form->parts()->menus()->ReloadProfileMenuClick();
        ASSERT_TRUE(testutil::waitUntil(
            [&] { return Mivo->currentAccount()->MD5 == ShowcaseChecksum(device.profileXML()); }, 30000));
        ASSERT_TRUE(testutil::waitUntil([&] { return Mivo->currentLayout() != nullptr; }, 10000));
    }
    void gotoPage(int nr)
    {
        auto sliding = [&] {
            for (auto* s : form->findChildren<TzarvoPages*>())
                if (s->animating)
                    return true;
            return false;
        };
        ASSERT_TRUE(testutil::waitUntil([&] { return !sliding(); }, 5000));
        Mivo->currentLayout()->GotoPageNr(nr);
        ASSERT_TRUE(testutil::waitUntil(
            [&] {
                for (auto* c : form->findChildren<TzarvoPageController*>())
                    if (c->pc && c->pc->nodeValue() == QString::number(nr) && c->isVis())
                        return !sliding();
                return false;
            },
            5000));
        ASSERT_TRUE(testutil::waitUntil([] { return !ScrolledRecently(); }, 5000));
    }
    bool wrote(const QString& w) const { return device.writes().contains(w); }
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, w->height() / 2)); }
};

TEST_F(ShowcaseSwitches, BlindsAndColourTemperaturePopupsSetTheDevice)
{
    load();
    gotoPage(101);
    TzarvoSwitchCell* blind = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            blind = visibleCell<TzarvoSwitchCell>(form.get(), QStringLiteral("1/1/11"));
            return blind && blind->pos == 30;
        },
        15000));
    // A tap opens the blinds pop-up in the main window's sub-window, showing the cell's values.
    tap(blind);
    TJalzPopupForm* jalz = ExistingCellPopup<TJalzPopupForm>();
    ASSERT_TRUE(jalz);
    ASSERT_TRUE(testutil::waitUntil([&] { return jalz->isShown(); }, 5000));
    EXPECT_TRUE(form->isAncestorOf(jalz->ScrollBoxFix1));
    EXPECT_EQ(jalz->TrackBar1->value(), 30);
    EXPECT_EQ(jalz->tilt, 20);
    // The position on release, the tilt on the ring.
    jalz->TrackBar1->pressAt(60);
    jalz->TrackBar1->release();
    const double a = 45 * M_PI / 180;
    const QPointF onRing(
        jalz->Panel2->width() / 2.0 + 165 * std::cos(a), jalz->Panel2->height() / 2.0 + 165 * std::sin(a));
    jalz->Panel1MouseDown(onRing);
    jalz->Panel1MouseUp(onRing);
    ASSERT_TRUE(testutil::waitUntil([&] { return wrote(QStringLiteral("cid1101=60")); }, 10000))
        << device.writes().join(',').toStdString();
    ASSERT_TRUE(testutil::waitUntil([&] { return wrote(QStringLiteral("cid1102=81")); }, 10000));
    EXPECT_EQ(blind->pos, 60);
    EXPECT_EQ(blind->tilt, 81);

    // The pop-up dimmer: its pop-up's sliders reach the device through the cell.
    gotoPage(103);
    TzarvoDimmerCell* dimmer = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            dimmer = visibleCell<TzarvoDimmerCell>(form.get(), QStringLiteral("1/1/30"));
            return dimmer && dimmer->slider->value() == 70;
        },
        15000));
    tap(dimmer);
    TColorTempPopupForm* ct = ExistingCellPopup<TColorTempPopupForm>();
    ASSERT_TRUE(ct);
    ASSERT_TRUE(testutil::waitUntil([&] { return ct->isShown(); }, 5000));
    EXPECT_EQ(ct->TrackBar1->value(), 70);
    ct->TrackBar1->pressAt(80);
    ct->TrackBar1->release();
    ct->TrackBar2->pressAt(0);
    ct->TrackBar2->release();
    ASSERT_TRUE(testutil::waitUntil([&] { return wrote(QStringLiteral("1/2/30=80")); }, 10000))
        << device.writes().join(',').toStdString();
    ASSERT_TRUE(testutil::waitUntil([&] { return wrote(QStringLiteral("cid1130=6500")); }, 10000));
    EXPECT_EQ(dimmer->slider->value(), 80);
    EXPECT_EQ(dimmer->CTvalue, 6500);
    // The device reports the level it took; the pop-up follows the cell.
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return device.value(QStringLiteral("1/1/30")) == QStringLiteral("80"); }, 10000));
}

} // namespace
#endif
