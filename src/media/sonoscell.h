#pragma once
// The player cell of a list page: what is playing, volume and mute, shuffle, previous,
// play/pause, next and repeat, and a button that opens the full-screen player over the whole
// layout. It reads the player's extended status until one has come, then the basic one.
#include "media/playerstatus.h"
#include "pages/basecell.h"

#include <QPointer>

#include <memory>

class TPlayerControls;
class TSonosFSView;
class TzFlexLabel;
class TzPlayerButton;
class TzPlayerCover;
class TzarvoLayout;

class TzarvoSonosCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoSonosCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoSonosCell() override;

    void setFGColor(TAlphaColor colour) override;
    void doLayout(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void setEnabledChanged(bool e) override;
    void updategrouping() override;

    void updateStatus7String(const QString& s);
    void onFSButtonClick();
    // The full-screen player's exit.
    void endFullScreen();
    void setFS(bool fulls);

    TPlayerState state;
    double buttonscale = 1;
    QPointer<TSonosFSView> sfv;
    std::unique_ptr<TPlayerControls> controls;
    TzFlexLabel* musicLabel = nullptr;
    TzPlayerButton* fsButton = nullptr;
    std::unique_ptr<TzCellCard> bgbottom; // design one: the accent band
    std::unique_ptr<TzCellRect> midline;
    TzPlayerCover* offlineView = nullptr;

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    void updateColors();
    void showCover();
    QPointer<TzarvoLayout> fsLayout_;
    bool laying_ = false;
};
