#pragma once
// The program's main window and function windows on the test X server, as the program makes
// them, with one account whose caches hold the showcase but whose controller cannot be reached:
// every reconnect and every value read fails in the background while a test runs.
#include "app/appcontext.h"
#include "app/functionwindows.h"
#include "app/mainform.h"
#include "desktop/xsession.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

// What a user does, step by step: each step waits for its condition, then acts. The steps run
// from a timer, so they go on inside whatever event loop runs (an open question's too).
// A script that waits too long gives up: giveUp runs (it ends what keeps a loop open, such as
// waiting questions) and the script stops where it was.
class TUserScript : public QObject {
public:
    explicit TUserScript(std::function<void()> giveUp, int ms = 20000);
    void step(const QString& name, std::function<bool()> when, std::function<void()> act);
    bool finished() const { return steps_.empty(); }
    // The step it waits at, or gave up at; "" when every step ran.
    QString waitingAt() const { return steps_.empty() ? gaveUpAt_ : steps_.front().name; }

private:
    struct Step {
        QString name;
        std::function<bool()> when;
        std::function<void()> act;
    };
    std::deque<Step> steps_;
    QTimer tick_;
    QDeadlineTimer deadline_;
    std::function<void()> giveUp_;
    QString gaveUpAt_;
};

class DesktopProgram : public ::testing::Test {
protected:
    // The program as it starts: its main window and function windows.
    std::unique_ptr<TAppContext> program;
    TMainForm* form = nullptr;
    TFunctionWindows* windows = nullptr;

    void SetUp() override;
    void TearDown() override;

    // The page number of a showcase fragment's first page ("30-charts.xml").
    static int showcasePage(const QString& fragment);
    // Shows that page in the main window and waits until it stands still.
    void gotoPage(int nr);
    // Moves the real pointer to a point of the screen and clicks there (twice: a double click).
    static void click(QPoint global, int times = 1);
    static void key(const QString& name);
    // Runs the event loop until pred holds or ms passes.
    static bool waitFor(const std::function<bool()>& pred, int ms = 5000);
    // What the window manager says: the active window is w, and w is on top of every other.
    static bool activeAndOnTop(const QWidget* w);
};
