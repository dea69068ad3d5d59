// The switch pages of the showcase as the pages build them: every option variant gets its cell
// and look, the device's first values show, and the blinds and colour-temperature pop-ups, which
// no demo holds, set the device's values through their cells.
#include "cells/cellclasses.h"
#include "cells/colortemppopup.h"
#include "cells/dimmercell.h"
#include "cells/jalzpopup.h"
#include "cells/sendvaluecell.h"
#include "cells/switchcell.h"
#include "cells/zslider.h"
#include "controller/profileparser.h"
#include "pages/listpage.h"
#include "pages/pageframework.h"
#include "support/showcase.h"
#include "support/testutil.h"

#include "celltestkit.h"

using celltest::CellFixture;

namespace {

struct Fragment {
    QByteArray profile; // the fragment's pages in a profile of their own
    QHash<QString, QString> values; // the device's first values
};

Fragment readFragment()
{
    const QString xml = ShowcaseFragmentProfileXML(QStringLiteral("10-switches.xml"));
    return {xml.toUtf8(), ShowcaseDeviceValues(xml)};
}

class ShowcaseSwitchPages : public CellFixture {
protected:
    Fragment fragment = readFragment();
    TProfileParseResult parsed;
    std::unique_ptr<TzarvoListPage> list;

    void SetUp() override
    {
        CellFixture::SetUp();
        RegisterPageKinds(pk.parts);
        RegisterDeviceCells(pk.parts);
        parsed = parseProfileXML(fragment.profile);
        ASSERT_TRUE(parsed.ok) << parsed.error.toStdString();
    }
    // The page built and polled, the device answering every read with its value.
    void open(int nr)
    {
        const QList<TzarvoPageComponent*> path = parsed.basePage->findPage(nr, 0, 20);
        ASSERT_FALSE(path.isEmpty()) << nr;
        list = std::make_unique<TzarvoListPage>(pk.kit, nullptr, path.last());
        list->resize(480, 1200);
        list->show();
        // The layout's next poll: a dimmer takes no level in its first second.
        clock.advance(1001);
        door.reads.clear();
        list->RefreshValues(nullptr);
        for (const auto& r : door.reads)
            if (auto* cell = dynamic_cast<IzarvoValueReceiver*>(r.sender.data());
                cell && fragment.values.contains(r.group))
                cell->setValue(r.group, QString(), fragment.values.value(r.group), r.tag);
        // The page's set-up, 300 ms after it is built, scrolled it to the top; taps right after a
        // page scrolled are refused.
    }
    template <typename Cell> Cell* cell(const QString& name) const
    {
        for (TzarvoBaseCell* c : list->cells)
            if (c->pagecomponent && c->pagecomponent->name() == name)
                return qobject_cast<Cell*>(c);
        return nullptr;
    }
};

} // namespace

TEST_F(ShowcaseSwitchPages, EverySwitchVariantHasItsLook)
{
    using L = TzarvoSwitchCell::Look;
    const struct {
        int page;
        const char* name;
        L look;
        bool enabled;
        bool shownOn;
    } rows[] = {
        {100, "Plain toggle", L::Toggle, true, true},
        {100, "Inverted toggle", L::Toggle, true, true}, // the device says 0
        {100, "Read-only", L::Toggle, false, true},
        {100, "Light (SW001)", L::OnePicture, true, true},
        {100, "Door, inverted, read-only", L::OnePicture, false, false},
        {100, "Own pictures", L::OnePicture, true, true},
        {101, "Roller blind", L::TwoButtons, true, false},
        {101, "Blind, position only", L::TwoButtons, true, false},
        {101, "Venetian blind", L::Position, true, false},
        {101, "Awning (picture only)", L::OnePicture, true, true},
    };
    int opened = 0;
    for (const auto& r : rows) {
        if (r.page != opened) {
            open(r.page);
            opened = r.page;
        }
        SCOPED_TRACE(r.name);
        auto* c = cell<TzarvoSwitchCell>(QLatin1String(r.name));
        ASSERT_TRUE(c);
        EXPECT_EQ(c->look(), r.look);
        EXPECT_EQ(c->isEnabled, r.enabled);
        EXPECT_EQ(c->fonoff, r.shownOn);
    }
    // Every cell of the switch pages is a device cell, none stands in as a plain row.
    for (int nr : {100, 101, 102, 103, 104}) {
        open(nr);
        for (TzarvoBaseCell* c : list->cells)
            if (c->pagecomponent && c->pagecomponent->componentType() != QLatin1String("groupheader"))
                EXPECT_NE(QString::fromLatin1(c->metaObject()->className()), QStringLiteral("TzarvoBaseCell"))
                    << c->pagecomponent->name().toStdString();
    }
}

