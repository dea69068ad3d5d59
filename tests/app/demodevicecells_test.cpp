// The device cells of the three demos driven as a user drives them: the real main window
// offscreen, each demo entered (in English and in German), and on every page every cell of the
// device classes operated by its main action; the demo device must hold the value the action
// asks for, and every cell of the page must show what the device holds once its status is in.
#include "app/accountswitch.h"
#include "app/menus.h"
#include "base/clock.h"
#include "base/languages.h"
#include "cells/cellclasses.h"
#include "cells/colorwheelpopup.h"
#include "cells/dimmercell.h"
#include "cells/iconrowcell.h"
#include "cells/rgbcell.h"
#include "cells/sendvaluecell.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "controller/democontroller.h"
#include "media/camerafullscreen.h"
#include "media/chartcells.h"
#include "media/chartview.h"
#include "media/graphcell.h"
#include "model/pagecomponent.h"
#include "pages/layout.h"
#include "pages/listpage.h"
#include "pages/pagecontroller.h"
#include "pages/pageframework.h"
#include "pages/pages.h"
#include "pages/photopage.h"
#include "support/demoprogram.h"
#include "support/fakedialogs.h"
#include "support/testutil.h"

#include <QChartView>
#include <QRegularExpression>

#include <functional>
#include <optional>

namespace {

struct DemoRun {
    int demo;
    const char* lang;
};

// The value of a demo-device slot (the demos' status groups are slot numbers).
std::optional<double> deviceValue(const TMivo* m, const QString& group)
{
    bool ok = false;
    const int slot = group.toInt(&ok);
    if (!ok || !m || !m->demoDevice() || slot < 0 || slot >= TDemoController::SlotCount)
        return std::nullopt;
    const TStatusInfo& si = m->demoDevice()->statusInfo(slot);
    if (si.t == TStatusInfo::None)
        return std::nullopt;
    return si.t == TStatusInfo::Integer ? double(si.i) : double(si.f);
}

class DemoDeviceCells : public TDemoProgram<DemoRun> {
protected:
    QStringList pushed; // status lines the demo device pushed
    int driven = 0;
    QStringList driveLog;
    // Every "Are you sure?" is answered yes; sub-windows show in the main window.
    TFakeDialogs fakeDialogs;

    void SetUp() override
    {
        fakeDialogs.answerWith
            = [](const TFakeDialogs::Asked& a) { return a.kind == TFakeDialogs::Kind::OC; };
        options.windowDialogs = &fakeDialogs;
        // As the program starts: the page framework and its cells before the first pages, the
        // charts with the statistics registry before the controller object.
        options.pageParts = [](TzarvoPageParts& parts) {
            RegisterPageKinds(parts);
            RegisterDeviceCells(parts);
            RegisterChartCells(parts);
        };
        makeProgram();
        // The layer, not the window: the pop-ups close their boxes while the window goes.
        QPointer<TSubWindowLayer> layer = form->subWindows();
        fakeDialogs.showWindow = [layer](QWidget* box, bool panel, bool backgroundCloses, bool closeOthers) {
            if (layer)
                layer->popupWindow2(box, panel, backgroundCloses, closeOthers);
        };
        fakeDialogs.closeWindow = [layer](QWidget* box) {
            if (layer)
                layer->closepopupWindow2(box);
        };
        const DemoRun run = GetParam();
        mivo->editAppSettings().Lang = QString::fromLatin1(run.lang);
        form->languages().load(mivo->appSettings().Lang);
        ASSERT_NO_FATAL_FAILURE(startDemo(run.demo));
        ASSERT_TRUE(mivo->demoDevice());
        auto forward = mivo->demoDevice()->onStatusData;
        mivo->demoDevice()->onStatusData = [this, forward](const QString& s) {
            pushed << s.trimmed();
            if (forward)
                forward(s);
        };
    }
    void TearDown() override { TDemoProgram::TearDown(); }

    // Time passes: the action's delay and the device's status push.
    void settle() { clock.advance(400); }
    // Later: the echo guards are over and the next poll brings every value.
    void poll()
    {
        clock.advance(1200);
        if (mivo->layout)
            mivo->layout->RefreshValues(nullptr);
    }

    QList<TzarvoPageComponent*> pages() const
    {
        QList<TzarvoPageComponent*> out;
        TzarvoPageComponent* root = mivo->basePage.get();
        TzarvoPageComponent* section = root ? root->getSection(0) : nullptr;
        for (int i = 0; section && i < section->childCount(); ++i)
            if (section->child(i)->componentType() == QLatin1String("page"))
                out << section->child(i);
        return out;
    }

