#pragma once
// The sub-window layer of the main window: the scroll box of a function window or a cell
// pop-up shown in a centred panel over a dimmed background, with earlier sub-windows stacked
// below it.
#include "app/styledpanel.h"

#include <QPointer>

#include <functional>
#include <vector>

class TScrollBoxFix;

struct TPopupWindowInfo {
    QPointer<QWidget> window; // the stacked box (hidden, still inside the panel)
    QPointer<QWidget> home; // where the box came from
    bool hadHome = false;
    QMetaObject::Connection homeWatch;
    QMetaObject::Connection boxWatch;
    bool bgcanclose = false;
    bool bggrey = false;
    // Which hosting this is: every box taken in anew gets the next number.
    int serial = 0;
};

class TSubWindowLayer : public TStyledPanel {
    Q_OBJECT
public:
    TSubWindowLayer(const TzarvoTheme& theme, QWidget* parent);
    ~TSubWindowLayer() override;

    // The dialog layer, which stays in front of every sub-window.
    QPointer<QWidget> dialogLayer;
    // Asked before a sub-window closes without one stacked below: true when the hosted window
    // closed an inner panel of its own instead (the settings PIN panel, an open schedule).
    std::function<bool(QWidget* hosted)> closeInner;
    // Told after every change of what the layer hosts or keeps stacked (opened, closed, freed).
    std::function<void()> onChanged;
    // Every box the layer holds: the hosted one, then those stacked below it.
    QList<QWidget*> boxes() const;
    // The number of the hosting that holds box (hosted or stacked); 0 when it holds none. A
    // delayed close acts only while the same hosting lasts, never on a box opened again.
    int hostingOf(const QWidget* box) const;
    // Asked when Esc reaches the sub-windows: true when the hosted window handled the key itself
    // (closed an inner panel, asked about unapplied edits, closed through its own Cancel).
    std::function<bool(QWidget* hosted)> escapeInner;

    void popupWindow2(QWidget* item, bool usePanelBackground, bool backgroundCanclose, bool closeOthers);
    void popupWindow(QWidget* item);
    void closepopupWindow2(QWidget* item);
    void closepopupWindow3();
    void ClosePopupWindow();
    // Esc: the hosted window first, then the sub-window itself.
    void escapePressed();
    // Hands every box back to where it came from (shut-down).
    void releaseAll();
    // The window was resized.
    void relayout();

    QWidget* windowpopupitem() const { return hosted_.window; }
    int popupwindowcount() const { return popupwindowcount_; }
    const std::vector<TPopupWindowInfo>& prevpopupwindows() const { return prevpopupwindows_; }
    TStyledPanel* panel() const { return windowpopuppanel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showInFront();
    void placeHosted();
    void closeHosted(bool askInner);
    void host(const TPopupWindowInfo& info, bool panelBackground);
    // Hands the hosted box back and hosts nothing.
    void giveBackHosted();
    void giveBack(const TPopupWindowInfo& info);
    // The window a box came from was freed while the box was here.
    void dropBox(QWidget* box);
    // A box was freed while here.
    void forgetBox(const QObject* box);
    void setBackgroundCloses(bool on);
    void changed();

    TStyledPanel* windowpopuppanel_ = nullptr;
    // The hosted box; its bgcanclose says whether a background click closes it.
    TPopupWindowInfo hosted_;
    int popupwindowcount_ = 0;
    std::vector<TPopupWindowInfo> prevpopupwindows_;
    bool placing_ = false;
    int hostings_ = 0;
};

// The size a hosted box asks for: a scroll box's preferred size, else the widget's own size.
QSizeF preferedSizeOf(const QWidget* box);
