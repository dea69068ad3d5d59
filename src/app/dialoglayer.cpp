/*
 * Draws the queue's current record into a single set of widgets, so a dialog is a TPopupRec rather
 * than a window of its own. showPopupEx adds a record and presents it if the queue says so;
 * closePopup removes one, then presents the next or reports an empty queue. Buttons and keys run
 * the current record's procedures. The waiting questions build on this: ask queues a record whose
 * procedures settle a shared Pending, and runs a nested event loop until an answer, a lost subject
 * or the layer's end. Code after such a loop checks the layer through a QPointer before touching
 * it.
 */
#include "app/dialoglayer.h"

#include "app/dialoggeometry.h"
#include "base/languages.h"

#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVariantAnimation>

#include <cmath>

using namespace dialoggeometry;

// State of one waiting question, shared by ask's stack frame and pending_; the callbacks hold it
// weakly. The frame's share lets ask read the answer even after the layer is destroyed.
struct TDialogLayer::Pending {
    int id = 0;
    int button = 0; // 0 none yet, 1 first, 2 second
    QString entry;
    // The loop lives on ask's stack. This is null before the loop starts and again once it is
    // gone, so test it before calling quit.
    QPointer<QEventLoop> loop;
};

namespace {

QLabel* makeLabel(QWidget* parent, Qt::Alignment align)
{
    auto* l = new QLabel(parent);
    // Messages may carry the controller's or the configuration's text.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align);
    l->setWordWrap(true);
    l->setProperty("zstyle", QStringLiteral("labelaboutstyle"));
    return l;
}

// Emptiness is tested on the raw text, before translation. applyGeometry and escapeButton use the
// same test, so a hidden button gets neither a place in the layout nor a key.
void setShownText(const TzarvoLanguages& words, QWidget* w, const QString& text)
{
    if (text.isEmpty()) {
        w->hide();
        return;
    }
    const QString shown = words.text(text);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(shown);
    else if (auto* button = qobject_cast<QPushButton*>(w))
        button->setText(shown);
    w->show();
}

} // namespace

// The widgets are built once and owned through their Qt parents; present only refills them.
TDialogLayer::TDialogLayer(const TzarvoLanguages& words, const TzarvoTheme& theme, QWidget* parent)
    : TStyledPanel(theme, QStringLiteral("panelpopupbgstyle"), parent)
    , words_(words)
{
    setObjectName(QStringLiteral("popupbgpanel"));
    // The layer must accept focus, because present gives it the focus when no edit is shown and
    // keyPressEvent then receives Enter and Esc.
    setFocusPolicy(Qt::StrongFocus);
    hide();

    popuppanel_ = new TStyledPanel(theme, QStringLiteral("panelaboutstyle"), this);
    popuppanel_->setObjectName(QStringLiteral("popuppanel"));

    popupbiglabel_ = makeLabel(popuppanel_, Qt::AlignCenter);
    QFont big = popupbiglabel_->font();
    big.setPixelSize(16);
    popupbiglabel_->setFont(big);
    popuplabel1_ = makeLabel(popuppanel_, Qt::AlignHCenter | Qt::AlignTop);
    QFont bold = popuplabel1_->font();
    bold.setBold(true);
    popuplabel1_->setFont(bold);
    popuplabel2_ = makeLabel(popuppanel_, Qt::AlignHCenter | Qt::AlignTop);

    popupbutton1_ = new QPushButton(popuppanel_);
    popupbutton2_ = new QPushButton(popuppanel_);
    for (auto* b : {popupbutton1_, popupbutton2_}) {
        // A click must not take the focus from the edit or the layer, where Enter and Esc are
        // caught.
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("zstyle", QStringLiteral("buttonaboutstyle"));
    }
    connect(popupbutton1_, &QPushButton::clicked, this, [this] { popupbutton1Click(); });
    connect(popupbutton2_, &QPushButton::clicked, this, [this] { popupbutton2Click(); });

    popupedit1_ = new QLineEdit(popuppanel_);
    popupedit1_->setEchoMode(QLineEdit::Password);
    popupedit1_->setProperty("zstyle", QStringLiteral("editstyle"));
    popupedit1_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1234567890]*")), popupedit1_));
    // During a PIN entry the edit has the focus and gets the keys first, so Enter and Esc are
    // caught there by eventFilter.
    popupedit1_->installEventFilter(this);

    pininput_ = new QWidget(popuppanel_);
    pininput_->setObjectName(QStringLiteral("pininput"));
    QFont keyFont = font();
    keyFont.setPixelSize(30);
    for (int i = 0; i < kPadKeys; ++i) {
        auto* key = new QPushButton(pininput_);
        // Names count from 1, indexes from 0: i = 0 is named Label1 and calls Label1Click(0).
        key->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        key->setFocusPolicy(Qt::NoFocus);
        key->setFlat(true);
        key->setProperty("zstyle", QStringLiteral("pinpadkeystyle"));
        key->setFont(keyFont);
        key->setGeometry(padKeyRect(i));
        const QChar digit = padKeyDigit(i);
        // A key for which padKeyDigit gives a null character stays blank here; present puts the
        // symbol on the backspace key.
        key->setText(digit.isNull() ? QString() : QString(digit));
        connect(key, &QPushButton::clicked, this, [this, i] { Label1Click(i); });
        padKeys_[static_cast<std::size_t>(i)] = key;
    }
    pininput_->resize(kPadSize);
}