    // The cells the page for a node shows now: a list page's cells, or a photo page's pop-up
    // cell for each icon (made by a tap on the icon).
    QWidget* open(TzarvoPageComponent* page)
    {
        mivo->layout->GotoPageNr(page->nodeValue().toInt());
        // The page's set-up, 300 ms after it is built, scrolls it to the top; taps right after
        // a page scrolled are refused.
        clock.advance(300 + 500);
        for (auto* l : form->findChildren<TzarvoListPage*>())
            if (l->pc == page)
                return l;
        for (auto* p : form->findChildren<TzarvoPhotoPage*>())
            if (p->pc == page)
                return p;
        return nullptr;
    }
};

// The switch shows the device's state (inverted cells the other way round).
bool switchShows(TzarvoSwitchCell* c, double v)
{
    return c->fonoff == ((v == 1) != c->inverted);
}

// The icon a row's main action clicked last: the device's status must select it.
QPointer<TRowIcon> clickedIcon;

// Every device cell of a list page shows what the device holds.
void expectPageAgrees(const TMivo* mivo, const QList<TzarvoBaseCell*>& cells, const QString& where)
{
    for (TzarvoBaseCell* c : cells) {
        const TzarvoPageComponent* n = c->pagecomponent;
        if (!n)
            continue;
        const QString what0 = where + QStringLiteral(" / ") + n->name();
        if (auto* rgb = qobject_cast<TzarvoRGBCell*>(c)) {
            const QString* groups[] = {&rgb->RSt, &rgb->GSt, &rgb->BSt};
            for (int ch = 0; ch < 3; ++ch)
                if (const auto dv = deviceValue(mivo, *groups[ch])) {
                    EXPECT_EQ(int((rgb->color() >> (16 - 8 * ch)) & 0xff), int(*dv))
                        << what0.toStdString() << " channel " << ch;
                }
            continue;
        }
        if (auto* row = qobject_cast<TzarvoIconRowCell*>(c)) {
            for (TRowIcon* i : row->icons) {
                if (i->statusid.isEmpty() || i->statusvaluetype != QLatin1String("i")
                    || i->statuscondition != QLatin1String("eq"))
                    continue;
                if (const auto dv = deviceValue(mivo, i->statusid)) {
                    EXPECT_EQ(i->FSelected, int(*dv) == i->statusvalueint) << what0.toStdString();
                }
                if (i == clickedIcon.data()) {
                    EXPECT_TRUE(i->FSelected) << what0.toStdString() << ": the clicked icon";
                }
            }
            continue;
        }
        const auto v = deviceValue(mivo, n->statusGroup());
        if (!v)
            continue;
        const QString what = where + QStringLiteral(" / ") + n->name();
        if (auto* s = qobject_cast<TzarvoSwitchCell*>(c)) {
            EXPECT_TRUE(switchShows(s, *v)) << what.toStdString() << " device " << *v;
        } else if (auto* d = qobject_cast<TzarvoDimmerCell*>(c)) {
            EXPECT_DOUBLE_EQ(d->slider->value(), *v) << what.toStdString();
        }
    }
}

} // namespace

// One row per cell class: its main action, done as a user does it, and the device value it must
// leave behind (none: an action without a value of its own, such as a scene).
struct MainAction {
    const char* cellClass;
    std::function<std::optional<double>(TzarvoBaseCell* cell, std::optional<double> before)> act;
};

namespace {

void click(TzarvoBaseCell* c)
{
    // On the title, where a finger taps a row.
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(30, c->height() / 2));
}

