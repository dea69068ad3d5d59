#include "controller/frontdoor.h"

#include "base/listitems.h"

void PreviewSceneItem(IzarvoFunctionData& data, const SceneListItem& item, QObject* sender)
{
    const QString text = item.previewText();
    if (!text.isEmpty())
        data.previewComponents(text, sender);
}
