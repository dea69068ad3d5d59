#pragma once
// The shared part of the cell pop-ups (blinds, colour temperature, room temperature and colour):
// one form per pop-up class, made on first use by the page interface's pop-ups (TCellPopups) and
// kept. Its content, a scroll box with a card and a title, is hosted by the dialogs' sub-window
// layer; the cell that opens it becomes its parent cell and passes its later values on. The
// pop-up itself never closes: the main window does (background click, another sub-window), or
// the parent cell when it goes.
#include "base/types.h"
#include "model/pagecomponent.h"
#include "pages/cellpopups.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class IzarvoDialogs;
class QWidget;
class TScrollBoxFix;
class TzarvoBaseCell;
class TzLabel;
class TzarvoTheme;

// Rounding of the pop-ups and their cells: to the nearest whole number, halves to even.
int RoundHalfEven(double v);

// The card style of a pop-up by design and colour scheme.
QString PopupPanelStyle(bool designOne, int scheme);

class TzCellPopupForm : public QObject {
    Q_OBJECT
public:
    // box: the designed size of the scroll box; panel: the card's size inside it.
    TzCellPopupForm(IzarvoDialogs& dialogs, const TzarvoTheme& theme, const QSize& box, const QSize& panel,
        bool closeOthers);
    ~TzCellPopupForm() override;

    TScrollBoxFix* ScrollBoxFix1 = nullptr;
    QWidget* MainPanel = nullptr;
    TzLabel* TitleLabel = nullptr;

    // The links of the current opening.
    QPointer<TzarvoBaseCell> parentCell;
    TzarvoNodePointer pc;

    // Step 1 of every opening: the links of the previous opener are dropped.
    void beginOpening();
    void setPC(TzarvoPageComponent* pci);
    void setName(const QString& n);
    QString title() const;
    // Hosts the box in the sub-window layer (after the look is applied).
    void host();
    // Closes the sub-window when it shows this pop-up.
    void close();
    bool isShown() const;
    // The cell is going away: when it is the parent cell the pop-up forgets it and closes.
    void cellGone(TzarvoBaseCell* cell);

    // The look of the design in force; pop-ups add their own controls' look.
    virtual void FormShow();

protected:
    // The look the pop-up is drawn in.
    const TzarvoTheme& theme;

    // Clears the pop-up's own links (scene editor items, callbacks) at the start of an opening.
    virtual void clearLinks() { }
    // The look: the design in force, unless the pop-up takes it from its opener.
    virtual bool designOne() const;

private:
    IzarvoDialogs& dialogs_;
    bool closeOthers_ = false;
};
