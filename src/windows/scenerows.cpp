/*
 * Rows that edit a scene item in place or offer it for picking. The editing row writes a change of
 * its text box or choice list straight into linkedObject, with no accept step, and then previews
 * the item if preview is set. Its title and its box share the row's width through titleMargin_,
 * which must be set before the layout runs. The pick row changes nothing itself and passes its
 * item to the handler of the list in linkedParent.
 */
#include "windows/scenerows.h"

#include "base/listitems.h"
#include "base/text.h"
#include "cells/sceneitemlist.h"
#include "controller/frontdoor.h"
#include "model/theme.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// Both controls are 30 high: a 20-pixel box cuts the cell font's descenders.
constexpr int kControlWidth = 150;
constexpr int kControlHeight = 30;
constexpr int kNumberWidth = 70;

} // namespace

TzarvoEditTextCell::TzarvoEditTextCell(const TzarvoCellKit& kit, QObject* AOwner, bool iscsv)
    : TzarvoBaseCell(kit, AOwner, nullptr)
    , csv(iscsv)
{
    valueEdit = new QLineEdit(this);
    valueEdit->setObjectName(QStringLiteral("valueEdit"));
    valueEdit->resize(kControlWidth, kControlHeight);
    csvSelect = new QComboBox(this);
    csvSelect->setObjectName(QStringLiteral("csvSelect"));
    csvSelect->resize(kControlWidth, kControlHeight);
    QWidget* shown = csv ? static_cast<QWidget*>(csvSelect) : valueEdit;
    (csv ? static_cast<QWidget*>(valueEdit) : csvSelect)->hide();
    rightBox = shown;
    rightBox.setDock(TDockAlign::MostRight, QMarginsF(7, 10, 7, 10));
    rightLabel->setText(QString());
    rightLabel->hide();
    leftLabelMargins.setRight(titleMargin_);
    connect(valueEdit, &QLineEdit::textChanged, this, [this] { onEditChange(); });
    connect(csvSelect, &QComboBox::currentIndexChanged, this, [this] { onSelectChange(); });
}

TzarvoEditTextCell::~TzarvoEditTextCell() = default;

void TzarvoEditTextCell::doLayout(QObject* Sender)
{
    // A longest text of 180 pixels with 30 of frame and arrow gives max(150, 180 + 30 + 4) = 214
    // for the box and 224 for titleMargin_; in a row 400 wide the title then gets 166.
    if (csv && widestChoice_ > 0) {
        // As wide as its longest choice (a language's mode names run longer than the English
        // ones) with the style's frame and arrow, which the style sheet may change.
        QStyleOptionComboBox opt;
        opt.initFrom(csvSelect);
        const int chrome = csvSelect->width()
            - csvSelect->style()
                  ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, csvSelect)
                  .width();
        const int w = std::max(kControlWidth, widestChoice_ + chrome + 4);
        csvSelect->resize(w, csvSelect->height());
        titleMargin_ = w + 10;
    }
    TzarvoBaseCell::doLayout(Sender);
    leftLabel->resize(std::max(0, width() - titleMargin_ - 10), leftLabel->height());
}

void TzarvoEditTextCell::setCSV(const QString& options, const QString& curval)
{
    // Clearing, adding and selecting can raise currentIndexChanged; the flag keeps onSelectChange
    // from storing these steps in the item as if the user had chosen.
    filling_ = true;
    csvSelect->clear();
    for (const QString& piece : options.split(u','))
        if (!piece.isEmpty())
            csvSelect->addItem(piece);
    const int at = csvSelect->findText(curval, Qt::MatchExactly);
    csvSelect->setCurrentIndex(at >= 0 ? at : (csvSelect->count() > 0 ? 0 : -1));
    filling_ = false;
    fitChoices();
}

void TzarvoEditTextCell::fitChoices()
{
    // Starting from zero lets a later list of shorter texts narrow the box again, down to
    // kControlWidth.
    widestChoice_ = 0;
    for (int i = 0; i < csvSelect->count(); ++i)
        widestChoice_
            = std::max(widestChoice_, csvSelect->fontMetrics().horizontalAdvance(csvSelect->itemText(i)));
    // The dock keeps the box's width beside the title; a title margin as wide again would squeeze it.
    leftLabelMargins.setRight(10);
    doLayout(nullptr);
}

