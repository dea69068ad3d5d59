/*
 * Builds the navigation row and turns its option string into an icon. Taps on the indicator and on
 * the row meet in SelectCell, which hands the node to the owning page or, outside pages, the cell
 * itself to the linked list. The design decides the indicator: design one tints one picture with
 * the accent colour, the classic design picks a picture by number.
 */
#include "pages/pagecell.h"

#include "base/localimages.h"
#include "base/text.h"
#include "model/pagecomponent.h"
#include "pages/design.h"
#include "pages/page.h"

std::optional<TPageCellIcon> PageCellIconFor(const QString& extra)
{
    TPageCellIcon icon;
    bool asked = false;
    bool found = false;
    const QString id = GetExtraValue(extra, QStringLiteral("IconID"), &found);
    if (found) {
        bool ok = false;
        const int v = id.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        icon.id = v;
        // An IconID of 0 or less does not ask for an icon by itself; without an Image option the
        // result is then nothing.
        asked = v > 0;
    }
    const QString image = GetExtraValue(extra, QStringLiteral("Image"), &found);
    if (found) {
        bool ok = false;
        // The number is read from the third to fifth characters: "ab012.png" gives "012", so 12. A
        // value too short for that leaves an empty string, which fails the conversion and drops
        // the icon altogether, even with a valid IconID.
        const int v = image.mid(2, 3).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        icon.number = v;
        asked = true;
    }
    GetExtraValue(extra, QStringLiteral("IInv"), &found);
    icon.inverted = found;
    if (!asked)
        return std::nullopt;
    return icon;
}

QString PageIndicatorPicture(int n)
{
    switch (n) {
    case 0:
        return QStringLiteral("pageiconBlauw");
    case 1:
        return QStringLiteral("pageiconWit");
    case 2:
        return QStringLiteral("pageiconZwart");
    default:
        return {};
    }
}

TzarvoPageCell::TzarvoPageCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    rightImage = std::make_unique<TzCellImage>(this);
    rightImage->setHitTest(true);
    rightImage->onClick = [this] { SelectCell(this); };
    if (DesignOne()) {
        selectanimation = false;
        const double side = 50 * SF;
        const double v = (height() - side) / 2 + 15;
        rightImage->resize(int(std::lround(side)), int(std::lround(side)));
        rightImage->dockMargins = QMarginsF(15, v, 15, v);
        QImage b = TLocalImages::getResourceImage(QStringLiteral("design01pageindi"));
        if (!b.isNull())
            TLocalImages::colorBitmap(b, kit.theme.accentColor());
        rightImage->setBitmap(b);
    } else {
        rightImage->resize(height(), height());
        rightImage->dockMargins = QMarginsF(15, 15, 15, 15);
        rightImage->setBitmap(TLocalImages::getResourceImage(QStringLiteral("pageiconBlauw")));
    }
    // rightBox only borrows the image; rightImage owns it.
    rightBox = rightImage.get();
    if (pc)
        setEnabledChanged(pc->isEnabled());
    doLayout(nullptr);
}

TzarvoPageCell::~TzarvoPageCell()
{
    // rightImage is destroyed before the base class destructor runs, so the base must not be left
    // with a pointer to it.
    rightBox = nullptr;
}

void TzarvoPageCell::setExtra(const QString& e)
{
    TzarvoBaseCell::setExtra(e);
    if (const auto icon = PageCellIconFor(e))
        setIcon(true, icon->number, icon->id, icon->inverted);
}

void TzarvoPageCell::SelectCell(QObject* Sender)
{
    // baseSelect can lead to this cell being deleted, so self is checked before any member is
    // read.
    QPointer<TzarvoPageCell> self(this);
    baseSelect();
    // The scroll guard and the veto stop the flash, not the navigation.
    if (!self || doNotSelectCell)
        return;
    if (IzarvoPage* page = AsPage(zOwner)) {
        page->GotoPage(pagecomponent);
        return;
    }
    if (auto* list = dynamic_cast<IzarvoPageCellList*>(linkedParent.data()))
        list->SelectedPageCell(this);
}

void TzarvoPageCell::RefreshImages()
{
    // Applying the stored options again makes the icon be set anew.
    setExtra(Fextra);
}

void TzarvoPageCell::setIndiColor(int n)
{
    // The design one indicator keeps its accent tint whatever number is asked for.
    if (DesignOne())
        return;
    const QString name = PageIndicatorPicture(n);
    rightImage->setBitmap(name.isEmpty() ? QImage() : TLocalImages::getResourceImage(name));
}
