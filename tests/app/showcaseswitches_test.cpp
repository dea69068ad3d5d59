// The blinds and the brightness/colour-temperature pop-ups, which no demo holds, driven in the
// showcase configuration: the real main window connected over loopback to the showcase device,
// the pop-ups hosted in its sub-window layer, and the values they set reaching the device.
#include "app/mainform.h"
#include "app/menus.h"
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
#include "support/deviceprogram.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ShowcaseSwitches : public TDeviceProgram<> {
protected:
    ShowcaseSwitches()
        : TDeviceProgram({.fragment = QStringLiteral("10-switches.xml")})
    {
    }
    bool wrote(const QString& w) const { return device.writes().contains(w); }
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, w->height() / 2)); }
};

TEST_F(ShowcaseSwitches, BlindsAndColourTemperaturePopupsSetTheDevice)
{
    gotoPage(101);
    TzarvoSwitchCell* blind = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            blind = shownCell<TzarvoSwitchCell>(QStringLiteral("1/1/11"));
            return blind && blind->pos == 30;
        },
        15000));
    // A tap opens the blinds pop-up in the main window's sub-window, showing the cell's values.
    tap(blind);
    TJalzPopupForm* jalz = form->cellPopups().existing<TJalzPopupForm>();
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
            dimmer = shownCell<TzarvoDimmerCell>(QStringLiteral("1/1/30"));
            return dimmer && dimmer->slider->value() == 70;
        },
        15000));
    tap(dimmer);
    TColorTempPopupForm* ct = form->cellPopups().existing<TColorTempPopupForm>();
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
