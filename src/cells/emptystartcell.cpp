#include "cells/emptystartcell.h"

#include "base/clock.h"
#include "base/colors.h"
#include "base/languages.h"
#include "base/localimages.h"
#include "base/modulestate.h"
#include "pages/design.h"
#include "pages/zzbutton.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <algorithm>

TStartSeason StartSeasonFor(int month)
{
    switch (month) {
    case 3:
    case 4:
    case 5:
        return {QStringLiteral("lente.jpeg"), 0xFFF2BDD6};
    case 6:
    case 7:
    case 8:
        return {QStringLiteral("zomer.jpeg"), 0xFFCC9E21};
    case 9:
    case 10:
    case 11:
        return {QStringLiteral("herfst.jpeg"), 0xFFB87508};
    default:
        return {QStringLiteral("winter.jpeg"), 0xFF4FC2E8};
    }
}

double EmptyStartHeight(std::optional<double> ownerHeight, double scale)
{
    if (!ownerHeight)
        return 500 * scale;
    return std::max(*ownerHeight, 300 * scale);
}

QString GreetingPictureFor(const QList<TMLang>& offered, const QString& language)
{
    // Another language gets the English one.
    const bool known = std::any_of(
        offered.begin(), offered.end(), [&language](const TMLang& l) { return l.code == language; });
    return known ? QStringLiteral("hiuh%1text").arg(language) : QStringLiteral("hiuhentext");
}

double SetupButtonWidth(double w)
{
    return w < 250 ? w - 10 : 240;
}

TEmptyStartGeometry EmptyStartLayout(double w, double h)
{
    TEmptyStartGeometry g;
    // The picture (3:2) covers the cell.
    if (w > 1.5 * h) {
        const double ph = w / 1.5;
        g.background = QRectF(0, (h - ph) / 2, w, ph);
    } else {
        const double pw = h * 1.5;
        g.background = QRectF((w - pw) / 2, 0, pw, h);
    }
    const double sw = SetupButtonWidth(w);
    g.setup = QRectF((w - sw) / 2, std::min(h * 6 / 8, h - 100), sw, 60);
    const double dt = std::min(h * 5 / 8, h - 170);

    // The demo buttons: 120 wide, 20 apart, while the row fits; a narrower cell shares its
    // width out among them, with a margin.
    constexpr double edge = 10;
    double bw = 120, gap = 20;
    if (w / 2 - 200 < 0) {
        gap = 10;
        bw = std::max(kEmptyStartMinButton, (w - 2 * edge - 2 * gap) / 3);
    }
    const double rowLeft = w / 2 - (3 * bw + 2 * gap) / 2;
    g.demo1 = QRectF(rowLeft, dt, bw, 50);
    g.demo2 = QRectF(rowLeft + bw + gap, dt, bw, 50);
    g.demo3 = QRectF(rowLeft + 2 * (bw + gap), dt, bw, 50);

    // The logo (a third of the height, from a fifth down) and the greeting (a sixth of the
    // height, 2.5 times as wide) shrink together to the room above the demo buttons, so that
    // neither runs into them; both pictures are wide, so they lose little of their drawn size.
    const double logoTop = h / 5;
    double lh = h / 3, gh = std::min(h / 6, w / 2.5);
    const double room = std::max(0.0, dt - edge - logoTop);
    if (lh + gh > room) {
        const double k = room / (lh + gh);
        lh *= k;
        gh *= k;
    }
    g.logo = QRectF(0, logoTop, w, lh);
    // Centred between the logo and the demo buttons.
    const double gy = (g.logo.bottom() + dt) / 2 - gh / 2;
    g.greeting = QRectF((w - 2.5 * gh) / 2, gy, 2.5 * gh, gh);
    return g;
}

namespace {

std::optional<double> ownerHeight(const QObject* owner)
{
    if (const auto* w = qobject_cast<const QWidget*>(owner))
        return double(w->height());
    return std::nullopt;
}

// The demo and settings switches rebuild the pages, this cell included: they run once the tap
// that asked for them has been handled.
void raiseLater(IzarvoSession& session, std::function<void(IzarvoSession&)> f)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [&session, f = std::move(f)] { f(session); });
}

} // namespace

