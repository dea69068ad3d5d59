#pragma once
// The list cell of the energy-flow picture: a card 240 high holding one TzarvoPWROverview, fed by
// the controller's flow object on every refresh tick.
#include "pages/basecell.h"

class TzarvoPWROverview;

class TzarvoPWROverviewCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoPWROverviewCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoPWROverviewCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;

    TzarvoPWROverview* overview = nullptr;

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    bool laying_ = false;
};
