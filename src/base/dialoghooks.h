#pragma once
// Questions and messages reach the main window's in-window dialogs through these hooks, which
// the main window binds at its creation. Every question answers false while its hook is unbound.
#include <QString>

#include <functional>

class QWidget;

extern std::function<void(const QString& title, const QString& message)> PopupOKHook;
extern std::function<bool(const QString& title, const QString& message)> PopupYNHook;
extern std::function<bool(const QString& title, const QString& message)> PopupOCHook;
extern std::function<bool(const QString& title, const QString& message, const QString& first,
                          const QString& second)>
    PopupOC2Hook;
extern std::function<bool(const QString& title, const QString& pin)> PopupPINHook;
extern std::function<bool(const QString& title, const QString& message, int code)> PopupMVCHook;
extern std::function<void()> DefaultClosePopupHook;
// Shows a scroll box (TScrollBoxFix) in a sub-window.
extern std::function<void(QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers)>
    PopupWindowHook;
extern std::function<void(QWidget* box)> ClosePopupWindowHook;

void ShowWarning(const QString& message);
bool ConfirmWarning(const QString& message);
bool ConfirmQuestion(const QString& message);
bool AskWithButtons(const QString& message, const QString& title, const QString& first,
                    const QString& second);
bool AskPIN(const QString& pin);
void ShowTitledMessage(const QString& title, const QString& message);
bool AskYesNo(const QString& title, const QString& message);
bool AskOkCancel(const QString& title, const QString& message);

// Unbinds every hook (main window shut-down, tests).
void ClearDialogHooks();
