#pragma once
// The main window's dialogs as a test scripts them: each dialog calls its handler when the test
// set one; otherwise a message is dropped and a question answers false.
#include "base/dialogs.h"

#include <QString>
#include <QStringList>

#include <functional>

class TScriptedDialogs : public IzarvoDialogs {
public:
    std::function<void(const QString& title, const QString& message)> onOK;
    std::function<bool(const QString& title, const QString& message)> onYN;
    std::function<bool(const QString& title, const QString& message)> onOC;
    std::function<bool(
        const QString& title, const QString& message, const QString& first, const QString& second)>
        onOC2;
    std::function<bool(const QString& title, const QString& pin)> onPIN;
    std::function<bool(const QString& title, const QString& message, int code)> onMVC;
    std::function<void()> onCloseDefault;
    std::function<void(QWidget* box)> onPopupWindow;
    std::function<void(QWidget* box)> onClosePopupWindow;

    // Messages and the questions asked are appended to the lists (both live longer than this);
    // a question is answered with what answer holds when it is asked.
    void record(QStringList& messages, QStringList& questions, const bool& answer)
    {
        onOK = [&messages](const QString&, const QString& m) { messages << m; };
        onYN = onOC = [&questions, &answer](const QString&, const QString& m) {
            questions << m;
            return answer;
        };
    }

    void popupOK(const QString& title, const QString& message) override
    {
        if (onOK)
            onOK(title, message);
    }
    bool popupYN(const QString& title, const QString& message) override
    {
        return onYN && onYN(title, message);
    }
    bool popupOC(const QString& title, const QString& message) override
    {
        return onOC && onOC(title, message);
    }
    bool popupOC2(
        const QString& title, const QString& message, const QString& first, const QString& second) override
    {
        return onOC2 && onOC2(title, message, first, second);
    }
    bool popupPIN(const QString& title, const QString& pin) override { return onPIN && onPIN(title, pin); }
    bool popupMVC(const QString& title, const QString& message, int code) override
    {
        return onMVC && onMVC(title, message, code);
    }
    void closeDefaultPopup() override
    {
        if (onCloseDefault)
            onCloseDefault();
    }
    void popupWindow(QWidget* box, bool, bool, bool) override
    {
        if (onPopupWindow)
            onPopupWindow(box);
    }
    void closePopupWindow(QWidget* box) override
    {
        if (onClosePopupWindow)
            onClosePopupWindow(box);
    }
};