void TzarvoEditTextCell::setNumberEntry()
{
    // The pattern limits the characters, not their order, so 1-2 can be typed and empty text
    // passes; reading the number is left to ParseFloat in onEditChange.
    valueEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9,.]*")), valueEdit));
    valueEdit->resize(kNumberWidth, kControlHeight);
    titleMargin_ = 80;
    leftLabelMargins.setRight(titleMargin_);
    doLayout(nullptr);
}

void TzarvoEditTextCell::onSelectChange()
{
    SceneListItem* item = linkedObject;
    if (filling_ || !item || csvSelect->currentIndex() < 0)
        return;
    // A command keeps the chosen text, a part the position in the list, counted from 0 without the
    // empty pieces that setCSV dropped.
    if (item->iscommand)
        item->setSval(csvSelect->currentText());
    else
        item->setIval(csvSelect->currentIndex());
    if (preview)
        PreviewSceneItem(kit.data, *item, this);
}

// Runs on textChanged, which setText from code raises too, so a text set after linkedObject is
// written back to the item.
void TzarvoEditTextCell::onEditChange()
{
    SceneListItem* item = linkedObject;
    if (!item)
        return;
    if (item->iscommand)
        item->setSval(valueEdit->text());
    else
        item->setFval(ParseFloat(valueEdit->text()));
    if (preview)
        PreviewSceneItem(kit.data, *item, this);
}

TzarvoPartCell::TzarvoPartCell(const TzarvoCellKit& kit, QObject* AOwner)
    : TzarvoBaseCell(kit, AOwner, nullptr)
{
    leftLabel->setText(QString());
    leftLabel->hide();
    rightLabel->setText(QString());
    rightLabel->hide();
    leftBox = nullptr;
    rightBox = nullptr;
    topLabel = std::make_unique<TzCellLabel>(this);
    bottomLabel = std::make_unique<TzCellLabel>(this);
    QFont small = FS;
    small.setPointSizeF(12);
    topLabel->setLabelFont(FS);
    bottomLabel->setLabelFont(small);
    for (TzCellLabel* l : {topLabel.get(), bottomLabel.get()}) {
        l->setTextAlign(Qt::AlignLeft | Qt::AlignVCenter);
        l->setWordWrap(false);
    }
    doLayout(nullptr);
}

TzarvoPartCell::~TzarvoPartCell() = default;

void TzarvoPartCell::setFGColor(TAlphaColor colour)
{
    TzarvoBaseCell::setFGColor(colour);
    topLabel->setFontColor(colour);
    bottomLabel->setFontColor(colour);
}

void TzarvoPartCell::doLayout(QObject* Sender)
{
    TzarvoBaseCell::doLayout(Sender);
    leftLabel->hide();
    rightLabel->hide();
    // topLabel is null until the constructor has made it; a layout that comes earlier must stop
    // here.
    if (!topLabel)
        return;
    // Margins left 15, right 5, top and bottom 5; each line takes half of what is left.
    const int w = std::max(0, width() - 20);
    // A height of 50 leaves 40: the top line starts at 5 and is 22 high, the bottom one starts at
    // 25 and is 20 high, so they overlap by 2. If the rest is odd, the bottom line takes the extra
    // pixel.
    const int inner = std::max(0, height() - 10);
    topLabel->setGeometry(15, 5, w, inner / 2 + 2);
    bottomLabel->setGeometry(15, 5 + inner / 2, w, inner - inner / 2);
}

void TzarvoPartCell::SelectCell(QObject*)
{
    // Covers the row being freed while baseSelect runs; a false result also ends the tap before
    // the list hears of it.
    QPointer<TzarvoPartCell> self(this);
    if (!baseSelect() || !self)
        return;
    // The list's handler may rebuild the list; the row is freed later, never under this call.
    if (auto* list = dynamic_cast<IzarvoSceneItemList*>(linkedParent.data())) {
        // A copy of the handler is called, so it stays whole even if the call replaces the list's
        // onPartSelectItem.
        if (const SSIProc pick = list->onPartSelectItem)
            pick(linkedObject);
    }
}
