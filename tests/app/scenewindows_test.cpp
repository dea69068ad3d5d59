// The scenario editor in each demo as a user works it: opened from its menu entry, a light's
// value changed, a part removed and one added, saved, the scene run from its scene button (the
// demo device's values follow), and the saved scene read back. Presence simulation against the
// loopback showcase device: its lists, a move, the status and the saved id list.
#include "app/accountswitch.h"
#include "app/functionwindows.h"
#include "app/menus.h"
#include "app/scenewindows.h"
#include "app/subwindowlayer.h"
#include "base/clock.h"
#include "base/languages.h"
#include "cells/cellclasses.h"
#include "cells/dimmercell.h"
#include "cells/sendvaluecell.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "controller/democontroller.h"
#include "link/connector.h"
#include "link/linkservices.h"
#include "model/pagecomponent.h"
#include "pages/cellfactory.h"
#include "pages/pageframework.h"
#include "pages/scrollboxfix.h"
#include "support/demoprogram.h"
#include "support/deviceprogram.h"
#include "support/fakedialogs.h"
#include "support/pointer.h"
#include "support/showcase.h"
#include "support/testpagekit.h"
#include "support/testutil.h"
#include "windows/scenecontroller.h"
#include "windows/scenerows.h"

#include <QFile>

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

#include <optional>

namespace {

std::optional<int> slotValue(const TMivo* m, int slot)
{
    if (!m || !m->demoDevice())
        return std::nullopt;
    const TStatusInfo& si = m->demoDevice()->statusInfo(slot);
    if (si.t == TStatusInfo::None)
        return std::nullopt;
    return si.t == TStatusInfo::Integer ? si.i : int(si.f);
}

// The node of the button that runs the demo scene 23 (demo 3 sends 20 to its scene group).
TzarvoPageComponent* sceneButton(TzarvoPageComponent* node)
{
    if (!node)
        return nullptr;
    if (node->componentType() == QLatin1String("sendvalue")
        && (node->options().contains(QLatin1String("sceneID=23"))
            || (node->sendGroup() == QLatin1String("3/1/0") && node->nodeValue() == QLatin1String("20"))))
        return node;
    for (int i = 0; i < node->childCount(); ++i)
        if (TzarvoPageComponent* found = sceneButton(node->child(i)))
            return found;
    return nullptr;
}

class SceneWindowsDemo : public TDemoProgram<int> {
protected:
    // A demo part's name as the demo device gives it, in the window's languages.
    QString dm(const char* key) const
    {
        return form->languages().text(QStringLiteral("DM ") + QLatin1String(key));
    }
    QString partValue(const char* key, int v) const { return dm(key) + QStringLiteral("=%1").arg(v); }

    TScenariosForm* editor = nullptr;

    void SetUp() override
    {
        options.pageParts = [](TzarvoPageParts& parts) {
            RegisterPageKinds(parts);
            RegisterDeviceCells(parts);
        };
        RegisterSceneWindows();
        makeProgram();
        hostWindowsOnDoubles();
        editor = dynamic_cast<TScenariosForm*>(windows->window(FunctionWindow::Scenarios));
        startDemo(GetParam());
    }
    void TearDown() override
    {
        TDemoProgram::TearDown();
        RegisterFunctionWindow(FunctionWindow::Scenarios, {});
        RegisterFunctionWindow(FunctionWindow::Simulation, {});
    }
    void openScene23()
    {
        form->parts()->menus()->ScenariosMenuClick();
        ASSERT_EQ(form->subWindows()->windowpopupitem(), static_cast<QWidget*>(editor->ScrollBox));
        clock.advance(600);
        ASSERT_EQ(editor->ScenariosLV->count(), 6);
        for (int r = 0; r < editor->ScenariosLV->count(); ++r)
            if (editor->ScenariosLV->item(r)->data(Qt::UserRole).toInt() == 23)
                editor->ScenariosLV->setCurrentRow(r);
        clock.advance(400);
        ASSERT_TRUE(editor->scon && editor->scon->allowdelete);
    }
    TzarvoBaseCell* row(TzarvoSceneController* list, const QString& name)
    {
        for (const auto& r : list->cells) {
            auto* p = qobject_cast<TzarvoPartCell*>(r.data());
            if ((p ? p->topLabel->text() : r->leftLabel->text()) == name)
                return r;
        }
        return nullptr;
    }
    void setDimmer(const QString& name, int v)
    {
        auto* d = qobject_cast<TzarvoDimmerCell*>(row(editor->scon, name));
        ASSERT_TRUE(d) << name.toStdString();
        d->slider->pressAt(v);
        d->slider->release();
    }
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20)); }
    QStringList shown() const
    {
        QStringList s;
        for (const auto& i : editor->eml)
            s << QStringLiteral("%1=%2").arg(i->name).arg(i->ival());
        return s;
    }
};

} // namespace

