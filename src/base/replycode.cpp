/*
 * Turns a reply code into its enumerator's text for logs, through a switch whose cases are
 * generated from the shared code list.
 */
#include "base/replycode.h"

const char* name(TReplyCode code)
{
    switch (code) {
#define ZARVO_REPLY_CODE_NAME(name, number)                                                                  \
    case TReplyCode::name:                                                                                   \
        return #name;
        ZARVO_REPLY_CODES(ZARVO_REPLY_CODE_NAME)
#undef ZARVO_REPLY_CODE_NAME
    }
    return "unknown";
}
