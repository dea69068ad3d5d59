/*
 * Shows a list of consumers beside an energy chart page and keeps both in step with the replies of
 * the firmware service. Init empties the state, binds the two result signals, then requests page
 * and list; JSONloaded rebuilds the cells and HTMLloaded reloads the web view and the phase
 * button. Replies are taken only when this window is their sender. FormClose cuts the links and
 * frees the cells, and open_ makes it run once per opening, whichever way the window closes. The
 * free functions at the top hold the parsing and page text rules and touch no widget.
 */
#include "windows/pwrform.h"

#include "base/languages.h"
#include "controller/frontdoor.h"
#include "media/browserframe.h"
#include "media/pwrelementcell.h"
#include "pages/scrollboxfix.h"
#include "windows/windowlook.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScroller>
#include <QVBoxLayout>
#include <QWebEngineView>

namespace {

constexpr int kDesignWidth = 850;
constexpr int kDesignHeight = 531;
constexpr double kChartZoom = 0.8;
const QString kBlankStyle = QStringLiteral("<style>body { background-color: #fff; }; </style>");

QString ls(const TzarvoLanguages& words, const char* key)
{
    return words.text(QString::fromLatin1(key));
}

QString wrapped(const QString& body)
{
    return QStringLiteral("<HTML><BODY><meta name=\"viewport\" content=\"width=320, shrink-to-fit=YES\">")
        + body + QStringLiteral("</BODY></HTML>");
}

} // namespace

QString PWRColourScript()
{
    // The last two hex digits of the tariff fill are its alpha, 00, so that area is drawn with its
    // outline alone.
    return kBlankStyle + QStringLiteral("<script>\n")
        + QStringLiteral(
            "const colors = { production: { fill: '#A2D6A2', stroke: '#3B863B', }, aproduction: { fill: "
            "'#5b9f5b', stroke: '#236f23' }, fproduction: { fill: '#5b9f5b', stroke: '#d9c61c'},")
        + QStringLiteral(
            " consumption: {fill: '#92bed2',stroke: '#1e81b0'},aconsumption: {fill: '#3b7cb3',stroke: "
            "'#154c79'}, tariff: { fill: '#A2D6A200', stroke: '#000000', },")
        + QStringLiteral(
            " annotation1: { stroke: '#dd4444', text: '#bb1f1f', shadow: '#333333', }, annotation2: { "
            "stroke: '#774444', text: '#000000', shadow: '#333333', }, annotation3: { stroke: '#dd4444', "
            "text: '#bb1f1f', shadow: '#333333', } };</script>");
}

QString PWRChartPage(const QString& htmlraw)
{
    if (htmlraw.isEmpty())
        return wrapped(kBlankStyle);
    QString page = htmlraw;
    // A page without the marker passes through unchanged apart from the wrapping, and so keeps its
    // own colours.
    page.replace(QStringLiteral("<!-- INSERT -->"), PWRColourScript());
    return wrapped(page);
}

TPWRPhaseButton PWRPhaseButtonFor(const QString& page, bool previousSplit)
{
    TPWRPhaseButton b;
    // A page without the three-phase marker says nothing about splitting, so the earlier state is
    // carried over and the button stays hidden.
    b.split = previousSplit;
    if (!page.contains(QStringLiteral("<!-- GRID3 -->")))
        return b;
    b.shown = true;
    b.split = page.contains(QStringLiteral("<!-- SPLIT -->"));
    // The caption names what a click will do, not what is shown: a page with both markers shows
    // the phases apart and offers "Combined phases".
    b.textKey = b.split ? "Combined phases" : "Split phases";
    return b;
}

std::optional<std::optional<QJsonArray>> PWRConsumerListReply(const QString& text)
{
    // The test looks at the very first character, so an empty text, an object or an array after a
    // space all leave the current list as it is.
    if (!text.startsWith(QLatin1Char('[')))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    // The outer optional is filled and the inner one is empty: a text such as "[1," replaces the
    // list by none, and UpdateList then shows the loading row again.
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::optional<QJsonArray>();
    return std::optional<QJsonArray>(doc.array());
}

