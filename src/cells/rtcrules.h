#pragma once
// The room-temperature controller protocol without widgets: the status record a controller
// object answers (Base64 of "key=value" items), the command groups, the options of the cells and
// the pop-up, and the display and dial rules every reader shares.
#include <QPointF>
#include <QString>

#include <array>
#include <optional>
#include <vector>

// What a controller object reports. A field changes only when the record carries its key.
struct TRTCStatus {
    bool canOperate = true;
    int currentFanSpeed = -2;
    int setFanSpeed = -2;
    int iconState = 0;
    int heatCoolState = 0;
    int HVACcontrol_v = 0;
    float currentTemp = -200;
    float setPoint = -200;
};

// Fields of a record, as bits: which ones a reader takes and which ones a record carried.
enum TRTCField : unsigned {
    kRTCCanOperate = 1u << 0,
    kRTCCurrentFan = 1u << 1,
    kRTCSetFan = 1u << 2,
    kRTCIconState = 1u << 3,
    kRTCHeatCool = 1u << 4,
    kRTCHVACMode = 1u << 5,
    kRTCCurrentTemp = 1u << 6,
    kRTCSetPoint = 1u << 7,
    kRTCAllFields = 0xffu,
};

// The reply text of a status read decoded strictly (Base64 with padding, then UTF-8); nullopt for
// an empty, oversized or malformed reply.
std::optional<QString> DecodeRTCReply(const QString& value);
// Applies the decoded record's items to the fields named by take; returns the fields it set.
unsigned ApplyRTCRecord(const QString& text, TRTCStatus& s, unsigned take = kRTCAllFields);

// The pseudo status group polled for a node value ("rtc" and the value as stored; none when the
// value is empty), and the group of a command: "rtc", the id as an integer, and the suffix.
QString RTCStatusGroup(const QString& nodeValue);
int RTCId(const QString& nodeValue);
QString RTCCommandGroup(int id, const QString& suffix);

// Command suffixes.
QString RTCSetPointStepSuffix(bool up);
QString RTCFanStepSuffix(bool up);
// To heating while cooling (heatCoolState negative), else to cooling.
QString RTCHeatCoolSuffix(int heatCoolState);
// Mode buttons 1..5 (off, eco, comfort, away, building protection) and HVAC buttons 1..6.
QString RTCModeSuffix(int button);
QString RTCHVACSuffix(int button);
// The KNX HVAC mode of HVAC buttons 1..6, and the button of a mode (0 for none).
int HVACModeOfButton(int button);
int HVACButtonOfMode(int mode);

// Options of the cells and the pop-up, read from the node's option text.
struct TRTCOptions {
    bool offButton = false, ecoButton = false, fanButton = false, awayButton = false, bpButton = false;
    int ecoType = 1;
    bool ecoTypeGiven = false;
    bool heatfan = false, coolfan = false;
    bool showCurrentTemp = false;
    bool canManualHeatCoolChange = false;
    bool showUnit = true;
    bool fahrenheit = false;
    bool showTempCA = false, showTempSA = false;
    bool showMode = true; // no "noMode"
    bool showHeatCoolState = true; // no "noHCS"
    bool hvac = false;
    std::array<bool, 6> hvacButton {};
    float stepSize = 0.5f;
    float tempMin = 16, tempMax = 26;
};
TRTCOptions ParseRTCOptions(const QString& extra);

// " °C", " °F" or nothing; the pop-up writes "°C", "°F" or a bare "°".
QString RTCUnitSuffix(const TRTCOptions& o);
QString RTCPopupUnit(const TRTCOptions& o);
// The set point counts only inside (-100, 200); while it does not, both temperatures show "-".
bool RTCSetPointKnown(float setPoint);
// One decimal in the user's locale, or "-" when unknown; then the suffix.
QString RTCTempText(float v, bool known, const QString& suffix);
// Room temperature " / " set point (showCurrentTemp), else the set point alone.
QString RTCTemperatureText(const TRTCStatus& s, bool withCurrent, const QString& suffix);

// Pictures of the operating state.
QString RTCClassicStatePicture(int iconState, int ecoType);
QString RTCCompactStatePicture(int iconState, int ecoType);
// The state pictures that are tinted (2..9 except "rtc006").
bool RTCStatePictureTinted(int iconState);
// The classic centre button by heatCoolState: picture and background.
struct TRTCPictureOnBg {
    QString picture, background;
};
TRTCPictureOnBg RTCClassicHeatCool(int heatCoolState);
QString RTCPopupHeatCoolPicture(int heatCoolState);
// The lit mode button (1..5) of the classic cell and of the pop-up; 0 for none.
int RTCClassicLitMode(int iconState);
int RTCPopupLitMode(int iconState);
// The HVAC mode picture of the compact cell ("" for a mode without one).
QString RTCHVACPicture(int mode);

// The fan shows only while it applies to the current heating or cooling.
bool RTCFanApplies(const TRTCOptions& o, int heatCoolState);
// Fan texts: the pop-up's label, the classic set stage ("-", the number, "AUTO").
QString RTCPopupFanText(int setFanSpeed, int currentFanSpeed);
QString RTCFanSetText(int setFanSpeed);
QString RTCFanCurrentText(int currentFanSpeed);
// The classic cell's fan texts, padded with blanks so that, centred, they stand beside the fan
// picture in the middle: the set stage while the fan panel is open, the current stage (and
// "AUTO" on the picture's other side) while it is closed.
QString RTCClassicFanSetText(int setFanSpeed);
QString RTCClassicFanCurrentText(int currentFanSpeed, int setFanSpeed);

// The dial of the pop-up: a press at (dx, dy) from the centre of a dial of radius r. Only the
// ring 0.7 r < d < 1.25 r and the 240° arc outside the bottom gap count; the set point is the
// nearest half degree, clamped to the range.
std::optional<float> RTCDialSetPoint(double dx, double dy, double r, float tempMin, float tempMax);
// Where a set point lies on the arc, 0..1 (0 for a range without width).
double RTCDialFraction(float setPoint, float tempMin, float tempMax);

// The step commands that take the controller from its reported set point to the dragged one:
// none when the step is not positive or the reported set point unknown; capped at the dial's
// range in steps.
struct TRTCSteps {
    int count = 0;
    bool up = true;
};
TRTCSteps RTCStepsFor(float oldSetPoint, float target, float stepSize, float tempMin, float tempMax);

// The pop-up's button rows: the x of each shown button (index 0 for button 1), centred on the
// lit one. c: the centre slot's x; slot: the distance between slots.
std::array<std::optional<double>, 5> RTCModeRowX(
    const std::array<bool, 5>& shown, int lit, double c, double slot);
std::array<std::optional<double>, 6> RTCHVACRowX(
    const std::array<bool, 6>& shown, int lit, double c, double slot);
// Where the buttons of a row go in a panel of the given width so that none is cut at its edges:
// the row as the rules above place it, moved in from an edge it crosses; a row too long for the
// panel in smaller buttons (at least 44) spread over it in their order. x: each button's x (80
// wide) from the rules above, none for a hidden one; lit: the number of the lit button (1-based;
// it is drawn 10 larger on every side).
struct TRTCButtonPlace {
    double x = 0;
    double size = 80;
};
std::vector<std::optional<TRTCButtonPlace>> RTCFitRow(
    const std::vector<std::optional<double>>& x, int lit, double width);
