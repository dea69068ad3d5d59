#pragma once
// The RGB light: three one-byte channels, each with its own status and send group, shown as a
// swatch at the right edge. A tap opens the shared colour pop-up; every picked colour shows at
// once and goes out as one multi send of the three channels, at most once per 500 ms, with a
// 250 ms timer (running only while a pick waits) that sends the last colour of a burst. Reported
// channels are taken one at a time, except during the first second after a send. Made without a
// page component it is a row of the scene editor and edits its SceneListItem.
#include "base/clock.h"
#include "pages/basecell.h"

#include <optional>

// The swatch: a circle (classic) or a rounded square (design one) in the colour.
class TzColorSwatch : public TzPart {
public:
    using TzPart::TzPart;
    TAlphaColor colour = 0xFF000000;
    double radius = -1; // -1: a circle
    void paint(QPainter& p) override;
};

// A channel value as the controller reports it: a decimal integer, clamped to a byte; none for
// any other text.
std::optional<int> RGBChannelValue(const QString& value);

class TzarvoRGBCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoRGBCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoRGBCell() override;

    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void SelectCell(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;

    void onColorChange(TAlphaColor k);
    void onColorTimer();
    void setToColor(TAlphaColor k);
    TAlphaColor color() const { return colorC->colour; }

    QString RSt, GSt, BSt, RSe, GSe, BSe;
    int ext = 2;
    qint64 lastManualSend = 0;
    std::optional<TAlphaColor> LastValueSend;
    bool colorchangedmanual = false;
    bool donotsend = false;
    TzTimer colortimer;
    std::unique_ptr<TzColorSwatch> colorC, colorR;

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    void channelUpdate(int channel, const QString& value);
    void sendColour(TAlphaColor k);
    void showColour(TAlphaColor k);
};
