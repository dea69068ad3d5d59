// The room-temperature controllers, which no demo holds, driven in the showcase configuration:
// the real main window connected over loopback to the showcase device, which answers the
// controller objects' status record and changes it on each command. The classic cell in the
// classic design; the compact cell with its dial pop-up in design one.
#include "app/mainform.h"
#include "app/menus.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "cells/rtccell.h"
#include "cells/rtcpopup.h"
#include "cells/rtcsmallcell.h"
#include "controller/mivo.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/design.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/scrollboxfix.h"
#include "support/deviceprogram.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include <QFile>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

QString Num(double v)
{
    return QLocale().toString(v, 'f', 1);
}

// The user's own design, kept whatever the configuration prefers.
void OwnDesign(TzarvoSettings& account)
{
    account.preferedDesign = -2;
    account.designType = ::testing::TestWithParam<int>::GetParam();
    account.designColorScheme = 1;
}

class ShowcaseClimate : public TDeviceProgram<::testing::TestWithParam<int>> {
protected:
    ShowcaseClimate()
        : TDeviceProgram({.tuneAccount = OwnDesign})
    {
    }
    void loadInDesign()
    {
        if (form->design().theme().designType() != GetParam()) {
            // The user's design, as the design window stores it: the pages are built again.
            form->controller()->saveDesign(GetParam(), 1, false);
            form->design().setDesign(GetParam(), 1, false, nullptr);
            form->design().applyDesign();
            form->controller()->updateStatusIcon();
            form->controller()->recreateLayout();
            ASSERT_TRUE(testutil::waitUntil(
                [&] {
                    return form->design().theme().designType() == GetParam()
                        && form->controller()->currentLayout() != nullptr;
                },
                10000));
        }
        gotoPage(200);
    }
    int writesOf(const QString& w) const { return int(device.writes().count(w)); }
};

TEST_P(ShowcaseClimate, ControllersFollowTheirCommands)
{
    loadInDesign();
    if (GetParam() != 1) {
        TzarvoRTCCell* cell = nullptr;
        ASSERT_TRUE(testutil::waitUntil(
            [&] {
                cell = ShownCellOfId<TzarvoRTCCell>(form.get(), QStringLiteral("201"));
                return cell && cell->valLabel->text() == Num(21.0) + QStringLiteral(" °C");
            },
            15000))
            << form->findChildren<TzarvoRTCCell*>().size() << " cells, "
            << (cell ? cell->valLabel->text().toStdString() : std::string("none")) << " design "
            << form->design().theme().designType();
        cell->ButtonClick(8);
        ASSERT_TRUE(
            testutil::waitUntil([&] { return writesOf(QStringLiteral("rtc201,4,1,0.0=x")) == 1; }, 10000))
            << device.writes().join(',').toStdString();
        // The read back 200 and 700 ms later shows what the controller made of it.
        ASSERT_TRUE(testutil::waitUntil(
            [&] { return cell->valLabel->text() == Num(21.5) + QStringLiteral(" °C"); }, 10000));
        return;
    }
    TzarvoRTCSmallCell* cell = nullptr;
    ASSERT_TRUE(testutil::waitUntil(
        [&] {
            cell = ShownCellOfId<TzarvoRTCSmallCell>(form.get(), QStringLiteral("202"));
            return cell && cell->valLabel->text() == Num(22.5) + QStringLiteral(" °C");
        },
        15000));
    cell->SelectCell(nullptr);
    TRTCPopupForm* popup = form->cellPopups().existing<TRTCPopupForm>();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(testutil::waitUntil([&] { return popup->isShown(); }, 5000));
    EXPECT_TRUE(form->isAncestorOf(popup->ScrollBoxFix1));
    EXPECT_EQ(popup->TempLabel2->text(), Num(22.5) + QStringLiteral("°C"));
    EXPECT_TRUE(popup->FanPanel->isVisible());
    // A drag on the dial to 23.5: two steps up, 700 ms after the last movement.
    const double r = popup->CirclePanel->width() / 2.0;
    const double f = (23.5 - 16) / 10;
    const double theta = (f * 240 - 210) * std::numbers::pi / 180;
    const QPoint at(int(std::lround(r + r * std::cos(theta))), int(std::lround(r + r * std::sin(theta))));
    QTest::mousePress(popup->CirclePanel, Qt::LeftButton, {}, at);
    QTest::mouseRelease(popup->CirclePanel, Qt::LeftButton, {}, at);
    EXPECT_EQ(popup->TempLabel2->text(), Num(23.5) + QStringLiteral("°C"));
    ASSERT_TRUE(testutil::waitUntil([&] { return writesOf(QStringLiteral("rtc202,4,1,0.0=x")) == 2; }, 10000))
        << device.writes().join(',').toStdString();
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return cell->valLabel->text() == Num(23.5) + QStringLiteral(" °C"); }, 10000));
    // The fan's plus goes at once.
    popup->FanClick(true);
    ASSERT_TRUE(
        testutil::waitUntil([&] { return writesOf(QStringLiteral("rtc202,7,1,0.0=x")) == 1; }, 10000));
    EXPECT_EQ(writesOf(QStringLiteral("rtc202,4,1,0.0=x")), 2);
}

INSTANTIATE_TEST_SUITE_P(Designs, ShowcaseClimate, ::testing::Values(0, 1),
    [](const ::testing::TestParamInfo<int>& i) { return i.param == 1 ? "DesignOne" : "Classic"; });

} // namespace
