#pragma once
// The navigation cell: a row with a page's name, an optional icon at the left and an indicator
// at the right; a tap opens the page.
#include "pages/basecell.h"

// The list a navigation row belongs to outside the pages (the scene editor's): it answers a tap
// on the row.
class IzarvoPageCellList {
public:
    virtual ~IzarvoPageCellList() = default;
    virtual void SelectedPageCell(QObject* sender) = 0;
};

class TzarvoPageCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoPageCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoPageCell() override;

    void setExtra(const QString& e) override;
    void SelectCell(QObject* Sender) override;
    void RefreshImages() override;
    // Classic design only: 0 blue, 1 white, 2 black indicator, any other value none.
    void setIndiColor(int n);

    std::unique_ptr<TzCellImage> rightImage;
    // The scene editor's list that holds the row (an IzarvoPageCellList); none on pages.
    QPointer<QObject> linkedParent;
    bool pageselected = false;
};

// The icon a navigation cell's options ask for: nothing when none is asked (or an option that
// must be a number is not).
struct TPageCellIcon {
    int number = 0;
    int id = 0;
    bool inverted = false;
};
std::optional<TPageCellIcon> PageCellIconFor(const QString& extra);
// The indicator picture of a classic navigation cell for setIndiColor.
QString PageIndicatorPicture(int n);
