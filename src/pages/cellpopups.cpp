#include "pages/cellpopups.h"

TCellPopups::TCellPopups(const TCellPopupServices& services)
    : services_(services)
{
}

TCellPopups::~TCellPopups()
{
    clear();
}

void TCellPopups::clear()
{
    // A form's destructor may reach the others (closing its box): none is freed from inside the map.
    auto forms = std::exchange(forms_, {});
    forms.clear();
}
