#pragma once
// The main window's dialogs and the desktop's services as a test hands them to the object under
// test: every question and message is recorded in order and answered as the test says; nothing
// is shown, played or opened.
#include "base/dialogs.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

class TFakeDialogs : public IzarvoDialogs, public IzarvoDesktop {
public:
    enum class Kind { OK, YN, OC, OC2, PIN, MVC };

    struct Asked {
        Kind kind = Kind::OK;
        QString title;
        QString message; // the PIN for Kind::PIN
        QString first; // the buttons of Kind::OC2
        QString second;
        int code = 0; // Kind::MVC
    };

    // Every dialog, in the order it was asked for.
    std::vector<Asked> asked;
    // The answer to every question unless answerWith is set.
    bool answer = false;
    // Answers per question (the Asked is already recorded).
    std::function<bool(const Asked&)> answerWith;
    // Runs while a dialog is open, as a user acting meanwhile would (a nested loop).
    std::function<void(const Asked&)> whileOpen;
    int defaultCloses = 0;
    // Where sub-windows really go (a main window's layer) when a test needs them shown.
    std::function<void(QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers)>
        showWindow;
    std::function<void(QWidget* box)> closeWindow;

    // Sub-windows shown and taken away again; a box may die while it is recorded.
    QList<QPointer<QWidget>> shownWindows;
    QList<QPointer<QWidget>> closedWindows;
    QList<bool> shownWithPanelBackground;

    QStringList sounds;
    int wakes = 0;
    int bringsToFront = 0;
    QList<QUrl> openedUrls;
    // What openUrl answers (whether the desktop opened it).
    bool urlOpens = true;

    // --- what a test reads ---
    int count() const { return int(asked.size()); }
    int count(Kind kind) const
    {
        int n = 0;
        for (const Asked& a : asked)
            n += a.kind == kind;
        return n;
    }
    // The messages of the dialogs of one kind (for Kind::PIN: the PINs), in order.
    QStringList messages(Kind kind = Kind::OK) const
    {
        QStringList out;
        for (const Asked& a : asked)
            if (a.kind == kind)
                out << a.message;
        return out;
    }
    // Every question with a text (yes/no, ok/cancel, two buttons) as "message" or, with buttons,
    // "message|title|first|second".
    QStringList questions() const
    {
        QStringList out;
        for (const Asked& a : asked) {
            if (a.kind == Kind::OK || a.kind == Kind::PIN || a.kind == Kind::MVC)
                continue;
            out << (a.kind == Kind::OC2
                    ? QStringLiteral("%1|%2|%3|%4").arg(a.message, a.title, a.first, a.second)
                    : a.message);
        }
        return out;
    }
    const Asked* last() const { return asked.empty() ? nullptr : &asked.back(); }
    void clear()
    {
        asked.clear();
        defaultCloses = 0;
        shownWindows.clear();
        closedWindows.clear();
        shownWithPanelBackground.clear();
        sounds.clear();
        wakes = 0;
        bringsToFront = 0;
        openedUrls.clear();
    }

    // --- IzarvoDialogs ---
    void popupOK(const QString& title, const QString& message) override
    {
        record({Kind::OK, title, message, {}, {}, 0});
    }
    bool popupYN(const QString& title, const QString& message) override
    {
        return record({Kind::YN, title, message, {}, {}, 0});
    }
    bool popupOC(const QString& title, const QString& message) override
    {
        return record({Kind::OC, title, message, {}, {}, 0});
    }
    bool popupOC2(
        const QString& title, const QString& message, const QString& first, const QString& second) override
    {
        return record({Kind::OC2, title, message, first, second, 0});
    }
    bool popupPIN(const QString& title, const QString& pin) override
    {
        return record({Kind::PIN, title, pin, {}, {}, 0});
    }
    bool popupMVC(const QString& title, const QString& message, int code) override
    {
        return record({Kind::MVC, title, message, {}, {}, code});
    }
    void closeDefaultPopup() override { ++defaultCloses; }
    void popupWindow(QWidget* box, bool panelBackground, bool backgroundCloses, bool closeOthers) override
    {
        shownWindows << QPointer<QWidget>(box);
        shownWithPanelBackground << panelBackground;
        if (showWindow)
            showWindow(box, panelBackground, backgroundCloses, closeOthers);
    }
    void closePopupWindow(QWidget* box) override
    {
        closedWindows << QPointer<QWidget>(box);
        if (closeWindow)
            closeWindow(box);
    }

    // --- IzarvoDesktop ---
    void playSound(const QString& path) override { sounds << path; }
    void wakeDisplay() override { ++wakes; }
    void bringToFront() override { ++bringsToFront; }
    bool openUrl(const QUrl& url) override
    {
        openedUrls << url;
        return urlOpens;
    }

private:
    bool record(const Asked& a)
    {
        asked.push_back(a);
        if (whileOpen)
            whileOpen(a);
        if (a.kind == Kind::OK)
            return true;
        return answerWith ? answerWith(a) : answer;
    }
};
