#pragma once
// The scene editor's item list as the device cells see it when they serve as its rows: a row
// made without a page component sends nothing and edits its SceneListItem; a picked row and the
// blinds pop-up report to the list through this interface.
#include "base/types.h"

class SceneListItem;

class IzarvoSceneItemList {
public:
    virtual ~IzarvoSceneItemList() = default;
    // Called with the item of a row that is picked; unset: nothing happens.
    SSIProc onPartSelectItem;
    // The blinds pop-up changed the position or tilt of the item.
    virtual void SceneUpdateJalzItem(SceneListItem* item) = 0;
};
