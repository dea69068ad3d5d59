/*
 * Builds the scene editor and the simulation window in named states, filled with fixed entries. No
 * controller is asked: the lists are made here and sent through the signals of the services'
 * function results, as if they had been loaded. SceneWindowStates only returns names and
 * functions; a window is made when its function is called, a new one each time, and handed to the
 * caller as a plain pointer.
 */
#include "support/scenewindowstates.h"

#include "base/listitems.h"
#include "controller/frontdoor.h"
#include "pages/basecell.h"
#include "pages/cellparts.h"
#include "pages/scrollboxfix.h"
#include "windows/scenariosform.h"
#include "windows/scenecontroller.h"
#include "windows/simulationform.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

namespace {

std::unique_ptr<SceneListItem> item(int id, const QString& name, int rtype, int ival = 0, int options = 0)
{
    auto i = std::make_unique<SceneListItem>();
    i->id = id;
    i->name = name;
    i->rtype = rtype;
    i->options = options;
    i->setIval(ival);
    return i;
}

void settle()
{
    // Several rounds, so that work queued by one round can run in the next; the fixed number ends
    // the wait even if events keep coming.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The editor with scene "Evening" open: every kind of row.
TScenariosForm* filledEditor(const TFunctionWindowServices& s)
{
    auto* f = new TScenariosForm(s.values, s.data, s.session, s.dialogs, s.cells);
    f->resize(f->ScrollBox->size());
    f->Init();
    TzarvoFunctionResults& ev = s.data.functionResults();
    SceneItemList scenes;
    for (const auto& [id, name] :
        {std::pair {5, "Evening"}, {6, "Good night"}, {7, "Hall & Stairs"}, {8, "Morning"}}) {
        // Inside this loop s is the list entry and hides the services.
        auto s = item(id, QString::fromUtf8(name), -1);
        s->candelete = true;
        scenes.push_back(std::move(s));
    }
    emit ev.scenesListLoaded(scenes, true);
    SceneItemList tree;
    auto audio = item(0, QStringLiteral("Audio"), 1);
    audio->iscommand = true;
    audio->cid = QStringLiteral("50");
    auto volume = item(0, QStringLiteral("Volume"), 2);
    volume->iscommand = true;
    volume->cid = QStringLiteral("501");
    volume->ivalmax = 100;
    // The plain pointer stays good when audio is moved into the tree: the move hands over
    // ownership, the entry keeps its address.
    volume->parent = audio.get();
    audio->subs.push_back(std::move(volume));
    tree.push_back(std::move(audio));
    emit ev.commandsLoaded(tree);
    // Needs the scenes from above: on an empty list there is no row 0 to select.
    f->ScenariosLV->setCurrentRow(0);
    SceneItemList en, dis;
    auto cmd = std::make_unique<SceneListItem>();
    cmd->iscommand = true;
    // Begins with the cid of the Volume command in the tree sent above, so that tree goes out
    // before the scene's items.
    cmd->setCommand(QStringLiteral("501,35"));
    en.push_back(std::move(cmd));
    en.push_back(item(12, QStringLiteral("Hall & Stairs"), 0, 1));
    en.push_back(item(13, QStringLiteral("Table lamp"), 1, 40));
    auto blind = item(14, QStringLiteral("Living blinds"), 36, 40, 2);
    blind->setRval(10);
    en.push_back(std::move(blind));
    auto mode = item(15, QStringLiteral("Heating mode"), 31, 1);
    en.push_back(std::move(mode));
    auto temp = item(16, QStringLiteral("Set point"), 32);
    temp->setFval(21.5);
    en.push_back(std::move(temp));
    en.push_back(item(17, QStringLiteral("Movie night"), -1));
    dis.push_back(item(18, QStringLiteral("Terrace light"), 0));
    dis.push_back(item(19, QStringLiteral("Kitchen spots"), 1));
    dis.push_back(item(20, QStringLiteral("Garage door"), 0, 0, 2));
    // 5 is the id of "Evening", the first scene in the list and so the one meant by row 0.
    emit ev.sceneItemsLoaded(5, en, dis);
    return f;
}

TSimulationForm* filledSimulation(const TFunctionWindowServices& s, bool addPanel)
{
    auto* f = new TSimulationForm(s.values, s.data, s.dialogs, s.cells);
    f->resize(f->ScrollBox->size());
    f->FormShow();
    TzarvoFunctionResults& ev = s.data.functionResults();
    SceneItemList parts;
    parts.push_back(item(1, QStringLiteral("Hall light"), 0));
    parts.push_back(item(2, QStringLiteral("Kitchen dimmer"), 1));
    parts.push_back(item(3, QStringLiteral("Living blinds"), 0, 0, 2));
    parts.push_back(item(4, QStringLiteral("Terrace light"), 0));
    parts.push_back(item(5, QStringLiteral("Bedroom lamp"), 0));
    emit ev.partsItemsLoaded(parts);
    SceneItemList simulated;
    // These ids point into the parts sent before, here with empty names and in another order;
    // parts 4 and 5 are left out of the simulation.
    for (int id : {2, 1, 3})
        simulated.push_back(item(id, QString(), -1));
    emit ev.simuItemsLoaded(true, simulated, false, 2);
    if (addPanel)
        f->ShowAddPanel(true);
    return f;
}

} // namespace

std::vector<std::pair<QString, std::function<QWidget*()>>> SceneWindowStates(const TFunctionWindowServices& s)
{
    // Each function holds its own copy of s, so it does not depend on the caller's argument still
    // being there.
    return {
        {QStringLiteral("scenarios-editor"), [s] { return filledEditor(s); }},
        {QStringLiteral("scenarios-addpanel"),
            [s] {
                TScenariosForm* f = filledEditor(s);
                f->ShowAddPanel(true);
                return f;
            }},
        {QStringLiteral("scenarios-delete"),
            [s] {
                TScenariosForm* f = filledEditor(s);
                // setChecked does not emit clicked, so the click handler is called by hand after
                // it.
                f->DeleteButton->setChecked(true);
                f->DeleteButtonClick();
                settle();
                // The third cell is shown as hovered; the check covers a missing scon and a list
                // too short for index 2.
                if (f->scon && f->scon->cells.size() > 2)
                    f->scon->cellMouseEnter(f->scon->cells[2]);
                return f;
            }},
        {QStringLiteral("scenarios-rename"),
            [s] {
                TScenariosForm* f = filledEditor(s);
                f->StartRename();
                return f;
            }},
        {QStringLiteral("simulation"), [s] { return filledSimulation(s, false); }},
        {QStringLiteral("simulation-addpanel"), [s] { return filledSimulation(s, true); }},
    };
}
