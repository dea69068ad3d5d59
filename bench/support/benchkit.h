#pragma once
// The page kit a benchmark program builds its pages, cells and media views with: the controller
// installed when it is first asked for (the door that does nothing without one), the dialog
// hooks, and the parts the benchmark registers its kinds into. One for the program, as its other
// fixtures are.
#include "pages/doorkit.h"
#include "pages/pagekit.h"

struct TBenchKit {
    TzarvoDoorKit door;
    TzarvoPageParts parts;
    TzarvoPageKit kit {door.kit(), parts, door};
};

inline TBenchKit& BenchKit()
{
    static TBenchKit k;
    return k;
}
