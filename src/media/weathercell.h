#pragma once
// The list cell of a weather component: one weather panel, polled from the controller while its
// current record is older than 180 s, the last value kept in the page node.
#include "pages/basecell.h"

class TWeatherView;

class TzarvoWeatherCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoWeatherCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoWeatherCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;

    TWeatherView* weatherview = nullptr;

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    void take(const QString& value);
    bool laying_ = false;
};