const QList<MainAction>& mainActions()
{
    static const QList<MainAction> rows = {
        {"TzarvoSwitchCell",
            [](TzarvoBaseCell* c, std::optional<double> before) -> std::optional<double> {
                auto* s = static_cast<TzarvoSwitchCell*>(c);
                click(c);
                if (!s->isEnabled)
                    return before; // read-only: nothing changes
                return before ? std::optional<double>(*before == 1 ? 0 : 1) : std::nullopt;
            }},
        {"TzarvoDimmerCell",
            [](TzarvoBaseCell* c, std::optional<double> before) -> std::optional<double> {
                auto* d = static_cast<TzarvoDimmerCell*>(c);
                const double v = before.value_or(0);
                if (d->noonoff) {
                    // A tap does nothing: the slider is the way.
                    click(c);
                    d->slider->pressAt(70);
                    d->slider->release();
                    return 70;
                }
                if (d->extended && !d->onlyext) {
                    // The tap shows plus and minus; plus raises by the step.
                    click(c);
                    const QPoint plus = d->plusButton->geometry().center();
                    QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, plus);
                    return std::min(100.0, v + d->buttonstep);
                }
                click(c);
                return v > 50 || d->onlyoff ? 0 : 100;
            }},
        {"TzarvoSendValueCell",
            [](TzarvoBaseCell* c, std::optional<double>) -> std::optional<double> {
                click(c);
                return std::nullopt;
            }},
        // A chart: it shows the demo's statistics (the demo device answers after its delay, on
        // the test's clock), each period button switches it, a double click takes it full
        // screen, Escape back.
        {"TzarvoGraphCell",
            [](TzarvoBaseCell* c, std::optional<double>) -> std::optional<double> {
                TChartView* v = static_cast<TzarvoGraphCell*>(c)->chartv;
                const std::string what = c->pagecomponent->name().toStdString();
                auto drawn = [v] {
                    auto* clock = dynamic_cast<TManualClock*>(&Clock());
                    for (int i = 0; i < 30 && v->plan().empty; ++i) {
                        if (clock)
                            clock->advance(100);
                        QCoreApplication::processEvents();
                    }
                    return !v->plan().empty;
                };
                EXPECT_TRUE(drawn()) << what;
                EXPECT_FALSE(v->drawnSeries().empty()) << what;
                for (int p = 0; p < kChartPeriods; ++p) {
                    TChartPeriodButton* b = v->button(TChartPeriod(p));
                    if (b->isHidden() || v->currentPeriod() == TChartPeriod(p))
                        continue;
                    QTest::mouseClick(b, Qt::LeftButton);
                    EXPECT_EQ(v->sid, v->options.trID1[size_t(p)]) << what;
                    EXPECT_EQ(v->currentPeriod(), TChartPeriod(p)) << what;
                    EXPECT_TRUE(drawn()) << what << " period " << p;
                }
                QTest::mouseDClick(v->chartView()->viewport(), Qt::LeftButton);
                EXPECT_TRUE(v->fulls) << what;
                IzarvoFullScreen* fullScreen = c->kit.fullScreen;
                EXPECT_TRUE(fullScreen) << what;
                if (!fullScreen)
                    return std::nullopt;
                EXPECT_EQ(fullScreen->owner(), v) << what;
                QTest::keyClick(fullScreen->contentHost(), Qt::Key_Escape);
                EXPECT_FALSE(v->fulls) << what;
                EXPECT_EQ(fullScreen->owner(), nullptr) << what;
                EXPECT_EQ(v->content()->parentWidget(), v) << what;
                return std::nullopt;
            }},
        {"TzarvoRGBCell",
            [](TzarvoBaseCell* c, std::optional<double>) -> std::optional<double> {
                // The tap opens the colour pop-up; a pick on its ring is the light's colour.
                click(c);
                auto* popup = c->kit.popups.existing<TColorWheelPopupForm>();
                EXPECT_TRUE(popup && popup->isShown());
                if (!popup)
                    return std::nullopt;
                const TAlphaColor before = static_cast<TzarvoRGBCell*>(c)->color();
                // Half way round from the shown colour's side: a pick that changes it.
                const QPoint at = (before >> 16 & 0xff) > 128 ? QPoint(200, 30) : QPoint(370, 200);
                QTest::mouseClick(popup->ColorWheelImage, Qt::LeftButton, Qt::NoModifier, at);
                EXPECT_NE(static_cast<TzarvoRGBCell*>(c)->color(), before);
                popup->close();
                return std::nullopt;
            }},
        {"TzarvoIconRowCell",
            [](TzarvoBaseCell* c, std::optional<double>) -> std::optional<double> {
                // The first shown icon that is not selected yet, as a finger taps it.
                clickedIcon = nullptr;
                for (TRowIcon* i : static_cast<TzarvoIconRowCell*>(c)->icons) {
                    if (i->isHidden() || i->FSelected)
                        continue;
                    if (!i->statusid.isEmpty())
                        clickedIcon = i;
                    QTest::mouseClick(
                        i, Qt::LeftButton, Qt::NoModifier, QPoint(i->width() / 2, i->height() / 2));
                    break;
                }
                return std::nullopt;
            }},
        // The value, set-point, clock and text cells come with their own branch: their rows
        // (main action and expected device value) belong here.
    };
    return rows;
}

const MainAction* actionFor(const TzarvoBaseCell* c)
{
    for (const MainAction& a : mainActions())
        if (c->metaObject()->className() == QLatin1String(a.cellClass))
            return &a;
    return nullptr;
}

} // namespace

