/*
 * Small helpers that make the widgets and icons of the schedule windows. The widget makers set the
 * object name by which style sheets and findChild reach a widget, and leave its place, texts and
 * signals to the caller. The parent passed in owns the result.
 */
#include "windows/schedulekit.h"

#include "base/languages.h"
#include "base/localimages.h"
#include "windows/scheduleinputs.h"
#include "windows/schedulerules.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace schedulekit {

QString ls(const TzarvoLanguages& words, const char* key)
{
    return words.text(QLatin1String(key));
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(kTargetHeight);
    return b;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi)
{
    auto* s = new TTouchSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setMinimumHeight(kTargetHeight);
    // Minus and plus on either side leave the middle for the number.
    s->setMinimumWidth(2 * kTargetHeight + 40);
    s->setSpecialValueText(QStringLiteral("*"));
    return s;
}

QIcon colourIcon(const QString& name)
{
    // The resource name is put together from three pieces: "red" becomes "colorredS".
    const QImage img = TLocalImages::getResourceImage(QStringLiteral("color") + name + QStringLiteral("S"));
    if (!img.isNull())
        return QIcon(QPixmap::fromImage(img));
    // Without such an image a plain square in the action's colour stands in.
    QPixmap swatch(25, 25);
    swatch.fill(QColor::fromRgba(ActionColor(name, 1)));
    return QIcon(swatch);
}

// The shade joins no layout of the page, so the caller has to give it its geometry. card is
// written without a test and must not be null.
QWidget* overlay(QWidget* page, const char* name, QWidget** card)
{
    auto* shade = new QWidget(page);
    shade->setObjectName(QLatin1String(name));
    shade->setProperty("role", QStringLiteral("shade"));
    shade->setAttribute(Qt::WA_StyledBackground);
    auto* box = new QVBoxLayout(shade);
    auto* panel = new QFrame(shade);
    panel->setProperty("role", QStringLiteral("panel"));
    panel->setFixedWidth(420);
    box->addWidget(panel, 0, Qt::AlignCenter);
    shade->hide();
    *card = panel;
    return shade;
}

} // namespace schedulekit
