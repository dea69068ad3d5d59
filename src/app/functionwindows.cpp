/*
 * Keeps one factory per function window and builds the whole set from them, using an empty window
 * where no factory is registered or one returns null. Factories are read only while a
 * TFunctionWindows is being constructed, so registration has to come first; a later one leaves an
 * existing set unchanged. The enum value indexes both the factory table and the windows, and the
 * way from a window to its scroll box, or back, goes through IHostedWindow.
 */
#include "app/functionwindows.h"

#include "app/mainform.h"
#include "base/clock.h"
#include "controller/mivo.h"
#include "pages/scrollboxfix.h"

#include <QPointer>

namespace {

// Built on first use, so a registration made during another file's static initialisation still
// finds a constructed table.
std::array<FunctionWindowFactory, kFunctionWindowOrder.size()>& factories()
{
    static std::array<FunctionWindowFactory, kFunctionWindowOrder.size()> f;
    return f;
}

std::size_t slot(FunctionWindow w)
{
    // The enumerators count from 0 in list order: Settings is 0 and PWR is 10, the last index of
    // the 11-entry arrays.
    return static_cast<std::size_t>(w);
}

} // namespace

const char* functionWindowName(FunctionWindow w)
{
    switch (w) {
#define ZARVO_FUNCTION_WINDOW_NAME(name, text)                                                               \
    case FunctionWindow::name:                                                                               \
        return text;
        ZARVO_FUNCTION_WINDOWS(ZARVO_FUNCTION_WINDOW_NAME)
#undef ZARVO_FUNCTION_WINDOW_NAME
    }
    return "";
}

void RegisterFunctionWindow(FunctionWindow w, FunctionWindowFactory factory)
{
    factories()[slot(w)] = std::move(factory);
}

TEmptyFunctionWindow::TEmptyFunctionWindow(FunctionWindow kind)
    : kind_(kind)
{
    setObjectName(QString::fromLatin1(functionWindowName(kind)));
    setWindowTitle(QStringLiteral("zarvo"));
    ScrollBox = new TScrollBoxFix(this);
    // The introduction is the one window whose size is known before it is built.
    ScrollBox->preferedWidth = kind == FunctionWindow::Intro ? 300 : 400;
    ScrollBox->preferedHeight = 500;
    ScrollBox->resize(qRound(ScrollBox->preferedWidth), qRound(ScrollBox->preferedHeight));
}

void TEmptyFunctionWindow::InitDelayed()
{
    // The guarded pointer makes a delayed run do nothing if the box has been deleted meanwhile.
    const auto realign = [box = QPointer<TScrollBoxFix>(ScrollBox)] {
        if (!box)
            return;
        box->updateGeometry();
        box->update();
    };
    realign();
    TzTimer::singleShot(200, this, realign);
    TzTimer::singleShot(400, this, realign);
}

TFunctionWindows::TFunctionWindows(
    const TFunctionWindowServices& services, const std::function<void(FunctionWindow)>& created)
{
    for (FunctionWindow w : kFunctionWindowOrder) {
        const auto& make = factories()[slot(w)];
        std::unique_ptr<QWidget> window = make ? make(services) : nullptr;
        if (!window)
            window = std::make_unique<TEmptyFunctionWindow>(w);
        window->hide();
        windows_[slot(w)] = std::move(window);
        // Runs after the window is stored and hidden, before the next one is made.
        if (created)
            created(w);
    }
}

TFunctionWindowServices MainWindowServices(TMainForm& form)
{
    // The main window makes its controller when it is made.
    Q_ASSERT(form.controller());
    return WindowServicesOf(*form.controller(), form.dialogService(), form.pageUI().kit(), form.design());
}

TFunctionWindows::~TFunctionWindows()
{
    // Freed in the reverse order of their creation.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        it->reset();
}

QWidget* TFunctionWindows::window(FunctionWindow w) const
{
    return windows_[slot(w)].get();
}

IHostedWindow* TFunctionWindows::hosted(FunctionWindow w) const
{
    // QWidget and IHostedWindow are unrelated bases, so the cast needs the run-time type; a window
    // without the interface gives null.
    return dynamic_cast<IHostedWindow*>(windows_[slot(w)].get());
}

TScrollBoxFix* TFunctionWindows::scrollBox(FunctionWindow w) const
{
    const IHostedWindow* h = hosted(w);
    return h ? h->scrollBox() : nullptr;
}

IHostedWindow* TFunctionWindows::ownerOfBox(const QWidget* box) const
{
    // Without this, null would match a hosted window that has no scroll box.
    if (!box)
        return nullptr;
    for (FunctionWindow w : kFunctionWindowOrder) {
        IHostedWindow* h = hosted(w);
        if (h && h->scrollBox() == box)
            return h;
    }
    return nullptr;
}