TDialogLayer::~TDialogLayer()
{
    // A question still waiting must not come back into a freed layer.
    for (const auto& p : pending_)
        if (p->loop)
            p->loop->quit();
}

// Returns the record's id, the handle closePopup takes. The record is presented now only if the
// queue reports it as present; otherwise it waits its turn. A non-empty pin turns the dialog into
// a digit entry.
int TDialogLayer::showPopupEx(const QString& bigl, const QString& l1, const QString& l2, const QString& b1,
    const QString& b2, TNProc b1p, TNProc b2p, bool ontop, const QString& pin)
{
    // Called through a copy, so the callback may replace onDialogQueued while it runs. The new
    // record is not in the queue yet at this point.
    if (auto queued = onDialogQueued)
        queued();
    TPopupRec rec;
    rec.lb = bigl;
    rec.l1 = l1;
    rec.l2 = l2;
    rec.b1 = b1;
    rec.b2 = b2;
    rec.bp1 = std::move(b1p);
    rec.bp2 = std::move(b2p);
    rec.pin = pin;
    const auto added = popuprs_.add(std::move(rec), ontop);
    // rec has been moved from, so the stored record is looked up by its id.
    if (added.present)
        present(*popuprs_.find(added.id));
    return added.id;
}

int TDialogLayer::showPopup(const QString& bigl, const QString& l1, const QString& l2, const QString& b1,
    const QString& b2, TNProc b1p, TNProc b2p, bool ontop)
{
    return showPopupEx(bigl, l1, l2, b1, b2, std::move(b1p), std::move(b2p), ontop, QString());
}

// Also runs for a record that was shown before. applyGeometry takes its texts from the queue's
// current record, so rec has to be that one.
void TDialogLayer::present(const TPopupRec& rec)
{
    const bool pinEntry = !rec.pin.isEmpty();
    // Kept in a member because relayout and the end of a shake lay the box out again without going
    // through present.
    presentedHeight_ = shownBoxHeight(rec.l2, pinEntry);
    if (pinEntry) {
        padKeys_[kBackspaceKey]->setText(QStringLiteral("\u232B"));
        // Shown again (a dialog on top of it closed, or a stale number was closed): the digits
        // typed so far stay.
        if (rec.id != pinEntryId_)
            popupedit1_->clear();
        pinEntryId_ = rec.id;
        popupedit1_->show();
        pininput_->show();
    } else {
        popupedit1_->hide();
        pininput_->hide();
    }
    setShownText(words_, popupbiglabel_, rec.lb);
    setShownText(words_, popuplabel1_, rec.l1);
    setShownText(words_, popuplabel2_, rec.l2);
    setShownText(words_, popupbutton1_, rec.b1);
    setShownText(words_, popupbutton2_, rec.b2);
    show();
    raise();
    applyGeometry();
    if (pinEntry)
        popupedit1_->setFocus();
    else
        setFocus();
}

