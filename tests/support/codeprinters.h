#pragma once
// Failed expectations show a code by its name and number instead of its bytes.
#include "base/replycode.h"
#include "controller/warnings.h"
#include "link/connectorapi.h"

#include <ostream>

inline void PrintTo(TReplyCode c, std::ostream* os)
{
    *os << name(c) << " (" << int(c) << ")";
}

inline void PrintTo(TWarningNr w, std::ostream* os)
{
    *os << name(w) << " (" << int(w) << ")";
}

inline void PrintTo(TConnectorStatus s, std::ostream* os)
{
    *os << name(s) << " (" << int(s) << ")";
}
