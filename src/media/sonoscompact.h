#pragma once
// The compact player a photo-page icon shows: volume and mute, previous, play/pause and next, and
// a cover over it while the player cannot be reached. The photo page reads the player's status
// and hands every value to it; it never reads on its own.
#include "media/playerstatus.h"
#include "pages/pagekit.h"
#include "pages/photoviews.h"

#include <QWidget>

#include <memory>

class TPlayerControls;
class TzPlayerCover;
class TzarvoPageComponent;

class TzarvoSonosCompact : public QWidget, public IzarvoPhotoView {
    Q_OBJECT
public:
    // parent: the photo icon; pc: the icon's node (none: no status is ever applied).
    TzarvoSonosCompact(const TzarvoCellKit& kit, QWidget* parent, TzarvoPageComponent* pc);
    ~TzarvoSonosCompact() override;

    // What the view reads, writes and asks through.
    const TzarvoCellKit kit;

    // As the photo icon drives it.
    QWidget* viewWidget() override { return this; }
    // The compact player has no options.
    void setExtra(const QString&) override { }
    void setFgColor(TAlphaColor c) override { setFGColor(c); }
    void setValue(const QString& v) override { setValue(QString(), QString(), v, 0); }
    void doLayout() override;

    void setFGColor(TAlphaColor color);
    // One status value (base 64); id, EIS and tag are not used.
    void setValue(const QString& id, const QString& EIS, const QString& svalue, int tag);
    void updateStatus7String(const QString& s);
    // The node's enable state: a disabled player stays covered.
    void setEnabledChanged(bool e);
    void userActive();

    TPlayerState state;
    TzarvoPageComponent* pagecomponent = nullptr;
    TAlphaColor FfgColor = 0;
    double SF = 1;
    double buttonscale = 1;
    bool isEnabled = false;
    std::unique_ptr<TPlayerControls> controls;
    TzPlayerCover* offlineView = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void updateColors();
    void showCover();
    bool designOne_ = false;
};
