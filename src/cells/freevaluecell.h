#pragma once
// The value display: one number of the installation, scaled, rounded and framed by its units.
#include "pages/basecell.h"

#include <QLocale>

// How a value cell turns a bus value into text: preunits + (factor x value + shift) with a fixed
// number of decimals (at most 8 significant digits) + units.
struct TValueFormat {
    QString preunits;
    QString units;
    double factor = 1;
    double shift = 0;
    int decimals = 2;

    // Reads "units", "preunits" (escape codes decoded), "factor", "shift" and "decimals" from an
    // option text; a key the text lacks leaves its field as it was. A factor or shift that is no
    // number is 0; decimals that are no integer stay, and are held to 0..15.
    void applyOptions(const QString& options);
    // The shown text of a bus value, computed in 32-bit floats as the controller does.
    QString text(float value, const QLocale& locale = QLocale()) const;
};

class TzarvoFreeValueCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoFreeValueCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);

    void setExtra(const QString& e) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;

    const TValueFormat& format() const { return format_; }

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    TValueFormat format_;
    QString statusGroup_;
};
