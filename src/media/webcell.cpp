/*
 * Fits a browser frame into a list cell and fills it either with a configured address at the first
 * refresh or with chart HTML requested by setAsPWRChart. Both ways set loaded, so a refresh opens
 * an address once at most, and not at all after a chart request. The options must be set before
 * that first refresh, because the addresses are read then. Chart text arrives through
 * PWRHTMLLoaded, stays unmodified in htmlraw and is coloured each time it goes to the frame.
 * Between HideWebsites and ShowWebsites, covered_ keeps doLayout from showing the frame.
 */
#include "media/webcell.h"

#include "base/text.h"
#include "media/browserframe.h"
#include "media/cellkit.h"
#include "model/pagecomponent.h"
#include "model/theme.h"

#include <cmath>

namespace {

const QString kInsertMarker = QStringLiteral("<!-- INSERT -->");

// A missing or non-numeric option gives -1, which WebCellLayout takes as no limit.
int optionInt(const QString& e, const char* key)
{
    return SafeStrToInt(GetExtraValue(e, QLatin1String(key)), -1);
}

} // namespace

// The view has a margin of 10 on each side: w 420 and xy 0.6 give a view of 400 by 240 in a cell
// 260 high. With maxh 200 the view is 200 high and the cell 220.
TWebCellGeometry WebCellLayout(double w, double xy, int maxw, int maxh)
{
    TWebCellGeometry g;
    // A cell narrower than its margins gets a view of zero width, not a negative one.
    const double inner = std::max(0.0, w - 20);
    double vh = xy * inner;
    // The largest height caps the height the width gives.
    if (maxh >= 0 && maxh < vh)
        vh = maxh;
    g.height = vh + 20;
    // The height still comes from the full inner width, so a narrower view changes the proportion:
    // w 420, xy 0.6 and maxw 300 give a view at x 60, 300 wide and still 240 high.
    if (maxw >= 0 && maxw < inner)
        g.view = QRectF((w - maxw) / 2, 10, maxw, vh);
    else
        g.view = QRectF(10, 10, inner, vh);
    return g;
}

// With neither address given the result is empty, and RefreshValues then creates no browser.
QString ChooseWebAddress(const QString& urlIn, const QString& urlEx, bool local)
{
    if (!urlIn.isEmpty() && !urlEx.isEmpty())
        return local ? urlIn : urlEx;
    return urlIn.isEmpty() ? urlEx : urlIn;
}

QString PWRLoadingPage()
{
    // Four stacked rings, each with only its top border coloured, turn at the same speed. Their
    // delays of 0.45, 0.3, 0.15 and 0 seconds spread them into one trailing arc.
    return QStringLiteral(
        "<html><head><meta name=\"viewport\" content=\"width=320, shrink-to-fit=YES\"><style>"
        ":root { --ring: #f00; }"
        ".lds-ring { display: inline-block; position: relative; width: 80px; height: 80px; margin-left: "
        "320px; "
        "margin-top: 200px; }"
        ".lds-ring div { box-sizing: border-box; display: block; position: absolute; width: 64px; height: "
        "64px; "
        "margin: 8px; border: 8px solid var(--ring); border-radius: 50%; "
        "animation: lds-ring 1.2s cubic-bezier(0.5, 0, 0.5, 1) infinite; "
        "border-color: var(--ring) transparent transparent transparent; }"
        ".lds-ring div:nth-child(1) { animation-delay: 0.45s; }"
        ".lds-ring div:nth-child(2) { animation-delay: 0.3s; }"
        ".lds-ring div:nth-child(3) { animation-delay: 0.15s; }"
        "@keyframes lds-ring { 0% { transform: rotate(0deg); } 100% { transform: rotate(360deg); } }"
        "</style></head><body><div class=\"lds-ring\"><div></div><div></div><div></div><div></div></div>"
        "</body></html>");
}

QString PWRColourScript(bool dark)
{
    // Only the dark script sets Chart.defaults, from a chart entry that the light one lacks. The
    // last two digits of the tariff fill are its alpha, so 00 makes it fully transparent in both.
    if (dark)
        return QStringLiteral(
            "<style>body {  }; </style><script>\n"
            "const colors = { production: { fill: '#285728', stroke: '#3B863B', }, aproduction: { fill: "
            "'#123F12', stroke: '#236f23' }, fproduction: { fill: '#123F12', stroke: '#d9c61c'},"
            " consumption: {fill: '#015C82',stroke: '#1e81b0'},aconsumption: {fill: '#3b7cb3',stroke: "
            "'#154c79'}, tariff: { fill: '#A2D6A200', stroke: '#a0a0a0', },"
            " annotation1: { stroke: '#dd4444', text: '#bb1f1f', shadow: '#333333', }, annotation2: { "
            "stroke: "
            "'#774444', text: '#bbbbbb', shadow: '#333333', }, annotation3: { stroke: '#dd4444', text: "
            "'#bb1f1f', "
            "shadow: '#333333', }"
            ", chart: {backgroundColor: '#fff',borderColor: '#888',color: '#ddd'} }; "
            "Chart.defaults.backgroundColor "
            "= colors.chart.backgroundColor; Chart.defaults.borderColor = colors.chart.borderColor; "
            "Chart.defaults.color = colors.chart.color;</script>");
    return QStringLiteral(
        "<style>body { }; </style><script>\n"
        "const colors = { production: { fill: '#A2D6A2', stroke: '#3B863B', }, aproduction: { fill: "
        "'#5b9f5b', "
        "stroke: '#236f23' }, fproduction: { fill: '#5b9f5b', stroke: '#d9c61c'},"
        " consumption: {fill: '#92bed2',stroke: '#1e81b0'},aconsumption: {fill: '#3b7cb3',stroke: "
        "'#154c79'}, "
        "tariff: { fill: '#A2D6A200', stroke: '#000000', },"
        " annotation1: { stroke: '#dd4444', text: '#bb1f1f', shadow: '#333333', }, annotation2: { stroke: "
        "'#774444', text: '#000000', shadow: '#333333', }, annotation3: { stroke: '#dd4444', text: "
        "'#bb1f1f', "
        "shadow: '#333333', } };</script>");
}

