#pragma once
// The rules of the scene and presence-simulation editors without widgets: the item order, the
// records sent on save, the merge of a scene's commands with the command tree, the texts of
// blinds rows and the simulation's status button.
#include "base/listitems.h"
#include "base/types.h"

#include <QString>

#include <optional>
#include <vector>

// The item order: commands by name before parts, parts by kind (negative kinds after every
// positive one: -1 counts as 1001) and then by name; names compare ordinally, case included.
// A null item sorts last.
bool SceneItemBefore(const SceneListItem* a, const SceneListItem* b);
// Sorts a list by that order, and every item's children too.
void SortSceneItems(SceneItemList& list);

// A scene's command text as the scene reply gives it: the command id, then optionally "," and
// a value. A comma at the very start is no separator: the whole text stays the command.
struct TSceneCommandText {
    QString command;
    QString value;
};
TSceneCommandText SplitSceneCommand(const QString& text);

// Joins the scene's commands with the command tree: each command found takes its tree entry's
// name (with its group's name before it), kind, limits and choices and the value of its text;
// a command the tree lacks is taken out of the scene (its count returned).
int MergeSceneCommands(SceneItemList& scene, const SceneItemList& tree);

// The whole scene record the controller stores: LF line ends, commands before parts, names and
// text values as XML character data.
QString SceneRecord(int sceneId, const std::vector<const SceneListItem*>& items);
// "&", "<" and ">" as entity references; nothing else changes.
QString XmlText(const QString& text);

// The id list of the simulated parts. Its first line is the declaration exactly as the
// controller has always received it, backslashes before the quotes included.
QString SimulationRecord(const std::vector<const SceneListItem*>& parts);

// The status button: stopped and playing swap, recording and recording-playback swap.
int NextSimulationStatus(int status);
// Translation key of a status's text.
QString SimulationStatusKey(int status);

// The value text of a blinds row: "40%" or, with tilt (option bit 1), "40% / 10°".
QString BlindsRowText(const SceneListItem& item);
// The part row's second line: the kind's name; an on/off part with option bit 1 is a blind.
QString PartRowKindText(const TzarvoLanguages& words, const SceneListItem& item);

// A scene name the user typed: none when it is empty or holds a line break.
std::optional<QString> AcceptedSceneName(const QString& text);

// A deep copy of an item and its children (the add list shows copies of the command tree).
std::unique_ptr<SceneListItem> CloneSceneItem(const SceneListItem& src, SceneListItem* parent = nullptr);
// The scene item a picked command becomes: its command text is the command id; marked changed.
std::unique_ptr<SceneListItem> SceneItemFromCommand(const SceneListItem& cmd);
