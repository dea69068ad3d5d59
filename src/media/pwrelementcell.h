#pragma once
// The cell of one flexible consumer of the controller's energy manager (a dishwasher, a charging
// station, a heat pump...): its name and kind, whether it runs or waits for a planned start; a
// tap switches its planning on or off, a round button gives it priority. Used on list pages and,
// without a page node, in the energy-manager window.
#include "controller/services.h"
#include "media/cellkit.h"
#include "pages/basecell.h"

#include <optional>

// One consumer JSON object; a key that is missing or of another JSON type is not set here.
struct TPWRConsumerText {
    std::optional<quint64> id;
    std::optional<QString> name;
    std::optional<int> subtype;
    std::optional<bool> active, enabled, allow_enable, prio, allow_prio;
    std::optional<int> finish_ot, scheduled_ot;
};
std::optional<TPWRConsumerText> ParsePWRConsumer(const QString& json);

struct TPWRConsumerState {
    bool active = false;
    bool enabled = false;
    bool allow_enable = false;
    bool prio = false;
    bool allow_prio = false;
    int finish_ot = -1;
    int scheduled_ot = -1;
    bool operator==(const TPWRConsumerState&) const = default;
};
// A new text: active, enabled, prio and allow_prio fall back to false, the times to -1;
// allow_enable keeps its last value when the text leaves it out.
void ApplyPWRConsumer(TPWRConsumerState& s, const TPWRConsumerText& t);

// The picture of a kind 0 to 10; nothing for any other.
std::optional<QString> PWRSubtypePicture(int subtype);
// "Turn off at  14:05" from the translated prefix and hours x 100 + minutes.
QString PWRTimeLine(const TzarvoLanguages& words, const QString& prefixKey, int hhmm);

struct TPWRConsumerLook {
    QString statusPicture; // empty: none
    QString secondLine;
    bool button = false;
    bool buttonSelected = false;
    bool operator==(const TPWRConsumerLook&) const = default;
};
TPWRConsumerLook PWRConsumerLook(const TzarvoLanguages& words, const TPWRConsumerState& s);

// The command text of an action (0 planning off, 1 on, 2 priority off, 3 on); nothing for id 0
// or another action.
std::optional<QString> PWRCommand(quint64 id, int action);
// The consumer is read at most every 1800 s: true when a poll is due. Times are days (the value
// store's date-time); a last poll ahead of now (a clock set back) is due as well.
bool PWRPollDue(double lastDays, double nowDays, bool firsttime);

// Where the parts go in a cell of width w whose card or row is innerHeight high; scale is the
// page scale. The labels reach to the button (or the status picture), not a fixed width.
struct TPWRElementGeometry {
    QRectF type, status, buttonBg, topLabel, bottomLabel;
};
TPWRElementGeometry PWRElementLayout(
    double w, double innerHeight, bool designOne, double SF, double scale, bool button);

class TzarvoPWRElementCell : public TzarvoBaseCell, public IzarvoPWRElementReceiver {
    Q_OBJECT
public:
    TzarvoPWRElementCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoPWRElementCell() override;

    void setFGColor(TAlphaColor colour) override;
    void doLayout(QObject* Sender) override;
    void SelectCell(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void setEnabledChanged(bool e) override;

    void DoAction(int a);
    void onButtonClick();
    void setButtonIcon(int i);

    quint64 npcid = 0;
    TPWRConsumerState state;
    bool firsttime = true;
    int currentButtonIcon = -1;
    bool buttonenabled = false;
    bool buttonselected = false;
    // What is shown (tests and the renders).
    QString typePicture;
    QString statusPicture;
    std::unique_ptr<TzCellImage> typeicon;
    std::unique_ptr<TzCellImage> statusicon;
    std::unique_ptr<TzCellButton> button;
    std::unique_ptr<TzCellLabel> topLabel;
    std::unique_ptr<TzCellLabel> bottomLabel;

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    TAlphaColor pictureColour() const;
    void showPictures();
    bool isMyId(const QString& id) const;
};
