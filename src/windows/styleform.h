#pragma once
// The design style window: the classic design or design one in one of six colour schemes, each
// with a preview, and the page scale. Its content is one scroll box the main window hosts.
#include "windows/windowservices.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class TScrollBoxFix;
class TzarvoLanguages;
class TzarvoDesign;

// The style (1 to 7) a design shows as; a scheme outside 1 to 6 keeps previous.
int StyleForDesign(int designType, int scheme, int previous);
// The design type and colour scheme a style applies.
std::pair<int, int> DesignForStyle(int style);
// The page scale of a slider position (0 to 9; outside clamped) and back.
float ScaleForPosition(int position);
int PositionForScale(float scale);
// "Page scaling: 1.5" with the locale's decimal mark.
QString ScaleLabelText(const TzarvoLanguages& words, float scale);

class TStyleForm : public QWidget {
    Q_OBJECT
public:
    struct Hooks {
        // The window closed (Apply, Cancel, or the main window took its box back).
        std::function<void()> done;
    };

    // design: the look the window shows and changes.
    TStyleForm(IzarvoSession& session, IzarvoAccounts& accounts, const TzarvoLanguages& words,
        TzarvoDesign& design, QWidget* parent = nullptr);
    ~TStyleForm() override;

    Hooks hooks;
    TScrollBoxFix* ScrollBox = nullptr;
    int stylenr = 1;
    bool NeedToReloadLayoutAndSaveSettings = false;

    void FormShow();
    void Init();
    void InitDelayed();
    void setToDesign(int nr, bool updatePages);
    void RadioButtonChange();
    void ScalingTBChange();
    void UpdateScaleSlider();
    void OKButtonClick();
    void CancelButtonClick();

    std::array<QRadioButton*, 7> RadioButtons {};
    QLabel* Label1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLabel* Label8 = nullptr;
    QSlider* ScalingTB = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    IzarvoSession& session_;
    TzarvoDesign& design_;
    IzarvoAccounts& accounts_;
    const TzarvoLanguages& words_;
    void initLanguage();
    // Every way the window closes ends the configuration state once.
    void closed();

    QButtonGroup* group_ = nullptr;
    bool settingStyle_ = false;
    bool open_ = false;
};
