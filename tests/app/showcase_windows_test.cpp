// The alert log and the firmware update window of the real main window against the showcase
// device on loopback.
#include "app/functionwindows.h"
#include "app/mainform.h"
#include "app/menus.h"
#include "app/smallwindows.h"
#include "base/languages.h"
#include "controller/mivo.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "link/settings.h"
#include "support/deviceprogram.h"
#include "support/showcase.h"
#include "support/testutil.h"
#include "windows/firmwareform.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The device's configuration is the one in use: its answers carry status 200.
class ShowcaseWindows : public TDeviceProgram<> {
protected:
    ShowcaseWindows()
        : TDeviceProgram({.loadPages = false, .pageParts = {}})
    {
    }
    QPointer<QWidget> modal;

    void SetUp() override
    {
        RegisterSmallWindows();
        makeProgram();
        hostWindows();
        // The modal window stays open, without a nested loop, while the test looks at it.
        form->parts()->menus()->hooks().showModal = [this](QWidget* w) {
            modal = w;
            w->show();
        };
        ASSERT_NO_FATAL_FAILURE(TDeviceProgram::SetUp());
    }
    void TearDown() override
    {
        if (modal)
            modal->close();
        TDeviceProgram::TearDown();
        UnregisterSmallWindows();
    }
};

TEST_F(ShowcaseWindows, AlertLogShowsTheDevicesAlertsNewestFirst)
{
    form->parts()->menus()->AlertLogMenuClick();
    auto* log = dynamic_cast<TAppAlertLogWindow*>(windows->window(FunctionWindow::AlertLog));
    ASSERT_NE(log, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return log->AlertsLV->count() == 4; }, 15000))
        << device.requests().join('\n').right(2000).toStdString();
    QStringList rows;
    for (int i = 0; i < log->AlertsLV->count(); ++i)
        rows << log->AlertsLV->item(i)->text();
    EXPECT_EQ(rows, (QStringList {"Clear log", "Water alarm: cellar", "Doorbell", "Window open: kitchen"}));

    // Cleared: the next opening asks from the moment of the clear on.
    log->AlertsLVItemClick(log->AlertsLV->item(0));
    const qint64 since = form->controller()->currentAccount()->AlertSinceWhen;
    EXPECT_GT(since, 1'700'000'000);
    log->OKButton->click();
    ASSERT_TRUE(testutil::waitUntil([&] { return form->subWindows()->windowpopupitem() == nullptr; }));
    form->parts()->menus()->AlertLogMenuClick();
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return device.requests().filter("getalertlog.php").last().contains(QString::number(since)); },
        15000))
        << device.requests().filter("getalertlog.php").join('\n').toStdString();
}

TEST_F(ShowcaseWindows, FirmwareUpdateReadsTheDeviceAndFollowsTheUpdate)
{
    form->parts()->menus()->FirmwareUpdateActionExecute();
    auto* fw = dynamic_cast<TFirmwareUpdateForm*>(modal.data());
    ASSERT_NE(fw, nullptr);
    ASSERT_TRUE(testutil::waitUntil([&] { return fw->currentfw == 2003109; }, 15000));
    // A new serial number is stored in the account.
    EXPECT_EQ(form->controller()->currentAccount()->SN, QStringLiteral("SC0001"));

    fw->Button1Click();
    ASSERT_TRUE(testutil::waitUntil([&] { return fw->statusint >= 100; }, 20000))
        << device.requests().filter("firmware").join('\n').toStdString();
    EXPECT_EQ(fw->Label2->text(), QStringLiteral("Updating firmware finished"));
    EXPECT_EQ(fw->ProgressBar1->value(), 100);
    const int reads = int(device.requests().filter("/iphone/firmwareupdatestatus").size());
    EXPECT_EQ(reads, 4) << "one read per quarter, none after the end";
}

} // namespace
