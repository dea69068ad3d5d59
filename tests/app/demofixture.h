#pragma once
// The real main window running one of the built-in demos, its pages shown at once (no slides)
// and the program's clock in the test's hand.
#include "app/accountswitch.h"
#include "base/clock.h"
#include "base/modulestate.h"
#include "cells/cellclasses.h"
#include "media/camerastreams.h"
#include "media/mediacells.h"
#include "pages/pageframework.h"

#include "mainfixture.h"

template <typename Param>
class TDemoFixture : public MainFormFixture, public ::testing::WithParamInterface<Param> {
protected:
    TManualClockScope clock;

    // As the program starts: pages, cells and media views (with the statistics registry the
    // controller makes) before the main window; then the demo.
    void startDemo(int demo)
    {
        this->pageParts = ProgramPageParts();
        MainFormFixture::SetUp();
        showForm();
        form->mainWindowShown = false;
        form->parts()->accounts()->GotoAccount(-demo);
        ASSERT_EQ(mivo->demo, demo);
        clock.advance(1000);
    }
};
