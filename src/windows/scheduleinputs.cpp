/*
 * These widgets paint or arrange themselves and report what the user does through the
 * std::function members their owner sets. The clock paints its hands from a stored hour and
 * minute; a click is turned into a time and reported but not stored, so the owner calls setTime to
 * move the hands. The date field keeps its date as text and goes through a yyyymmdd number to
 * reach its calendar and back. The spin box leaves stepping to QSpinBox and paints its signs on
 * top.
 */
#include "windows/scheduleinputs.h"

#include "base/clock.h"
#include "base/languages.h"
#include "windows/schedulerules.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
// The face is laid out on 200 x 200 and drawn at the widget's size.
constexpr double kFace = 200.0;
} // namespace

TAnalogClock::TAnalogClock(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(140, 140);
    setCursor(Qt::PointingHandCursor);
}

void TAnalogClock::setTime(int hour, int minute)
{
    if (hour == hour_ && minute == minute_)
        return;
    hour_ = hour;
    minute_ = minute;
    update();
}

void TAnalogClock::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by the shorter side keeps the face round: a 140 pixel widget gives 0.7, so the
    // circle of radius 96 comes out at about 67 pixels.
    const double scale = std::min(width(), height()) / kFace;
    p.scale(scale, scale);
    p.translate(100, 100);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 96, 96);
    for (int i = 0; i < 60; ++i) {
        // Angle zero points up and grows clockwise, because x takes the sine and y the negated
        // cosine while y runs downwards. For i = 15 the angle is pi / 2 and the mark lies at three
        // o'clock.
        const double a = i * std::numbers::pi / 30;
        const bool major = i % 5 == 0;
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), major ? 4 : 1.5));
        const double r1 = major ? 80 : 86;
        p.drawLine(
            QPointF(r1 * std::sin(a), -r1 * std::cos(a)), QPointF(90 * std::sin(a), -90 * std::cos(a)));
    }
    const auto hand = [&](double turns, double length, double widthPx, QColor c) {
        const double a = turns * 2 * std::numbers::pi;
        p.setPen(QPen(c, widthPx, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, 0), QPointF(length * std::sin(a), -length * std::cos(a)));
    };
    // The minutes carry the hour hand on: 15:30 gives (3 + 0.5) / 12, about 0.29 turns or 105
    // degrees.
    hand(((hour_ % 12) + minute_ / 60.0) / 12.0, 50, 8, QColor(0x22, 0x22, 0x22));
    hand(minute_ / 60.0, 76, 5, QColor(0x22, 0x22, 0x22));
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawEllipse(QPointF(0, 0), 6, 6);
}

void TAnalogClock::mousePressEvent(QMouseEvent* e)
{
    // Undoes the paint scale but keeps the origin at the top left corner: the middle of a 140
    // pixel clock, 70, becomes 100.
    const double scale = std::min(width(), height()) / kFace;
    const auto t = ClockClickTime(e->position().x() / scale, e->position().y() / scale);
    if (!t)
        return;
    if (onClockClick)
        onClockClick(t->hour, t->minute);
}

TDateTextField::TDateTextField(const TzarvoLanguages& words, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    edit_ = new QLineEdit(this);
    edit_->setPlaceholderText(words.text(QStringLiteral("d-m-yyyy")));
    edit_->setMinimumHeight(36);
    button_ = new QToolButton(this);
    button_->setText(QStringLiteral("\u25BE"));
    button_->setMinimumSize(36, 36);
    row->addWidget(edit_, 1);
    row->addWidget(button_);
    // QLineEdit sends textEdited for typing but not for setText, which keeps this class's setText
    // silent.
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        if (onChange)
            onChange();
    });
    connect(button_, &QToolButton::clicked, this, &TDateTextField::showCalendar);
}

QString TDateTextField::text() const
{
    return edit_->text();
}

void TDateTextField::setText(const QString& text)
{
    edit_->setText(text);
}

void TDateTextField::showCalendar()
{
    if (!popup_) {
        popup_ = new QWidget(this, Qt::Popup);
        auto* box = new QVBoxLayout(popup_);
        box->setContentsMargins(2, 2, 2, 2);
        calendar_ = new QCalendarWidget(popup_);
        calendar_->setGridVisible(true);
        box->addWidget(calendar_);
        connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate d) {
            // 1 March 2025 is passed on as 20250301. Setting the text sends no textEdited, so
            // onChange is called by hand below.
            edit_->setText(PeriodText(d.year() * 10000 + d.month() * 100 + d.day()));
            popup_->hide();
            if (onChange)
                onChange();
        });
    }
    // The number is taken apart as yyyymmdd: 20250301 gives 2025, 3 and 1. Parts that form no real
    // date make shown invalid, and today is selected instead.
    const int v = PeriodFromText(text());
    const QDate shown(v / 10000, v / 100 % 100, v % 100);
    calendar_->setSelectedDate(
        shown.isValid() ? shown : QDateTime::fromMSecsSinceEpoch(Clock().wallMs()).date());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
}

TTouchSpinBox::TTouchSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::PlusMinus);
    setAlignment(Qt::AlignCenter);
}

void TTouchSpinBox::paintEvent(QPaintEvent* e)
{
    QSpinBox::paintEvent(e);
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    for (const auto control : {QStyle::SC_SpinBoxDown, QStyle::SC_SpinBoxUp}) {
        const QRectF r = style()->subControlRect(QStyle::CC_SpinBox, &opt, control, this);
        if (r.isEmpty())
            continue;
        // The sign spans a third of the button's shorter side: 44 pixels give arms of about 7.
        const double arm = std::min(r.width(), r.height()) / 6;
        const QPointF c = r.center();
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
        if (control == QStyle::SC_SpinBoxUp)
            p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
    }
}
