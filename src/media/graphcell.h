#pragma once
// The list-page cell of a "graph" component: a chart of the statistic id in the component's
// value, four-thirds as wide as it is high, with the name above it (design one) or as the
// chart's own title (classic).
#include "pages/basecell.h"

class TChartView;

// The cell's height for its width: three quarters of it, design one 40 x scale more for the
// name's row.
double GraphCellHeight(double width, bool designOne, double scale);

class TzarvoGraphCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoGraphCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoGraphCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void RefreshValues() override;
    // A chart shows statistics, not values.
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;

    TChartView* chartv = nullptr;

private:
    bool laying_ = false;
};
