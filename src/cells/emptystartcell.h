#pragma once
// The start cell of an account without a configuration: a seasonal picture with the logo and a
// greeting, a Setup button that opens the settings and three buttons that start the demos.
#include "base/languages.h"
#include "pages/basecell.h"

#include <QRectF>

class TzzButton;

struct TStartSeason {
    QString picture;
    TAlphaColor colour = 0;
};
// The season of a month (1..12).
TStartSeason StartSeasonFor(int month);

// Height of the cell: 500 x scale, or the owner's height (at least 300 x scale) when it has one.
double EmptyStartHeight(std::optional<double> ownerHeight, double scale);

struct TEmptyStartGeometry {
    QRectF background, logo, greeting, setup, demo1, demo2, demo3;
};
// Where everything goes in a cell of w x h: nothing overlaps and the buttons stay inside the
// cell, from 360 wide and 300 high on.
constexpr double kEmptyStartMinButton = 44;
TEmptyStartGeometry EmptyStartLayout(double w, double h);
// The greeting picture for a user-interface language code: each offered language has its own.
QString GreetingPictureFor(const QList<TMLang>& offered, const QString& language);
// The Setup button's width in a cell of width w.
double SetupButtonWidth(double w);

class TzarvoEmptyStartCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoEmptyStartCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc);
    ~TzarvoEmptyStartCell() override;

    void doLayout(QObject* Sender) override;

    void onClickSetup();
    void onDemo1();
    void onDemo2();
    void onDemo3();

    TzImage* BGimage = nullptr;
    TzImage* Logo = nullptr;
    TzImage* logost = nullptr;
    TzzButton* configButton = nullptr;
    TzzButton* demo1 = nullptr;
    TzzButton* demo2 = nullptr;
    TzzButton* demo3 = nullptr;
    TStartSeason season;

private:
    TzzButton* makeButton(const QString& caption);
};
