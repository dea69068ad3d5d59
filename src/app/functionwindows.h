#pragma once
// The function windows the application creates at start, after the main window, in a fixed
// order. A window whose own module is not linked in yet is an empty window holding an empty
// scroll box, so the order, the hosting and the opening already work.
#include "windows/windowservices.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class TScrollBoxFix;

// The one list of function windows: each with its short name for logs and tests, in the order
// the application makes them. The enum, kFunctionWindowOrder and functionWindowName come from it.
#define ZARVO_FUNCTION_WINDOWS(X)                                                                            \
    X(Settings, "settings")                                                                                  \
    X(Scenarios, "scenarios")                                                                                \
    X(AlertLog, "alert log")                                                                                 \
    X(About, "about")                                                                                        \
    X(Scheduler, "scheduler")                                                                                \
    X(Simulation, "presence simulation")                                                                     \
    X(Style, "design style")                                                                                 \
    X(Intro, "introduction")                                                                                 \
    X(CleanScreen, "clean screen")                                                                           \
    X(FirmwareUpdate, "firmware update")                                                                     \
    X(PWR, "energy manager")

enum class FunctionWindow {
#define ZARVO_FUNCTION_WINDOW_ENUMERATOR(name, text) name,
    ZARVO_FUNCTION_WINDOWS(ZARVO_FUNCTION_WINDOW_ENUMERATOR)
#undef ZARVO_FUNCTION_WINDOW_ENUMERATOR
};

constexpr std::array kFunctionWindowOrder {
#define ZARVO_FUNCTION_WINDOW_ENTRY(name, text) FunctionWindow::name,
    ZARVO_FUNCTION_WINDOWS(ZARVO_FUNCTION_WINDOW_ENTRY)
#undef ZARVO_FUNCTION_WINDOW_ENTRY
};

// The short name for logs and tests ("settings", "scenarios", ...).
const char* functionWindowName(FunctionWindow w);

// A function window's module registers how it is made from the services it is handed;
// unregistered windows are empty.
using FunctionWindowFactory = std::function<std::unique_ptr<QWidget>(const TFunctionWindowServices&)>;
void RegisterFunctionWindow(FunctionWindow w, FunctionWindowFactory factory);

// Implemented by every window whose content the main window hosts in a sub-window.
class IHostedWindow {
public:
    virtual ~IHostedWindow() = default;
    virtual TScrollBoxFix* scrollBox() const = 0;
    // Realigns and repaints the scroll box now and a little later.
    virtual void InitDelayed() = 0;
    // Esc or a close while shown: a window with an inner panel open (the settings window's PIN
    // set-up, the schedule editor's open schedule) closes only that and answers true.
    virtual bool closeInnerPanel() { return false; }
    // Esc while shown: true when the window handled the key itself (an inner panel closed, a
    // question about unapplied edits kept it open, or its own Cancel closes it); false lets the
    // main window close the sub-window.
    virtual bool escapePressed() { return closeInnerPanel(); }
};

// Stand-in for a window that is not built yet: hidden, with an empty scroll box.
class TEmptyFunctionWindow : public QWidget, public IHostedWindow {
    Q_OBJECT
public:
    explicit TEmptyFunctionWindow(FunctionWindow kind);
    FunctionWindow kind() const { return kind_; }
    TScrollBoxFix* ScrollBox = nullptr;
    TScrollBoxFix* scrollBox() const override { return ScrollBox; }
    void InitDelayed() override;

private:
    FunctionWindow kind_;
};

class TMainForm;

// The application's function windows, made in kFunctionWindowOrder and freed together.
class TFunctionWindows {
public:
    // created: told about each window as it is made (creation-order checks).
    explicit TFunctionWindows(
        const TFunctionWindowServices& services, const std::function<void(FunctionWindow)>& created = {});
    ~TFunctionWindows();
    QWidget* window(FunctionWindow w) const;
    // The scroll box of a hosted window; none for the windows that show on their own.
    TScrollBoxFix* scrollBox(FunctionWindow w) const;
    IHostedWindow* hosted(FunctionWindow w) const;
    // The hosted window whose scroll box this is; none for any other widget.
    IHostedWindow* ownerOfBox(const QWidget* box) const;

private:
    std::array<std::unique_ptr<QWidget>, kFunctionWindowOrder.size()> windows_;
};

// What the main window's function windows are handed: its controller and its dialogs.
TFunctionWindowServices MainWindowServices(TMainForm& form);