void TDialogLayer::applyGeometry()
{
    const TPopupRec* rec = popuprs_.current();
    if (!rec)
        return;
    const QSize window = windowSize ? windowSize() : size();
    const QRect boxr = boxRect(size(), presentedHeight_, window);
    popuppanel_->setGeometry(boxr);
    const QSize b = boxr.size();
    popupbiglabel_->setGeometry(bigLabelRect(b));
    popuplabel1_->setGeometry(firstLabelRect(b));
    popuplabel2_->setGeometry(secondLabelRect(b, secondLabelHeight(rec->l2, presentedHeight_ - kButtonRoom)));
    popupedit1_->setGeometry(editRect(b));
    pininput_->setGeometry(padRect(b));
    const auto buttons = buttonRects(b, !rec->b1.isEmpty(), !rec->b2.isEmpty());
    popupbutton1_->setGeometry(buttons.first);
    popupbutton2_->setGeometry(buttons.second);
}

// A hidden layer needs no layout: present does it when the next dialog is shown.
void TDialogLayer::relayout()
{
    if (isVisible())
        applyGeometry();
}

// Takes the number of any record, shown or waiting. The layer is hidden first and comes back only
// if the queue names a record to present, which can be the one that was showing. Otherwise it
// stays hidden and onQueueEmpty runs.
void TDialogLayer::closePopup(int nr)
{
    hide();
    const auto next = popuprs_.close(nr);
    if (!next) {
        if (auto empty = onQueueEmpty)
            empty();
        return;
    }
    present(*popuprs_.find(*next));
}

// Closes whichever dialog is current; with none, nothing happens and onQueueEmpty is not called.
void TDialogLayer::defaultClosePopup()
{
    if (const TPopupRec* c = popuprs_.current())
        closePopup(c->id);
}

// Reached by a click and by handleKey. Closing is left to the procedure, so a button without one
// does nothing and the dialog stays.
void TDialogLayer::popupbutton1Click()
{
    const TPopupRec* c = popuprs_.current();
    if (!c || !c->bp1)
        return;
    // The procedure may close the dialog and free its record.
    const TNProc proc = c->bp1;
    proc();
}

void TDialogLayer::popupbutton2Click()
{
    const TPopupRec* c = popuprs_.current();
    if (!c || !c->bp2)
        return;
    // Copied as in popupbutton1Click, since the call may free the record c points to.
    const TNProc proc = c->bp2;
    proc();
}

void TDialogLayer::Label1Click(int index)
{
    const auto r = padKeyEdit(popupedit1_->text(), popupedit1_->cursorPosition(), index);
    popupedit1_->setText(r.text);
    // setText moves the caret to the end, so the caret is put back afterwards; otherwise an edit
    // in the middle of the digits would lose its place.
    popupedit1_->setCursorPosition(r.caret);
}

bool TDialogLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == popupedit1_ && event->type() == QEvent::KeyPress
        && handleKey(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return TStyledPanel::eventFilter(watched, event);
}

void TDialogLayer::keyPressEvent(QKeyEvent* event)
{
    if (handleKey(event->key()))
        return;
    TStyledPanel::keyPressEvent(event);
}

int TDialogLayer::escapeButton(const TPopupRec& rec)
{
    // PIN and code entries have Cancel first, the other questions have their refusal second. So
    // Cancel/OK with a pin gives 1, Yes/No gives 2 and a lone OK gives 1.
    if (!rec.pin.isEmpty() && !rec.b1.isEmpty())
        return 1;
    if (!rec.b2.isEmpty())
        return 2;
    return rec.b1.isEmpty() ? 0 : 1;
}

bool TDialogLayer::handleKey(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // isHidden looks at the layer's own state only, not at whether its window is visible.
    if ((!enter && key != Qt::Key_Escape) || isHidden())
        return false;
    const TPopupRec* rec = popuprs_.current();
    if (!rec)
        return false;
    // 0 means no fitting button: nothing is pressed, yet the key still counts as handled.
    int button = 0;
    if (key == Qt::Key_Escape)
        button = escapeButton(*rec);
    else if (!rec->pin.isEmpty())
        button = rec->b2.isEmpty() ? 0 : 2;
    else
        button = rec->b1.isEmpty() ? 0 : 1;
    if (button == 1)
        popupbutton1Click();
    else if (button == 2)
        popupbutton2Click();
    return true;
}

