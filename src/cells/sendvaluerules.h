#pragma once
// The rules of the send-value cell without widgets: its option text and what a tap does.
#include <QString>

#include <optional>

struct TSendValueOptions {
    QString eis; // the type: the first five characters (the whole text when shorter than six)
    bool typeOnly = false; // a text shorter than six characters
    int iconId = 0; // "IconID" above 0
    int iconNr = 0; // "IM" + three digits at the start of the rest
    bool iconInverted = false; // "IInv"
    bool iconLeft = false; // "left" anywhere in the rest
    bool confirm = false;
    bool stopdemo = false;
    std::optional<int> gotoAccount;
    std::optional<int> gotoMenu;
    bool puls = false;
    double pulsMin = 0, pulsMax = 0; // seconds, 0 = none
    std::optional<QString> upValue; // missing: an earlier value stays
    QString upGroup, upEIS;
    QString url; // decoded from hexadecimal UTF-8
    int sceneId = 0;
    bool scenelearn = false;

    bool hasIcon() const { return iconId > 0 || iconNr > 0; }
};
TSendValueOptions ParseSendValueOptions(const QString& extra);

// A pulse time from the options held to what a timer can run: 0 stays "none", anything else
// lies between 50 ms and one hour.
double ClampPulseSeconds(double s);

// What a tap does, the first rule that matches.
enum class TSendValueAction {
    LeaveDemo,
    OpenLink,
    OpenMenu,
    SwitchAccount,
    None,
    LearnScene,
    ActivateScene,
    SendValue
};
// A switch target a cell may ask for: an account of the list or one of the three demos (-1..-3).
bool IsAccountOrDemo(int i, int accountCount);
// accountCount: the accounts of the program; demos are -1..-3.
TSendValueAction SendValueActionFor(
    const TSendValueOptions& o, bool longPush, int accountCount, bool hasNode);