TEST_F(ShowcaseSwitchPages, BlindsPopupSetsPositionAndTilt)
{
    open(101);
    auto* blind = cell<TzarvoSwitchCell>(QStringLiteral("Venetian blind"));
    ASSERT_TRUE(blind);
    EXPECT_EQ(blind->pos, 30);
    EXPECT_EQ(blind->tilt, 20);
    tap(blind, QPoint(30, 20));
    TJalzPopupForm* popup = pk.popups.existing<TJalzPopupForm>();
    ASSERT_TRUE(popup);
    ASSERT_EQ(hosted.size(), 1u);
    EXPECT_EQ(popup->title(), QStringLiteral("Venetian blind"));
    EXPECT_EQ(popup->TrackBar1->value(), 30);
    EXPECT_EQ(popup->Panel2->arc(), ArcFromTilt(20));
    popup->TrackBar1->pressAt(75);
    popup->TrackBar1->release();
    const QPointF top(
        popup->Panel2->width() / 2.0 + 106, popup->Panel2->height() / 2.0 - 126.4); // -50 degrees
    popup->Panel1MouseDown(top);
    popup->Panel1MouseUp(top);
    EXPECT_EQ(door.cidSends,
        (QList<QPair<QString, qint64>> {{QStringLiteral("75"), 1101}, {QStringLiteral("-90"), 1102}}));
    // A curtain without tilt: the ring stays hidden.
    auto* curtain = cell<TzarvoSwitchCell>(QStringLiteral("Curtain, no tilt"));
    ASSERT_TRUE(curtain);
    tap(curtain, QPoint(30, 20));
    EXPECT_TRUE(popup->Panel2->isHidden());
    EXPECT_EQ(popup->parentCell.data(), curtain);
    EXPECT_TRUE(door.sends.isEmpty());
}

TEST_F(ShowcaseSwitchPages, ColourTemperaturePopupAndInlineSlider)
{
    open(103);
    auto* pop = cell<TzarvoDimmerCell>(QStringLiteral("Pop-up"));
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->slider->value(), 70);
    EXPECT_EQ(pop->CTvalue, 3000);
    tap(pop, QPoint(30, 20));
    TColorTempPopupForm* popup = pk.popups.existing<TColorTempPopupForm>();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->TrackBar1->value(), 70);
    EXPECT_EQ(popup->TrackBar2->value(), RoundHalfEven(SliderFromKelvin(3000, 2000, 6500)));
    popup->TrackBar2->pressAt(100);
    popup->TrackBar2->release();
    popup->TrackBar1->pressAt(20);
    popup->TrackBar1->release();
    EXPECT_EQ(sent(), QStringList {QStringLiteral("1/2/30 5.001 20")});
    EXPECT_EQ(door.cidSends, (QList<QPair<QString, qint64>> {{QStringLiteral("2000"), 1130}}));
    // The inline slider of its own range.
    auto* inl = cell<TzarvoDimmerCell>(QStringLiteral("Inline slider"));
    ASSERT_TRUE(inl && inl->sliderCT);
    EXPECT_EQ(inl->CTvalue, 5000);
    inl->sliderCT->pressAt(0);
    inl->sliderCT->release();
    EXPECT_EQ(door.cidSends.last(), (QPair<QString, qint64>(QStringLiteral("6000"), 1131)));
}

TEST_F(ShowcaseSwitchPages, ButtonsOfTheButtonPage)
{
    open(104);
    auto* scene = cell<TzarvoSendValueCell>(QStringLiteral("Scene 23"));
    auto* value = cell<TzarvoSendValueCell>(QStringLiteral("Send 42"));
    auto* menu = cell<TzarvoSendValueCell>(QStringLiteral("Settings"));
    ASSERT_TRUE(scene && value && menu);
    tap(scene, QPoint(60, 20));
    clock.advance(300);
    tap(value, QPoint(60, 20));
    clock.advance(300);
    tap(menu, QPoint(60, 20));
    clock.advance(300);
    EXPECT_EQ(sent(), (QStringList {QStringLiteral("0/0/0 5.010 23"), QStringLiteral("1/2/51 5.001 42")}));
    EXPECT_EQ(door.calls, QStringList {QStringLiteral("GotoMenu 1")});
}
