/*
 * Builds the real main window and follows it from its command line and saved settings through the
 * first show to shut-down, then reads back the files it wrote. The data folder, the value store
 * and the log outlive a single form, so tests that depend on a missing settings file remove it
 * first and log checks compare counts. A manual clock is created before the form whose timers it
 * drives. Blocking dialogs are answered by a zero timer queued before the call that opens them.
 * Function windows are declared after their form and so are destroyed before it.
 */
#include "app/dialoggeometry.h"
#include "app/functionwindows.h"
#include "app/mainform.h"
#include "app/menus.h"
#include "app/processstart.h"
#include "app/signalwatch.h"
#include "base/clock.h"
#include "base/folders.h"
#include "base/modulestate.h"
#include "base/valuestore.h"
#include "controller/mivo.h"
#include "link/linkconfig.h"
#include "link/settings.h"
#include "pages/design.h"
#include "pages/scrollboxfix.h"
#include "support/oddfiles.h"
#include "support/testmivo.h"
#include "support/testutil.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The controller object asks the maker's web service at its creation: only ever on loopback.
TLinkConfig loopbackOnly()
{
    TLinkConfig c;
    c.webServiceBase = QStringLiteral("https://127.0.0.1:9");
    return c;
}

QString settingsPath()
{
    return DataFolder + QStringLiteral("settings.zcf");
}

// A controller object that only reads the settings file back.
struct SettingsReadBack {
    // Separate from any running form, so what it holds comes from the file and not from memory.
    TTestMivo mivo {nullptr};
    explicit SettingsReadBack(const QString& path) { mivo.loadSettings(path); }
};

// A log that cannot be opened reads as empty. The text holds what earlier forms wrote too, so a
// test that counts entries has to take the text before and after.
QString logText()
{
    QFile f(DataFolder + QStringLiteral("log.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

int countOf(const QString& text, const QString& what)
{
    return static_cast<int>(text.count(what));
}

// The quit callback only counts, so the test process goes on after a shut-down. The counter is
// kept as a pointer and must outlive the form; without one, quitting does nothing.
MainFormOptions options(QStringList args, int* quits = nullptr)
{
    MainFormOptions o;
    o.linkConfig = loopbackOnly();
    o.arguments = std::move(args);
    o.screenSize = QSize(1920, 1080);
    o.quit = [quits] {
        if (quits)
            ++*quits;
    };
    return o;
}

} // namespace

TEST(MainForm, HandsOutItsOwnDialogs)
{
    {
        TMainForm form(options({}));
        EXPECT_FALSE(DataFolder.isEmpty());
        IzarvoDialogs& dialogs = form.dialogService();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_TRUE(form.mainWindowShown);
        // popupYN returns only once it is answered, so the click is queued first and runs from the
        // event loop inside that call. Queued afterwards, it would never come.
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(form.dialogs()->isVisible());
            EXPECT_EQ(form.dialogs()->label1()->text(), "Delete?");
            form.dialogs()->button1()->click();
        });
        EXPECT_TRUE(dialogs.popupYN("Delete?", "The account goes."));
        // A message goes on the layer and stays until closed.
        dialogs.popupOK("Title", "Text");
        // Unlike the question above, popupOK returns while its message is still open, so its text
        // can be checked directly.
        EXPECT_EQ(form.dialogs()->label2()->text(), "Text");
        dialogs.closeDefaultPopup();
        EXPECT_FALSE(form.dialogs()->isVisible());
    }
}

TEST(MainForm, HandsItsImageCacheAndScrollGuardToThePages)
{
    // Created before the form, so that the scroll guard's quiet time starts and ends on the manual
    // clock.
    TManualClockScope clock;
    TMainForm form(options({}));
    ASSERT_TRUE(form.images());
    EXPECT_EQ(form.pageUI().kit().pictures.images, form.images());
    // As at the start of the program: the first moments take no tap.
    const TScrollGuard& guard = form.pageUI().kit().scrollGuard;
    // Compares addresses: the pages must get the window's own guard, because a copy would miss
    // later scrolling.
    EXPECT_EQ(&guard, &form.pageUI().scrollGuard());
    EXPECT_TRUE(guard.scrolledRecently());
    // Advancing by exactly kQuietMs is enough, so the end of the quiet time already accepts taps.
    clock.advance(TScrollGuard::kQuietMs);
    EXPECT_FALSE(guard.scrolledRecently());
}

