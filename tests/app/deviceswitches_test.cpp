// The showcase's toggles in the whole program: a tap switches the device over the real link, and
// what the device reports, also a change made at the wall, shows in the cell.
#include "cells/switchcell.h"
#include "support/deviceprogram.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

class DeviceSwitches : public TDeviceProgram<> {
protected:
    DeviceSwitches()
        : TDeviceProgram({.fragment = QStringLiteral("10-switches.xml")})
    {
    }
};

void tap(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, w->height() / 2));
}

TEST_F(DeviceSwitches, ATapSwitchesTheDeviceAndTheCellShowsWhatTheDeviceReports)
{
    struct Case {
        const char* what;
        QString status;
        QString send;
        QString before; // the device's value, shown as on
        QString sent; // what the tap writes, shown as off once the device took it
    };
    const Case cases[] = {
        {"plain", QStringLiteral("1/1/1"), QStringLiteral("1/2/1"), QStringLiteral("1"), QStringLiteral("0")},
        {"inverted", QStringLiteral("1/1/2"), QStringLiteral("1/2/2"), QStringLiteral("0"),
            QStringLiteral("1")},
    };
    gotoPage(100);
    TzarvoSwitchCell* readOnly = shownCell<TzarvoSwitchCell>(QStringLiteral("1/1/4"));
    ASSERT_TRUE(readOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TzarvoSwitchCell* cell = nullptr;
        ASSERT_TRUE(testutil::waitUntil([&] {
            cell = shownCell<TzarvoSwitchCell>(c.status);
            return cell && cell->fonoff;
        })) << device.value(c.status).toStdString();
        ASSERT_EQ(device.value(c.status), c.before);

        // A read-only toggle tapped first writes nothing: had it, that write would be in before
        // the one of the tap after it.
        const qsizetype written = device.writes().size();
        tap(readOnly);
        tap(cell);
        ASSERT_TRUE(testutil::waitUntil([&] { return device.writes().size() > written; }, 10000));
        EXPECT_EQ(device.writes().mid(written), QStringList {c.send + QLatin1Char('=') + c.sent});
        ASSERT_TRUE(testutil::waitUntil([&] { return device.value(c.status) == c.sent && !cell->fonoff; }));
        EXPECT_TRUE(readOnly->fonoff);

        // Switched back at the wall: the device pushes the value, the cell follows.
        device.setValue(c.status, c.before);
        EXPECT_TRUE(testutil::waitUntil([&] { return cell->fonoff; }, 10000));
    }
}

} // namespace
