#pragma once
// What the controller object does with the reply to a request: every builder sets one code, the
// reply dispatch selects its handling by it.
#include <array>

enum class TReplyCode {
    SimulationSet = 0, // presence-simulation save and status; not wanted
    SingleRead = 1,
    Configuration = 2, // twins
    ProfileList = 3, // twins
    ValueWrite = 4, // single and multi send
    MultiRead = 5,
    SceneList = 6,
    SceneDetail = 7,
    SceneSave = 8, // and the preview of scene items
    Schedules = 9,
    ScheduleActions = 10,
    ScheduleSave = 11,
    AccountCheck = 12,
    DeviceRegistration = 14,
    AlertLog = 15,
    CommandTree = 17,
    Statistics = 18,
    RemoteAccessOn = 19,
    RemoteAccessOff = 20,
    NewScene = 24,
    SceneDelete = 25,
    SceneRename = 26,
    PageOpened = 27,
    PresenceSimulation = 30,
    SceneLearn = 33,
    FirmwareUpdateStart = 38,
    FirmwareUpdateStatus = 39,
    FirmwareVersion = 40,
    EnergyChartPage = 42,
    EnergyJson = 43,
    EnergyCommand = 44,
    AccessToken = 46,
    ConfigImage = 51,
    AlertSnapshot = 52,
    AlbumArt = 55,
};

inline constexpr std::array kReplyCodes = {TReplyCode::SimulationSet, TReplyCode::SingleRead,
    TReplyCode::Configuration, TReplyCode::ProfileList, TReplyCode::ValueWrite, TReplyCode::MultiRead,
    TReplyCode::SceneList, TReplyCode::SceneDetail, TReplyCode::SceneSave, TReplyCode::Schedules,
    TReplyCode::ScheduleActions, TReplyCode::ScheduleSave, TReplyCode::AccountCheck,
    TReplyCode::DeviceRegistration, TReplyCode::AlertLog, TReplyCode::CommandTree, TReplyCode::Statistics,
    TReplyCode::RemoteAccessOn, TReplyCode::RemoteAccessOff, TReplyCode::NewScene, TReplyCode::SceneDelete,
    TReplyCode::SceneRename, TReplyCode::PageOpened, TReplyCode::PresenceSimulation, TReplyCode::SceneLearn,
    TReplyCode::FirmwareUpdateStart, TReplyCode::FirmwareUpdateStatus, TReplyCode::FirmwareVersion,
    TReplyCode::EnergyChartPage, TReplyCode::EnergyJson, TReplyCode::EnergyCommand, TReplyCode::AccessToken,
    TReplyCode::ConfigImage, TReplyCode::AlertSnapshot, TReplyCode::AlbumArt};

// The enumerator's name, for logs; "unknown" for a value that names none.
const char* name(TReplyCode code);
