/*
 * Looks accounts up by number: outside the list gives null, but the current number is clamped.
 */
#include "controller/settingsrecord.h"

#include <QtGlobal>

TzarvoSettings* TzarvoAccountList::account(int nr) const
{
    return nr >= 0 && nr < int(size()) ? (*this)[size_t(nr)].get() : nullptr;
}

TzarvoSettings* TzarvoAccountList::currentAccount() const
{
    return empty() ? nullptr : account(qBound(0, current, int(size()) - 1));
}
