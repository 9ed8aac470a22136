#include "gui/base/filters.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace zv {

namespace {

bool IsDigitOrMinus(QChar c) {
    return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('-');
}

class DigitKeysOnly : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            const QString t = k->text();
            const bool shortcut =
                k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
            if (!shortcut && !t.isEmpty() && t.at(0).isPrint()) {
                for (QChar c : t)
                    if (!IsDigitOrMinus(c)) return true;
            }
        }
        if (e->type() == QEvent::InputMethod) {
            // What an input method commits is typed too: only its digits and minus signs stay.
            auto* im = static_cast<QInputMethodEvent*>(e);
            QString kept;
            for (QChar c : im->commitString())
                if (IsDigitOrMinus(c)) kept += c;
            if (kept != im->commitString())
                im->setCommitString(kept, im->replacementStart(), im->replacementLength());
        }
        return QObject::eventFilter(watched, e);
    }
};

// Holds what the user puts into the box (typed, committed by an input method, pasted or
// dropped) to the limit, as a text limit of the system's edit boxes does; text the program sets
// never passes here. An edit may make the text longer only up to the limit, or up to the
// length the text had, when the program put a longer one there: the inserted part is cut.
class TypingLimit : public QObject {
  public:
    TypingLimit(QLineEdit* box, int limit)
        : QObject(box), box_(box), limit_(limit), shown_(box->text()) {
        // A user's edit reports textEdited before textChanged, so shown_ still holds the text
        // before the edit when the edit is judged.
        connect(box, &QLineEdit::textEdited, this, [this](const QString& text) { Judge(text); });
        // The box's own text: a cut made while an edit is judged is followed by the edit's
        // textChanged carrying the uncut text.
        connect(box, &QLineEdit::textChanged, this, [this] { shown_ = box_->text(); });
    }

  private:
    void Judge(const QString& text) {
        const qsizetype room = std::max<qsizetype>(limit_, shown_.size());
        if (text.size() <= room) return;
        // The inserted part lies between what the edit kept at the start and at the end.
        qsizetype head = 0;
        while (head < shown_.size() && head < text.size() && shown_.at(head) == text.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < shown_.size() - head && tail < text.size() - head &&
               shown_.at(shown_.size() - 1 - tail) == text.at(text.size() - 1 - tail))
            ++tail;
        const qsizetype inserted = text.size() - head - tail;
        const qsizetype kept = std::max<qsizetype>(0, inserted - (text.size() - room));
        box_->setText(text.left(head + kept) + text.right(tail));
        box_->setCursorPosition(static_cast<int>(head + kept));
    }
    QLineEdit* box_;
    int limit_;
    QString shown_;
};

// The digits rule as a validator: it judges every edit of the user's, pasted text included.
class DigitsOnly : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return std::all_of(input.cbegin(), input.cend(), IsDigitOrMinus) ? Acceptable : Invalid;
    }
};

} // namespace

QValidator* DigitsValidator(QObject* parent) {
    return new DigitsOnly(parent);
}

void RefuseTypedNonDigits(QLineEdit* box) {
    box->installEventFilter(new DigitKeysOnly(box));
}

void LimitTyping(QLineEdit* box, int limit) {
    box->installEventFilter(new TypingLimit(box, limit));
}

} // namespace zv