TEST_P(DemoDeviceCells, EveryCellOperatesTheDemoDevice)
{
    const QList<TzarvoPageComponent*> all = pages();
    ASSERT_FALSE(all.isEmpty());
    int sendValues = 0;
    TzarvoPageComponent* endDemo = nullptr;
    for (TzarvoPageComponent* page : all) {
        QWidget* shown = open(page);
        ASSERT_TRUE(shown) << page->name().toStdString();
        const QString where
            = QStringLiteral("demo %1 %2, %3").arg(GetParam().demo).arg(GetParam().lang, page->name());
        auto* list = qobject_cast<TzarvoListPage*>(shown);
        auto* photo = qobject_cast<TzarvoPhotoPage*>(shown);
        QList<TzarvoPageComponent*> nodes;
        if (list) {
            for (TzarvoBaseCell* c : list->cells)
                if (c->pagecomponent)
                    nodes << c->pagecomponent;
        } else {
            for (TzarvoPhotoIcon* i : photo->icons)
                nodes << i->pc;
        }
        for (TzarvoPageComponent* node : nodes) {
            TzarvoBaseCell* cell = nullptr;
            if (list) {
                for (TzarvoBaseCell* c : list->cells)
                    if (c->pagecomponent == node)
                        cell = c;
            }
            // The button that ends the demo goes last: it takes the demo's pages away.
            if (node->componentType() == QLatin1String("sendvalue")
                && node->options().contains(QLatin1String("stopdemo"))) {
                if (!endDemo)
                    endDemo = page;
                continue;
            }
            const std::optional<double> before = deviceValue(mivo, node->statusGroup());
            pushed.clear();
            std::optional<double> expected;
            const MainAction* action = nullptr;
            if (photo) {
                // A tap on the icon makes the pop-up cell and acts through it.
                TzarvoPhotoIcon* icon = nullptr;
                for (TzarvoPhotoIcon* i : photo->icons)
                    if (i->pc == node)
                        icon = i;
                const QString t = node->componentType();
                if (t != QLatin1String("switch") && t != QLatin1String("dimmer")
                    && t != QLatin1String("sendvalue"))
                    continue;
                photo->onIconClick(icon, false);
                cell = photo->cell;
                ASSERT_TRUE(cell) << (where + QStringLiteral(" / ") + node->name()).toStdString();
                action = actionFor(cell);
                ASSERT_TRUE(action) << cell->metaObject()->className();
                // The icon's tap was the main action; what it asks of the device:
                if (t == QLatin1String("switch")) {
                    expected
                        = !cell->isEnabled ? before : std::optional<double>(before.value_or(0) == 1 ? 0 : 1);
                } else if (t == QLatin1String("dimmer")) {
                    auto* d = static_cast<TzarvoDimmerCell*>(cell);
                    expected = d->noonoff
                        ? before
                        : std::optional<double>(before.value_or(0) > 50 || d->onlyoff ? 0 : 100);
                }
            } else {
                action = cell ? actionFor(cell) : nullptr;
                if (!action)
                    continue;
                expected = action->act(cell, before);
            }
            const QString what = where + QStringLiteral(" / ") + node->name();
            driveLog << what;
            ++driven;
            settle();
            if (node->componentType() == QLatin1String("sendvalue")) {
                // The button's write reached the device: it pushed the status of what it drives.
                ++sendValues;
                EXPECT_FALSE(pushed.isEmpty()) << what.toStdString();
                if (auto* sv = qobject_cast<TzarvoSendValueCell*>(cell); sv && sv->sceneId > 0) {
                    EXPECT_FALSE(pushed.filter(QRegularExpression(QStringLiteral("^S 23 "))).isEmpty())
                        << what.toStdString();
                }
            } else if (expected) {
                const auto now = deviceValue(mivo, node->statusGroup());
                ASSERT_TRUE(now) << what.toStdString();
                EXPECT_DOUBLE_EQ(*now, *expected) << what.toStdString();
            }
            poll();
            if (list)
                expectPageAgrees(mivo, list->cells, where);
            else if (photo && photo->cell) {
                expectPageAgrees(mivo, {photo->cell.data()}, where);
                photo->bgClick(); // a tap beside it closes the pop-up
            }
        }
    }
    // Every demo holds switches, dimmers and buttons; a walk that drove few found no pages.
    EXPECT_GT(driven, 40) << driveLog.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(sendValues, 0);
    // Last, the button that ends the demo: the account's own pages come back.
    ASSERT_TRUE(endDemo);
    auto* home = qobject_cast<TzarvoListPage*>(open(endDemo));
    ASSERT_TRUE(home);
    TzarvoBaseCell* stop = nullptr;
    for (TzarvoBaseCell* c : home->cells)
        if (c->pagecomponent && c->pagecomponent->options().contains(QLatin1String("stopdemo")))
            stop = c;
    ASSERT_TRUE(stop);
    click(stop);
    settle();
    EXPECT_EQ(mivo->demo, 0);
}

INSTANTIATE_TEST_SUITE_P(Demos, DemoDeviceCells,
    ::testing::Values(DemoRun {1, "en"}, DemoRun {2, "en"}, DemoRun {3, "en"}, DemoRun {1, "de"},
        DemoRun {2, "de"}, DemoRun {3, "de"}),
    [](const ::testing::TestParamInfo<DemoRun>& i) {
        return QStringLiteral("Demo%1%2").arg(i.param.demo).arg(QLatin1String(i.param.lang)).toStdString();
    });
