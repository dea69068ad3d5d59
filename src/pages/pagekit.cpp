#include "pages/pagekit.h"

#include "base/folders.h"
#include "base/localimages.h"
#include "base/log.h"

#include <QUrl>

void TzarvoPageParts::registerCell(TCellClass cls, TCellMaker maker)
{
    cells_.insert(int(cls), std::move(maker));
}

void TzarvoPageParts::unregisterCell(TCellClass cls)
{
    cells_.remove(int(cls));
}

bool TzarvoPageParts::hasCell(TCellClass cls) const
{
    return cells_.contains(int(cls));
}

const TCellMaker* TzarvoPageParts::cellMaker(TCellClass cls) const
{
    const auto it = cells_.constFind(int(cls));
    return it != cells_.constEnd() && *it ? &*it : nullptr;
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
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}
