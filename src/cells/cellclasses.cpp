#include "cells/cellclasses.h"

#include "cells/dimmercell.h"
#include "cells/emptystartcell.h"
#include "cells/sendvaluecell.h"
#include "cells/switchcell.h"
#include "pages/cellfactory.h"

void RegisterDeviceCells()
{
    RegisterCellMaker(
        TCellClass::EmptyStart, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            return new TzarvoEmptyStartCell(owner, pc);
        });

    // Switches and blinds, dimmers, send-value buttons.
    RegisterCellMaker(
        TCellClass::Switch, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            return new TzarvoSwitchCell(owner, pc);
        });
    RegisterCellMaker(
        TCellClass::Dimmer, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            return new TzarvoDimmerCell(owner, pc);
        });
    RegisterCellMaker(
        TCellClass::SendValue, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            return new TzarvoSendValueCell(owner, pc);
        });
}
