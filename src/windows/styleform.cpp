/*
 * Offers seven styles with a preview, and a slider for the page scale. Init reads the current
 * design and scale into the controls and reports the window as open; closed withdraws that report.
 * Choosing a style only changes the preview until Apply hands it to the design, while a scale is
 * passed to the session as soon as the slider moves, so Cancel keeps it. Style numbers run from 1
 * to 7 and are translated to and from a design type and scheme.
 */
#include "windows/styleform.h"

#include "base/languages.h"
#include "base/localimages.h"
#include "controller/frontdoor.h"
#include "model/theme.h"
#include "pages/design.h"
#include "pages/scrollboxfix.h"
#include "windows/windowlook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kDesignWidth = 659;
// Tall enough for the seven styles as touch-sized rows, with room between them and the scale.
constexpr int kDesignHeight = 470;
// Indexed by slider position. The intervals in PositionForScale are built on these same steps, so
// both must change together, along with the slider's range.
constexpr std::array<float, 10> kScales {0.5f, 0.6f, 0.8f, 1.0f, 1.2f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f};

QString ls(const TzarvoLanguages& words, const char* key)
{
    return words.text(QString::fromLatin1(key));
}

bool hasNightPreview(int style)
{
    return style >= 2 && style <= 4;
}

} // namespace

// Style 1 stands for design type 0, whatever the scheme. The style order does not follow the
// schemes: scheme 2 is style 4 and scheme 3 is style 3. A scheme outside 1 to 6 keeps previous.
int StyleForDesign(int designType, int scheme, int previous)
{
    if (designType == 0)
        return 1;
    switch (scheme) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return 3;
    case 4:
        return 5;
    case 5:
        return 6;
    case 6:
        return 7;
    default:
        return previous;
    }
}

// The way back from StyleForDesign. Numbers outside 1 to 7 are clamped, so 0 gives {0, 0} and 9
// gives {1, 6}; style 4 reads index 3, which is {1, 2}.
std::pair<int, int> DesignForStyle(int style)
{
    constexpr std::array<std::pair<int, int>, 7> designs {
        {{0, 0}, {1, 1}, {1, 3}, {1, 2}, {1, 4}, {1, 5}, {1, 6}}};
    return designs[std::size_t(std::clamp(style, 1, 7) - 1)];
}

float ScaleForPosition(int position)
{
    return kScales[std::size_t(std::clamp(position, 0, 9))];
}

int PositionForScale(float scale)
{
    // The first open interval around a step that holds the scale.
    const double s = scale;
    // Neighbouring intervals overlap and the lowest wins. 1.1 lies in both {0.8, 1.2} and {1.0,
    // 1.5}; the first has index 2, which gives position 3. An exact 1.0 misses {0.6, 1.0}, whose
    // ends are left out, and reaches position 3 as well.
    const std::array<std::pair<double, double>, 8> around {
        {{0.5, 0.7}, {0.6, 1.0}, {0.8, 1.2}, {1.0, 1.5}, {1.2, 2.0}, {1.5, 2.5}, {2.0, 3.0}, {2.5, 4.0}}};
    for (std::size_t i = 0; i < around.size(); ++i)
        if (s > around[i].first && s < around[i].second)
            return int(i) + 1;
    // Nothing matched: 4.0 and above is the last position, 0.5 and below the first.
    return s > 3.0 ? 9 : 0;
}

QString ScaleLabelText(const TzarvoLanguages& words, float scale)
{
    return ls(words, "Page scaling") + QStringLiteral(": ") + QLocale().toString(double(scale), 'f', 1);
}

TStyleForm::TStyleForm(IzarvoSession& session, IzarvoAccounts& accounts, const TzarvoLanguages& words,
    TzarvoDesign& design, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , design_(design)
    , accounts_(accounts)
    , words_(words)
{
    setObjectName(QStringLiteral("designstyle"));
    setWindowTitle(QStringLiteral("zarvo"));
    ScrollBox = MakeHostedBox(this, kDesignWidth, kDesignHeight);

    auto* page = AddBoxPage(ScrollBox, QStringLiteral("designstylecontent"));

    auto* root = new QHBoxLayout(page);
    root->setContentsMargins(16, 12, 12, 12);
    root->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    Label1 = new QLabel(page);
    Label1->setProperty("role", QStringLiteral("heading"));
    left->addWidget(Label1);
    group_ = new QButtonGroup(this);
    for (int i = 0; i < 7; ++i) {
        auto* r = new QRadioButton(page);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        // The button id is the style number, so checkedId can be used as a style directly.
        group_->addButton(r, i + 1);
        left->addWidget(r);
        RadioButtons[std::size_t(i)] = r;
        // A change of selection toggles two buttons; only the one switched on is acted upon.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioButtonChange();
        });
    }
    CheckBox1 = new QCheckBox(page);
    connect(CheckBox1, &QCheckBox::toggled, this, &TStyleForm::RadioButtonChange);
    left->addWidget(CheckBox1);
    left->addStretch(1);
    left->addSpacing(10);
    Label8 = new QLabel(page);
    left->addWidget(Label8);
    ScalingTB = new QSlider(Qt::Horizontal, page);
    ScalingTB->setObjectName(QStringLiteral("ScalingTB"));
    ScalingTB->setRange(0, 9);
    ScalingTB->setPageStep(1);
    connect(ScalingTB, &QSlider::valueChanged, this, &TStyleForm::ScalingTBChange);
    left->addWidget(ScalingTB);
    auto* buttons = new QHBoxLayout;
    // Two touch targets side by side: a clear gap between them.
    buttons->setSpacing(12);
    CancelButton = new QPushButton(page);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OKButton = new QPushButton(page);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setProperty("role", QStringLiteral("primary"));
    OKButton->setDefault(true);
    buttons->addWidget(CancelButton);
    buttons->addWidget(OKButton);
    left->addSpacing(8);
    left->addLayout(buttons);
    root->addLayout(left, 1);
    connect(OKButton, &QPushButton::clicked, this, &TStyleForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TStyleForm::CancelButtonClick);

    // The night preview lies over the day preview.
    auto* previews = new QWidget(page);
    previews->setFixedSize(321, 353);
    Image1 = new QLabel(previews);
    Image2 = new QLabel(previews);
    for (QLabel* l : {Image1, Image2}) {
        l->setGeometry(0, 0, 321, 353);
        l->setAlignment(Qt::AlignCenter);
    }
    root->addWidget(previews, 0, Qt::AlignTop);
    ApplyWindowLook(design_.theme(), page);

    // Esc or a click beside the window hands the box back without Apply or Cancel.
    new TBoxReturnWatch(ScrollBox, this, [this] { closed(); });
}

