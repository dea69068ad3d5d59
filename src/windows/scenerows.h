#pragma once
// The two rows of the scene item list that are no device cells: a text or choice row editing a
// command's text or a part's number or mode, and the two-line pick row of a part list.
#include "pages/basecell.h"

#include <QPointer>

class QComboBox;
class QLineEdit;

class TzarvoEditTextCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    // iscsv: a choice list instead of the text box.
    TzarvoEditTextCell(const TzarvoCellKit& kit, QObject* AOwner, bool iscsv);
    ~TzarvoEditTextCell() override;

    void doLayout(QObject* Sender) override;

    // The choices are the non-empty pieces of options between commas; the one equal to curval
    // is selected, else the first.
    void setCSV(const QString& options, const QString& curval);
    // A number entry: only "-0123456789,." typed, a narrower box.
    void setNumberEntry();
    void onSelectChange();
    void onEditChange();

    QLineEdit* valueEdit = nullptr;
    QComboBox* csvSelect = nullptr;
    bool csv = false;

private:
    void fitChoices();
    int titleMargin_ = 160;
    // The width of the longest choice's text, once there are choices.
    int widestChoice_ = 0;
    bool filling_ = false;
};

class TzarvoPartCell : public TzarvoBaseCell {
    Q_OBJECT
public:
    TzarvoPartCell(const TzarvoCellKit& kit, QObject* AOwner);
    ~TzarvoPartCell() override;

    void setFGColor(TAlphaColor colour) override;
    void doLayout(QObject* Sender) override;
    void SelectCell(QObject* Sender) override;

    std::unique_ptr<TzCellLabel> topLabel;
    std::unique_ptr<TzCellLabel> bottomLabel;
    // The list that shows the row.
    QPointer<QObject> linkedParent;
};
