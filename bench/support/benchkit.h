#pragma once
// The page kit a benchmark program builds its pages, cells and media views with: the tests' fake
// controller (no device: reads and writes go nowhere), their recording dialogs, desktop and page
// host, and the parts the benchmark registers its kinds into. One for the program, as its other
// fixtures are.
#include "support/fakecontroller.h"
#include "support/testpagekit.h"

struct TBenchKit {
    TFakeController controller;
    TTestPageKit page {controller};
    TzarvoPageParts& parts = page.parts;
    // The look the pages are built in.
    TzarvoDesign& design = page.design;
    const TzarvoPageKit& kit = page.kit;
};

inline TBenchKit& BenchKit()
{
    static TBenchKit k;
    return k;
}
