// Every function window inside the main window at the screen sizes of desktops and wall panels:
// the window keeps within the main window's area, its own buttons stay in view, and nothing
// needs a scroll bar (what must scroll inside a window moves by drag).
#include "app/dialoggeometry.h"
#include "app/functionwindows.h"
#include "app/mainform.h"
#include "app/menus.h"
#include "app/processstart.h"
#include "base/languages.h"
#include "controller/mivo.h"
#include "pages/scrollboxfix.h"
#include "support/testutil.h"

#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Screen {
    const char* name;
    QSize size;
};
const Screen kScreens[] = {
    {"1280x800", {1280, 800}},
    {"1920x1080", {1920, 1080}},
    {"1024x600", {1024, 600}},
    {"800x1280 portrait", {800, 1280}},
};

// A button the window itself offers (not one inside a part that scrolls, nor in a hidden panel).
bool ownButton(const QPushButton* b, const QWidget* box)
{
    if (!b->isVisibleTo(box))
        return false;
    for (const QWidget* w = b->parentWidget(); w && w != box; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(w))
            return false;
    return true;
}

class WindowFit : public ::testing::Test {
protected:
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TFunctionWindows> windows;

    void SetUp() override
    {
        QFile::remove(TMivo::settingsFilePath());
        InstallProgramParts(TLinkConfig());
        MainFormOptions o;
        o.quit = [] {};
        o.pageParts = ProgramPageParts();
        form = std::make_unique<TMainForm>(o);
        windows = std::make_unique<TFunctionWindows>(MainWindowServices(*form));
        form->setFunctionWindows(windows.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form->subWindows()->releaseAll();
        form->shutdown();
        form->setFunctionWindows(nullptr);
        windows.reset();
        form.reset();
        // The windows the program parts registered; the tests after this one make their own.
        for (FunctionWindow w : kFunctionWindowOrder)
            RegisterFunctionWindow(w, {});
    }
};

} // namespace

TEST_F(WindowFit, EveryWindowFitsTheMainWindowAtEveryScreenSize)
{
    for (const Screen& screen : kScreens) {
        // The main window as the program opens it on that screen.
        const QRect client = dialoggeometry::fitClientRect(
            QSize(886, 800), dialoggeometry::kTypicalWindowFrame, QRect(QPoint(0, 0), screen.size));
        form->resize(client.size());
        ASSERT_TRUE(testutil::waitUntil([&] { return form->MainPanel()->size() == client.size(); }));
        for (FunctionWindow w : kFunctionWindowOrder) {
            QWidget* window = windows->window(w);
            TScrollBoxFix* box = windows->scrollBox(w);
            const bool modal = w == FunctionWindow::About || w == FunctionWindow::FirmwareUpdate;
            if (!box && !modal)
                continue;
            SCOPED_TRACE(std::string(screen.name) + ", " + functionWindowName(w));
            if (auto* c = dynamic_cast<IMenuWindow*>(window))
                c->prepareShow();
            QWidget* hosted = box ? static_cast<QWidget*>(box) : window;
            form->subWindows()->popupWindow2(hosted, true, false, true);
            // Settled: its own layouts, the panel following them.
            testutil::spin(50);
            const QWidget* panel = form->subWindows()->panel();
            ASSERT_TRUE(panel->isAncestorOf(hosted)) << "the window left its panel on its own";
            const QRect area = form->subWindows()->rect();
            EXPECT_TRUE(area.contains(panel->geometry()))
                << "panel " << panel->width() << "x" << panel->height() << " in " << area.width() << "x"
                << area.height();
            if (box) {
                EXPECT_FALSE(box->verticalScrollBar()->isVisible());
                EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
                // Nothing of the window lies outside its panel.
                EXPECT_LE(box->widget()->width(), box->viewport()->width());
                EXPECT_LE(box->widget()->height(), box->viewport()->height());
            }
            int buttons = 0;
            for (const QPushButton* b : hosted->findChildren<QPushButton*>()) {
                if (!ownButton(b, hosted))
                    continue;
                ++buttons;
                // As much of it as its own containers show: that must lie inside the panel.
                QRect r(b->mapTo(panel, QPoint(0, 0)), b->size());
                for (const QWidget* w = b->parentWidget(); w && w != panel; w = w->parentWidget())
                    r &= QRect(w->mapTo(panel, QPoint(0, 0)), w->size());
                EXPECT_TRUE(panel->rect().contains(r))
                    << b->objectName().toStdString() << " " << b->text().toStdString() << " at " << r.x()
                    << "," << r.y() << " " << r.width() << "x" << r.height() << " in " << panel->width()
                    << "x" << panel->height() << " parent " << b->parentWidget()->objectName().toStdString();
            }
            if (w != FunctionWindow::Intro && w != FunctionWindow::CleanScreen) {
                EXPECT_GT(buttons, 0);
            }
            form->subWindows()->releaseAll();
            window->hide();
        }
    }
}
