#pragma once
// The energy manager window: the consumers the controller's energy manager handles, each a
// consumer cell that can be switched and prioritised, beside the controller's energy chart page
// in a web view, with a button that shows the phases of a three-phase grid apart or combined.
#include "controller/services.h"
#include "pages/pagekit.h"
#include "windows/resultlinks.h"
#include "windows/windowservices.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class QScrollArea;
class TBrowserFrame;
class TScrollBoxFix;
class TzarvoBaseCell;

// The script that gives the chart page its white background and series colours.
QString PWRColourScript();
// The text the web view loads for a received chart page (the blank white page for none).
QString PWRChartPage(const QString& htmlraw);
// The phase button for a chart page: shown only with the three-phase marker; the phases shown
// apart (split) when the page says so, else previousSplit kept.
struct TPWRPhaseButton {
    bool shown = false;
    bool split = false;
    const char* textKey = "";
};
TPWRPhaseButton PWRPhaseButtonFor(const QString& page, bool previousSplit);
// A consumer list reply: a new list for a text beginning with "[" (none when it is no JSON
// array), no change (nullopt) for anything else.
std::optional<std::optional<QJsonArray>> PWRConsumerListReply(const QString& text);
// An element written back as JSON text with every character outside 32 to 127 escaped.
QString PWRElementText(const QJsonObject& element);

class TPWRForm : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The OK button: the main window closes the sub-window.
        std::function<void()> done;
    };

    // cells: what the consumer cells are handed; its roles are the window's too.
    explicit TPWRForm(const TzarvoCellKit& cells, QWidget* parent = nullptr);
    ~TPWRForm() override;

    Hooks hooks;
    TScrollBoxFix* ScrollBox = nullptr;

    void FormShow();
    void Init();
    void InitDelayed();
    void JSONloaded(const QString& j);
    void HTMLloaded(const QString& h);
    void UpdateList();
    void UpdateHTML();
    void SplitButtonClick();
    void OKButtonClick();
    void doLayout();
    // Closing: the replies are unbound and the list freed.
    void FormClose();

    QString htmlraw;
    bool grid3 = false;
    bool splitphases = false;
    std::optional<QJsonArray> jsonlist;
    std::vector<TzarvoBaseCell*> cells;
    QScrollArea* table = nullptr;
    TBrowserFrame* webv = nullptr;
    QPushButton* SplitButton = nullptr;
    QPushButton* OKButton = nullptr;
    bool isOpen() const { return open_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    IzarvoDeviceValues& values_;
    IzarvoSession& session_;
    IzarvoFirmwareEnergy& firmware_;
    TResultLinks results_ {this};
    const TzarvoCellKit& cellKit_;
    void freeCells();

    QWidget* list_ = nullptr;
    bool open_ = false;
};
