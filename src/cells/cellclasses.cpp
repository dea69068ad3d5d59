#include "cells/cellclasses.h"

#include "cells/emptystartcell.h"
#include "pages/cellfactory.h"

void RegisterDeviceCells()
{
    RegisterCellMaker(TCellClass::EmptyStart,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoEmptyStartCell>(owner, pc);
        });
}
