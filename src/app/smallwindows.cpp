/*
 * Routes the reports of four windows to the main menus and keeps one table of makers for all the
 * windows registered here. The hooks look up menus_ when they fire, so the menus may be bound
 * after construction, and a hook that finds none does nothing. A new window needs a row in the
 * table; registering and unregistering then cover it.
 */
#include "app/smallwindows.h"

#include "windows/aboutform.h"
#include "windows/cleanscreenform.h"
#include "windows/firmwareform.h"

TAppAlertLogWindow::TAppAlertLogWindow(const TFunctionWindowServices& s)
    : TAlertLogForm(s.values, s.data, s.session, s.accounts, s.cells.words, s.cells.theme)
{
    hooks.done = [this] {
        if (TMainMenus* menus = menus_.get())
            menus->AlertLogDone();
    };
}

TAppIntroWindow::TAppIntroWindow(const TFunctionWindowServices& s)
    : TIntroForm(s.session, s.dialogs, s.cells.words)
{
    hooks.showDesign = [this] {
        if (TMainMenus* menus = menus_.get())
            menus->showDesign();
    };
}

TAppStyleWindow::TAppStyleWindow(const TFunctionWindowServices& s)
    : TStyleForm(s.session, s.accounts, s.cells.words, s.design)
{
    hooks.done = [this] {
        if (TMainMenus* menus = menus_.get())
            menus->StyleDone();
    };
}

TAppPWRWindow::TAppPWRWindow(const TFunctionWindowServices& s)
    : TPWRForm(s.cells)
{
    hooks.done = [this] {
        if (TMainMenus* menus = menus_.get())
            menus->PWRDone();
    };
}

namespace {

using Services = const TFunctionWindowServices&;

// Each instance is a plain function returning the QWidget base pointer, so its address fits the
// make column. The window must be constructible from the services alone.
template <class Window> std::unique_ptr<QWidget> made(Services s)
{
    return std::make_unique<Window>(s);
}

// A window that needs nothing but the words its texts are in.
template <class Window> std::unique_ptr<QWidget> madeAlone(Services s)
{
    return std::make_unique<Window>(s.cells.words);
}

// The windows of this module with their makers; registering and unregistering walk the same rows.
const struct {
    FunctionWindow window;
    // A bare function pointer: lambdas in the rows may capture nothing and must spell out this
    // return type, as the pointer to the concrete form they would otherwise return does not match.
    std::unique_ptr<QWidget> (*make)(Services);
} kSmallWindows[] = {
    {FunctionWindow::PWR, made<TAppPWRWindow>},
    {FunctionWindow::AlertLog, made<TAppAlertLogWindow>},
    {FunctionWindow::About,
        [](Services s) -> std::unique_ptr<QWidget> {
            // Takes the theme besides the words, so neither template fits.
            return std::make_unique<TAboutForm>(s.cells.words, s.cells.theme);
        }},
    {FunctionWindow::Style, made<TAppStyleWindow>},
    {FunctionWindow::Intro, made<TAppIntroWindow>},
    {FunctionWindow::CleanScreen, madeAlone<TCleanScreenForm>},
    {FunctionWindow::FirmwareUpdate,
        [](Services s) -> std::unique_ptr<QWidget> {
            return std::make_unique<TFirmwareUpdateForm>(
                s.values, s.session, s.accounts, s.firmware, s.cells.words, s.cells.theme);
        }},
};

} // namespace

void RegisterSmallWindows()
{
    for (const auto& w : kSmallWindows)
        RegisterFunctionWindow(w.window, w.make);
}

void UnregisterSmallWindows()
{
    // An empty maker replaces the one registered for the row.
    for (const auto& w : kSmallWindows)
        RegisterFunctionWindow(w.window, {});
}