// Blocks the caller while events keep running. Returns 1 or 2 for the button, or 0 when the
// question ended without an answer; entry, if given, receives the digits that were in the edit.
int TDialogLayer::ask(const QString& l1, const QString& l2, const QString& b1, const QString& b2,
    const QString& pin, QString* entry, bool checkEntry)
{
    QPointer<QObject> subject = nextSubject_;
    // Taken at once, so a question asked while this one waits does not inherit the subject.
    nextSubject_ = nullptr;
    auto st = std::make_shared<Pending>();
    QPointer<TDialogLayer> self(this);
    // Records the first answer and ignores later ones. The weak pointer makes a procedure that
    // outlives its question do nothing.
    auto settle = [self, weak = std::weak_ptr<Pending>(st)](int button) {
        const auto state = weak.lock();
        if (!self || !state || state->button != 0)
            return;
        state->button = button;
        const TPopupRec* rec = self->popuprs_.find(state->id);
        // Read before closePopup, which may present another entry and clear the edit.
        if (rec && !rec->pin.isEmpty())
            state->entry = self->popupedit1_->text();
        self->closePopup(state->id);
        if (state->loop)
            state->loop->quit();
    };
    // A wrong PIN does not just vanish: the box shakes first, then the question is answered.
    auto answer = [self, settle, checkEntry, pin](int button) {
        if (!self || self->shaking_)
            return;
        // With pin 1234 and 12 typed, OK shakes the box and then settles with 2 and entry 12, so
        // the caller can tell a wrong PIN from Cancel. The first button is not checked.
        if (button == 2 && checkEntry && self->popupedit1_->text() != pin) {
            self->shake([settle] { settle(2); });
            return;
        }
        settle(button);
    };
    pending_.push_back(st);
    st->id = showPopupEx(
        QString(), l1, l2, b1, b2, [answer] { answer(1); }, [answer] { answer(2); }, true, pin);
    QMetaObject::Connection subjectWatch;
    // The button stays 0 here, which the callers turn into false.
    if (subject) {
        // A question about something that is gone has nobody to answer to.
        subjectWatch = connect(subject, &QObject::destroyed, this, [self, weak = std::weak_ptr<Pending>(st)] {
            const auto state = weak.lock();
            if (!self || !state || state->button != 0)
                return;
            if (self->popuprs_.contains(state->id))
                self->closePopup(state->id);
            if (state->loop)
                state->loop->quit();
        });
    }
    // showPopupEx runs callbacks that may already have closed the question. Entering the loop then
    // would leave nothing to end it.
    if (st->button == 0 && popuprs_.contains(st->id)) {
        QEventLoop loop;
        st->loop = &loop;
        // Loops nest: if another question is asked from inside this loop, this exec cannot return
        // before the inner one has.
        loop.exec();
    }
    disconnect(subjectWatch);
    // Anything may have happened meanwhile, including the end of this layer.
    if (self) {
        std::erase(self->pending_, st);
        // The loop can end with the dialog still open, for instance when the application quits;
        // the record must not stay behind without its question.
        if (st->button == 0 && self->popuprs_.contains(st->id))
            self->closePopup(st->id);
    }
    if (entry)
        *entry = st->entry;
    return st->button;
}

void TDialogLayer::shake(std::function<void()> done)
{
    // While this is set, answer ignores both buttons, so a question cannot settle in the middle of
    // a shake.
    shaking_ = true;
    const int home = popuppanel_->x();
    auto* wobble = new QVariantAnimation(this);
    wobble->setStartValue(0.0);
    wobble->setEndValue(1.0);
    wobble->setDuration(kShakeMs);
    QPointer<QWidget> box(popuppanel_);
    // At t = 1/12 the sine is 1 and the offset 12 * 11/12 = 11 px; at t = 1 the factor 1 - t is 0
    // and the box is home again.
    connect(wobble, &QVariantAnimation::valueChanged, this, [box, home](const QVariant& v) {
        // Three swings that die away, 12 px at first.
        const double t = v.toDouble();
        if (box)
            box->move(home + int(std::lround(12 * (1 - t) * std::sin(t * 6 * M_PI))), box->y());
    });
    connect(wobble, &QVariantAnimation::finished, this, [this, done = std::move(done)] {
        // Cleared before done, which may present the next question. applyGeometry corrects the
        // position if the window was resized during the shake, since home was fixed at its start.
        shaking_ = false;
        applyGeometry();
        done();
    });
    wobble->start(QAbstractAnimation::DeleteWhenStopped);
}