TEST(MainForm, CommandLineAppliesAtTheFirstShow)
{
    TMainForm form(options({"--maximized", "--size=640x480"}));
    // Still set here because the size is only noted at construction; the first show applies it and
    // clears the flag.
    EXPECT_TRUE(form.setToWW);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.size(), QSize(640, 480));
    // Both options were given and the explicit size wins over --maximized.
    EXPECT_FALSE(form.isMaximized());
    EXPECT_FALSE(form.setToWW);
    EXPECT_FALSE(form.firsttimestart);
}

TEST(MainForm, KioskStartsFullScreenAndRefusesToClose)
{
    int quits = 0;
    TManualClockScope time;
    TMainForm form(options({"--kiosk=4711"}, &quits));
    EXPECT_TRUE(form.kioskMode());
    // The PIN is what follows the equals sign, kept as text, so leading zeros would count.
    EXPECT_EQ(form.kioskPIN, "4711");
    EXPECT_TRUE(form.openFullscreen);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Full screen comes 250 ms after the first show.
    time.advance(249);
    EXPECT_FALSE(form.fullScreenMode());
    // The step from 249 to 250 ms is the one that switches to full screen.
    time.advance(1);
    EXPECT_TRUE(form.fullScreenMode());
    // A close from the window system is refused and nothing shuts down.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.shutdownDone());
    EXPECT_FALSE(form.appClosing());
    // A signal or the end of the session still shuts down in order.
    form.shutdownAndQuit();
    EXPECT_TRUE(form.shutdownDone());
    EXPECT_TRUE(form.appClosing());
    EXPECT_EQ(quits, 1);
    // Once the shut-down is done a close is accepted even in kiosk mode; before it, the same call
    // was refused.
    EXPECT_TRUE(form.close());
}

TEST(MainForm, KioskPinLeavesFullScreen)
{
    TManualClockScope time;
    TMainForm form(options({"--kiosk=4711"}));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Full screen has to be reached first, as leaving it is what the PIN is asked for.
    time.advance(250);
    ASSERT_TRUE(form.fullScreenMode());
    // A wrong PIN keeps full screen; the right one leaves it.
    for (const char* pin : {"1234", "4711"}) {
        // Queued before the click on the status icon, which does not return until the PIN dialog
        // is answered. Capturing by reference holds because the timer fires within the same pass
        // of the loop.
        QTimer::singleShot(0, [&] {
            form.dialogs()->edit()->setText(QString::fromLatin1(pin));
            form.dialogs()->button2()->click();
        });
        form.statusIconClicked();
        // For "1234" the expected value is true and full screen stays; for "4711" it is false. The
        // wrong PIN has to come first, since the right one ends the state under test.
        EXPECT_EQ(form.fullScreenMode(), QLatin1String(pin) != QLatin1String("4711")) << pin;
    }
    // The title never opens the menu bar in kiosk mode.
    form.headerClicked();
    EXPECT_FALSE(form.menuBar()->isVisible());
    form.shutdownAndQuit();
}

TEST(MainForm, KioskWithoutPinLeavesAtOnce)
{
    TManualClockScope time;
    TMainForm form(options({"--kiosk"}));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    time.advance(250);
    ASSERT_TRUE(form.fullScreenMode());
    form.statusIconClicked();
    EXPECT_FALSE(form.fullScreenMode());
    // No PIN was set, so no dialog may be waiting: the icon leaves full screen without a question.
    EXPECT_TRUE(form.dialogs()->queue().empty());
    form.shutdownAndQuit();
}

