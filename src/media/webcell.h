#pragma once
// The list cell of a web page: the page at a configured address (component "url"), or the
// controller's energy chart page (an energy component asking for a chart), completed with the
// colours of the current scheme. The page lives in a TBrowserFrame inside the cell, hidden while
// the cell is not shown or a window covers the pages.
#include "controller/services.h"
#include "pages/basecell.h"

class TBrowserFrame;

// Where the web view goes in a cell of width w. xy: height / width; maxw, maxh: the largest width
// and height, -1 none.
struct TWebCellGeometry {
    double height = 0;
    QRectF view;
};
TWebCellGeometry WebCellLayout(double w, double xy, int maxw, int maxh);
// The address of the page: the local one while the link runs over the local address, the
// outside one otherwise; the one given when only one is.
QString ChooseWebAddress(const QString& urlIn, const QString& urlEx, bool local);

// The chart page while it loads: a spinner, the same in every scheme.
QString PWRLoadingPage();
// The colour definitions the chart page expects at its markers.
QString PWRColourScript(bool dark);
// The chart page as shown: every "<!-- INSERT -->" replaced by the colour script, wrapped in a
// page of its own.
QString ComposePWRChartPage(const QString& htmlraw, bool dark);

class TzarvoWebCell : public TzarvoBaseCell, public IzarvoWebCellReceiver {
    Q_OBJECT
public:
    TzarvoWebCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoWebCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void RefreshValues() override;
    void willHide() override;
    void didShow() override;
    void HideWebsites() override;
    void ShowWebsites() override;

    void setAsPWRChart(bool fc, int phase);
    void PWRHTMLLoaded(const QString& html) override;
    void updatePWRHTML();

    TBrowserFrame* webv = nullptr;
    QString urlIn, urlEx;
    int maxw = -1, maxh = -1;
    double xy = 0.6;
    bool loaded = false;
    QString htmlraw;

private:
    bool inDoLayout_ = false;
    bool colouring_ = false;
    bool covered_ = false;
};
