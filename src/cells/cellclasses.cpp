/*
 * Ties each cell kind constant to the class that is built for it, all in one pass over the page
 * parts handed in, after the device kinds have gone into the same parts. Kinds that need nothing
 * special name just their class; the free control and clock cells bring their own factory lambda,
 * which returns the new cell as a owning base pointer.
 */
#include "cells/cellclasses.h"

#include "cells/clockcell.h"
#include "cells/devicekinds.h"
#include "cells/dimmercell.h"
#include "cells/emptystartcell.h"
#include "cells/flextextcell.h"
#include "cells/freecontrolcell.h"
#include "cells/freevaluecell.h"
#include "cells/iconrowcell.h"
#include "cells/rgbcell.h"
#include "cells/rtccell.h"
#include "cells/rtcsmallcell.h"
#include "cells/sendvaluecell.h"
#include "cells/switchcell.h"
#include "pages/pagekit.h"

void RegisterDeviceCells(TzarvoPageParts& parts)
{
    RegisterDeviceCellKinds(parts.kinds);
    parts.registerCell<TzarvoEmptyStartCell>(kEmptyStartCell);

    // Values, set points, clocks and texts.
    parts.registerCell<TzarvoFreeValueCell>(kFreeValueCell);
    parts.registerCell(kFreeControlCell,
        [](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc,
            bool) -> std::unique_ptr<TzarvoBaseCell> {
            auto cell = std::make_unique<TzarvoFreeControlCell>(kit, owner, pc);
            // The handler captures the raw pointer, not the unique_ptr, which is moved out on
            // return while the cell's address stays the same. It is stored in the cell it points
            // to; a copy kept beyond the cell's life would dangle.
            cell->factoryEntry.setTopLabel
                = [c = cell.get()](const QString& title) { c->topLabel->setText(title); };
            return cell;
        });
    // This factory hands prevHasShadow on to the constructor, whereas the free control factory
    // leaves that flag unnamed and ignores it.
    parts.registerCell(kClockCell,
        [](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc,
            bool prevHasShadow) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoClockCell>(kit, owner, pc, prevHasShadow);
        });
    parts.registerCell<TzarvoFlexTextCell>(kFlexTextCell);
    // Switches and blinds, dimmers, send-value buttons.
    parts.registerCell<TzarvoSwitchCell>(kSwitchCell);
    parts.registerCell<TzarvoDimmerCell>(kDimmerCell);
    parts.registerCell<TzarvoSendValueCell>(kSendValueCell);
    // Room-temperature controllers.
    parts.registerCell<TzarvoRTCCell>(kRTCCell);
    parts.registerCell<TzarvoRTCSmallCell>(kRTCSmallCell);
    // Coloured light.
    parts.registerCell<TzarvoRGBCell>(kRGBCell);
    parts.registerCell<TzarvoIconRowCell>(kIconRowCell);
}