TEST(MainForm, ShutdownRunsOnceAndSavesTheValueStore)
{
    QString before;
    {
        TMainForm form(options({}));
        SetStatusValue(QStringLiteral("0.shutdowntest.I1"), QStringLiteral("42"));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        // Taken just before closing, so that shut-downs logged by earlier forms drop out of the
        // count.
        before = logText();
        EXPECT_TRUE(form.close());
        EXPECT_TRUE(form.shutdownDone());
        // A second request after close() has already shut down. The end of the block then destroys
        // the form, and still only one entry may be logged.
        form.shutdown();
    }
    const QString log = logText();
    EXPECT_EQ(countOf(log, "Main.shutdown") - countOf(before, "Main.shutdown"), 1);
    // The store is written as lines of name and value, so the saved entry can be looked for as
    // plain text.
    QFile store(DataFolder + QStringLiteral("status.zlf"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll().contains("0.shutdowntest.I1=42"));
}

// A data folder with FIFOs in place of every file the start reads: the start goes on without
// them, and the shut-down puts real files there.
TEST(MainForm, StartsAndSavesWithFifosInPlaceOfItsFiles)
{
    // The entries have to be in place before the form exists, because its constructor reads the
    // files.
    const QString folder = AppDataFolder();
    const QStringList names = {"status.zlf", "settings.zcf", "components.0.zcf", "layouts.0.zcf",
        "alerts.0.zcf", "ImageInfo.0.dat", "log.txt", "RegID"};
    QStringList fifos;
    for (const QString& n : names) {
        fifos << folder + n;
        ASSERT_TRUE(testutil::makeOddEntry(fifos.back(), testutil::OddEntry::Fifo)) << n.toStdString();
    }
    std::unique_ptr<TMainForm> form;
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a start
    // that simply opened its files would hang. The constructor has to return with nobody at the
    // other end.
    EXPECT_TRUE(
        testutil::returnsWithoutHelp(fifos, [&] { form = std::make_unique<TMainForm>(options({})); }));
    ASSERT_TRUE(form);
    // With no readable settings the form falls back to one default account, just as with a missing
    // file.
    ASSERT_EQ(form->controller()->accountList().size(), 1u);
    EXPECT_EQ(form->controller()->accountList()[0]->Accountname, "New account");
    SetStatusValue(QStringLiteral("0.fifo.I1"), QStringLiteral("3"));
    // Destroying the form runs the shut-down and its saving, so this covers the writing side:
    // opening a FIFO for writing can block just as well.
    EXPECT_TRUE(testutil::returnsWithoutHelp(fifos, [&] { form.reset(); }));
    // isFile() is false for a FIFO, so this holds only if the save replaced the entry instead of
    // writing into it.
    for (const char* n : {"status.zlf", "settings.zcf"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1String(n)).isFile()) << n;
    QFile store(folder + QStringLiteral("status.zlf"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll().contains("0.fifo.I1=3"));
    // Whatever is still in place goes, so that later tests do not start on these entries.
    for (const QString& f : fifos)
        testutil::removeOddEntry(f);
}

TEST(MainForm, SigtermRunsTheSameShutdown)
{
    int quits = 0;
    TMainForm form(options({"--kiosk"}, &quits));
    // The form is declared first, so the watcher, whose callback uses it, is destroyed before it.
    TSignalWatcher watch;
    ASSERT_TRUE(watch.installed());
    int seen = 0;
    watch.onSignal = [&](int sig) {
        seen = sig;
        form.shutdownAndQuit();
    };
    SetStatusValue(QStringLiteral("0.sigterm.I1"), QStringLiteral("7"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // raise() returns before the callback has run: the watcher reports the signal through the
    // event loop, and so the test waits for the result.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(testutil::waitUntil([&] { return form.shutdownDone(); }));
    EXPECT_EQ(seen, SIGTERM);
    EXPECT_EQ(quits, 1);
    QFile store(DataFolder + QStringLiteral("status.zlf"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll().contains("0.sigterm.I1=7"));
    // A second signal finds the work done.
    ASSERT_EQ(::raise(SIGINT), 0);
    EXPECT_TRUE(testutil::waitUntil([&] { return seen == SIGINT; }));
    // Each request calls quit, so the count reaches 2 although the shut-down work ran at the first
    // signal only.
    EXPECT_EQ(quits, 2);
}

// The UI thread stuck in one long piece of work: a stop request still ends the process, by the
// signal itself, once the deadline has passed; a watcher gone before its deadline (the shut-down
// ran) ends nothing.
TEST(SignalWatcherDeathTest, TheDeadlineEndsAProcessWhoseUiThreadIsStuck)
{
    // This style starts the test program anew for the child instead of only forking, which matters
    // because a fork carries over just one of the threads of a process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loop never returns to the event loop, so onSignal cannot run and only the 200 ms
    // deadline can end the child. Without it the child would leave after 30 s with code 0, which
    // is not the expected death by SIGTERM.
    EXPECT_EXIT(
        {
            TSignalWatcher watch(nullptr, 200);
            ::raise(SIGTERM);
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < 30000) { }
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "not handled in time");
    // The signal is handled and the watcher destroyed, then the child stays busy for 1000 ms, five
    // times the deadline. Code 0 shows that no deadline fired afterwards; code 2 means the signal
    // never reached the callback.
    EXPECT_EXIT(
        {
            auto watch = std::make_unique<TSignalWatcher>(nullptr, 200);
            bool handled = false;
            watch->onSignal = [&](int) { handled = true; };
            ::raise(SIGINT);
            if (!testutil::waitUntil([&] { return handled; }))
                std::_Exit(2);
            watch.reset();
            QElapsedTimer after;
            after.start();
            while (after.elapsed() < 1000) { }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A session checkpoint saves the value store and the settings and leaves the panel running.
TEST(MainForm, SessionCommitSavesWithoutShuttingDown)
{
    int quits = 0;
    TMainForm form(options({"--kiosk"}, &quits));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Removed while the form is running, so that the file's existence below proves that the commit
    // wrote it.
    QFile::remove(TMivo::settingsFilePath());
    SetStatusValue(QStringLiteral("0.commit.I1"), QStringLiteral("5"));
    form.commitSessionData();
    EXPECT_FALSE(form.shutdownDone());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(QFile::exists(TMivo::settingsFilePath()));
    QFile store(DataFolder + QStringLiteral("status.zlf"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll().contains("0.commit.I1=5"));
    form.shutdownAndQuit();
}

TEST(MainForm, HostedLayoutStaysBelowDialogsAndSubWindows)
{
    TMainForm form(options({}));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The last argument makes the call return with the popup still open, so a layout can be hosted
    // beneath a visible dialog.
    form.dialogs()->showPopup("", "Still here", "", "OK", "", nullptr, nullptr, false);
    auto* layout = new QWidget;
    form.hostLayout(layout);
    // Qt keeps the direct children in stacking order, the first at the bottom and the last on top.
    // The layout has to be first and the dialog layer last, though the layout was added later.
    const auto kids = form.MainPanel()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    EXPECT_EQ(kids.first(), layout);
    EXPECT_EQ(kids.last(), form.dialogs());
    EXPECT_EQ(layout->geometry(), QRect(QPoint(0, 0), form.MainPanel()->size()));
    EXPECT_TRUE(form.dialogs()->isVisible());
    // The panel follows the window.
    form.resize(1000, 700);
    // The new size passes through the event loop to the panel and then to the layout, so it is
    // waited for and not read at once.
    EXPECT_TRUE(testutil::waitUntil([&] { return layout->size() == form.MainPanel()->size(); }));
    EXPECT_EQ(form.dialogs()->size(), form.MainPanel()->size());
    // Start-up measurements watch for the first paint of the pages.
    EXPECT_TRUE(testutil::waitUntil([] { return logText().contains("Main.firstPagePainted"); }));
}

TEST(MainForm, LoadingDialogClosesWhenALayoutArrives)
{
    TMainForm form(options({}));
    form.dialogs()->ShowLoadingForm();
    EXPECT_FALSE(form.dialogs()->queue().empty());
    // Hosting a layout is itself what ends the loading dialog; nothing else closes it here.
    form.hostLayout(new QWidget);
    EXPECT_TRUE(form.dialogs()->queue().empty());
}

TEST(MainForm, FunctionWindowsInTheirOrderAndHosted)
{
    std::vector<FunctionWindow> made;
    TMainForm form(options({}));
    // The callback notes each window as it is made, so the list shows the order of creation and
    // not only which windows exist.
    TFunctionWindows windows(MainWindowServices(form), [&](FunctionWindow w) { made.push_back(w); });
    form.setFunctionWindows(&windows);
    EXPECT_EQ(made, std::vector<FunctionWindow>(kFunctionWindowOrder.begin(), kFunctionWindowOrder.end()));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (FunctionWindow w : kFunctionWindowOrder) {
        SCOPED_TRACE(functionWindowName(w));
        TScrollBoxFix* box = windows.scrollBox(w);
        ASSERT_NE(box, nullptr);
        // The window itself stays hidden: only its scroll box is shown, moved into the sub-window
        // layer while open.
        EXPECT_FALSE(windows.window(w)->isVisible());
        form.dialogService().popupWindow(box, true, false, true);
        EXPECT_EQ(form.subWindows()->windowpopupitem(), box);
        EXPECT_TRUE(box->isVisible());
        form.dialogService().closePopupWindow(box);
        // Closing must hand the box back to its own window, or it would stay a child of the layer.
        EXPECT_EQ(box->parentWidget(), windows.window(w));
    }
    EXPECT_FALSE(form.subWindows()->isVisible());
}

namespace {
// A hosted window with an inner panel, as the settings window has its PIN set-up.
class WindowWithInnerPanel : public TEmptyFunctionWindow {
public:
    WindowWithInnerPanel()
        : TEmptyFunctionWindow(FunctionWindow::Settings)
    {
    }
    bool innerOpen = true;
    // True means that a panel was open and is now closed, so the key is used up. False lets the
    // caller close the whole window.
    bool closeInnerPanel() override
    {
        if (!innerOpen)
            return false;
        innerOpen = false;
        return true;
    }
};
} // namespace

TEST(MainForm, EscClosesTheInnerPanelFirst)
{
    WindowWithInnerPanel* settings = nullptr;
    // The factory also keeps a plain pointer for the checks below; the window itself belongs to
    // the TFunctionWindows object. The registration replaces the empty settings window.
    RegisterFunctionWindow(FunctionWindow::Settings, [&settings](const TFunctionWindowServices&) {
        auto w = std::make_unique<WindowWithInnerPanel>();
        settings = w.get();
        return w;
    });
    TMainForm form(options({}));
    TFunctionWindows windows(MainWindowServices(form));
    // Cleared as soon as the windows are built: the factory refers to a local variable and must
    // not stay registered beyond this test.
    RegisterFunctionWindow(FunctionWindow::Settings, nullptr);
    form.setFunctionWindows(&windows);
    ASSERT_EQ(windows.window(FunctionWindow::Settings), settings);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.subWindows()->popupWindow(settings->ScrollBox);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(settings->innerOpen);
    // After the first Esc the inner panel is closed, but the box it sits in is still the open one.
    // Only the next Esc closes that.
    EXPECT_EQ(form.subWindows()->windowpopupitem(), settings->ScrollBox);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_EQ(form.subWindows()->windowpopupitem(), nullptr);
    // Another window's box closes at the first Esc.
    form.subWindows()->popupWindow(windows.scrollBox(FunctionWindow::Scheduler));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.subWindows()->isVisible());
    // Called while the function windows still exist, since they are destroyed before the form and
    // the shut-down deals with their boxes.
    form.shutdown();
}

TEST(MainForm, BoxesGoBackToTheirWindowsAtShutdown)
{
    TMainForm form(options({}));
    TFunctionWindows windows(MainWindowServices(form));
    form.setFunctionWindows(&windows);
    TScrollBoxFix* box = windows.scrollBox(FunctionWindow::Scenarios);
    // Left open on purpose, so that the shut-down and not an ordinary close has to return the box.
    form.subWindows()->popupWindow(box);
    form.shutdown();
    EXPECT_EQ(box->parentWidget(), windows.window(FunctionWindow::Scenarios));
}

TEST(ProcessStart, EnvironmentBeforeTheApplication)
{
    // The flags expected for the web engine's processes in every row, unless some are given from
    // outside.
    const QByteArray kModel = "--process-per-site --renderer-process-limit=2";
    const QPair<QByteArray, QByteArray> kNoGL {"QT_XCB_GL_INTEGRATION", "none"};
    // The first five fields are the inputs and the rest the expected result. marker turns on
    // software rendering and adds --disable-gpu, root adds the sandbox variable, and webInSoftware
    // ends context sharing. A row with no variables means that the environment is left as it was.
    struct Case {
        bool marker, root;
        // Flags already set from outside. They are trimmed and kept in front, and a flag that is
        // present is not added again: " --foo " becomes "--foo", followed by the model flags.
        QByteArray flags;
        bool webInSoftware, glChosen;
        bool software, share;
        QList<QPair<QByteArray, QByteArray>> vars;
    } cases[] = {
        {false, false, "", false, false, false, true, {{"QTWEBENGINE_CHROMIUM_FLAGS", kModel}}},
        {false, true, "", false, false, false, true,
            {{"QTWEBENGINE_CHROMIUM_FLAGS", kModel}, {"QTWEBENGINE_DISABLE_SANDBOX", "1"}}},
        {true, false, "", false, false, true, true,
            {{"QT_OPENGL", "software"}, {"LIBGL_ALWAYS_SOFTWARE", "1"},
                {"QTWEBENGINE_CHROMIUM_FLAGS", kModel + " --disable-gpu"}}},
        {true, false, " --foo ", false, false, true, true,
            {{"QT_OPENGL", "software"}, {"LIBGL_ALWAYS_SOFTWARE", "1"},
                {"QTWEBENGINE_CHROMIUM_FLAGS", "--foo " + kModel + " --disable-gpu"}}},
        {true, true, "--disable-gpu", false, false, true, true,
            {{"QT_OPENGL", "software"}, {"LIBGL_ALWAYS_SOFTWARE", "1"},
                {"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu " + kModel},
                {"QTWEBENGINE_DISABLE_SANDBOX", "1"}}},
        // A limit given from outside wins; flags that are all there already are left alone.
        {false, false, "--renderer-process-limit=6", false, false, false, true,
            {{"QTWEBENGINE_CHROMIUM_FLAGS", "--renderer-process-limit=6 --process-per-site"}}},
        {false, false, kModel, false, false, false, true, {}},
        // Pages drawn in software: no shared contexts, no GL libraries unless the environment
        // chose how GL is reached.
        {false, false, "", true, false, false, false, {{"QTWEBENGINE_CHROMIUM_FLAGS", kModel}, kNoGL}},
        {false, false, kModel, true, true, false, false, {}},
        {true, true, "", true, false, true, false,
            {{"QT_OPENGL", "software"}, {"LIBGL_ALWAYS_SOFTWARE", "1"},
                {"QTWEBENGINE_CHROMIUM_FLAGS", kModel + " --disable-gpu"},
                {"QTWEBENGINE_DISABLE_SANDBOX", "1"}, kNoGL}},
    };
    for (const auto& c : cases) {
        const auto env = startEnvironment(c.marker, c.root, c.flags, c.webInSoftware, c.glChosen);
        EXPECT_EQ(env.softwareRendering, c.software);
        EXPECT_EQ(env.shareGLContexts, c.share) << c.webInSoftware;
        // Compares lists, so the order of the variables counts as well as their values.
        EXPECT_EQ(env.variables, c.vars)
            << c.marker << c.root << c.flags.constData() << c.webInSoftware << c.glChosen;
    }
}

TEST(MainForm, StartToShutdownWritesSettingsThatReadBackEqual)
{
    // Without a file the form starts from defaults, so every value read back later is one that
    // this test set.
    QFile::remove(settingsPath());
    {
        TMainForm form(options({}));
        ASSERT_EQ(form.controller()->accountList().size(), 1u);
        EXPECT_EQ(form.controller()->currentAccount()->Accountname, "New account");
        // The layout from the (missing) caches is hosted at once.
        ASSERT_NE(form.controller()->layout, nullptr);
        // The window hosts the very object the controller built, not a second layout.
        EXPECT_EQ(form.hostedLayout(), form.controller()->layout->layoutObject());
        EXPECT_TRUE(form.controller()->active);
        TzarvoSettings* acc = form.controller()->currentAccount();
        acc->Accountname = QStringLiteral("Kitchen panel");
        // One text with host and port goes in; the host alone is read back below as LocalHost.
        acc->setLocal(QStringLiteral("127.0.0.1:2199"));
        acc->Username = QStringLiteral("panel");
        acc->designType = 1;
        acc->designColorScheme = 5;
        form.controller()->editAppSettings().GSF = 1.25f;
        form.controller()->editAppSettings().SetupPIN = QStringLiteral("2468");
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.setGeometry(40, 60, 700, 500);
        // Closing runs the shut-down, which saves the account, the settings and the bounds of the
        // window as they are now.
        EXPECT_TRUE(form.close());
        // After shut-down the controller has no connector and no layout.
        EXPECT_EQ(form.controller()->zarvoConnector, nullptr);
        EXPECT_EQ(form.controller()->layout, nullptr);
        EXPECT_FALSE(form.controller()->active);
    }
    ASSERT_TRUE(QFile::exists(settingsPath()));
    // Read only after the form is gone, so the comparison rests on what is on disk.
    SettingsReadBack back(settingsPath());
    ASSERT_EQ(back.mivo.accountList().size(), 1u);
    const TzarvoSettings& acc = *back.mivo.accountList()[0];
    EXPECT_EQ(acc.Accountname, "Kitchen panel");
    EXPECT_EQ(acc.LocalHost, "127.0.0.1");
    EXPECT_EQ(acc.Username, "panel");
    EXPECT_EQ(acc.designType, 1);
    EXPECT_EQ(acc.designColorScheme, 5);
    EXPECT_FLOAT_EQ(back.mivo.appSettings().GSF, 1.25f);
    EXPECT_EQ(back.mivo.appSettings().SetupPIN, "2468");
    // State 0 is a normal window; one closed in full screen is saved as 9. The four bounds match
    // setGeometry(40, 60, 700, 500) above.
    EXPECT_EQ(back.mivo.appSettings().WinState, 0);
    EXPECT_EQ(back.mivo.appSettings().WinWidth, 700);
    EXPECT_EQ(back.mivo.appSettings().WinHeight, 500);
    EXPECT_EQ(back.mivo.appSettings().WinLeft, 40);
    EXPECT_EQ(back.mivo.appSettings().WinTop, 60);
    // Written whole through a temporary file: nothing is left beside it.
    const QStringList left = QDir(DataFolder).entryList({QStringLiteral("settings.zcf?*")}, QDir::Files);
    // The pattern needs at least one more character after the name, so the settings file itself is
    // not listed.
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();

    // The next start takes the saved bounds and design.
    TMainForm again(options({}));
    EXPECT_EQ(again.geometry(), QRect(40, 60, 700, 500));
    EXPECT_EQ(again.controller()->currentAccount()->Accountname, "Kitchen panel");
    EXPECT_EQ(again.design().theme().designType(), 1);
    EXPECT_EQ(again.design().theme().colorScheme(), 5);
    // The scale of the theme comes from the saved GSF, 1.25 here. It has to arrive at
    // construction, before any show.
    EXPECT_DOUBLE_EQ(again.design().theme().scale(), 1.25);
    again.shutdown();
    // Sets type and scheme back to 0, so the design chosen here does not carry on after the test.
    again.design().setDesign(0, 0, false, nullptr);
}

TEST(MainForm, FullScreenIsSavedWithItsNormalBounds)
{
    QFile::remove(settingsPath());
    {
        TManualClockScope time;
        // The size gives the window normal bounds that differ from the full screen, so the saved
        // values tell which of the two was written.
        TMainForm form(options({"--size=640x480", "--kiosk"}));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        time.advance(250);
        ASSERT_TRUE(form.fullScreenMode());
        form.shutdownAndQuit();
    }
    SettingsReadBack back(settingsPath());
    // Full screen is saved as state 9 together with 640x480, the bounds the window had before, so
    // that leaving full screen after the next start has a size to return to.
    EXPECT_EQ(back.mivo.appSettings().WinState, 9);
    EXPECT_EQ(back.mivo.appSettings().WinWidth, 640);
    EXPECT_EQ(back.mivo.appSettings().WinHeight, 480);
    // Saved full screen: the window opens normal and goes full screen after its first show.
    TMainForm again(options({}));
    EXPECT_TRUE(again.openFullscreen);
    EXPECT_EQ(again.ws, StartWindowState::Normal);
    EXPECT_EQ(again.size(), QSize(640, 480));
    again.shutdown();
}

TEST(MainForm, SavedBoundsWithoutAreaAreNotApplied)
{
    // A settings file with a window of no width or height: the window would open invisible.
    const QString path = TMivo::settingsFilePath();
    // Zero width, zero height and a negative size: one bad dimension alone has to be enough to
    // drop the saved bounds.
    for (const QSize saved : {QSize(0, 500), QSize(700, 0), QSize(-5, -5)}) {
        QFile::remove(path);
        {
            // The file is written through the controller object's own saveSettings, so it is a
            // readable settings file in which only the size is bad.
            TTestMivo writer(nullptr);
            writer.editAccountList().push_back(std::make_unique<TzarvoSettings>());
            writer.editAppSettings().WinLeft = 40;
            writer.editAppSettings().WinTop = 60;
            writer.editAppSettings().WinWidth = saved.width();
            writer.editAppSettings().WinHeight = saved.height();
            writer.saveSettings(path);
            ASSERT_TRUE(QFile::exists(path));
        }
        TMainForm form(options({}));
        // The bad width was read from the file, so the size checked below shows that it was
        // ignored and not that the file failed to load.
        ASSERT_EQ(form.controller()->appSettings().WinWidth, saved.width());
        // The expected result is the default of 886x800 fitted to the screen, worked out with the
        // same function and frame margins because the test screen may be smaller.
        const QRect fitted = dialoggeometry::fitClientRect(
            {886, 800}, dialoggeometry::kTypicalWindowFrame, form.screen()->availableGeometry());
        EXPECT_EQ(form.size(), fitted.size()) << saved.width() << "x" << saved.height();
        form.shutdown();
    }
    QFile::remove(path);
}

TEST(MainForm, SigtermWritesTheSettingsFile)
{
    QFile::remove(settingsPath());
    int quits = 0;
    TMainForm form(options({"--kiosk=99"}, &quits));
    TSignalWatcher watch;
    watch.onSignal = [&](int) { form.shutdownAndQuit(); };
    // Changed in memory only; the name can reach the file solely through the save at shut-down.
    form.controller()->currentAccount()->Accountname = QStringLiteral("Hall");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(testutil::waitUntil([&] { return form.shutdownDone(); }));
    EXPECT_EQ(quits, 1);
    // The form still exists here, so the file has to be complete once shutdownDone() is true and
    // must not depend on the destructor.
    SettingsReadBack back(settingsPath());
    ASSERT_EQ(back.mivo.accountList().size(), 1u);
    EXPECT_EQ(back.mivo.accountList()[0]->Accountname, "Hall");
}

TEST(MainForm, UnreadableSettingsFileStartsWithDefaults)
{
    QFile f(settingsPath());
    // Truncated, so that no rest of an earlier valid file follows the junk.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("this is no settings file");
    f.close();
    TMainForm form(options({}));
    ASSERT_EQ(form.controller()->accountList().size(), 1u);
    // A file that cannot be parsed is treated like a missing one: one default account, and below
    // also a layout, so the window is usable.
    EXPECT_EQ(form.controller()->currentAccount()->Accountname, "New account");
    ASSERT_NE(form.controller()->layout, nullptr);
    form.shutdown();
    QFile::remove(settingsPath());
    // The start may leave the unreadable file under this second name; both go, so later tests
    // begin without either.
    QFile::remove(settingsPath() + QStringLiteral(".damaged"));
}

TEST(MainForm, DefaultWindowOpensInsideTheScreensAvailableArea)
{
    QFile::remove(settingsPath());
    TManualClockScope time;
    TMainForm form(options({}));
    const QRect available = form.screen()->availableGeometry();
    // The design size does not fit the test screen: the window and a title bar above it do.
    ASSERT_TRUE(available.width() < 890 || available.height() < 834);
    // Before the first show there is no real frame yet, so the typical margins stand in for it.
    EXPECT_TRUE(available.contains(form.geometry().marginsAdded(dialoggeometry::kTypicalWindowFrame)))
        << form.geometry().x() << "," << form.geometry().y() << " " << form.width() << "x" << form.height();
    // The design size of 886x800 is an upper limit: fitting may shrink the window but never
    // enlarges it.
    EXPECT_LE(form.width(), 886);
    EXPECT_LE(form.height(), 800);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The frame is checked once the window manager has had time to place it.
    time.advance(300);
    QCoreApplication::processEvents();
    // Now the real frame counts, as the window manager drew it, and not the assumed margins.
    EXPECT_TRUE(available.contains(form.frameGeometry()));
    form.shutdown();
}

TEST(MainForm, ModalWindowsOpenFramedInsideTheMainWindowOverTheOpenOne)
{
    QFile::remove(settingsPath());
    TMainForm form(options({}));
    form.setGeometry(40, 30, 600, 500);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget settings;
    settings.resize(300, 400);
    // Opened first, so that the modal window has something to lie over and to give back when it
    // closes.
    form.subWindows()->popupWindow(&settings);
    QDialog about;
    auto* column = new QVBoxLayout(&about);
    auto* text = new QLabel(QStringLiteral("zarvo application"), &about);
    column->addWidget(text);
    QPoint centre;
    bool dimmed = false, panelled = false;
    // ShowModalWindow does not return before the dialog is closed, so everything about the open
    // state is measured in this callback, and the results are kept in locals for later checks.
    QTimer::singleShot(0, &about, [&] {
        centre = about.mapTo(&form, about.rect().center());
        dimmed = form.subWindows()->isVisible();
        panelled = about.parentWidget() == form.subWindows()->panel();
        // Growing content grows the panel around it.
        text->setText(QString(60, QLatin1Char('x')));
        // The layout reacts to the longer text through the event loop, so the panel's width is
        // waited for; the ceiling is 5 s.
        EXPECT_TRUE(testutil::waitUntil(
            [&] { return form.subWindows()->panel()->width() >= about.sizeHint().width(); }, 5000))
            << form.subWindows()->panel()->width() << " " << about.sizeHint().width();
        // Ends the modal call. Without it ShowModalWindow would not return and the test would
        // hang.
        about.reject();
    });
    ShowModalWindow(*form.subWindows(), &about);
    const QWidget* panel = form.MainPanel();
    const QPoint mid = panel->mapTo(&form, panel->rect().center());
    // Both centres are taken in the form's coordinates. Two pixels are allowed, since halving odd
    // sizes rounds.
    EXPECT_LE(std::abs(centre.x() - mid.x()), 2) << centre.x() << " " << mid.x();
    EXPECT_LE(std::abs(centre.y() - mid.y()), 2) << centre.y() << " " << mid.y();
    EXPECT_TRUE(dimmed);
    EXPECT_TRUE(panelled);
    // Closed, it leaves the window it was opened over.
    EXPECT_EQ(form.subWindows()->windowpopupitem(), &settings);
    EXPECT_FALSE(about.isVisible());
    // The settings widget lives on this test's stack, so the layer lets go of it before the form
    // shuts down.
    form.subWindows()->releaseAll();
    form.shutdown();
}
