// Texts and controls measured on renders, in the classic design and in every colour scheme of
// design one: the dialog box, the page header and the list cells each keep their texts at 4.5:1 or
// more against what lies behind them; toggles, icon buttons, navigation icons and the player's
// controls stand out 3:1 or more from what lies around them, and their state (a toggle's knob, a
// lit button) from the control.
#include "app/dialoggeometry.h"
#include "app/dialoglayer.h"
#include "base/clock.h"
#include "base/colors.h"
#include "base/languages.h"
#include "cells/cellclasses.h"
#include "cells/switchcell.h"
#include "controller/mivofakes.h"
#include "media/playercells.h"
#include "media/playercontrols.h"
#include "media/playerwidgets.h"
#include "media/sonoscell.h"
#include "pages/basecell.h"
#include "pages/cellfactory.h"
#include "pages/frame.h"
#include "pages/layout.h"
#include "pages/pagecell.h"
#include "pages/pageframework.h"
#include "pages/pageheader.h"
#include "pages/pagestestkit.h"
#include "support/contrastshot.h"
#include "support/showcase_players.h"
#include "support/testutil.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace pagestest;

namespace {

// The scheme counts only in design one; lookName leaves it out for the classic design.
struct Look {
    int design;
    int scheme;
};
// Seven looks: the classic design once, then design one with schemes 1 to 6. Each test repeats all
// its measurements for every entry.
constexpr Look kLooks[] = {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}};

std::string lookName(const Look& l)
{
    return l.design == 1 ? "design one, scheme " + std::to_string(l.scheme) : std::string("classic");
}

// A ratio of 1 is a colour against itself, so the defaults stand for an area where nothing was
// found.
struct Measured {
    double ratio = 1;
    TAlphaColor text = 0, background = 0;
    bool hasText = false;
};

Measured measure(const QImage& img, const QRect& area)
{
    const contrastshot::Measured c = contrastshot::Measure(img, area);
    // Anything up to 1.5:1 counts as no text at all. A ratio of 1.3 therefore fails both checks in
    // expectReadable, while 3.0 fails only the contrast one and the message shows the two colours.
    return {c.ratio, c.ink, c.background, c.ratio > 1.5};
}

void expectReadable(const QImage& img, const QRect& area, const std::string& what)
{
    const Measured m = measure(img, area);
    EXPECT_TRUE(m.hasText) << what << ": no text found";
    EXPECT_GE(m.ratio, kReadableContrast)
        << what << std::hex << ": text " << m.text << " on " << m.background;
}

// Builds a small page tree for the tests: page 1 with list cells, page 3 with one cell for each
// control to be measured. The look in use before the test is put back afterwards.
class ReadableLooks : public PageKitFixture {
protected:
    Tree tree;
    int oldType = 0, oldScheme = 0;
    void SetUp() override
    {
        PageKitFixture::SetUp();
        // Read before a test switches the look, since TearDown needs the old values.
        oldType = theme.designType();
        oldScheme = theme.colorScheme();
        RegisterPageKinds(pageParts);
        RegisterDeviceCells(pageParts);
        RegisterPlayerCells(pageParts);
        TzarvoPageComponent* home = tree.addPage(1, QStringLiteral("Home"));
        Tree::addCell(home, "groupheader", "Living room");
        Tree::addCell(home, "switch", "Ceiling light", "1/1/1");
        Tree::addCell(home, "dimmer", "Reading lamp", "1/1/2");
        Tree::addCell(home, "subpage", "Garden", QString(), QString(), "2");
        // Page 2 stays empty; it is there as the target of the subpage cells, which name it by its
        // number.
        tree.addPage(2, QStringLiteral("Garden"));
        TzarvoPageComponent* controls = tree.addPage(3, QStringLiteral("Controls"));
        Tree::addCell(controls, "groupheader", "Living room");
        // The last argument decides the look of a switch: none gives a toggle, SW001 a single
        // picture, and SW026 with twobutton=1 a pair of squares. CellControlsStandOut counts on
        // exactly two, one and one of these, so a cell added here changes its expected numbers.
        Tree::addCell(controls, "switch", "Toggle on", "1/1/1");
        Tree::addCell(controls, "switch", "Toggle off", "1/1/2");
        Tree::addCell(controls, "switch", "Light", "1/1/3", "SW001");
        Tree::addCell(controls, "switch", "Roller blind", "1/1/4", "SW026,twobutton=1");
        Tree::addCell(controls, "subpage", "Garden", QString(), QString(), "2");
        Tree::addCell(controls, "sonos", "Kitchen", QString(), "udn=RINCON_SC1");
    }
    void TearDown() override
    {
        design.setDesign(oldType, oldScheme, false, nullptr);
        PageKitFixture::TearDown();
    }

