#pragma once
// What photo pages use of the media views: the small views an icon embeds (camera image, chart,
// weather, compact player, energy-flow overview) and the full-screen player a classic player
// icon opens. The media layer registers its makers into the page parts (pagekit.h); without
// one an icon keeps the size and background of its view without showing one, and a player icon
// opens nothing.
#include "base/types.h"
#include "pages/photorules.h"

#include <QString>

#include <functional>

class QObject;
class QWidget;
class TzarvoPageComponent;
struct TzarvoCellKit;

// A view embedded in a photo icon. Its widget is a child of the icon and is freed with it.
class IzarvoPhotoView {
public:
    virtual ~IzarvoPhotoView() = default;
    virtual QWidget* viewWidget() = 0;
    // The icon's option text (the raw one for weather views).
    virtual void setExtra(const QString& e) = 0;
    // The page's foreground colour; the view recolours itself.
    virtual void setFgColor(TAlphaColor c) = 0;
    // A status value: Base64 JSON of the player, the weather and the energy flow.
    virtual void setValue(const QString& v) = 0;
    // Places its parts after the icon gave it its size.
    virtual void doLayout() = 0;
    virtual void willHide() { }
    // Weather: Unix time it last took a current record (0 never).
    virtual qint64 lastCurrent() const { return 0; }
};

struct TPhotoViewRequest {
    TPhotoViewKind kind = TPhotoViewKind::None;
    TzarvoPageComponent* pc = nullptr;
    // Chart: statistics id, title, style lookup name and colour; weather: caption.
    int statisticsId = 0;
    QString title;
    QString styleLookup;
    TAlphaColor fgColor = 0;
};
// Makes the view as a child of parent; none when the kind is not offered. Each media module
// registers the kinds it makes.
using TPhotoViewMaker = std::function<IzarvoPhotoView*(
    const TzarvoCellKit& kit, const TPhotoViewRequest& request, QWidget* parent)>;

// The full-screen player a photo page opens.
class IzarvoFullScreenPlayer {
public:
    virtual ~IzarvoFullScreenPlayer() = default;
    virtual QWidget* playerWidget() = 0;
    virtual void processJson(const QString& s) = 0;
};

struct TFullScreenPlayerRequest {
    // The opening page (the player's `photopage`) and the player id.
    QObject* photopage = nullptr;
    QString UDN;
    // The page's operations the player calls back.
    std::function<void()> endSonosFS;
    std::function<void()> userActive;
    std::function<void()> RefreshValues;
};
// Makes the player as a child of parent (the layout's top panel) and lays it out.
using TFullScreenPlayerMaker = std::function<IzarvoFullScreenPlayer*(
    const TzarvoCellKit& kit, const TFullScreenPlayerRequest& request, QWidget* parent)>;
