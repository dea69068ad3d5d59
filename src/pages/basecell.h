#pragma once
// The base class of every cell: one row of a list page (or the pop-up body of a photo icon)
// built from a node of the configuration tree. It gives every cell the same frame (title and
// value labels, optional boxes, separator, background, the design-one card), the tap handling
// with its flash, the enable state and the table of virtual operations the pages call.
#include "base/delayedtask.h"
#include "base/types.h"
#include "controller/services.h"
#include "model/statusbus.h"
#include "pages/cellfactory.h"
#include "pages/cellgeometry.h"
#include "pages/cellparts.h"
#include "pages/pagekit.h"
#include "pages/zlabel.h"
#include "pages/zwidgets.h"

#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class IzarvoPage;
class SceneListItem;
class TzarvoPageComponent;

// The ids of the pushed status lines a cell acts on: "S" lines go to processStatusString, "G"
// lines to processGroupString.
struct TStatusIds {
    QStringList s;
    QStringList g;
    // Every "S" line: the cell matches ids no list can name.
    bool everyS = false;
};

// The frame's pieces (labels, icons, separator, background fill, card) are parts the cell paints
// itself (cellparts.h); a derived cell's controls are widgets of their own, put in a box.
class TzarvoBaseCell : public TzPartHost, public IzarvoValueReceiver {
    Q_OBJECT
public:
    // AOwner: the page that made the cell (its zOwner); the cell is made without a widget parent.
    // header: the cell is a group header (its kind says so).
    TzarvoBaseCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc, bool header = false);
    ~TzarvoBaseCell() override;

    // What the cell reads, writes and asks through; handed by whoever made it.
    const TzarvoCellKit kit;

    // Published colours and texts.
    TAlphaColor fgColor() const { return FfgColor; }
    TAlphaColor spColor() const { return FspColor; }
    TAlphaColor bgColor() const { return FbgColor; }
    const QString& EIS() const { return FEIS; }
    const QString& extra() const { return Fextra; }
    void SetEIS(const QString& value);

    // The virtual operations, in the order every cell overrides them.
    virtual void setFGColor(TAlphaColor colour);
    virtual void setBGColor(TAlphaColor colour);
    virtual void setSPColor(TAlphaColor colour);
    virtual void setExtra(const QString& e);
    virtual void doLayout(QObject* Sender);
    virtual void SelectCell(QObject* Sender);
    virtual void processGroupString(const QString& group, const QString& value, const QString& ttype);
    virtual void processStatusString(const QString& group, const QString& value, const QString& ttype);
    virtual void RefreshValues();
    virtual void RefreshImages();
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    virtual void willShow();
    virtual void willHide();
    virtual void didShow();
    virtual void HideWebsites();
    virtual void ShowWebsites();
    virtual void pauseDemoVideo();
    virtual void showDemoVideo();
    virtual bool doLongTap(double x, double y);
    virtual void updategrouping();
    virtual void setEnabledChanged(bool e);

    // Subscribes the cell to the status lines of its ids for as long as it lives; the page that
    // shows the cell calls it once the cell is made.
    void subscribeStatus();

    bool DesignOne() const;
    bool isVis() const;
    void userActive();
    // Asks through the owner page; false without one, and false when the cell or the page went
    // away while the question was open.
    bool Confirm(QObject* Sender, const QString& msg);
    void setIcon(bool left, int NR, int ID, bool inv);
    // Hides QWidget::setEnabled on purpose: a cell's enable state is its own (taps and title).
    void setEnabled(bool e);
    void RemoveFromSenders();
    void DoAnimation(int aniType);
    void DoAniFinished();
    void DelayedReverse();
    static QString unescapeText(const QString& t);

    // The nearest page ancestor; none when the cell lies on no page.
    IzarvoPage* findPage() const;
    // The gap the cell leaves below itself in its list.
    double bottomGap() const;
    // The flash phase running now (for a design-one card): tests and derived cells.
    enum class FlashPhase { None, Forward, Backward, Reverse, ClassicOn, ClassicOff };
    FlashPhase flashPhase() const { return phase_; }

    TAlphaColor FfgColor = 0;
    TAlphaColor FfgColorRL = 0;
    TAlphaColor FspColor = 0x88888888;
    TAlphaColor FbgColor = 0;
    std::unique_ptr<TzCellRect> spl;
    std::unique_ptr<TzCellCard> bgdesign;
    QFont FS;
    double SF = 1;
    std::unique_ptr<TzCellImage> iconim;
    QString FEIS;
    QString Fextra;
    int animationType = 1;
    // The flash animations are made by the first flash: most cells are never tapped.
    TzColorAnimation* BGani = nullptr;
    TzColorAnimation* FGaniT1 = nullptr;
    TzColorAnimation* FGAniT2 = nullptr;
    TzColorAnimation* FGaniL = nullptr;
    TzColorAnimation* FGaniR = nullptr;
    QPointer<QObject> zOwner;
    bool prevHasShadow = false;
    bool forceClassic = false;
    bool donotsetheight = false;
    std::unique_ptr<TzCellRect> BGfill;
    // The item a row of the scene or schedule editor edits (made without a page component); the
    // editor keeps the item alive while the row shows it.
    SceneListItem* linkedObject = nullptr;
    bool preview = false;
    double innerHeight = 0;
    TzarvoPageComponent* pagecomponent = nullptr;
    std::unique_ptr<TzCellLabel> leftLabel;
    std::unique_ptr<TzCellLabel> rightLabel;
    // Not owned through these fields: a derived cell's control or an icon part (cleared before
    // the part is freed).
    TzCellBox leftBox;
    TzCellBox rightBox;
    OCCFunc onClickCheck;
    bool selectanimation = true;
    bool headerinvers = true;
    bool isHeader = false;
    bool isTopSpacer = false;
    bool doNotSelectCell = false;
    bool isEnabled = true;
    // What the factory may call beyond the base class; derived cells set these.
    TCellExtras factoryEntry;
    // Margins of the title label (left margin and the like change with icons).
    QMarginsF leftLabelMargins;
    // How far the title moves right while the row has no left box (set by the page).
    double titleIndent = 0;
    QMarginsF rightLabelMargins;

protected:
    // The base tap rule, answering whether the tap was accepted (not refused by the scroll
    // guard, the disabled state or onClickCheck). SelectCell runs it.
    bool baseSelect();
    void resizeEvent(QResizeEvent* e) override;
    // A derived cell adds its own ids to the base's (the enable condition's).
    virtual void statusIds(TStatusIds& ids) const;
    // The ids changed: a subscribed cell subscribes anew.
    void statusIdsChanged();

private:
    TCellShape shape() const;
    void makeFlashAnimations();
    void startCardFlash(FlashPhase p);
    void restoreCardAnimation();
    void applyHeaderLook();
    TAlphaColor titleColour() const;

    FlashPhase phase_ = FlashPhase::None;
    TaskHandle reverseTask_;
    bool laying_ = false;
    TStatusSubscription statusSub_;
    bool statusSubscribed_ = false;
};