    // A picture of the page with the switches on and off and the player online and playing.
    QImage render(TzarvoLayout& layout, TManualClockScope& time)
    {
        layout.resize(480, 1000);
        layout.show();
        QCoreApplication::processEvents();
        time.advance(300); // the page's delayed initialisation
        // States are set only after the delayed initialisation has run, and before the picture is
        // taken.
        for (auto* sw : layout.findChildren<TzarvoSwitchCell*>()) {
            const QString group = sw->pagecomponent->statusGroup();
            // Only group 1/1/2 is switched off; the other toggle, the light and the roller blind
            // all get "1".
            sw->setValue(group, QString(), group == QLatin1String("1/1/2") ? "0" : "1", 0);
        }
        // The key ends in the udn given to the player cell in SetUp; the two have to stay the
        // same.
        const QString status = ShowcasePlayerValues().value(QStringLiteral("sonosext-RINCON_SC1"));
        for (auto* player : layout.findChildren<TzarvoSonosCell*>()) {
            player->state.lastManualSend.reset();
            player->setValue(QStringLiteral("sonosext-RINCON_SC1"), QString(), status, 0);
        }
        QCoreApplication::processEvents();
        return layout.grab().toImage();
    }
};

QRect boxOf(QWidget* root, QWidget* cell, const QRect& inCell)
{
    // Moves a rectangle from the cell's coordinates to those of the picture and keeps its size:
    // (10, 5) in a cell placed at (0, 100) becomes (10, 105). The root must be an ancestor of the
    // cell, as mapTo requires.
    return QRect(cell->mapTo(root, inCell.topLeft()), inCell.size());
}

void expectStandsOut(const contrastshot::Measured& m, const std::string& what)
{
    EXPECT_GE(m.ratio, kControlContrast) << what << std::hex << ": " << m.ink << " on " << m.background;
}

} // namespace

TEST_F(ReadableLooks, HeaderAndListCells)
{
    for (const Look& look : kLooks) {
        SCOPED_TRACE(lookName(look));
        design.setDesign(look.design, look.scheme, false, nullptr);
        // Declared before the layout so that the manual clock outlives it.
        TManualClockScope time;
        auto root = pageFrame(10, 1);
        TzarvoLayout layout(kit(), nullptr, TzarvoFrame::fromData(*root), tree.root.get());
        layout.resize(480, 480);
        layout.show();
        QCoreApplication::processEvents();
        time.advance(300); // the page's delayed initialisation
        // Positions are read from the live widgets but colours from this picture, so nothing may
        // move or repaint between here and the last measurement.
        const QImage shot = layout.grab().toImage();

        const auto headers = layout.findChildren<TzarvoPageHeader*>();
        // Without a header the loop below would pass having measured nothing.
        ASSERT_FALSE(headers.isEmpty());
        for (TzarvoPageHeader* h : headers) {
            if (!h->isVisible())
                continue;
            const QRect r(h->nameLabel->mapTo(&layout, QPoint(0, 0)), h->nameLabel->size());
            expectReadable(shot, r, "title \"" + h->nameLabel->text().toStdString() + "\"");
        }
        int cells = 0;
        for (TzarvoBaseCell* c : layout.findChildren<TzarvoBaseCell*>()) {
            if (!c->isVisible() || !c->pagecomponent || c->pagecomponent->name().isEmpty())
                continue;
            // Either label may be missing, hidden or blank, depending on the cell; those have no
            // text to measure. A label's geometry is relative to its cell, which is why the
            // mapping starts from the cell.
            for (TzCellLabel* l : {c->leftLabel.get(), c->rightLabel.get()}) {
                if (!l || !l->isVisible() || l->text().trimmed().isEmpty())
                    continue;
                const QRect r(c->mapTo(&layout, l->geometry().topLeft()), l->geometry().size());
                expectReadable(shot, r, "cell text \"" + l->text().toStdString() + "\"");
                ++cells;
            }
        }
        // Counts labels rather than cells, so a cell with text on both sides adds two. The minimum
        // keeps the test from passing when the filters above skip everything.
        EXPECT_GE(cells, 3);
    }
}

