#pragma once
// The text cell: a description, a text from the controller, or the description with the value
// put into it, on one sliding label.
#include "pages/basecell.h"

class TzFlexLabel;

// The text the cell shows for a value. desc: the "desc" option ("*comma*" and "*eqsign*" stand for
// "," and "="); knx: the description is a template whose "[x]" takes the value; noInfo: the
// translated "No information available".
QString FlexCellText(const QString& desc, bool knx, const QString& value, const QString& noInfo);

class TzarvoFlexTextCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoFlexTextCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoFlexTextCell() override;

    void setFGColor(TAlphaColor colour) override;
    void setExtra(const QString& ee) override;
    void doLayout(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void setText(const QString& svalue);

    TzFlexLabel* FLabel = nullptr; // a child: freed with the cell
    QString basetext;
    bool knxtext = false;
    QString curtext;

protected:
    void statusIds(TStatusIds& ids) const override;

private:
    QString statusGroup_;
};
