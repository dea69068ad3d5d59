/*
 * Hands the page framework the makers of the media views. The camera kinds, the camera cell and
 * the camera view of photo icons are registered here, while the web, energy, chart and player
 * views come from their own modules. Both camera makers hold the same shared pointer to the reader
 * threads, so those stay alive as long as a maker is registered.
 */
#include "media/mediacells.h"

#include "media/cameracell.h"
#include "media/cameraframe.h"
#include "media/chartcells.h"
#include "media/mediakinds.h"
#include "media/playercells.h"
#include "media/webenergycells.h"
#include "pages/pagekit.h"
#include "pages/photoviews.h"

#include <QPointer>
#include <QTimer>

namespace {

// The camera frame a photo-page icon embeds; freed with the icon.
class TCameraIconFrame final : public TCameraFrame, public IzarvoPhotoView {
public:
    TCameraIconFrame(const TzarvoCellKit& kit, std::shared_ptr<TCameraStreams> streams, QWidget* parent)
        : TCameraFrame(kit, std::move(streams), parent)
    {
    }
    QWidget* viewWidget() override { return this; }
    void setExtra(const QString& e) override
    {
        // The base takes the extra text before the connection is queued. The frame is the timer's
        // context object, so a frame destroyed before the event loop runs again drops the call.
        TCameraFrame::setExtra(e);
        // The picture starts once the icon has placed the frame, not at the first refresh.
        QTimer::singleShot(0, this, [this] { Connect(); });
    }
    void setFgColor(TAlphaColor) override { }
    void setValue(const QString&) override { }
    void doLayout() override { TCameraFrame::doLayout(); }
    void willHide() override { TCameraFrame::willHide(); }
};

} // namespace

void RegisterMediaCells(TzarvoPageParts& parts, std::shared_ptr<TCameraStreams> cameraStreams)
{
    RegisterCameraKinds(parts.kinds);
    parts.registerCell(kCameraCell,
        [cameraStreams](const TzarvoCellKit& kit, QObject* owner, TzarvoPageComponent* pc,
            bool) -> std::unique_ptr<TzarvoBaseCell> {
            return std::make_unique<TzarvoCameraCell>(kit, owner, pc, cameraStreams);
        });
    // Unlike the cell maker, this one returns a plain pointer: the Qt parent owns the frame.
    parts.registerPhotoView(TPhotoViewKind::Camera,
        [cameraStreams](const TzarvoCellKit& kit, const TPhotoViewRequest&, QWidget* parent)
            -> IzarvoPhotoView* { return new TCameraIconFrame(kit, cameraStreams, parent); });
    RegisterWebEnergyCells(parts);
    RegisterChartCells(parts);
    RegisterPlayerCells(parts);
}
