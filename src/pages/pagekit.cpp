/*
 * Keeps the tables from which pages get their cells and photo views, and holds the link and
 * picture helpers that cells share. Registering the same key again replaces the earlier maker. A
 * lookup answers null for a missing or empty maker, and the caller has to cope with that.
 */
#include "pages/pagekit.h"

#include "base/folders.h"
#include "base/localimages.h"
#include "base/log.h"

#include <QUrl>

TzarvoPageParts::TzarvoPageParts()
{
    // Pages and sub-pages are the framework's own: the tree is made of them.
    TzarvoCellKind nav;
    nav.types = {kPageType, kSubpageType};
    nav.recipe = [](const TCellKindIn&) {
        return TCellRecipe {kPageCell, {CellStep(TCellStepKind::IndiColor), CellStep(TCellStepKind::Title)}};
    };
    kinds.add(std::move(nav));
}

void TzarvoPageParts::registerCell(TCellClass cls, TCellMaker maker)
{
    // The map's key is a string_view that owns no text, so the characters behind cls.key() must
    // outlive the entry.
    cells_[cls.key()] = std::move(maker);
}

void TzarvoPageParts::unregisterCell(TCellClass cls)
{
    cells_.erase(cls.key());
}

bool TzarvoPageParts::hasCell(TCellClass cls) const
{
    return cells_.count(cls.key()) != 0;
}

const TCellMaker* TzarvoPageParts::cellMaker(TCellClass cls) const
{
    const auto it = cells_.find(cls.key());
    // An empty maker counts as none here, although hasCell says yes to it. The pointer holds until
    // the class is unregistered.
    return it != cells_.end() && it->second ? &it->second : nullptr;
}

void TzarvoPageParts::registerPhotoView(TPhotoViewKind kind, TPhotoViewMaker maker)
{
    photoViews_[kind] = std::move(maker);
}

IzarvoPhotoView* TzarvoPageParts::makePhotoView(
    const TzarvoCellKit& kit, const TPhotoViewRequest& request, QWidget* parent) const
{
    const auto it = photoViews_.find(request.kind);
    return it != photoViews_.end() && it->second ? it->second(kit, request, parent) : nullptr;
}

void OpenCellLink(IzarvoDesktop& desktop, const QString& text)
{
    const std::optional<QUrl> url = LinkToOpen(text);
    if (!url) {
        Log(QStringLiteral("OpenLink refused: ") + text);
        return;
    }
    desktop.openUrl(*url);
}

QImage TzarvoPictures::picture(const QString& name) const
{
    return named ? named(name) : TLocalImages::getResourceImage(name);
}

QString TzarvoPictures::imagesFolder() const
{
    QString f = folder ? folder() : ExeFolder() + QStringLiteral("Images/");
    // A folder given as "pics" comes out as "pics/", so callers can append a file name directly.
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}
