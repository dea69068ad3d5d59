#pragma once
// The inputs of a standard schedule that Qt lacks: an analogue clock whose clicks give hours and
// minutes, a date field holding its date as text ("1-3-2025", "*" for any part) with a calendar
// pop-up, and a number field a finger can step.
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QToolButton;
class TzarvoLanguages;

class TAnalogClock : public QWidget {
    Q_OBJECT
public:
    explicit TAnalogClock(QWidget* parent = nullptr);
    void setTime(int hour, int minute);
    int hour() const { return hour_; }
    int minute() const { return minute_; }
    // A click on the face: hour 0..11 and minute.
    std::function<void(int hour, int minute)> onClockClick;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    int hour_ = 0;
    int minute_ = 0;
};

class TDateTextField : public QWidget {
    Q_OBJECT
public:
    explicit TDateTextField(const TzarvoLanguages& words, QWidget* parent = nullptr);
    QString text() const;
    // Shows text without reporting a change.
    void setText(const QString& text);
    QLineEdit* edit() const { return edit_; }
    QToolButton* calendarButton() const { return button_; }
    // The user typed or picked a date.
    std::function<void()> onChange;
    // Opens the calendar at the field's date (today when the text holds none).
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

private:
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QWidget* popup_ = nullptr;
};

// A number field whose step buttons are a minus at the left and a plus at the right, each as
// large as the window's style sheet makes them (44 x 44 in the schedule editor); the signs are
// drawn over them in the field's text colour.
class TTouchSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit TTouchSpinBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};
