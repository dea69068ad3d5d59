#include "cells/cellclasses.h"

#include "cells/clockcell.h"
#include "cells/dimmercell.h"
#include "cells/emptystartcell.h"
#include "cells/flextextcell.h"
#include "cells/freecontrolcell.h"
#include "cells/freevaluecell.h"
#include "cells/sendvaluecell.h"
#include "cells/switchcell.h"
#include "pages/cellfactory.h"

void RegisterDeviceCells()
{
    RegisterCellMaker(
        TCellClass::EmptyStart, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            return new TzarvoEmptyStartCell(owner, pc);
        });

    // Values, set points, clocks and texts.
    RegisterCellMaker(
        TCellClass::FreeValue, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            return new TzarvoFreeValueCell(owner, pc);
        });
    RegisterCellMaker(
        TCellClass::FreeControl, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            auto* cell = new TzarvoFreeControlCell(owner, pc);
            cell->factoryEntry.setTopLabel = [cell](const QString& title) { cell->topLabel->setText(title); };
            return cell;
        });
    RegisterCellMaker(TCellClass::Clock,
        [](QObject* owner, TzarvoPageComponent* pc, bool prevHasShadow) -> TzarvoBaseCell* {
            return new TzarvoClockCell(owner, pc, prevHasShadow);
        });
    RegisterCellMaker(
        TCellClass::FlexText, [](QObject* owner, TzarvoPageComponent* pc, bool) -> TzarvoBaseCell* {
            return new TzarvoFlexTextCell(owner, pc);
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
