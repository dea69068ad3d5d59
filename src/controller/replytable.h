#pragma once
// The reply dispatch table: one row per reply code tells what the controller object does with
// the reply to a request of that code and with its failure. A new kind of request adds a row.
#include "base/replycode.h"

#include <QString>

#include <span>

class TMivo;
class TzarvoRequest;

// Where among the shared steps of a failure the code's own failure handling runs.
enum class TFailureStep {
    First, // before anything else, for every failure, also of a twin whose other half still waits
    PairFailed, // once the request, or both twins, have failed for good: after the warnings
    AfterWarnings, // after the warnings; also for an unwanted twin whose other half still waits
};

// Which numbered warning a failure raises.
enum class TFailureWarnings {
    Shown, // the one of its HTTP status or transport error
    Forced, // the same, even when the warning's once-only flag is set
    NotFor404, // the same, but a missing item (404) says nothing about the profile
    None, // the caller tells the user itself
    Silent, // the failure ends after its First step: no twin settlement, no warning
};

using TReplyHandler = void (*)(TMivo& m, TzarvoRequest& req);
// A function window's XML reply: parsed, logged and dropped when rejected, else its event raised.
using TResultHandler = void (*)(TMivo& m, TReplyCode code, const QString& xml);

struct TReplyRow {
    TReplyCode code;
    TReplyHandler success = nullptr; // after the warnings of the reply's status
    TResultHandler result = nullptr; // after success; also for the demo device's documents
    TReplyHandler failure = nullptr;
    TFailureStep failureStep = TFailureStep::AfterWarnings;
    TFailureWarnings warnings = TFailureWarnings::Shown;
    bool reloadOn202 = true; // status 202 asks to load the controller's changed configuration
};

std::span<const TReplyRow> ReplyTable();
// The row of a code; none for a value that names no code (only the shared steps apply).
const TReplyRow* FindReplyRow(TReplyCode code);
