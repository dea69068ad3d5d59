#include "app/appcontext.h"

#include "app/functionwindows.h"

TAppContext::TAppContext(const MainFormOptions& options)
    : form_(std::make_unique<TMainForm>(options))
    , windows_(std::make_unique<TFunctionWindows>(MainWindowServices(*form_)))
{
    form_->setFunctionWindows(windows_.get());
}

TAppContext::~TAppContext()
{
    shutdown();
    // The windows' boxes went back to them at the shut-down; the main window forgets them first.
    form_->setFunctionWindows(nullptr);
    windows_.reset();
    form_.reset();
}

TMivo& TAppContext::controller() const
{
    return *form_->controller();
}

void TAppContext::shutdown()
{
    form_->shutdown();
}
