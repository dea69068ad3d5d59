#pragma once
// The program as one object, built once at start: the main window with the dialogs and the
// desktop's services it hands out, the controller object it makes with them, and the function
// windows after it. Everything the program makes is reached from here and handed on when it is
// made; the parts go in reverse order at the end.
#include "app/mainform.h"

#include <memory>

class IzarvoDesktop;
class IzarvoDialogs;
class TFunctionWindows;
class TMivo;

class TAppContext {
public:
    // The registries (cell kinds, photo views, function windows) are filled before: see
    // InstallProgramParts.
    explicit TAppContext(const MainFormOptions& options);
    ~TAppContext();
    TAppContext(const TAppContext&) = delete;
    TAppContext& operator=(const TAppContext&) = delete;

    TMainForm& mainWindow() const { return *form_; }
    TFunctionWindows& functionWindows() const { return *windows_; }
    TMivo& controller() const;
    IzarvoDialogs& dialogs() const { return form_->dialogService(); }
    IzarvoDesktop& desktop() const { return form_->desktopService(); }

    // The once-only shut-down (settings and value store saved, connection closed).
    void shutdown();

private:
    std::unique_ptr<TMainForm> form_;
    std::unique_ptr<TFunctionWindows> windows_;
};