void TDialogLayer::cancelQuestions()
{
    // A copy, because closePopup can run onQueueEmpty and whatever that starts may change
    // pending_. Buttons stay 0, and each ask removes its own entry when its loop returns.
    const auto waiting = pending_;
    for (const auto& p : waiting) {
        if (popuprs_.contains(p->id))
            closePopup(p->id);
        if (p->loop)
            p->loop->quit();
    }
}

// Does not wait, unlike the questions: it returns as soon as the record is queued.
void TDialogLayer::popupOK(const QString& title, const QString& mess)
{
    lastOKPopupID = showPopupEx(
        QString(), title, mess, QStringLiteral("OK"), QString(), [this] { defaultClosePopup(); }, nullptr,
        true, QString());
}

// True for the first button only; Cancel, Esc and a question closed unanswered all give false.
bool TDialogLayer::popupOC(const QString& title, const QString& mess)
{
    return ask(title, mess, QStringLiteral("OK"), QStringLiteral("Cancel"), QString(), nullptr) == 1;
}

bool TDialogLayer::popupOC2(
    const QString& title, const QString& mess, const QString& but1, const QString& but2)
{
    return ask(title, mess, but1, but2, QString(), nullptr) == 1;
}

bool TDialogLayer::popupYN(const QString& title, const QString& mess)
{
    return ask(title, mess, QStringLiteral("Yes"), QStringLiteral("No"), QString(), nullptr) == 1;
}

bool TDialogLayer::popupPIN(const QString& title, const QString& pin)
{
    QPointer<TDialogLayer> self(this);
    QString entry;
    const int button = ask(
        title, QStringLiteral("PIN"), QStringLiteral("Cancel"), QStringLiteral("OK"), pin, &entry, true);
    // OK is the second button here, so success is 2, the reverse of popupOC.
    const bool right = button == 2 && entry == pin;
    // After the shake the pad is gone: the user is told why nothing opened.
    if (button == 2 && !right && self)
        self->popupOK(QStringLiteral("Warning"), QStringLiteral("Wrong PIN."));
    return right;
}

bool TDialogLayer::popupMVC(const QString& title, const QString& mess, int code)
{
    // One code entry at a time: a second request is refused without showing anything.
    if (mvcpopup)
        return false;
    mvcpopup = true;
    if (auto entering = onCodeEntry)
        entering();
    QPointer<TDialogLayer> self(this);
    QString entry;
    // The number's text is never empty, so the dialog always gets the pad, even for code 0.
    // Without checkEntry a wrong code closes the dialog at once, with no shake.
    const int button
        = ask(title, mess, QStringLiteral("Cancel"), QStringLiteral("OK"), QString::number(code), &entry);
    if (self)
        self->mvcpopup = false;
    return button == 2 && codeFromEntry(entry) == code;
}

void TDialogLayer::ShowLoadingWithText(const QString& mess)
{
    // Queued without ontop. loadingID moves to this record, so HideLoadingForm closes it.
    loadingID = showPopupEx(
        mess, QString(), QString(), QStringLiteral("OK"), QString(), [this] { defaultClosePopup(); }, nullptr,
        false, QString());
}

void TDialogLayer::ShowLoadingForm()
{
    // A loading dialog still queued, shown or waiting, is kept, so repeated calls do not pile up.
    if (popuprs_.contains(loadingID))
        return;
    closePopup(loadingID);
    loadingID = showPopupEx(
        QStringLiteral("Loading . . ."), QString(), QString(), QStringLiteral("OK"), QString(),
        [this] { HideLoadingForm(); }, nullptr, false, QString());
}

void TDialogLayer::HideLoadingForm()
{
    closePopup(loadingID);
}