TEST_F(ReadableLooks, PinDialog)
{
    for (const Look& look : kLooks) {
        SCOPED_TRACE(lookName(look));
        design.setDesign(look.design, look.scheme, false, nullptr);
        // Must outlive the window, which owns the layer built with these words and deletes it in
        // its destructor.
        const TzarvoLanguages words;
        QWidget window;
        window.resize(600, 600);
        auto* layer = new TDialogLayer(words, theme, &window);
        layer->setGeometry(window.rect());
        layer->windowSize = [&window] { return window.size(); };
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        layer->showPopupEx("", "Authentication required", "PIN", "Cancel", "OK", nullptr, nullptr, true, "1");
        // An empty entry would have no ink to measure and would fail as having no text.
        layer->edit()->setText("12");
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage();
        auto at = [&window](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        expectReadable(shot, at(layer->label1()), "title");
        expectReadable(shot, at(layer->label2()), "second text");
        // The inset keeps the frame out of the measurement, so that a border is not taken for
        // text. Two pixels do for the entry and four for the buttons: a button of 100 by 40 is
        // measured over its inner 92 by 32.
        expectReadable(shot, at(layer->edit()).adjusted(2, 2, -2, -2), "entry");
        expectReadable(shot, at(layer->button1()).adjusted(4, 4, -4, -4), "first button");
        expectReadable(shot, at(layer->button2()).adjusted(4, 4, -4, -4), "second button");
        for (int k = 0; k < dialoggeometry::kPadKeys; ++k)
            expectReadable(shot, at(layer->padKey(k)), "pad key " + std::to_string(k));
        // The entry field itself stands out from the box only as much as it likes, but its box
        // and the dialog's box belong to one scheme: both light or both dark.
        const Measured box = measure(shot, at(layer->box()));
        // Only the background colours of the two measurements are compared. A luminance of 0.4
        // parts light from dark: 0.9 and 0.6 agree, 0.5 and 0.3 do not, however close they are.
        const Measured entry = measure(shot, at(layer->edit()).adjusted(2, 2, -2, -2));
        EXPECT_EQ(RelativeLuminance(box.background) > 0.4, RelativeLuminance(entry.background) > 0.4)
            << std::hex << box.background << " / " << entry.background;
    }
}

TEST_F(ReadableLooks, CellControlsStandOut)
{
    for (const Look& look : kLooks) {
        SCOPED_TRACE(lookName(look));
        design.setDesign(look.design, look.scheme, false, nullptr);
        TManualClockScope time;
        auto root = pageFrame(10, 3);
        TzarvoLayout layout(kit(), nullptr, TzarvoFrame::fromData(*root), tree.root.get());
        const QImage shot = render(layout, time);

        int toggles = 0, pictures = 0, squares = 0;
        for (auto* sw : layout.findChildren<TzarvoSwitchCell*>()) {
            const std::string name = sw->pagecomponent->name().toStdString();
            switch (sw->look()) {
            case TzarvoSwitchCell::Look::Toggle: {
                const QRect box = boxOf(&layout, sw, sw->switchPart->geometry());
                expectStandsOut(contrastshot::MeasureControl(shot, box), name + ": track");
                // The knob's centre against the track beside it (on) or the card (off).
                const int knobX = sw->fonoff ? box.right() - box.height() / 2 : box.left() + box.height() / 2;
                // The knob's centre sits half the track's height from one end. For a track 50 wide
                // and 24 high starting at x = 0, that is x = 37 when on and x = 12 when off.
                const TAlphaColor knob = contrastshot::ColourAt(shot, QPoint(knobX, box.center().y()));
                // When on, the opposite end of the track is free and gives its colour. When off,
                // the knob lies at that very spot, so the card is sampled instead, from a rim four
                // pixels wide around the track.
                const TAlphaColor beside = sw->fonoff
                    ? contrastshot::ColourAt(shot, QPoint(box.left() + box.height() / 2, box.center().y()))
                    : contrastshot::MostFrequent(shot, box.adjusted(-4, -4, 4, 4), box);
                EXPECT_GE(ContrastRatio(knob, beside), kControlContrast)
                    << name << std::hex << ": knob " << knob << " on " << beside;
                ++toggles;
                break;
            }
            case TzarvoSwitchCell::Look::OnePicture:
                expectStandsOut(
                    contrastshot::MeasureControl(shot, boxOf(&layout, sw, sw->swImage->geometry())), name);
                ++pictures;
                break;
            case TzarvoSwitchCell::Look::TwoButtons:
                // In the classic design this cell is not measured, and the expected count of
                // squares is 0 there.
                if (look.design == 1) {
                    // Each square's icon on its fill; the lit square apart from the other.
                    const QRect on = boxOf(&layout, sw, sw->bgImage2->geometry());
                    // The blind was given "1" in render, so the up square, bgImage2, is the lit
                    // one and this is the unlit one.
                    const QRect off = boxOf(&layout, sw, sw->bgImage1->geometry());
                    expectStandsOut(contrastshot::Measure(shot, on), name + ": up square");
                    expectStandsOut(contrastshot::Measure(shot, off), name + ": down square");
                    // The most frequent colour of a square is taken as its fill, so the icons do
                    // not disturb the comparison.
                    EXPECT_GE(ContrastRatio(contrastshot::MostFrequent(shot, on),
                                  contrastshot::MostFrequent(shot, off)),
                        kControlContrast)
                        << name << ": lit square";
                    ++squares;
                }
                break;
            default:
                break;
            }
        }
        // These counts prove that each kind of control was really met; a switch that came out with
        // another look would otherwise slip through unmeasured.
        EXPECT_EQ(toggles, 2);
        EXPECT_EQ(pictures, 1);
        EXPECT_EQ(squares, look.design == 1 ? 1 : 0);

        int indicators = 0;
        for (auto* nav : layout.findChildren<TzarvoPageCell*>()) {
            if (!nav->isVisible() || !nav->rightImage)
                continue;
            expectStandsOut(
                contrastshot::MeasureControl(shot, boxOf(&layout, nav, nav->rightImage->geometry())),
                "navigation indicator");
            ++indicators;
        }
        // Only the Garden cell leads to another page.
        EXPECT_EQ(indicators, 1);

        auto* player = layout.findChild<TzarvoSonosCell*>();
        ASSERT_NE(player, nullptr);
        // The buttons and slider are to be measured in the playing state, so a status that did not
        // get through ends the test here.
        ASSERT_TRUE(player->state.online);
        const TPlayerControls& c = *player->controls;
        // Buttons at full strength: on the band in design one, on the card in the classic design.
        for (TzPlayerButton* b : {c.playButton, c.nextButton, c.muteButton, player->fsButton}) {
            // A faded button is not held to the 3:1 limit.
            if (!b->isVisible() || b->opacity() < 1)
                continue;
            // The picture's rectangle is given in the coordinates of the button's parent, so the
            // mapping starts there and not at the button.
            expectStandsOut(contrastshot::Measure(shot, boxOf(&layout, b->parentWidget(), b->pictureRect())),
                "player button");
        }
        // rect() is in the slider's own coordinates, so here the slider itself takes the place of
        // the cell.
        expectStandsOut(contrastshot::MeasureControl(shot, boxOf(&layout, c.slider, c.slider->rect()), 2),
            "volume slider");
    }
}