QString PWRElementText(const QJsonObject& element)
{
    const QString json = QString::fromUtf8(QJsonDocument(element).toJson(QJsonDocument::Compact));
    QString out;
    out.reserve(json.size());
    for (const QChar c : json) {
        if (c.unicode() < 32 || c.unicode() > 127)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// The kit is kept by reference and handed on to each cell, so it must outlive the window.
TPWRForm::TPWRForm(const TzarvoCellKit& cells, QWidget* parent)
    : QWidget(parent)
    , values_(cells.values)
    , session_(cells.session)
    , firmware_(cells.energy)
    , cellKit_(cells)
{
    setObjectName(QStringLiteral("pwr"));
    setWindowTitle(QStringLiteral("zarvo"));
    ScrollBox = MakeHostedBox(this, kDesignWidth, kDesignHeight, &cellKit_.scrollGuard);

    auto* page = AddBoxPage(ScrollBox, QStringLiteral("pwrcontent"));
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(8);
    auto* panels = new QHBoxLayout;
    panels->setSpacing(9);

    // The consumer list: classic cells on white, whatever the design.
    table = new QScrollArea(page);
    table->setObjectName(QStringLiteral("table"));
    table->setFixedWidth(320);
    table->setFrameShape(QFrame::NoFrame);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setStyleSheet(QStringLiteral("QScrollArea, #pwrlist { background: #ffffff; }"));
    list_ = new QWidget;
    list_->setObjectName(QStringLiteral("pwrlist"));
    list_->setAttribute(Qt::WA_StyledBackground);
    // The list is created without a parent; the scroll area takes ownership of it here.
    table->setWidget(list_);
    // The cells are placed by hand, not by a layout, so a resized viewport has to trigger doLayout
    // through the filter.
    table->viewport()->installEventFilter(this);
    QScroller::grabGesture(table->viewport(), QScroller::LeftMouseButtonGesture);
    panels->addWidget(table);

    webv = new TBrowserFrame(page);
    webv->setObjectName(QStringLiteral("webv"));
    webv->setMinimumSize(320, 300);
    // The view exists only once the frame has made it, so the zoom is set on this signal and not
    // right after construction.
    connect(webv, &TBrowserFrame::viewCreated, this, [this] {
        // Laid out a quarter larger and drawn at 80 %: the chart page fits the panel.
        if (QWebEngineView* view = webv->view())
            view->setZoomFactor(kChartZoom);
    });
    panels->addWidget(webv, 1);
    root->addLayout(panels, 1);

    auto* buttons = new QHBoxLayout;
    SplitButton = new QPushButton(page);
    SplitButton->setObjectName(QStringLiteral("SplitButton"));
    SplitButton->setText(QStringLiteral("SPLIT"));
    SplitButton->hide();
    OKButton = new QPushButton(page);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setProperty("role", QStringLiteral("primary"));
    OKButton->setDefault(true);
    buttons->addWidget(SplitButton);
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    root->addLayout(buttons);
    connect(SplitButton, &QPushButton::clicked, this, &TPWRForm::SplitButtonClick);
    connect(OKButton, &QPushButton::clicked, this, &TPWRForm::OKButtonClick);
    ApplyWindowLook(cellKit_.theme, page);

    // Esc or a click beside the window gives the box back: that closes the window too.
    new TBoxReturnWatch(ScrollBox, this, [this] { FormClose(); });
}

TPWRForm::~TPWRForm()
{
    // Runs while the members are still alive, so the cells are released through values_ before the
    // child widgets go.
    FormClose();
}

void TPWRForm::FormShow()
{
    Init();
}

void TPWRForm::Init()
{
    // Init can run again on a window already used: cells, list and page start empty, so nothing of
    // an earlier opening shows while the new replies are awaited.
    freeCells();
    jsonlist.reset();
    htmlraw.clear();
    grid3 = splitphases = false;
    setWindowTitle(ls(cellKit_.words, "PWR"));
    OKButton->setText(ls(cellKit_.words, "OK"));
    if (auto* page = ScrollBox->content()->findChild<QWidget*>(QStringLiteral("pwrcontent")))
        ApplyWindowLook(cellKit_.theme, page);
    open_ = true;
    using R = TzarvoFirmwareResults;
    R* r = &firmware_.firmwareResults();
    // Bound before the requests below, so even a reply given during the call is received. The
    // signal is shared by those who ask, hence the sender test.
    results_.set(r, &R::energyJsonLoaded, [this](QObject* sender, const QString& j) {
        if (sender == this)
            JSONloaded(j);
    });
    results_.set(r, &R::energyPageLoaded, [this](QObject* sender, const QString& h) {
        if (sender == this)
            HTMLloaded(h);
    });
    // With jsonlist empty this puts up the loading row.
    UpdateList();
    // The page is first asked for with the phases combined: true is also what SplitButtonClick
    // passes to leave the split view.
    firmware_.getPWRhtml(this, true, 0, 0);
    firmware_.getPWRjson(this, 0);
    UpdateHTML();
}

void TPWRForm::InitDelayed()
{
    RealignHostedBox(ScrollBox, this);
}

void TPWRForm::JSONloaded(const QString& j)
{
    // The outer optional tells whether the reply concerns the list at all; the inner one, possibly
    // empty, becomes the new list.
    if (const auto reply = PWRConsumerListReply(j))
        jsonlist = *reply;
    UpdateList();
}

void TPWRForm::HTMLloaded(const QString& h)
{
    htmlraw = h;
    UpdateHTML();
}

void TPWRForm::freeCells()
{
    for (TzarvoBaseCell* cell : cells) {
        // A late reply to one of its commands is dropped.
        values_.RemoveAllSenders(cell);
        delete cell;
    }
    // Emptied right away, so a second call finds no dangling pointers.
    cells.clear();
}

void TPWRForm::UpdateList()
{
    freeCells();
    const double scale = session_.pageScale();
    // No list and an empty list differ: without one a loading row appears, with an empty array the
    // table stays blank.
    if (jsonlist) {
        for (const QJsonValue& v : *jsonlist) {
            if (!v.isObject())
                continue;
            const QJsonObject element = v.toObject();
            auto* cell = new TzarvoPWRElementCell(cellKit_, list_, nullptr);
            cell->setParent(list_);
            // At a page scale of 1.25 a row is 75 pixels high.
            cell->setFixedHeight(qRound(60 * scale));
            // JSON numbers are read as double, which holds whole ids exactly up to 2^53; an
            // element without an id gets 0.
            cell->npcid = quint64(element.value(QStringLiteral("id")).toDouble());
            cell->setValue(QString::number(cell->npcid), QString(), PWRElementText(element), 0);
            cells.push_back(cell);
        }
    } else {
        auto* loading = new TzarvoBaseCell(cellKit_, list_, nullptr);
        loading->setParent(list_);
        loading->setFixedHeight(qRound(60 * scale));
        if (loading->leftLabel)
            loading->leftLabel->setText(ls(cellKit_.words, "Loading..."));
        cells.push_back(loading);
    }
    // Children added to a parent that is already visible stay hidden until shown.
    for (TzarvoBaseCell* cell : cells)
        cell->show();
    doLayout();
}

void TPWRForm::doLayout()
{
    const int width = table->viewport()->width();
    int y = 0;
    for (TzarvoBaseCell* cell : cells) {
        // Each cell gets its width first and then arranges its contents within it. Three cells of
        // 60 pixels land at 0, 60 and 120.
        cell->setGeometry(0, y, width, cell->height());
        cell->doLayout(nullptr);
        y += cell->height();
    }
    // At least as tall as the viewport, so the white list background also fills the space below a
    // few rows.
    list_->resize(width, std::max(y, table->viewport()->height()));
}

bool TPWRForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == table->viewport() && e->type() == QEvent::Resize)
        doLayout();
    return QWidget::eventFilter(watched, e);
}

