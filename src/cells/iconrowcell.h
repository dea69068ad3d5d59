#pragma once
// A row of up to ten small buttons, each configured on its own in the cell's options: a switch
// (optionally a timed pulse), a scene button (learning by long press), a command sender, or a
// navigation button to a page, an account, a menu or a web link. An icon can show its selected
// state from a status value compared with a threshold; the last status value is kept in the value
// store, so a rebuilt page shows it before the first poll.
#include "base/clock.h"
#include "pages/basecell.h"

#include <memory>

class TzarvoIconRowCell;

// The icon row's geometry: icon side and the x of each visible icon.
struct TIconRowLayout {
    double size = 0;
    double y = 0;
    std::vector<double> x;
};
TIconRowLayout IconRowLayout(
    double width, double innerHeight, int icons, int visible, double marge, double marge2);

class TRowIcon : public QWidget {
    Q_OBJECT
public:
    explicit TRowIcon(TzarvoIconRowCell* row);
    ~TRowIcon() override;

    bool FSelected = false;
    QImage bgBmpUnsel, bgBmpSel, fgBmpUnsel, fgBmpSel;
    double fgmarge = 4;
    bool fginvsel = false, fginvunsel = false;
    QString btype, actionv, actionev;
    QString slgr, sles, slva, unslgr, unsles, unslva;
    QString statusid, statuscondition, statusvaluetype;
    int statusvalueint = 0;
    double statusvaluefloat = 0;
    int puls = -1;
    int pulst = -1;
    std::unique_ptr<TzTimer> pulstimer;
    bool scenelearn = false;
    bool readonly = false;
    bool buttonEnabled = true;
    qint64 onmousedown = 0;
    bool ismousedown = false;
    bool longpress = false;

    bool slsl() const { return !slgr.isEmpty() && !sles.isEmpty() && !slva.isEmpty(); }
    bool unsl() const { return !unslgr.isEmpty() && !unsles.isEmpty() && !unslva.isEmpty(); }

    void setBGSel(const QString& name);
    void setBGUnsel(const QString& name);
    void setFGSel(const QString& s);
    void setFGUnsel(const QString& s, bool fgcolorinv);
    void setStat(const QString& s);
    void setStatusStr(const QString& val);
    void setStatusInt(int val);
    void setStatusFloat(double val);
    void setStatus(bool selected);
    void setButtonEnabled(bool e);
    void IconClick();
    void PulsEnd();
    void doSelectup();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void UserActive();
    bool takesInput() const { return !readonly && buttonEnabled; }
    void startPulse(int ms);
    QString storeName(const char* suffix) const;
    TzarvoIconRowCell* row_;
};

class TzarvoIconRowCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoIconRowCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoIconRowCell() override;

    void setExtra(const QString& e) override;
    void doLayout(QObject* Sender) override;
    void processStatusString(const QString& group, const QString& value, const QString& ttype) override;
    void RefreshValues() override;
    void RefreshImages() override;
    void setValue(const QString& id, const QString& EIS, const QString& value, int tag) override;
    void setEnabledChanged(bool e) override;
    void unsetAllGotoPages();

    // Owned through their Qt parent (the row); in option order.
    std::vector<TRowIcon*> icons;
    double iconmarge = 6;
    double iconmarge2 = 6;
    double iconsize = 0;

protected:
    void statusIds(TStatusIds& ids) const override;
};
