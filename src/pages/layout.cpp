#include "pages/layout.h"

#include "base/modulestate.h"
#include "controller/mivo.h"

TzarvoLayout::TzarvoLayout(QWidget* parent)
    : QWidget(parent)
{
}

TzarvoLayout::~TzarvoLayout()
{
    // No reply may reach a page of this layout once it is gone.
    if (Mivo) {
        Mivo->RemoveAllSenders(nullptr);
        Mivo->setStatusIconHeader(nullptr);
    }
}

void TzarvoLayout::RefreshValues(QObject* sender)
{
    Q_UNUSED(sender);
    if (!Mivo)
        return;
    Mivo->initMultiRequest();
    Mivo->doMultiRequest();
}

void TzarvoLayout::processStatusData(const QString& s)
{
    Q_UNUSED(s);
}

void TzarvoLayout::GotoPageNr(int i)
{
    Q_UNUSED(i);
}

void TzarvoLayout::iconsVisibilityUpdate() { }

void TzarvoLayout::RefreshImages() { }

void TzarvoLayout::snapshotsucces(int snapid, const QByteArray& data)
{
    Q_UNUSED(snapid);
    Q_UNUSED(data);
}

void TzarvoLayout::snapshotfailed(int snapid)
{
    Q_UNUSED(snapid);
}