TEST_P(SceneWindowsDemo, EditSaveAndRunAScene)
{
    openScene23();
    EXPECT_EQ(shown(),
        (QStringList {partValue("Television", 0), partValue("Coffee table", 30),
            partValue("Spots bookcase", 40), partValue("Spots fireplace", 50)}));
    setDimmer(dm("Spots bookcase"), 85);

    // The coffee table leaves the scene.
    tap(editor->DeleteButton);
    TzarvoBaseCell* coffee = row(editor->scon, dm("Coffee table"));
    ASSERT_TRUE(coffee);
    tap(coffee);
    clock.advance(500);

    // The dining table joins it from the add panel.
    tap(editor->Label1);
    ASSERT_TRUE(editor->AddItemPanel->isVisible());
    TzarvoBaseCell* dining = row(editor->scdi, dm("Dining table"));
    ASSERT_TRUE(dining);
    tap(dining);
    clock.advance(0);
    setDimmer(dm("Dining table"), 35);

    tap(editor->OKButton);
    EXPECT_EQ(questions.size(), 1);
    // The main window closes the sub-window a moment later, on a delayed task of its own.
    clock.advance(50);
    EXPECT_EQ(form->subWindows()->windowpopupitem(), nullptr);

    // The scene button runs the saved scene: its parts follow, the part taken out stays.
    ASSERT_TRUE(mivo->demoDevice());
    mivo->demoDevice()->setStatusValue(68, QStringLiteral("77"));
    TzarvoPageComponent* node = sceneButton(mivo->basePage.get());
    ASSERT_TRUE(node);
    auto button = CreateCellFor(form->pageUI().kit(), nullptr, node, false, 0);
    auto* sendValue = qobject_cast<TzarvoSendValueCell*>(button.get());
    ASSERT_TRUE(sendValue);
    sendValue->DoAction();
    clock.advance(400);
    EXPECT_EQ(slotValue(mivo, 4), 85);
    EXPECT_EQ(slotValue(mivo, 2), 50);
    EXPECT_EQ(slotValue(mivo, 3), 35);
    EXPECT_EQ(slotValue(mivo, 22), 0);
    EXPECT_EQ(slotValue(mivo, 68), 77);

    // Read back as saved.
    openScene23();
    EXPECT_EQ(shown(),
        (QStringList {partValue("Television", 0), partValue("Dining table", 35),
            partValue("Spots bookcase", 85), partValue("Spots fireplace", 50)}));
    EXPECT_FALSE(editor->haschanged());
}

TEST_P(SceneWindowsDemo, PresentValuesComeFromTheDemoDevice)
{
    openScene23();
    ASSERT_TRUE(mivo->demoDevice());
    for (const auto& [slot, value] : {std::pair {4, "66"}, {22, "1"}, {68, "12"}, {2, "33"}})
        mivo->demoDevice()->setStatusValue(slot, QLatin1String(value));
    tap(editor->GetCurrentSettingsButton);
    clock.advance(500);
    EXPECT_EQ(shown(),
        (QStringList {partValue("Television", 1), partValue("Coffee table", 12),
            partValue("Spots bookcase", 66), partValue("Spots fireplace", 33)}));
    EXPECT_TRUE(editor->haschanged());
    auto* bookcase = qobject_cast<TzarvoDimmerCell*>(row(editor->scon, dm("Spots bookcase")));
    ASSERT_TRUE(bookcase);
    EXPECT_EQ(bookcase->slider->value(), 66);
}

TEST_P(SceneWindowsDemo, LivePreviewInADemoStaysOffTheWire)
{
    openScene23();
    const std::optional<int> before = slotValue(mivo, 4);
    QTest::mouseClick(editor->PreviewCB, Qt::LeftButton);
    ASSERT_TRUE(editor->PreviewCB->isChecked());
    clock.advance(0);
    setDimmer(dm("Spots bookcase"), 85);
    clock.advance(500);
    // The demo device has no preview: nothing goes to the link and no light moves.
    for (const SentRequest& r : con->sent)
        EXPECT_NE(r.req->postcom, QStringLiteral("/iphone/previewscenario"));
    EXPECT_EQ(slotValue(mivo, 4), before);
}

