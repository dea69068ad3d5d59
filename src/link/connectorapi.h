#pragma once
// What the controller object needs of the connector. The real connector races TLS connection
// threads; tests plug a fake in here.
#include "base/types.h"

#include <QString>

class TzarvoSettings;

// Where the connector stands. A lost connection leaves Connected: the next request goes out on a
// one-shot connection until the next race.
enum class TConnectorStatus {
    Starting = 5, // created, no race yet
    Connecting = 1, // a race runs
    Connected = 2, // a side has won
    Disconnected = 4, // after Disconnect
};

// The enumerator's name, for logs; "unknown" for a value that names none.
constexpr const char* name(TConnectorStatus s)
{
    switch (s) {
    case TConnectorStatus::Starting:
        return "Starting";
    case TConnectorStatus::Connecting:
        return "Connecting";
    case TConnectorStatus::Connected:
        return "Connected";
    case TConnectorStatus::Disconnected:
        return "Disconnected";
    }
    return "unknown";
}

// Error number of a request that a stopped connection handed back unanswered: the controller
// object releases it without a report (the connection's end has its own events).
constexpr int kErrRequestHandedBack = 112;
// Error number of a reply refused for its size: the controller answered, so the user is told
// that, not that the connection failed.
constexpr int kErrReplyTooLarge = 113;
// Why a reply was refused for its size, with its numbers as %1 and %2. The link fills them in for
// the log; the warning a user sees finds the same words in the translation table.
inline constexpr const char* kReasonReplyLarger
    = "the reply is larger (%1 MB) than the %2 MB the program accepts";
inline constexpr const char* kReasonNoEndMarker = "the controller sent more than %1 MB without an end marker";

class TzarvoConnectorBase {
public:
    virtual ~TzarvoConnectorBase() = default;

    // The account to use; set by the controller object before every connect and account check.
    TzarvoSettings* settings = nullptr;
    TConnectorStatus status = TConnectorStatus::Starting;
    // The last race was won by the local side.
    bool local = true;
    // Firmware number of the controller behind the last connection won (0: none yet).
    int deviceFirmware = 0;

    // State changes of the link with their reasons, once per change (not per retry).
    TSProc onLog;
    // Why the last race failed or the active connection ended, in words.
    QString lastReason;
    TFProc onConnectionFailed;
    TISProc onConnectionSucces;
    TSProc onConnectionDisconnected;
    TRProc onRequestFailed;
    TRProc onRequestSucces;
    TSProc onStatusData;
    TNProc onSSLFail;
    // An account field was changed by the link (a new app token, an accepted controller
    // fingerprint): write the settings file.
    TNProc onSettingsChanged;

    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void Reconnect() = 0;
    virtual void CloseCon() = 0;
    // localremote: 1 local, 2 remote, anything else the side that won the last race.
    virtual void RequestEx(TzarvoRequest* r, bool persistifconnected, int localremote) = 0;
    void Request(TzarvoRequest* r, bool persistifconnected) { RequestEx(r, persistifconnected, 0); }
    virtual void RequestS(TzarvoRequest* r, const QString& host, int port, bool useZCS, const QString& un,
        const QString& pw, const QString& sk, const QString& iCert)
        = 0;
    virtual void setBackground(bool tobg) = 0;
    // False for a device that answers every read on its own at once: the controller object then
    // gathers no reads into a multi read.
    virtual bool gathersReads() const { return true; }
};
