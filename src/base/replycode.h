/*
 * Ties a request to the handling of its reply through one set of numeric codes, kept as a macro
 * list. The list takes the name of another macro and expands it once per entry, so an enumerator,
 * its array element and its case in name() come from the same entry and cannot drift apart. Each
 * helper macro is undefined right after its use, while the list macro stays defined because
 * replycode.cpp expands it again.
 */
#pragma once
// What the controller object does with the reply to a request: every builder sets one code, the
// reply dispatch selects its handling by it.
#include <array>

// The one list of reply codes: name and number, in the order the dispatch table follows. The
// enum, kReplyCodes and name() are made from it.
#define ZARVO_REPLY_CODES(X)                                                                                 \
    X(SimulationSet, 0) /* presence-simulation save and status; not wanted */                                \
    X(SingleRead, 1)                                                                                         \
    X(Configuration, 2) /* twins */                                                                          \
    X(ProfileList, 3) /* twins */                                                                            \
    X(ValueWrite, 4) /* single and multi send */                                                             \
    X(MultiRead, 5)                                                                                          \
    X(SceneList, 6)                                                                                          \
    X(SceneDetail, 7)                                                                                        \
    X(SceneSave, 8) /* and the preview of scene items */                                                     \
    X(Schedules, 9)                                                                                          \
    X(ScheduleActions, 10)                                                                                   \
    X(ScheduleSave, 11)                                                                                      \
    X(AccountCheck, 12)                                                                                      \
    X(DeviceRegistration, 14)                                                                                \
    X(AlertLog, 15)                                                                                          \
    X(CommandTree, 17)                                                                                       \
    X(Statistics, 18)                                                                                        \
    X(RemoteAccessOn, 19)                                                                                    \
    X(RemoteAccessOff, 20)                                                                                   \
    X(NewScene, 24)                                                                                          \
    X(SceneDelete, 25)                                                                                       \
    X(SceneRename, 26)                                                                                       \
    X(PageOpened, 27)                                                                                        \
    X(PresenceSimulation, 30)                                                                                \
    X(SceneLearn, 33)                                                                                        \
    X(FirmwareUpdateStart, 38)                                                                               \
    X(FirmwareUpdateStatus, 39)                                                                              \
    X(FirmwareVersion, 40)                                                                                   \
    X(EnergyChartPage, 42)                                                                                   \
    X(EnergyJson, 43)                                                                                        \
    X(EnergyCommand, 44)                                                                                     \
    X(AccessToken, 46)                                                                                       \
    X(ConfigImage, 51)                                                                                       \
    X(AlertSnapshot, 52)                                                                                     \
    X(AlbumArt, 55)

enum class TReplyCode {
#define ZARVO_REPLY_CODE_ENUMERATOR(name, number) name = number,
    ZARVO_REPLY_CODES(ZARVO_REPLY_CODE_ENUMERATOR)
#undef ZARVO_REPLY_CODE_ENUMERATOR
};

// The element type and the length are deduced from the entries, so a new entry lengthens the array
// by itself; the comma after the last one is allowed in a braced list. An index here is a position
// in the list, not a code's number: kReplyCodes[13] is DeviceRegistration, whose number is 14.
// Convert neither into the other by a cast.
inline constexpr std::array kReplyCodes = {
#define ZARVO_REPLY_CODE_ENTRY(name, number) TReplyCode::name,
    ZARVO_REPLY_CODES(ZARVO_REPLY_CODE_ENTRY)
#undef ZARVO_REPLY_CODE_ENTRY
};

// The enumerator's name, for logs; "unknown" for a value that names none.
const char* name(TReplyCode code);