QString ComposePWRChartPage(const QString& htmlraw, bool dark)
{
    // The replacement works on a copy, so the caller's text keeps its markers and can be composed
    // again for the other scheme.
    QString body = htmlraw;
    body.replace(kInsertMarker, PWRColourScript(dark));
    return QStringLiteral(
               "<HTML><BODY><meta name=\"viewport\" content=\"width=device-width, shrink-to-fit=YES\">")
        + body + QStringLiteral("</BODY></HTML>");
}

TzarvoWebCell::TzarvoWebCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    BGfill->setHitTest(false);
    factoryEntry.setHeightRatio = [this](double v) {
        xy = v;
        doLayout(nullptr);
    };
    factoryEntry.setAsPWRChart = [this](bool fc, int phase) { setAsPWRChart(fc, phase); };
    webv = new TBrowserFrame(this);
    // No options have been read yet, so the first size is computed without limits; doLayout
    // applies them later.
    const TWebCellGeometry g = WebCellLayout(width(), xy, -1, -1);
    resize(width(), int(std::lround(g.height)));
    webv->setGeometry(g.view.toAlignedRect());
    webv->show();
}

TzarvoWebCell::~TzarvoWebCell()
{
    RemoveFromSenders();
}

void TzarvoWebCell::setFGColor(TAlphaColor colour)
{
    // The base applies the kept option text again, which this cell does not keep.
    colouring_ = true;
    // The flag makes setExtra return at once. The base was given an empty text, and parsing that
    // would wipe both addresses and reset maxw and maxh to -1.
    TzarvoBaseCell::setFGColor(colour);
    colouring_ = false;
}

void TzarvoWebCell::setExtra(const QString& e)
{
    if (colouring_)
        return;
    // The option text stays out of the base cell: it carries the addresses.
    TzarvoBaseCell::setExtra(QString());
    // New addresses matter only until the first refresh, since RefreshValues chooses one just
    // once.
    urlIn = HexToUTF8String(GetExtraValue(e, QStringLiteral("url")));
    urlEx = HexToUTF8String(GetExtraValue(e, QStringLiteral("urlex")));
    maxw = optionInt(e, "maxw");
    maxh = optionInt(e, "maxh");
}

void TzarvoWebCell::doLayout(QObject*)
{
    // Stops a nested call while the cell is being resized. Each exit after the flag is set must
    // clear it, or no later layout would run.
    if (inDoLayout_ || !webv)
        return;
    inDoLayout_ = true;
    if (!isVis()) {
        webv->hide();
        inDoLayout_ = false;
        return;
    }
    const TWebCellGeometry g = WebCellLayout(width(), xy, maxw, maxh);
    FitPanelCell(*this, int(std::lround(g.height)), nullptr, 0);
    // toAlignedRect rounds outward, so the frame covers the whole fractional rectangle.
    webv->setGeometry(g.view.toAlignedRect());
    // A cell laid out while a window covers the pages stays hidden until ShowWebsites.
    if (webv->isHidden() && !covered_)
        webv->show();
    inDoLayout_ = false;
}

void TzarvoWebCell::RefreshValues()
{
    TzarvoBaseCell::RefreshValues();
    if (loaded)
        return;
    // Set before the address is checked, so a cell without one is not tried again. A later change
    // between local and outside link does not reload the page here.
    loaded = true;
    const QString address = ChooseWebAddress(urlIn, urlEx, kit.session.connectionIsLocal());
    if (address.isEmpty())
        return;
    webv->FHomepage = address;
    webv->CreateBrowser();
}

void TzarvoWebCell::willHide()
{
    TzarvoBaseCell::willHide();
    webv->hide();
}

void TzarvoWebCell::didShow()
{
    TzarvoBaseCell::didShow();
}

void TzarvoWebCell::HideWebsites()
{
    covered_ = true;
    if (!webv->isHidden())
        webv->hide();
}

void TzarvoWebCell::ShowWebsites()
{
    covered_ = false;
    if (webv->isHidden())
        webv->show();
}

// The cell passes itself as the receiver, and the answer comes back through PWRHTMLLoaded. On a
// first request htmlraw is still empty and the spinner shows; a repeated request keeps the
// previous chart until the new text arrives.
void TzarvoWebCell::setAsPWRChart(bool fc, int phase)
{
    kit.energy.getPWRhtml(this, phase == 0, phase, fc ? 2 : 1);
    // The chart page comes from the controller, never from an address.
    loaded = true;
    // The chart has its own proportion: without a height limit, a cell 420 wide becomes 400 * 0.72
    // + 20 = 308 high.
    xy = 0.72;
    doLayout(nullptr);
    webv->CreateBrowser();
    // The frame keeps the text until its browser exists: no second run is needed.
    updatePWRHTML();
}

void TzarvoWebCell::PWRHTMLLoaded(const QString& html)
{
    htmlraw = html;
    updatePWRHTML();
}

void TzarvoWebCell::updatePWRHTML()
{
    // An empty answer also brings the spinner. Calling this again after a scheme change recolours
    // the kept text without a new request.
    webv->loadPageText(
        htmlraw.isEmpty() ? PWRLoadingPage() : ComposePWRChartPage(htmlraw, kit.theme.isDark()));
}
