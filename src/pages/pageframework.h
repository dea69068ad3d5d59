#pragma once
// The page framework as the program builds it: the page kinds it registers into the page parts,
// and the page interface it makes on a configuration.
#include "controller/services.h"

class QObject;
class TzarvoPageComponent;
class TzarvoPageParts;
struct TzarvoFrameData;
struct TzarvoPageKit;

// Photo pages for nodes whose iex is 1.
void RegisterPageKinds(TzarvoPageParts& parts);
// The page interface, a child of owner, on a configuration tree and a frame tree (neither owned
// by it; none: one empty frame).
IzarvoLayout* MakePageLayout(
    const TzarvoPageKit& kit, QObject* owner, TzarvoPageComponent* tree, TzarvoFrameData* frames);
