#pragma once
// The cell of one electric-vehicle charging station that the controller manages: the station's
// state as a picture (animated while charging), the charging current, and start, stop, fast
// charging and releasing the plug as commands to the controller.
#include "media/cellkit.h"
#include "pages/basecell.h"

#include <optional>

class TzGifPlayer;

// The station's status object (a base-64 JSON object); missing members and members of another
// type count as 0 or false.
struct TChargerStatus {
    int status = 0;
    int error = 0;
    double current = 0; // ampere
    bool fast = false;
    bool operator==(const TChargerStatus&) const = default;
};
std::optional<TChargerStatus> ParseChargerStatus(const QString& base64);

// Commands by their number k of the group "ocpp-" + station + "-" + k.
enum class TChargerCommand { Start = 1, Stop = 2, FastOff = 3, FastOn = 4, Unplug = 5 };
QString ChargerCommandGroup(int station, TChargerCommand c);

// What a status shows.
enum class TChargerButton { None = 0, Unplug = 1, Fast = 2 };
struct TChargerLook {
    QString picture;
    bool animated = false; // the charging GIF behind the picture, and the current label
    TChargerButton button = TChargerButton::None;
    bool buttonSelected = false;
    bool operator==(const TChargerLook&) const = default;
};
struct TChargerOptions {
    bool showfast = false; // "fastcharge=1"
    bool fastsetup = false; // "fastsetup=1"
    bool showunplug = false; // "unplug=1"
};
TChargerOptions ParseChargerOptions(const QString& extra);
TChargerLook ChargerLookFor(int status, bool fast, const TChargerOptions& o);
// "16 A": the current rounded to whole ampere.
QString ChargerCurrentText(double ampere);
// A tap at a status: the question and the command on yes; nothing for statuses without one.
struct TChargerTap {
    QString question; // translation key
    TChargerCommand command;
};
std::optional<TChargerTap> ChargerTapFor(int status);
// The button's command: unplug, or fast charging switched to the other state.
std::optional<TChargerCommand> ChargerButtonCommand(TChargerButton b, bool fast);
// DoAction's codes: 0 stop, 1 start, 2 fast on, 3 fast off, 4 unplug.
std::optional<TChargerCommand> ChargerActionCommand(int a);

// Where the status picture, button and current label go in a cell of width w and height h. The
// charging ring fills `status`; the car inside it (`picture`) is drawn small enough to clear the
// ring. The current stands centred above the picture, clear of the ring and of the row's top edge.
struct TChargerGeometry {
    QRectF status, picture, buttonBg, current;
};
TChargerGeometry ChargerLayout(double w, double h, bool designOne, double SF);

class TzarvoOCPPChargerCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoOCPPChargerCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoOCPPChargerCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void SelectCell(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void RefreshImages() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;

    void onButtonClick();
    void DoAction(int a);
    void setButtonIcon(int i);
    void updateCellStatus();
    // The poll id; empty when the station number is not positive.
    QString statusId() const;

    int ocpp_id = -1;
    TChargerStatus state;
    TChargerOptions options;
    QString extra;
    int currentButtonIcon = -1;
    bool buttonselected = false;
    // What is shown (tests and the renders).
    QString statusPicture;
    std::unique_ptr<TzCellImage> statusiconbg;
    std::unique_ptr<TzCellImage> statusicon;
    std::unique_ptr<TzCellButton> button;
    std::unique_ptr<TzCellLabel> currentLabel;
    TzGifPlayer* gif = nullptr;

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    void send(TChargerCommand c);
    TAlphaColor iconColour() const;
};
