#include "support/textfit.h"

#include "pages/cellparts.h"
#include "pages/zlabel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>

namespace {

QString describe(const QObject* o, const QString& text, int needed, int room)
{
    const QString name
        = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
    return QStringLiteral("%1: %2 %3>%4").arg(name, text).arg(needed).arg(room);
}

// The room a text of several lines needs in a font: its widest line and all lines' height.
QSize textSize(const QFontMetrics& fm, const QString& text)
{
    const QStringList lines = text.split(u'\n');
    int w = 0;
    for (const QString& l : lines)
        w = std::max(w, fm.horizontalAdvance(l));
    return {w, fm.lineSpacing() * int(lines.size())};
}

// A label of our own: one line ends in an ellipsis when too wide; wrapped text runs off the end.
void checkPainted(
    QStringList& out, const QObject* o, const QString& text, const QFont& font, bool wrap, const QRect& r)
{
    if (text.isEmpty() || r.width() <= 0)
        return;
    const QFontMetrics fm(font);
    if (wrap) {
        const QRect need = fm.boundingRect(r, Qt::TextWordWrap, text);
        if (need.height() > r.height() + 1 || need.width() > r.width() + 1)
            out << describe(o, text, need.height(), r.height());
        return;
    }
    const int w = textSize(fm, text).width();
    if (w > r.width())
        out << describe(o, text, w, r.width());
}

// A style sheet of the button or a parent writes pressed buttons' captions in bold.
bool boldWhenChecked(const QWidget* w)
{
    static const QRegularExpression rule(
        QStringLiteral(R"(QPushButton:checked\s*\{[^}]*font-weight:\s*bold)"));
    for (; w; w = w->parentWidget())
        if (rule.match(w->styleSheet()).hasMatch())
            return true;
    return false;
}

// The viewport of the innermost scroll area that holds w, if any.
const QWidget* scrollViewOf(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            return area->viewport();
    return nullptr;
}

} // namespace

QStringList ClippedTexts(QWidget* root)
{
    QStringList out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0)
            continue;
        // A control that reaches past what its parents show (a row wider than the window's
        // scroll box, say) shows only part of its text.
        QRect text;
        if (auto* l = qobject_cast<QLabel*>(w);
            l && !l->text().isEmpty() && !Qt::mightBeRichText(l->text())) {
            const QSize need = l->wordWrap() ? l->size() : textSize(l->fontMetrics(), l->text());
            text = QStyle::alignedRect(l->layoutDirection(), l->alignment(), need, l->contentsRect());
        } else if (auto* b = qobject_cast<QPushButton*>(w); b && !b->text().isEmpty()) {
            const QSize need(b->fontMetrics().horizontalAdvance(b->text()), b->fontMetrics().height());
            text = QStyle::alignedRect(b->layoutDirection(), Qt::AlignCenter, need, b->rect());
        } else if ((qobject_cast<QAbstractButton*>(w) && !static_cast<QAbstractButton*>(w)->text().isEmpty())
            || qobject_cast<QComboBox*>(w)) {
            text = w->rect();
        }
        if (text.isValid() && w->isVisible()) {
            QRect shown = w->visibleRegion().boundingRect();
            // A control scrolled out of a drag-scrolled box is not cut: what counts is whether it
            // stands within the box's width when scrolled to.
            if (shown.isEmpty())
                if (const QWidget* view = scrollViewOf(w)) {
                    const QRect across = QRect(w->mapFrom(view, QPoint(0, 0)), view->size());
                    shown = QRect(QPoint(across.left(), text.top()), QPoint(across.right(), text.bottom()))
                                .intersected(w->rect());
                }
            if (shown.left() > text.left() + 3 || shown.right() < text.right() - 3)
                out << describe(
                    w, QStringLiteral("(partly outside its window)"), text.width(), shown.width());
        }
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const QString text = l->text();
            if (text.isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(text))
                continue;
            const QRect room
                = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
            if (l->wordWrap()) {
                const int need = l->heightForWidth(l->width());
                if (need > l->height() + 1)
                    out << describe(l, text, need, l->height());
                continue;
            }
            const QSize need = textSize(l->fontMetrics(), text);
            if (need.width() > room.width())
                out << describe(l, text, need.width(), room.width());
            else if (need.height() > room.height() + 2)
                out << describe(l, text, need.height(), room.height());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            // A button whose text wraps needs the height its width gives it.
            if (b->hasHeightForWidth()) {
                const int need = b->heightForWidth(b->width());
                if (need > b->height() + 1)
                    out << describe(b, b->text(), need, b->height());
                continue;
            }
            const int need = b->sizeHint().width();
            if (need > b->width() + 1)
                out << describe(b, b->text(), need, b->width());
            // A pressed tab shows its caption in bold: it must fit that way too.
            if (auto* p = qobject_cast<QPushButton*>(b); p && p->isCheckable() && boldWhenChecked(p)) {
                QStyleOptionButton opt;
                opt.initFrom(p);
                opt.text = p->text();
                const int room = p->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, p).width();
                QFont bold = p->font();
                bold.setBold(true);
                const int boldNeed = QFontMetrics(bold).horizontalAdvance(p->text());
                if (boldNeed > room)
                    out << describe(p, p->text() + QStringLiteral(" (pressed)"), boldNeed, room);
            }
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Each entry, in the room the box shows its choice in.
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            const int room = c->style()
                                 ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c)
                                 .width();
            for (int i = 0; i < c->count(); ++i) {
                const int need = c->fontMetrics().horizontalAdvance(c->itemText(i));
                if (need > room)
                    out << describe(c, c->itemText(i), need, room);
            }
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->text().isEmpty() || e->placeholderText().isEmpty())
                continue;
            const QMargins m = e->textMargins();
            const int room = e->width() - m.left() - m.right() - 8;
            const int need = e->fontMetrics().horizontalAdvance(e->placeholderText());
            if (need > room)
                out << describe(e, e->placeholderText(), need, room);
        } else if (auto* z = qobject_cast<TzLabel*>(w)) {
            checkPainted(out, z, z->text(), z->labelFont(), z->wordWrap(), z->rect());
        }
        if (auto* host = qobject_cast<TzPartHost*>(w)) {
            for (TzPart* part : host->parts()) {
                auto* l = dynamic_cast<TzCellLabel*>(part);
                if (l && !l->isHidden())
                    checkPainted(out, host, l->text(), l->labelFont(), l->wordWrap(), l->geometry());
            }
        }
    }
    return out;
}
