// Charts and cameras shown full screen under a real window manager, while the account's
// controller cannot be reached: the full-screen view comes to the front with the keyboard and
// stays there, in a normal main window and in a full-screen one, and every way out brings the
// view back into its card.
#include "base/modulestate.h"
#include "controller/mivo.h"
#include "controller/warnings.h"
#include "desktop/desktopprogram.h"
#include "media/cameraframe.h"
#include "media/camerafullscreen.h"
#include "media/cameraview.h"
#include "media/chartview.h"

#include <QElapsedTimer>

namespace {

// A view that goes full screen: where it is, whether it is full screen, whether its drawing is
// back in its card.
struct FullScreenSubject {
    const char* name;
    const char* fragment;
    std::function<QWidget*(const QWidget& form)> find;
    std::function<bool(const QWidget*)> full;
    std::function<bool(const QWidget*)> home;
};

template <typename T> QWidget* firstShown(const QWidget& form)
{
    for (auto* v : form.findChildren<T*>())
        if (v->isVisible() && v->visibleRegion().boundingRect().height() > 100)
            return v;
    return nullptr;
}

const FullScreenSubject kSubjects[] = {
    {"chart", "30-charts.xml", firstShown<TChartView>,
        [](const QWidget* w) { return static_cast<const TChartView*>(w)->fulls; },
        [](const QWidget* w) {
            const auto* v = static_cast<const TChartView*>(w);
            return v->content() && v->content()->parentWidget() == v;
        }},
    {"camera", "25-cameras.xml", firstShown<TCameraFrame>,
        [](const QWidget* w) { return static_cast<const TCameraFrame*>(w)->fulls; },
        [](const QWidget* w) {
            const auto* f = static_cast<const TCameraFrame*>(w);
            return f->getCamera(1) && f->getCamera(1)->parentWidget() == f;
        }},
};

class DesktopFullScreen : public DesktopProgram {
protected:
    static QPoint middleOf(const QWidget* w) { return w->mapToGlobal(w->rect().center()); }
};

} // namespace

TEST_F(DesktopFullScreen, ViewStaysInFrontWhileTheLinkFailsAndEveryWayOutReturnsIt)
{
    const TCameraFullScreenForm* fs = &form->fullScreen();
    for (const bool mainFullScreen : {false, true}) {
        SCOPED_TRACE(mainFullScreen ? "main window full screen" : "normal main window");
        if (mainFullScreen) {
            form->setToFullScreen(true);
            ASSERT_TRUE(waitFor([&] { return form->isFullScreen() && activeAndOnTop(form); }));
            // The pages are rebuilt for the new size half a second later.
            waitFor([] { return false; }, 1000);
        }
        for (const FullScreenSubject& s : kSubjects) {
            SCOPED_TRACE(s.name);
            const int page = showcasePage(QString::fromLatin1(s.fragment));
            ASSERT_GT(page, 0);
            gotoPage(page);
            QWidget* view = nullptr;
            ASSERT_TRUE(waitFor([&] { return (view = s.find(*form)) != nullptr; }));
            const auto inItsCard
                = [&] { return !s.full(view) && s.home(view) && !fs->isVisible() && !fs->owner(); };
            const auto enter = [&] {
                click(middleOf(view), 2);
                return waitFor([&] { return s.full(view) && activeAndOnTop(fs); }, 3000);
            };
            ASSERT_TRUE(enter()) << "the full-screen view did not come to the front";

            // Meanwhile reconnects and reads keep failing, a warning comes and waits, the pages are
            // hosted again: the view stays in front all along.
            QElapsedTimer t;
            t.start();
            int samples = 0;
            bool warned = false, rehosted = false, stayed = true;
            waitFor(
                [&] {
                    if (!warned && t.elapsed() > 1000)
                        warned = form->controller()->WarningNR(TWarningNr::ConnectFailed, true);
                    if (!rehosted && t.elapsed() > 2000) {
                        rehosted = true;
                        form->LayoutChanged();
                    }
                    ++samples;
                    stayed = stayed && activeAndOnTop(fs);
                    return false;
                },
                3500);
            EXPECT_TRUE(stayed) << "the main window took the front back";
            EXPECT_GT(samples, 5);
            EXPECT_TRUE(warned && rehosted);

            // Esc, a double click inside the view and the close button each bring it back.
            key(QStringLiteral("Escape"));
            EXPECT_TRUE(waitFor(inItsCard, 3000)) << "Esc";
            // The warning waited for the user in the main window; Enter sends it away.
            EXPECT_TRUE(waitFor([&] { return activeAndOnTop(form) && form->dialogs()->isVisible(); }, 3000));
            key(QStringLiteral("Return"));
            ASSERT_TRUE(waitFor([&] { return form->dialogs()->queue().empty(); }));
            ASSERT_TRUE(enter());
            click(middleOf(fs), 2);
            EXPECT_TRUE(waitFor(inItsCard, 3000)) << "double click";
            ASSERT_TRUE(enter());
            click(middleOf(fs->closeButton()));
            EXPECT_TRUE(waitFor(inItsCard, 3000)) << "close button";
            EXPECT_TRUE(waitFor([&] { return activeAndOnTop(form); }, 3000));
        }
    }
}
