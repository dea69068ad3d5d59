#pragma once
// A page for device cells to live on, nodes to build them from, and a fixture with the recording
// controller, a manual clock and dialogs that show the pop-ups as a main window's sub-windows do.
#include "base/clock.h"
#include "base/modulestate.h"
#include "base/valuestore.h"
#include "cells/sceneitemlist.h"
#include "model/pagecomponent.h"
#include "model/theme.h"
#include "pages/basecell.h"
#include "pages/design.h"
#include "pages/page.h"

#include "support/fakecontroller.h"
#include "support/testpagekit.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Readable failures for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace celltest {

// The page a cell asks its questions through; it answers them as told.
class TestPage : public QWidget, public IzarvoPage {
public:
    TestPage() { resize(480, 800); }
    bool answer = true;
    QStringList questions;
    // Runs while a question is open (a page rebuilt meanwhile, say).
    std::function<void()> whileAsking;
    int activity = 0;

    void SetfgColor(TAlphaColor) override { }
    void SetbgColor(TAlphaColor) override { }
    void SetspColor(TAlphaColor) override { }
    void iconsVisibilityUpdate() override { }
    void doLayout(QObject*) override { }
    void doLayoutFR() override { }
    void GotoPage(TzarvoPageComponent*) override { }
    void GoneToPage(TzarvoPageComponent*) override { }
    bool Confirm(QObject*, const QString& msg) override
    {
        questions << msg;
        if (whileAsking)
            whileAsking();
        return answer;
    }
    void setBGimage(const QImage&, int) override { }
    void DoRealign(QObject*) override { }
    void RefreshValues(QObject*) override { }
    void RefreshImages() override { }
    void HideWebsites() override { }
    void ShowWebsites() override { }
    void pauseDemoVideo() override { }
    void showDemoVideo() override { }
    void willShow() override { }
    void willHide() override { }
    void didShow() override { }
    void userActive() override { ++activity; }
    void removeAllSenders() override { }
    bool isVis() override { return isVisible(); }
};

// A cell node; the value store keeps its current values under account 0.
inline std::unique_ptr<TzarvoPageComponent> Node(const QString& type, const QString& extra,
    const QString& statusgroup = QStringLiteral("1/1/1"), const QString& sendgroup = QStringLiteral("1/1/2"),
    const QString& value = QString(), const QString& name = QStringLiteral("Lamp"))
{
    auto n = std::make_unique<TzarvoPageComponent>();
    n->setComponentType(type);
    n->setName(name);
    n->setStatusGroup(statusgroup);
    n->setSendGroup(sendgroup);
    n->setOptions(extra);
    n->setNodeValue(value);
    n->initVisEn();
    return n;
}

class CellFixture : public ::testing::Test {
protected:
    TFakeController door;
    TTestPageKit pk {door};
    TManualClockScope clock;
    std::unique_ptr<TestPage> page;
    // Boxes the sub-window layer was asked to host, and closed again.
    std::vector<QWidget*> hosted;
    std::vector<QWidget*> closed;

    void SetUp() override
    {
        // Every test starts from an empty value store (nodes are kept under account 0).
        PruneStatusCache(0);
        pk.design.setDesign(0, 1, false, nullptr);
        page = std::make_unique<TestPage>();
        page->show();
        pk.dialogs.showWindow = [this](QWidget* box, bool, bool, bool) {
            hosted.push_back(box);
            box->show();
        };
        pk.dialogs.closeWindow = [this](QWidget* box) {
            closed.push_back(box);
            box->hide();
        };
    }
    // The page goes with the fixture, after the cells a test keeps in members.
    void TearDown() override
    {
        pk.popups.clear();
        pk.design.setDesign(0, 1, false, nullptr);
    }

    // The cell on the page, laid out in a row of the page's width, the node's name as title.
    template <typename Cell> std::unique_ptr<Cell> make(TzarvoPageComponent* node)
    {
        auto cell = std::make_unique<Cell>(pk.cells(), page.get(), node);
        cell->setParent(page.get());
        if (node)
            cell->leftLabel->setText(node->name());
        if (node)
            cell->setExtra(node->options());
        cell->setGeometry(0, 0, page->width(), cell->height());
        cell->show();
        return cell;
    }

    static void press(QWidget* w, QPoint at) { QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at); }
    static void release(QWidget* w, QPoint at) { QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at); }
    static void tap(QWidget* w, QPoint at)
    {
        press(w, at);
        release(w, at);
    }
    // Pushes the status line "S group type value" as the controller does: it reaches the cell only
    // through what the cell subscribed to.
    void status(TzarvoBaseCell& cell, const QString& group, const QString& value)
    {
        cell.subscribeStatus();
        door.bus.deliver(QStringLiteral("S %1 I \"%2\"\r\n").arg(group, value));
    }
    QStringList sent() const
    {
        QStringList s;
        for (const auto& x : door.sends)
            s << x.group + QLatin1Char(' ') + x.eis + QLatin1Char(' ') + x.value;
        return s;
    }
};

// The scene editor's list the rows report to; it keeps the items the blinds pop-up changed.
class FakeSceneList : public QObject, public IzarvoSceneItemList {
public:
    QList<SceneListItem*> updated;
    void SceneUpdateJalzItem(SceneListItem* item) override { updated << item; }
};

} // namespace celltest
