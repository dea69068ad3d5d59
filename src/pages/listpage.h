#pragma once
// The list page: a vertically scrolling column of cells built from one page node by the cell
// factory, over an optional background picture. Its cells and its node's conditions take pushed
// status from the status bus themselves; it hands value polls to its cells and answers the page
// interface.
#include "pages/pagebase.h"
#include "pages/statusroute.h"

#include <QList>
#include <QScrollArea>

#include <memory>
#include <optional>

class TzarvoBaseCell;

// Where cells of the given heights and gaps go in a column, hidden ones skipped; the second
// value is the column's total height.
struct TStackedRow {
    bool visible = true;
    int height = 0;
    int gap = 0;
};
std::pair<std::vector<int>, int> StackRows(const std::vector<TStackedRow>& rows);

class TzarvoListPage : public QScrollArea, public TzarvoPageBase {
    Q_OBJECT
public:
    // AOwner: the page controller.
    TzarvoListPage(const TzarvoPageKit& kit, QObject* AOwner, TzarvoPageComponent* pci);
    ~TzarvoListPage() override;

    // The cell factory (see cellfactory.h).
    std::unique_ptr<TzarvoBaseCell> createCell(TzarvoPageComponent* component, bool prevHasShadow);

    void SetbgColor(TAlphaColor c) override;
    void SetspColor(TAlphaColor c) override;
    void iconsVisibilityUpdate() override;
    void RebuildPage();
    void GoneToPage(TzarvoPageComponent* pagecomponent) override;
    void DoRealign(QObject* Sender) override;
    void RefreshValues(QObject* Sender) override;
    void RefreshImages() override;

    QList<TzarvoBaseCell*> cells;
    bool dodi = false;

    // The widget the cells lie on.
    QWidget* content() const { return content_; }
    // Puts the visible cells one below the other in list order (the column's alignment).
    void placeCells();
    // The scroll position, and the one a rebuilt page returns to (kept over its start-up).
    int scrollPlace() const;
    void setScrollPlace(int y);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void doLayoutE(QObject* Sender, bool forceRepaint) override;
    void tellChildren(TChildCall call, TAlphaColor colour) override;

private:
    void DoResize(QObject* Sender);
    void delayedInit();
    void onScroll();
    void freeCells();
    void addCell(std::unique_ptr<TzarvoBaseCell> cell, bool separatorColour);
    // Navigation rows without an icon start their titles where those with one do.
    void lineUpTitles();

    QWidget* content_ = nullptr;
    int batch_ = 0;
    std::optional<int> wantedScroll_;
    TPageConditions conditions_;
};
