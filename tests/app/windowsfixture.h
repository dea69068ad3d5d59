#pragma once
// The main window with the function windows handed over as the program does, each over the
// window's own controller object; the questions the windows ask are recorded and answered yes.
#include "app/functionwindows.h"
#include "app/subwindowlayer.h"
#include "mainfixture.h"
#include "support/fakedialogs.h"
#include "support/testpagekit.h"
#include "windows/windowservices.h"

#include <QStringList>

#include <memory>
#include <optional>

class FunctionWindowsFixture : public MainFormFixture {
protected:
    std::unique_ptr<TFunctionWindows> windows;
    QStringList questions;
    TFakeDialogs windowDialogs;
    std::optional<TTestCellKit> windowCells;

    // After MainFormFixture::SetUp.
    void hostFunctionWindows()
    {
        windowDialogs.answerWith = [this](const TFakeDialogs::Asked& a) {
            questions << a.message;
            return true;
        };
        windowCells.emplace(*mivo, windowDialogs, form->languages());
        windows = std::make_unique<TFunctionWindows>(WindowServicesOf(*mivo, windowDialogs, windowCells->kit));
        form->setFunctionWindows(windows.get());
    }
    void TearDown() override
    {
        form->subWindows()->releaseAll();
        // The windows hold the main window's controller and dialogs: they go first.
        form->setFunctionWindows(nullptr);
        windows.reset();
        MainFormFixture::TearDown();
    }
};
