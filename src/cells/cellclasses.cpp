#include "cells/cellclasses.h"

#include "cells/emptystartcell.h"
#include "pages/cellfactory.h"

void RegisterDeviceCells()
{
    RegisterCellMaker(
        TCellClass::EmptyStart, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            return new TzarvoEmptyStartCell(owner, pc);
        });
}