INSTANTIATE_TEST_SUITE_P(EachDemo, SceneWindowsDemo, ::testing::Values(1, 2, 3));

namespace {

// The device's configuration is the one loaded: it answers rather than report a change. The
// windows' questions go to the recorder and answer no.
class SimulationShowcase : public TDeviceProgram<> {
protected:
    SimulationShowcase()
        : TDeviceProgram({.loadPages = false, .pageParts = {}})
    {
    }
    TSimulationForm* simulation = nullptr;

    void SetUp() override
    {
        RegisterSceneWindows();
        makeProgram();
        hostWindows(WindowServicesOf(*mivo, dialogs, form->pageUI().kit(), form->design()));
        simulation = dynamic_cast<TSimulationForm*>(windows->window(FunctionWindow::Simulation));
        ASSERT_NO_FATAL_FAILURE(TDeviceProgram::SetUp());
        dialogs.answer = false;
    }
    void TearDown() override
    {
        TDeviceProgram::TearDown();
        RegisterFunctionWindow(FunctionWindow::Scenarios, {});
        RegisterFunctionWindow(FunctionWindow::Simulation, {});
    }
    static QStringList names(const SceneItemList& l)
    {
        QStringList n;
        for (const auto& i : l)
            n << i->name;
        return n;
    }
    void open()
    {
        form->parts()->menus()->SimulationMenuClick();
        ASSERT_EQ(form->subWindows()->windowpopupitem(), static_cast<QWidget*>(simulation->ScrollBox));
        ASSERT_TRUE(testutil::waitUntil([&] { return simulation->scon != nullptr; }, 15000))
            << dialogs.messages().join('|').toStdString() << device.requests().join('\n').toStdString();
    }
    QStringList requestsTo(const QString& path) const
    {
        QStringList r;
        for (const QString& q : device.requests())
            if (q.startsWith(path + u'|'))
                r << q.mid(path.size() + 1);
        return r;
    }
};

} // namespace

TEST_F(SimulationShowcase, ListsStatusAndSavedIdsRoundTripThroughTheDevice)
{
    ASSERT_TRUE(testutil::waitUntil([&] { return form->controller()->connected; }, 15000));
    open();
    // The unknown id 9999 is dropped; the scenario part is never offered.
    EXPECT_EQ(names(simulation->eml), (QStringList {"Hall light", "Kitchen dimmer"}));
    EXPECT_EQ(names(simulation->parts), (QStringList {"Living blinds", "Terrace light"}));
    EXPECT_EQ(simulation->simustatus, 2);

    QTest::mouseClick(simulation->StatusButton, Qt::LeftButton);
    EXPECT_EQ(simulation->simustatus, 3);
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return !requestsTo(QStringLiteral("/iphone/setsimulationstatus")).isEmpty(); }, 10000));
    EXPECT_TRUE(requestsTo(QStringLiteral("/iphone/setsimulationstatus"))
                    .front()
                    .contains(QStringLiteral("status=3")));

    QTest::mouseClick(simulation->Label1, Qt::LeftButton);
    // A tap right after a page scrolled is taken for the end of the scroll.
    ASSERT_TRUE(
        testutil::waitUntil([this] { return !form->pageUI().scrollGuard().scrolledRecently(); }, 5000));
    TzarvoBaseCell* terrace = nullptr;
    for (const auto& r : simulation->scdi->cells)
        if (auto* p = qobject_cast<TzarvoPartCell*>(r.data());
            p && p->topLabel->text() == QLatin1String("Terrace light"))
            terrace = p;
    ASSERT_TRUE(terrace);
    QTest::mouseClick(terrace, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(names(simulation->eml), (QStringList {"Hall light", "Terrace light", "Kitchen dimmer"}));
    QTest::mouseClick(simulation->OKButton, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return !requestsTo(QStringLiteral("/iphone/ssimulation")).isEmpty(); }, 10000));
    // The link ends the body's lines with CR LF; the record's lines are the window's.
    const QString body = requestsTo(QStringLiteral("/iphone/ssimulation")).front();
    EXPECT_TRUE(QString(body)
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                    .contains(QStringLiteral("<?xml version=\\\"1.0\\\" encoding=\\\"UTF-8\\\"?>\n<ids>\n"
                                             "<id>1101</id>\n<id>1104</id>\n<id>1102</id>\n</ids>")))
        << body.toStdString();

    // Opened again: what the device stored, in playback.
    ASSERT_TRUE(testutil::waitUntil([&] { return form->subWindows()->windowpopupitem() == nullptr; }, 5000));
    open();
    EXPECT_EQ(names(simulation->eml), (QStringList {"Hall light", "Terrace light", "Kitchen dimmer"}));
    EXPECT_EQ(simulation->simustatus, 3);
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join('|').toStdString();
}

