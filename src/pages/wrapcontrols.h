#pragma once
// Controls whose texts are never cut for want of width: a row of controls that goes on in a
// further line where it lacks room, and a check box whose text wraps. Every language's texts
// fit the same windows this way.
#include <QCheckBox>
#include <QLayout>
#include <QList>

class QFont;
class QPushButton;
class QString;

class TzFlowLayout : public QLayout {
public:
    explicit TzFlowLayout(QWidget* parent = nullptr, int hSpacing = 8, int vSpacing = 6);
    ~TzFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rows within rect (or only measures); the height they take.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
};

class TzWrapCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TzWrapCheckBox(QWidget* parent = nullptr);

    // One line, as far as the text goes; at least the indicator and the longest word.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

private:
    int chromeWidth() const;
    // Where the text goes in a box of the given size (the rest is the indicator's).
    QRect textRect(int width, int height) const;
};

// A button whose caption turns bold while it is pressed (a tab, a mode button) keeps the width
// that caption needs. Called again after a change of its text.
void ReserveBoldCaption(QPushButton* b);

// The font made smaller, down to a share of its size, until the text fits the width on one line;
// the font itself when it fits already.
QFont FontToFit(const QFont& font, const QString& text, double width, double smallestShare = 0.75);
