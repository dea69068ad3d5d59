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

void RegisterDeviceCells()
{
    RegisterCellMaker(TCellClass::EmptyStart,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoEmptyStartCell>(owner, pc);
        });

    // Values, set points, clocks and texts.
    RegisterCellMaker(TCellClass::FreeValue,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoFreeValueCell>(owner, pc);
        });
    RegisterCellMaker(TCellClass::FreeControl,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            auto cell = std::make_unique<TzarvoFreeControlCell>(owner, pc);
            cell->factoryEntry.setTopLabel
                = [c = cell.get()](const QString& title) { c->topLabel->setText(title); };
            return cell;
        });
    RegisterCellMaker(TCellClass::Clock,
        [](QObject* owner, TzarvoPageComponent* pc, bool prevHasShadow) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoClockCell>(owner, pc, prevHasShadow);
        });
    RegisterCellMaker(TCellClass::FlexText,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoFlexTextCell>(owner, pc);
        });
    // Switches and blinds, dimmers, send-value buttons.
    RegisterCellMaker(TCellClass::Switch,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoSwitchCell>(owner, pc);
        });
    RegisterCellMaker(TCellClass::Dimmer,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoDimmerCell>(owner, pc);
        });
    RegisterCellMaker(TCellClass::SendValue,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoSendValueCell>(owner, pc);
        });
    // Room-temperature controllers.
    RegisterCellMaker(TCellClass::RTC,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoRTCCell>(owner, pc);
        });
    RegisterCellMaker(TCellClass::RTCSmall,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoRTCSmallCell>(owner, pc);
        });
    // Coloured light.
    RegisterCellMaker(TCellClass::RGB,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoRGBCell>(owner, pc);
        });
    RegisterCellMaker(TCellClass::IconRow,
        [](QObject* owner, TzarvoPageComponent* pc, bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoIconRowCell>(owner, pc);
        });
}