TEST_F(SimulationShowcase, NoAccessFromTheDeviceLeavesTheWindowEmpty)
{
    device.answerPath(
        QStringLiteral("/iphone/gsimulation"), [](const QString&) { return QByteArray("NO ACCESS"); });
    ASSERT_TRUE(testutil::waitUntil([&] { return form->controller()->connected; }, 15000));
    form->parts()->menus()->SimulationMenuClick();
    ASSERT_TRUE(testutil::waitUntil([&] { return !dialogs.messages().isEmpty(); }, 15000));
    EXPECT_EQ(dialogs.messages(), (QStringList {form->languages().text(QStringLiteral("No access"))}));
    EXPECT_FALSE(simulation->scon);
}

namespace {

// The scenario editor of the program against the showcase device: scene 31 holds the hall light
// (on), the kitchen dimmer (60) and the command Volume at 70.
class SceneEditorShowcase : public SimulationShowcase {
protected:
    TScenariosForm* editor = nullptr;

    void SetUp() override
    {
        options.pageParts = [](TzarvoPageParts& parts) {
            RegisterPageKinds(parts);
            RegisterDeviceCells(parts);
        };
        SimulationShowcase::SetUp();
        editor = dynamic_cast<TScenariosForm*>(windows->window(FunctionWindow::Scenarios));
        ASSERT_TRUE(editor);
        ASSERT_TRUE(testutil::waitUntil([&] { return form->controller()->connected; }, 15000));
        form->parts()->menus()->ScenariosMenuClick();
        ASSERT_EQ(form->subWindows()->windowpopupitem(), static_cast<QWidget*>(editor->ScrollBox));
        ASSERT_TRUE(testutil::waitUntil([&] { return editor->AddSceneButton->isEnabled(); }, 15000))
            << device.requests().join('\n').toStdString();
    }
    QListWidgetItem* sceneRow(int id) const
    {
        for (int r = 0; r < editor->ScenariosLV->count(); ++r)
            if (editor->ScenariosLV->item(r)->data(Qt::UserRole).toInt() == id)
                return editor->ScenariosLV->item(r);
        return nullptr;
    }
    void openScene(int id)
    {
        QListWidgetItem* row = sceneRow(id);
        ASSERT_TRUE(row);
        QTest::mouseClick(editor->ScenariosLV->viewport(), Qt::LeftButton, Qt::NoModifier,
            editor->ScenariosLV->visualItemRect(row).center());
        ASSERT_TRUE(testutil::waitUntil([&] { return editor->scon && editor->scon->allowdelete; }, 15000));
    }
    TzarvoBaseCell* row(const QString& name) const
    {
        for (const auto& r : editor->scon->cells)
            if (r && r->leftLabel->text() == name)
                return r;
        return nullptr;
    }
    // The preview lines the device got, each as its body from the checksum line on (the link's
    // account lines come first), joined for a readable failure.
    QString previewsSeen() const
    {
        QStringList seen;
        for (const QString& body : requestsTo(QStringLiteral("/iphone/previewscenario")))
            seen << body.mid(body.indexOf(QLatin1String("md5=")));
        return seen.join(u'|');
    }
    QString previewBodies(const QStringList& lines) const
    {
        QStringList bodies;
        for (const QString& line : lines)
            bodies << QStringLiteral("md5=") + ShowcaseChecksum(device.profileXML()) + QStringLiteral("\r\n")
                    + line + QStringLiteral("END\n\r\n");
        return bodies.join(u'|');
    }
    // The user sets a slider where the mouse goes down and up.
    int dragSlider(TzSlider* s, double at)
    {
        const QPoint p = s->mapTo(form.get(), QPoint(int(s->width() * at), s->height() / 2));
        pointer::press(form.get(), p);
        pointer::release(form.get(), p);
        return int(std::lround(s->value()));
    }
    void tapRow(TzarvoBaseCell* r)
    {
        // A tap right after the list moved is taken for the end of the move.
        ASSERT_TRUE(
            testutil::waitUntil([this] { return !form->pageUI().scrollGuard().scrolledRecently(); }, 5000));
        const QPoint p = r->mapTo(form.get(), QPoint(30, r->height() / 2));
        pointer::press(form.get(), p);
        pointer::release(form.get(), p);
    }
};

} // namespace