void TPWRForm::UpdateHTML()
{
    // The current split state goes in and the resulting one comes out, so a page without phase
    // information does not reset it.
    const TPWRPhaseButton button = PWRPhaseButtonFor(htmlraw, splitphases);
    grid3 = button.shown;
    splitphases = button.split;
    if (grid3)
        SplitButton->setText(ls(cellKit_.words, button.textKey));
    SplitButton->setVisible(grid3);
    webv->CreateBrowser();
    webv->loadPageText(PWRChartPage(htmlraw));
}

void TPWRForm::SplitButtonClick()
{
    // Hidden until the new page arrives and UpdateHTML decides again; a second click would repeat
    // the request with the old state.
    SplitButton->hide();
    // Phases shown apart: ask for them combined, and the other way round.
    firmware_.getPWRhtml(this, splitphases, 0, 0);
}

void TPWRForm::OKButtonClick()
{
    // Closed before the hook runs, so the owner finds the window with its links cut and its cells
    // freed.
    FormClose();
    if (hooks.done)
        hooks.done();
}

void TPWRForm::FormClose()
{
    if (!open_)
        return;
    // Cleared first, so a call that comes back here during the clean-up returns at once.
    open_ = false;
    // Replies after the close reach nothing: the links are cut, the requests forgotten.
    results_.clear();
    // Withdraws the requests made in the window's own name; those of the cells are withdrawn in
    // freeCells.
    values_.RemoveAllSenders(this);
    freeCells();
    jsonlist.reset();
    htmlraw.clear();
}
