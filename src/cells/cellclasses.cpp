#include "cells/cellclasses.h"

#include "cells/clockcell.h"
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
#include "pages/cellfactory.h"
#include "pages/pagekit.h"

void RegisterDeviceCells(TzarvoPageParts& parts)
{
    parts.registerCell<TzarvoEmptyStartCell>(TCellClass::EmptyStart);

    // Values, set points, clocks and texts.
    parts.registerCell<TzarvoFreeValueCell>(TCellClass::FreeValue);
    parts.registerCell(TCellClass::FreeControl,
        [](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc,
            bool) -> std::unique_ptr<TzarvoBaseCell> {
            auto cell = std::make_unique<TzarvoFreeControlCell>(kit, owner, pc);
            cell->factoryEntry.setTopLabel
                = [c = cell.get()](const QString& title) { c->topLabel->setText(title); };
            return cell;
        });
    parts.registerCell(TCellClass::Clock,
        [](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc,
            bool prevHasShadow) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoClockCell>(kit, owner, pc, prevHasShadow);
        });
    parts.registerCell<TzarvoFlexTextCell>(TCellClass::FlexText);
    // Switches and blinds, dimmers, send-value buttons.
    parts.registerCell<TzarvoSwitchCell>(TCellClass::Switch);
    parts.registerCell<TzarvoDimmerCell>(TCellClass::Dimmer);
    parts.registerCell<TzarvoSendValueCell>(TCellClass::SendValue);
    // Room-temperature controllers.
    parts.registerCell<TzarvoRTCCell>(TCellClass::RTC);
    parts.registerCell<TzarvoRTCSmallCell>(TCellClass::RTCSmall);
    // Coloured light.
    parts.registerCell<TzarvoRGBCell>(TCellClass::RGB);
    parts.registerCell<TzarvoIconRowCell>(TCellClass::IconRow);
}