TEST_F(SceneEditorShowcase, LivePreviewReachesTheDeviceOnlyWhileTicked)
{
    openScene(31);
    auto* kitchen = qobject_cast<TzarvoDimmerCell*>(row(QStringLiteral("Kitchen dimmer")));
    auto* hall = qobject_cast<TzarvoSwitchCell*>(row(QStringLiteral("Hall light")));
    ASSERT_TRUE(kitchen && hall);
    // Unticked: the rows edit the scene and nothing goes out.
    const int first = dragSlider(kitchen->slider, 0.3);
    tapRow(hall);
    QTest::mouseClick(editor->PreviewCB, Qt::LeftButton);
    ASSERT_TRUE(editor->PreviewCB->isChecked());
    const QString path = QStringLiteral("/iphone/previewscenario");
    ASSERT_TRUE(testutil::waitUntil([&] { return requestsTo(path).size() >= 3; }, 10000));
    // Ticked: every item once in list order, then each change as it is made (on rows built anew).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kitchen = qobject_cast<TzarvoDimmerCell*>(row(QStringLiteral("Kitchen dimmer")));
    hall = qobject_cast<TzarvoSwitchCell*>(row(QStringLiteral("Hall light")));
    ASSERT_TRUE(kitchen && hall);
    const int second = dragSlider(kitchen->slider, 0.8);
    tapRow(hall);
    ASSERT_TRUE(testutil::waitUntil([&] { return requestsTo(path).size() >= 5; }, 10000));
    EXPECT_EQ(previewsSeen().toStdString(),
        previewBodies(
            {QStringLiteral("0 -10 0 0 0 0 0 501,70\n"), QStringLiteral("1101 0 0 0 0 0 0\n"),
                QStringLiteral("1102 1 %1 0 0 0 0\n").arg(first),
                QStringLiteral("1102 1 %1 0 0 0 0\n").arg(second), QStringLiteral("1101 0 1 0 0 0 0\n")})
            .toStdString());
    EXPECT_NE(first, second);
    // Unticked again: a change goes nowhere. The present-values read after it is on the same
    // connection, so once it is in, anything sent before it is in too.
    QTest::mouseClick(editor->PreviewCB, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    kitchen = qobject_cast<TzarvoDimmerCell*>(row(QStringLiteral("Kitchen dimmer")));
    ASSERT_TRUE(kitchen);
    dragSlider(kitchen->slider, 0.5);
    QTest::mouseClick(editor->GetCurrentSettingsButton, Qt::LeftButton);
    ASSERT_TRUE(
        testutil::waitUntil([&] { return !requestsTo(QStringLiteral("/iphone/mstatus")).isEmpty(); }, 10000));
    EXPECT_EQ(requestsTo(path).size(), 5);
    // A scene row writes nothing to the installation itself.
    EXPECT_TRUE(device.writes().isEmpty()) << device.writes().join(u' ').toStdString();
}

TEST_F(SceneEditorShowcase, AnAddedSceneIsTheDevicesAndARefusedAddIsToldAndLeft)
{
    QTest::mouseClick(editor->AddSceneButton, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil(
        [&] { return sceneRow(32) && editor->scon && editor->scon->allowdelete; }, 15000));
    EXPECT_EQ(sceneRow(32)->text(), QStringLiteral("Scenario 32"));
    EXPECT_EQ(editor->ScenariosLV->currentItem(), sceneRow(32));
    EXPECT_EQ(editor->currentSceneEdit, 32);

    // A controller that answers with something else than a new scene.
    device.answerPath(
        QStringLiteral("/iphone/addscene"), [](const QString&) { return QByteArray("<scenedetail>"); });
    QTest::mouseClick(editor->AddSceneButton, Qt::LeftButton);
    ASSERT_TRUE(testutil::waitUntil([&] { return !dialogs.messages().isEmpty(); }, 15000));
    EXPECT_EQ(dialogs.messages(),
        QStringList {form->languages().text(QStringLiteral("The scenario could not be added."))});
    EXPECT_FALSE(editor->scon) << "no loading row left behind";
    EXPECT_EQ(editor->currentSceneEdit, -1);
    EXPECT_EQ(editor->ScenariosLV->currentRow(), -1);
    // The list is the user's again.
    openScene(31);
    EXPECT_TRUE(row(QStringLiteral("Hall light")));
}