// Withdraws the open mark when the form is destroyed without closed having run; done is not called
// here.
TStyleForm::~TStyleForm()
{
    if (open_)
        accounts_.setConfigWindowOpen(false);
}

void TStyleForm::initLanguage()
{
    Label1->setText(ls(words_, "DesignStyleT"));
    for (int i = 0; i < 7; ++i)
        RadioButtons[std::size_t(i)]->setText(words_.text(QStringLiteral("DesignThemeText%1").arg(i + 1)));
    CheckBox1->setText(ls(words_, "DesignStyleAutoDL"));
    OKButton->setText(ls(words_, "Apply"));
    CancelButton->setText(ls(words_, "Cancel"));
}

void TStyleForm::FormShow()
{
    Init();
}

void TStyleForm::Init()
{
    initLanguage();
    if (auto* page = ScrollBox->content()->findChild<QWidget*>(QStringLiteral("designstylecontent")))
        ApplyWindowLook(design_.theme(), page);
    accounts_.setConfigWindowOpen(true);
    open_ = true;
    stylenr = StyleForDesign(design_.theme().designType(), design_.theme().colorScheme(), stylenr);
    {
        // A toggled signal here would run RadioButtonChange, which takes the style from the radio
        // button still checked and would overwrite the stylenr just read.
        const QSignalBlocker block(CheckBox1);
        CheckBox1->setChecked(false);
    }
    UpdateScaleSlider();
    const QImage night = TLocalImages::getResourceImage(QStringLiteral("design01preview_dm"));
    Image2->setPixmap(night.isNull()
            ? QPixmap()
            : QPixmap::fromImage(night.scaled(321, 353, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    setToDesign(stylenr, false);
}

void TStyleForm::InitDelayed()
{
    RealignHostedBox(ScrollBox, this);
}

void TStyleForm::setToDesign(int nr, bool)
{
    // setChecked below can fire toggled, which leads through RadioButtonChange back into this
    // method; the flag ends that inner call at once.
    if (settingStyle_)
        return;
    settingStyle_ = true;
    stylenr = std::clamp(nr, 1, 7);
    RadioButtons[std::size_t(stylenr - 1)]->setChecked(true);
    const QImage preview = TLocalImages::getResourceImage(QStringLiteral("design01preview%1").arg(stylenr));
    // Without a picture the label is emptied, so the previous style's preview does not stay.
    if (preview.isNull())
        Image1->clear();
    else
        Image1->setPixmap(
            QPixmap::fromImage(preview.scaled(321, 353, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    Image2->setVisible(hasNightPreview(stylenr) && CheckBox1->isChecked());
    CheckBox1->hide();
    settingStyle_ = false;
}

void TStyleForm::RadioButtonChange()
{
    // checkedId is -1 while no button is checked.
    const int checked = group_->checkedId();
    if (checked >= 1)
        setToDesign(checked, true);
}

void TStyleForm::ScalingTBChange()
{
    const float scale = ScaleForPosition(ScalingTB->value());
    if (scale != session_.pageScale())
        session_.setPageScale(scale);
    UpdateScaleSlider();
}

void TStyleForm::UpdateScaleSlider()
{
    const float scale = session_.pageScale();
    const int position = PositionForScale(scale);
    if (ScalingTB->value() != position) {
        // Without the block the move would come back through ScalingTBChange and round the
        // session's scale: 1.1 sits at position 3, which stands for 1.0.
        const QSignalBlocker block(ScalingTB);
        ScalingTB->setValue(position);
    }
    Label8->setText(ScaleLabelText(words_, scale));
}

// Applies the style, then leaves by the Cancel route, which only closes the window.
void TStyleForm::OKButtonClick()
{
    const auto [type, scheme] = DesignForStyle(stylenr);
    const bool autoDark = hasNightPreview(stylenr) && CheckBox1->isChecked();
    design_.setDesign(type, scheme, autoDark, &session_);
    CancelButtonClick();
}

void TStyleForm::CancelButtonClick()
{
    closed();
}

void TStyleForm::closed()
{
    // Apply, Cancel and the return watch all end here. open_ lets the first one through and is
    // cleared before done, so a further call does nothing until Init opens the window again.
    if (!open_)
        return;
    open_ = false;
    accounts_.setConfigWindowOpen(false);
    if (hooks.done)
        hooks.done();
}
