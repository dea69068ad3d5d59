#pragma once
// The full-screen window of a page interface, shared by its camera frames and chart views (they
// are handed it in their kit). A panel enters it with its exit procedure and a relayout call,
// moves its widgets into the window's content and lays them out on every relayout; whoever must
// end a full screen from outside calls exitFullScreen. Escape, the close button, closing the
// window and leaving the system's full-screen state all end it.
#include "pages/pagekit.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class TCameraFullScreenForm : public QWidget, public IzarvoFullScreen {
    Q_OBJECT
public:
    // words: what its title and close button read in.
    explicit TCameraFullScreenForm(const TzarvoLanguages& words);
    ~TCameraFullScreenForm() override;

    // Shows the window for owner, which becomes owner() with exitProc as the way to leave; a
    // panel shown before leaves first. Returns the widget to put the
    // panel's content in (the window itself). relayout runs on every resize while shown.
    QWidget* enter(QObject* owner, std::function<void()> exitProc, std::function<void()> relayout) override;
    // Hides the window when owner is the one shown; forgets owner and its exit.
    void leave(QObject* owner) override;
    QObject* owner() const override { return owner_; }
    // A panel is shown with a way to leave.
    bool canExit() const override { return owner_ && exitProc_; }

    QWidget* contentHost() override { return this; }
    // The close button (the form's Rectangle1).
    QWidget* closeButton() const override { return Rectangle1; }

    // Calls the shown panel's exit procedure (close button, Escape, leaving full screen).
    void exitFullScreen() override;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void ownerDestroyed(QObject* o);

    QWidget* Rectangle1 = nullptr;
    QPointer<QObject> owner_;
    std::function<void()> relayout_;
    std::function<void()> exitProc_;
    bool wasFullScreen_ = false;
    QMetaObject::Connection destroyedWatch_;
};
