#pragma once
// Scene list entries as the controller's lists hand them out, for the scene and schedule tests.
#include "base/listitems.h"

#include <memory>

inline std::unique_ptr<SceneListItem> item(int id, const QString& name, int rtype, bool isCommand = false)
{
    auto i = std::make_unique<SceneListItem>();
    i->id = id;
    i->name = name;
    i->rtype = rtype;
    i->iscommand = isCommand;
    return i;
}
