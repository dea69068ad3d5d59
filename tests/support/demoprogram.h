#pragma once
// The program running one of the built-in demos over a fake link, its pages shown at once (no
// slides) and the program's clock in the test's hand.
//
//   class DemoPages : public TDemoProgram<int> {
//   protected:
//       void SetUp() override { startDemo(GetParam()); }
//   };
#include "app/accountswitch.h"
#include "app/mainparts.h"
#include "base/clock.h"
#include "support/program.h"
#include "support/testpagekit.h"
#include "windows/windowservices.h"

#include <QCoreApplication>
#include <QStringList>

#include <optional>

template <typename Param> class TDemoProgram : public TProgram<::testing::TestWithParam<Param>> {
protected:
    // The window at 1920x1080 with the program's page parts; its controller object warns in the
    // window's dialogs.
    TDemoProgram()
        : TProgram<::testing::TestWithParam<Param>>({.screen = QSize(1920, 1080),
            .pageParts = ProgramPageParts(),
            .fakeLink = true,
            .recordControllerDialogs = false})
    {
    }

    TManualClockScope clock;
    // With hostWindowsOnDoubles: what the function windows asked (answered yes), and what they
    // were handed instead of the main window's dialogs and cells.
    QStringList questions;
    TFakeDialogs windowDialogs;
    std::optional<TTestCellKit> windowCells;

    // The window shown (made first unless the test's SetUp made it), then the demo.
    void startDemo(int demo)
    {
        if (!this->form)
            this->makeProgram();
        this->showForm();
        // Page slides run on the real clock: pages open at once, as before the window shows.
        this->form->mainWindowShown = false;
        this->form->parts()->accounts()->GotoAccount(-demo);
        ASSERT_EQ(this->mivo->demo, demo);
        clock.advance(1000);
        QCoreApplication::processEvents();
    }
    // The function windows over the window's controller object, with dialogs and cells of their
    // own that the test reads.
    void hostWindowsOnDoubles()
    {
        windowDialogs.answerWith = [this](const TFakeDialogs::Asked& a) {
            questions << a.message;
            return true;
        };
        windowCells.emplace(*this->mivo, windowDialogs, this->form->languages());
        this->hostWindows(
            WindowServicesOf(*this->mivo, windowDialogs, windowCells->kit, windowCells->design));
    }
    void TearDown() override
    {
        TProgram<::testing::TestWithParam<Param>>::TearDown();
        windowCells.reset();
    }
};
