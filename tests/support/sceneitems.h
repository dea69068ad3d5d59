#pragma once
// Scene list entries as the controller's lists hand them out, for scene and schedule tests.
#include "base/listitems.h"

#include <memory>

inline std::unique_ptr<SceneListItem> item(
    int id, const QString& name, int rtype, bool isCommand = false, int options = 0)
{
    auto i = std::make_unique<SceneListItem>();
    i->id = id;
    i->name = name;
    i->rtype = rtype;
    i->iscommand = isCommand;
    i->options = options;
    return i;
}
