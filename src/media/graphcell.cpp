/*
 * Wraps one chart widget in a list-page cell and ties the cell's height to its width. The
 * constructor creates the chart from the component's value and name, sizes the cell and runs a
 * first layout. Later colour, extra and refresh calls go to the base cell first and are then
 * passed on to the chart. Each layout works the height out anew from the current width, so the
 * shape follows a width change.
 */
#include "media/graphcell.h"

#include "base/text.h"
#include "media/chartview.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

#include <cmath>

// At width 400 and scale 1 this gives 300, or 340 with design one.
double GraphCellHeight(double width, bool designOne, double scale)
{
    return width * 0.75 + (designOne ? 40 * scale : 0);
}

TzarvoGraphCell::TzarvoGraphCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    BGfill->setHitTest(false);
    const QString name = pc ? pc->name() : QString();
    // Without a component, or with a value that is no number, the chart gets id 0.
    chartv = new TChartView(kit, this, pc ? SafeStrToInt(pc->nodeValue(), 0) : 0);
    chartv->title = name;
    if (DesignOne()) {
        leftLabel->setText(name.toUpper());
        leftLabel->setTextAlign(Qt::AlignLeft | Qt::AlignTop);
        FS = kit.theme.groupHeaderFont();
        leftLabel->setLabelFont(FS);
    } else {
        leftLabel->setText(QString());
    }
    chartv->show();
    resize(width(), int(std::lround(GraphCellHeight(width(), DesignOne(), SF))));
    doLayout(nullptr);
}

TzarvoGraphCell::~TzarvoGraphCell() = default;

void TzarvoGraphCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    chartv->fgColor = colour;
    chartv->styleChart();
    chartv->updateData();
}

void TzarvoGraphCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    chartv->setExtra(e);
}

void TzarvoGraphCell::doLayout(QObject* Sender)
{
    // A call nested in a running layout, such as one set off by the resize below, returns at once.
    if (laying_)
        return;
    laying_ = true;
    const bool d1 = DesignOne();
    const int w = width();
    const int height = int(std::lround(GraphCellHeight(w, d1, SF)));
    if (height != this->height())
        resize(w, height);
    TzarvoBaseCell::doLayout(Sender);
    innerHeight = height;
    const int top = d1 ? int(std::lround(40 * SF)) : 0;
    if (d1 && bgdesign)
        bgdesign->setGeometry(QRect(6, top, std::max(0, w - 12), std::max(0, height - top)));
    if (d1) {
        leftLabel->setGeometry(int(std::lround(25 * SF)), int(std::lround(20 * SF)) - 4,
            std::max(0, w - int(50 * SF)), int(std::lround(20 * SF)));
        leftLabel->setVisible(!leftLabel->text().isEmpty());
    } else {
        leftLabel->setVisible(false);
    }
    // The chart keeps a margin of 10 on every side below the name's row. At width 400, scale 1 and
    // design one, top is 40 and height 340, so the chart sits at 10, 50 and measures 380 x 280.
    chartv->setGeometry(10, top + 10, std::max(0, w - 20), std::max(0, height - top - 20));
    chartv->doLayout();
    laying_ = false;
}

void TzarvoGraphCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    chartv->refreshData();
}

void TzarvoGraphCell::setValue(const QString&, const QString&, const QString&, int) { }