TzarvoEmptyStartCell::TzarvoEmptyStartCell(const TzarvoCellKit& kit, QObject* AOwner, TzarvoPageComponent* pc)
    : TzarvoBaseCell(kit, AOwner, pc)
{
    if (bgdesign)
        bgdesign->hide();
    leftLabel->hide();
    const double scale = double(kit.session.pageScale());
    resize(width(), int(std::lround(EmptyStartHeight(ownerHeight(zOwner), scale))));

    const QDate today = QDateTime::fromMSecsSinceEpoch(Clock().wallMs()).date();
    season = StartSeasonFor(today.month());
    auto picture = [this](const QString& name) {
        auto* im = new TzImage(this);
        im->setMode(TImageMode::Stretch);
        im->setBitmap(TLocalImages::getResourceImage(name));
        im->setHitTest(true);
        im->onClick = [this, im] { SelectCell(im); };
        return im;
    };
    BGimage = picture(season.picture);
    Logo = picture(QStringLiteral("startuplogo"));
    Logo->setMode(TImageMode::Fit);
    const QString greetingName = GreetingPictureFor(kit.words.offered(), kit.words.currentCode());
    logost = picture(greetingName);
    logost->setMode(TImageMode::Fit);
    // The greeting is white text, and every season's picture is pale where it stands: it is
    // drawn in a dark shade instead.
    QImage greeting = TLocalImages::getResourceImage(greetingName);
    const QImage scene = TLocalImages::getResourceImage(season.picture);
    const QRect band(
        scene.width() * 3 / 10, scene.height() * 55 / 100, scene.width() * 2 / 5, scene.height() / 10);
    TLocalImages::colorBitmap(greeting, ReadableTextColor(0xffffffff, {AverageColor(scene.copy(band))}));
    logost->setBitmap(greeting);

    configButton = makeButton(kit.words.text(QStringLiteral("Setup")).toUpper());
    configButton->resize(int(SetupButtonWidth(width())), 60);
    configButton->onClick = [this] { onClickSetup(); };
    demo1 = makeButton(kit.words.text(QStringLiteral("DEMO 1")));
    demo1->onClick = [this] { onDemo1(); };
    demo2 = makeButton(kit.words.text(QStringLiteral("DEMO 2")));
    demo2->onClick = [this] { onDemo2(); };
    demo3 = makeButton(kit.words.text(QStringLiteral("DEMO 3")));
    demo3->onClick = [this] { onDemo3(); };
    for (TzzButton* b : {demo1, demo2, demo3})
        b->resize(120, 50);
    doLayout(nullptr);
}

TzarvoEmptyStartCell::~TzarvoEmptyStartCell() = default;

TzzButton* TzarvoEmptyStartCell::makeButton(const QString& caption)
{
    auto* b = new TzzButton(kit.theme, this, caption, false);
    b->bg->setFill(0xffffffff);
    b->bg->setRadius(3);
    b->bg->setStroke(season.colour, 3);
    QFont f = b->text->labelFont();
    setDesignFontSize(f, 20);
    b->text->setLabelFont(f);
    // The caption in the season's colour, darkened where it would be too pale on white.
    b->text->setFontColor(ReadableShade(season.colour, 0xffffffff));
    b->show();
    return b;
}

void TzarvoEmptyStartCell::doLayout(QObject* Sender)
{
    const double scale = double(kit.session.pageScale());
    const int h = int(std::lround(EmptyStartHeight(ownerHeight(zOwner), scale)));
    if (h != height())
        resize(width(), h);
    TzarvoBaseCell::doLayout(Sender);
    if (!BGimage)
        return; // still in the base construction
    leftLabel->hide();
    const TEmptyStartGeometry g = EmptyStartLayout(width(), height());
    BGimage->setGeometry(DockPixels(g.background));
    Logo->setGeometry(DockPixels(g.logo));
    logost->setGeometry(DockPixels(g.greeting));
    configButton->setGeometry(DockPixels(g.setup));
    // Captions shrink with buttons narrower than 120, so they stay whole.
    const double captionSize = 20 * std::min(1.0, g.demo1.width() / 120);
    for (auto [button, r] : {std::pair {demo1, g.demo1}, {demo2, g.demo2}, {demo3, g.demo3}}) {
        button->setGeometry(DockPixels(r));
        QFont f = button->text->labelFont();
        if (designFontSize(f) != captionSize) {
            setDesignFontSize(f, captionSize);
            button->text->setLabelFont(f);
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*> {configButton, demo1, demo2, demo3})
        w->raise();
}

void TzarvoEmptyStartCell::onClickSetup()
{
    raiseLater(kit.session, [](IzarvoSession& c) { c.GotoMenu(1); });
}

void TzarvoEmptyStartCell::onDemo1()
{
    raiseLater(kit.session, [](IzarvoSession& c) { c.GotoAccount(-1); });
}

void TzarvoEmptyStartCell::onDemo2()
{
    raiseLater(kit.session, [](IzarvoSession& c) { c.GotoAccount(-2); });
}

void TzarvoEmptyStartCell::onDemo3()
{
    raiseLater(kit.session, [](IzarvoSession& c) { c.GotoAccount(-3); });
}
