#pragma once
// The date and time cell: unix seconds from the controller, shown in UTC as the controller
// counts them, and kept running one second a second until the next value arrives.
#include "pages/basecell.h"
#include "pages/photorules.h"

class TzTimer;

struct TClockFlags {
    bool DispSecs = true;
    bool Disp24h = true;
    bool DispDate = true;
    bool DispTime = true;
    bool DispDateUS = false;
    bool tick = true;
};
// The date-time pattern of the flags ("dd-mm-yyyy     hh:nn:ss" by default); empty without date
// and time.
QString ClockFormatString(const TClockFlags& f);
// Height of the cell: normal or low ("halfheight=1"), by design.
double ClockCellHeight(bool designOne, double SF, bool low, bool prevHasShadow, bool bottomShadow);

class TzarvoClockCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoClockCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc, bool prevHasShadow);
    ~TzarvoClockCell() override;

    void setExtra(const QString& e) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void updategrouping() override;

    void setFormatString();
    QString getFormattedTime() const;
    void onTick();

    TClockFlags flags;
    // Unix seconds; 64 bits, so the clock goes on past 2038.
    qint64 ival = 0;
    QString formatstring;
    bool lowHeight = false;
    // Present only while ticking.
    TzTimer* ticktimer() const { return ticktimer_.get(); }

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    void showTime();
    void applyHeight();
    std::unique_ptr<TzTimer> ticktimer_;
    TTimeTexts texts_;
    QString statusGroup_;
};
