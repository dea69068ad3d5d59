#pragma once
// The main window's modes: full screen with its own three window buttons, kiosk rules, the
// menu bar that shows only on request, auto-hide parking at a screen edge, snapping to the
// screen edges, the return of every page frame to its page after an idle time, and suspend and
// resume. The rules are pure functions; TWindowModes applies them to the main window.
#include "base/clock.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QAction;
class QMenuBar;
class QToolButton;
class QWidget;
class TMainForm;
class TMivo;

// --- rules ---

enum class ParkEdge { None, Top, Left, Right, Bottom };

struct Parking {
    ParkEdge edge = ParkEdge::None;
    // Where the window goes (its frame); the unchanged window when it touches no edge.
    QRect bounds;
};

// Pixels of a parked window that stay on the screen.
constexpr int kParkedVisible = 3;

// The first edge the window (its frame) touches decides, in the order top, left, right, bottom.
Parking ParkedBounds(const QRect& window, const QRect& screen);

// Snapping of a window (its frame) that has moved: an edge closer than 50 px to the screen's
// edge goes onto it.
QPoint SnappedPosition(const QRect& window, const QRect& screen);

struct FullScreenButtons {
    QRect close, norm, min;
};
// The three window buttons of full screen: 50 px images drawn at 2/3 of the page scale.
FullScreenButtons FullScreenButtonRects(int windowWidth, double gsf);

// The idle rule of the return to the start pages, on the program's clock.
class TInactivity {
public:
    TInactivity();
    // The user did something now.
    void UserActive();
    // One tick of the 5 s timer. foregroundNow: the application is in the foreground; limitSecs:
    // the account's return time (none: no controller). True when the pages are to return.
    bool tick(bool foregroundNow, std::optional<int> limitSecs);
    qint64 lastUserActive() const { return lastuseractive_; }
    bool previousActiveApplication() const { return previousActiveApplication_; }

private:
    qint64 lastuseractive_ = 0;
    // At creation the application counts as in the foreground.
    bool previousActiveApplication_ = true;
};

// --- the main window's modes ---

class TWindowModes : public QObject {
    Q_OBJECT
public:
    // Everything the modes ask of the system and the page interface; tests replace them.
    struct Hooks {
        std::function<TMivo*()> controller; // default: the program's controller object
        std::function<bool()> isActiveApplication; // the application is in the foreground
        std::function<QRect()> screenGeometry; // the screen the window is on
        std::function<bool()> softwareRendering;
        std::function<bool()> hasLayout;
        std::function<void()> returnToPage; // every page frame back to its page
        std::function<void(bool)> changeKilledPhase;
    };

    TWindowModes(TMainForm& form, Hooks hooks = {});
    ~TWindowModes() override;

    // Replaces the hooks; those left empty take their defaults.
    void setHooks(Hooks hooks);

    // The menu item that follows full screen (checked while in it); may be none.
    void setFullscreenMenuItem(QAction* item);
    QAction* minimizeAction() const { return MinimizeWin_; }

    // At the first show: the hide timer starts.
    void startTimers();

    // --- full screen ---
    void UpdateFSButtons();
    void FSCloseButtonClick();
    void FSNormButtonClick();
    void FSMinButtonClick();
    void Tominimize();
    void MinimizeWinExecute();
    void FullscreenMenuClick(bool checked);
    void MaximizeTimerTimer();
    QToolButton* FSCloseButton() const { return FSCloseButton_; }
    QToolButton* FSNormButton() const { return FSNormButton_; }
    QToolButton* FSMinButton() const { return FSMinButton_; }

    // --- menu bar ---
    // Alt and F10 show the menu bar (not in kiosk mode), Esc goes to the topmost dialog or
    // sub-window; true when the key was used.
    bool FormKeyDown(int key);
    void MenuTimerTimer();
    void FormFocusChanged();
    void hideMenuBar();
    void UserAction();

    // --- auto-hide ---
    void HideTimerTimer();
    void FormDeactivate();
    void FormActivated();
    void AutoHide();
    void AutoShow();
    void FormMouseMove();
    void AlertReceived();
    void setStayOnTop(bool flag);
    bool covered() const;
    qint64 timeautoshow = 0;

    // --- snapping and size ---
    void FormPaint();
    void FormResize();
    bool maximizeCheckPending() const { return MaximizeTimer_.isActive(); }

    // --- inactivity ---
    void inactiveTimerTimer();
    void UserActive();
    const TInactivity& inactivity() const { return inactivity_; }

    // --- suspend and resume (the "PBC:" lines go to the debug memo) ---
    void WMPowerBroadcast(int event);
    static constexpr int kSuspend = 4;
    static constexpr int kResume = 7;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TMivo* mivo() const;
    bool inForeground() const;
    bool normalState() const;
    QRect frameRect() const;
    void placeFSButtons();
    void reserveButtonRoom();
    // The window's bounds become the remembered normal bounds.
    void saveBounds();
    void showCover();
    void removeCover();
    void scheduleAutoShow();
    bool insideForm(QObject* o) const;
    bool menuBarInUse() const;

    TMainForm& form_;
    QPointer<QMenuBar> menuBar_;
    Hooks hooks_;
    QPointer<QAction> fullscreenItem_;
    QAction* MinimizeWin_ = nullptr;
    QToolButton* FSCloseButton_ = nullptr;
    QToolButton* FSNormButton_ = nullptr;
    QToolButton* FSMinButton_ = nullptr;
    QWidget* hideR_ = nullptr;
    TzTimer HideTimer_;
    TzTimer MaximizeTimer_;
    TzTimer MenuTimer_;
    TzTimer inactiveTimer_;
    // Snapping waits until a move has settled, so it never fights a drag.
    TzTimer snapTimer_;
    TInactivity inactivity_;
    bool lastFullScreen_ = false;
    // Where snapping last saw the window: it acts only on a window that has moved.
    QPoint lastPaintPos_;
    bool appFilter_ = false;
};
