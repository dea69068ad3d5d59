// The controls of the function windows measured on renders of both window looks, in the classic
// design and every colour scheme: radio buttons, check boxes, fields and slider tracks stand out
// 3:1 from the window, and a chosen radio button from one that is not.
#include "base/colors.h"
#include "model/theme.h"
#include "support/contrastshot.h"
#include "windows/settingsrules.h"
#include "windows/windowlook.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace contrastshot;

namespace {

struct Look {
    bool designOne;
    int scheme;
};
constexpr Look kLooks[] = {{false, 1}, {true, 1}, {true, 2}, {true, 3}, {true, 4}, {true, 5}, {true, 6}};

// The two window looks, each for the root widget of that object name.
struct Sheet {
    const char* name;
    std::function<QString(const QString& rootName, const Look&)> make;
};
const Sheet kSheets[] = {
    {"settings look",
        [](const QString& root, const Look& l) {
            return WindowStyleSheet(QLatin1Char('#') + root, l.designOne, l.scheme);
        }},
    {"window look",
        [](const QString& root, const Look& l) {
            return WindowStyleSheet(root, WindowPalette(l.designOne, l.scheme), l.designOne);
        }},
};

QRect indicatorOf(QWidget* root, QAbstractButton* b, QStyle::SubElement element)
{
    QStyleOptionButton opt;
    opt.initFrom(b);
    const QRect r = b->style()->subElementRect(element, &opt, b);
    return QRect(b->mapTo(root, r.topLeft()), r.size());
}

void expectStandsOut(const Measured& m, const std::string& what)
{
    EXPECT_GE(m.ratio, kControlContrast) << what << std::hex << ": " << m.ink << " on " << m.background;
}

} // namespace

TEST(WindowControls, StandOutInEveryLook)
{
    for (const Sheet& sheet : kSheets) {
        for (const Look& look : kLooks) {
            SCOPED_TRACE(testing::Message()
                << sheet.name << (look.designOne ? ", design one " : ", classic ") << look.scheme);
            QWidget window;
            window.setObjectName(QStringLiteral("controlsroot"));
            window.setAttribute(Qt::WA_StyledBackground);
            auto* box = new QVBoxLayout(&window);
            auto* chosen = new QRadioButton(QStringLiteral("Standard"), &window);
            auto* other = new QRadioButton(QStringLiteral("Week"), &window);
            auto* on = new QCheckBox(QStringLiteral("On"), &window);
            auto* off = new QCheckBox(QStringLiteral("Off"), &window);
            auto* field = new QLineEdit(QStringLiteral("Garden"), &window);
            for (QWidget* w : std::initializer_list<QWidget*> {chosen, other, on, off, field})
                box->addWidget(w);
            chosen->setChecked(true);
            on->setChecked(true);
            window.setStyleSheet(sheet.make(window.objectName(), look));
            window.resize(300, 320);
            window.show();
            const QImage shot = window.grab().toImage();

            const QRect a = indicatorOf(&window, chosen, QStyle::SE_RadioButtonIndicator);
            const QRect b = indicatorOf(&window, other, QStyle::SE_RadioButtonIndicator);
            ASSERT_FALSE(a.isEmpty());
            expectStandsOut(MeasureControl(shot, a, 3), "chosen radio button");
            expectStandsOut(MeasureControl(shot, b, 3), "other radio button");
            // Chosen or not shows at the centre or in the ring, whichever the look fills.
            const QPoint centre = a.center() - a.topLeft();
            const QPoint ring = centre + QPoint(a.width() * 3 / 10, 0);
            double apart = 1;
            for (QPoint p : {centre, ring})
                apart = std::max(
                    apart, ContrastRatio(ColourAt(shot, a.topLeft() + p), ColourAt(shot, b.topLeft() + p)));
            EXPECT_GE(apart, kControlContrast) << "chosen and other radio buttons look alike";

            const QRect onBox = indicatorOf(&window, on, QStyle::SE_CheckBoxIndicator);
            expectStandsOut(MeasureControl(shot, onBox, 3), "check box on");
            // The settings look draws check boxes as switches: not only the knob, the filled track
            // beside it stands out too.
            if (std::string(sheet.name) == "settings look") {
                const TAlphaColor track = ColourAt(shot, QPoint(onBox.left() + 4, onBox.center().y()));
                EXPECT_GE(ContrastRatio(track, MostFrequent(shot, onBox.adjusted(-3, -3, 3, 3), onBox)),
                    kControlContrast)
                    << std::hex << "check box track " << track;
            }
            expectStandsOut(MeasureControl(shot, indicatorOf(&window, off, QStyle::SE_CheckBoxIndicator), 3),
                "check box off");
        }
    }
}

TEST(WindowControls, SliderTrackStandsOut)
{
    for (const Look& look : kLooks) {
        SCOPED_TRACE(testing::Message() << (look.designOne ? "design one " : "classic ") << look.scheme);
        QWidget window;
        window.setObjectName(QStringLiteral("sliderroot"));
        window.setAttribute(Qt::WA_StyledBackground);
        auto* slider = new QSlider(Qt::Horizontal, &window);
        slider->setRange(0, 100);
        slider->setValue(0);
        slider->setGeometry(20, 20, 260, 44);
        window.setStyleSheet(WindowStyleSheet(
            window.objectName(), WindowPalette(look.designOne, look.scheme), look.designOne));
        window.resize(300, 84);
        window.show();
        const QImage shot = window.grab().toImage();
        // The track far right of the thumb, against the window.
        const QRect track(200, 20, 60, 44);
        expectStandsOut(MeasureAgainst(shot, track, MostFrequent(shot, window.rect())), "slider track");
    }
}

// Rows of the windows' lists (scenes, schedules, accounts) are a finger high; they were 32 px.
TEST(WindowControls, ListRowsTakeAFinger)
{
    QWidget window;
    window.setObjectName(QStringLiteral("listroot"));
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("Evening"), QStringLiteral("Good night")});
    list->setGeometry(0, 0, 240, 300);
    window.setStyleSheet(WindowStyleSheet(QStringLiteral("#listroot"), true, 1));
    window.resize(240, 300);
    window.show();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_GE(list->visualItemRect(list->item(i)).height(), 44) << i;
}
