/*
 * Starts the whole program afresh for each desktop test and drives it with xdotool, so input
 * passes through the X server and window manager. SetUp writes the account to the settings file
 * before building the program, then waits until the main window is active, because keys go to the
 * window that has the focus. The input helpers return when xdotool ends, but the program handles
 * the events only while its event loop runs, so callers follow them with waitFor. TUserScript
 * takes its steps from that same loop.
 */
#include "desktop/desktopprogram.h"

#include "app/processstart.h"
#include "app/smallwindows.h"
#include "base/languages.h"
#include "base/modulestate.h"
#include "cells/cellpopup.h"
#include "controller/mivo.h"
#include "link/connector.h"
#include "link/settings.h"
#include "pages/layout.h"
#include "pages/pages.h"
#include "support/program.h"
#include "support/programwindow.h"
#include "support/showcase.h"
#include "support/testmivo.h"
#include "support/testutil.h"

#include <QFile>

namespace {

// The showcase in account 0's caches, the account pointing at a device that is gone again.
void writeUnreachableAccount()
{
    TShowcaseDevice device;
    TTestMivo writer(nullptr, [](QObject*) { return std::unique_ptr<TzarvoConnectorBase>(); });
    writer.editAccountList().clear();
    writer.editAccountList().push_back(device.account());
    writer.setAccountNr(0);
    writer.editAppSettings().introdone = 1;
    ASSERT_TRUE(writer.parseProfileXML(device.profileXML()));
    writer.saveSettings(TMivo::settingsFilePath());
}

} // namespace

void DesktopProgram::SetUp()
{
    // The skip returns from SetUp with program still null, which TearDown allows for.
    if (const QString why = desktop::SkipReason(); !why.isEmpty())
        GTEST_SKIP() << "no X server with a window manager: " << why.toStdString();
    QFile::remove(TMivo::settingsFilePath());
    writeUnreachableAccount();
    InstallProgramParts(TLinkConfig());
    program = std::make_unique<TAppContext>(
        ProgramOptions(QSize(), {}, {}, nullptr, nullptr, ProgramPageParts()));
    form = &program->mainWindow();
    windows = &program->functionWindows();
    form->setGeometry(100, 60, 1000, 700);
    form->show();
    ASSERT_TRUE(waitFor([&] { return desktop::ActiveWindow() == form->winId(); }, 10000))
        << "the window manager never activated the main window";
    // The first failed connection is told once; the user sends it away with Enter.
    ASSERT_TRUE(waitFor([&] { return form->dialogs()->currentpopup() != nullptr; }, 10000))
        << "the controller's absence was never told";
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitFor([&] { return form->dialogs()->queue().empty(); }));
}

void DesktopProgram::TearDown()
{
    if (!program)
        return;
    program.reset();
    form = nullptr;
    windows = nullptr;
    UnregisterSmallWindows();
}

// The deadline counts from construction and covers the whole script, not each step.
TUserScript::TUserScript(std::function<void()> giveUp, int ms)
    : deadline_(ms)
    , giveUp_(std::move(giveUp))
{
    tick_.setInterval(30);
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (steps_.empty())
            return;
        // Checked before the condition: once time is up no step runs, even one whose condition now
        // holds.
        if (deadline_.hasExpired()) {
            // Kept before the steps are cleared: finished() turns true here too, and only
            // waitingAt() tells giving up from success.
            gaveUpAt_ = steps_.front().name;
            steps_.clear();
            if (giveUp_)
                giveUp_();
            return;
        }
        if (!steps_.front().when())
            return;
        // Copied because pop_front destroys the step; popped first so that finished() and
        // waitingAt() already speak of the next step while act runs.
        const auto act = steps_.front().act;
        steps_.pop_front();
        if (act)
            act();
    });
    tick_.start();
}

// A null act makes a step that only waits; when is called unchecked and must be set.
void TUserScript::step(const QString& name, std::function<bool()> when, std::function<void()> act)
{
    steps_.push_back({name, std::move(when), std::move(act)});
}

int DesktopProgram::showcasePage(const QString& fragment)
{
    QFile f(ShowcaseFragmentFolder() + QLatin1Char('/') + fragment);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return ShowcaseFirstPage(QString::fromUtf8(f.readAll()));
}

void DesktopProgram::gotoPage(int nr)
{
    ASSERT_TRUE(ShowPage(*form, nr));
}

void DesktopProgram::click(QPoint global, int times)
{
    desktop::Run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
            QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
            QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

void DesktopProgram::key(const QString& name)
{
    desktop::Run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

bool DesktopProgram::waitFor(const std::function<bool()>& pred, int ms)
{
    return testutil::waitUntil(pred, ms);
}

// The stacking list runs from bottom to top, so its last entry is the front window. A failed query
// gives an empty list or 0, and so false.
bool DesktopProgram::activeAndOnTop(const QWidget* w)
{
    const QList<quint64> stack = desktop::Stacking();
    return w->isVisible() && desktop::ActiveWindow() == w->winId() && !stack.isEmpty()
        && stack.last() == w->winId();
}
