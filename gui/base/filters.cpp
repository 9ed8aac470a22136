#include "gui/base/filters.h"

#include <QLineEdit>
#include <QValidator>
#include <algorithm>

namespace zv {

namespace {

bool IsDigitOrMinus(QChar c) {
    return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('-');
}

// The rules of what the user puts into a box (typed, committed by an input method, pasted or
// dropped), as a text limit of the system's edit boxes holds it; text the program sets never
// passes here. The inserted part of an edit is judged: with digitsOnly every character but the
// digits and "-" (full-width ones as the ASCII ones) is taken out of it, and an edit may make the
// text longer only up to the limit, or up to the length the text had, when the program put a longer
// one there.
class EditRules : public QObject {
  public:
    explicit EditRules(QLineEdit* box) : QObject(box), box_(box), shown_(box->text()) {
        setObjectName(QStringLiteral("editRules"));
        // A user's edit reports textEdited before textChanged, so shown_ still holds the text
        // before the edit when the edit is judged.
        connect(box, &QLineEdit::textEdited, this, [this](const QString& text) { Judge(text); });
        // The box's own text: a change made while an edit is judged is followed by the edit's
        // textChanged carrying the unjudged text.
        connect(box, &QLineEdit::textChanged, this, [this] { shown_ = box_->text(); });
    }
    static EditRules* Of(QLineEdit* box) {
        auto* rules =
            box->findChild<EditRules*>(QStringLiteral("editRules"), Qt::FindDirectChildrenOnly);
        return rules ? rules : new EditRules(box);
    }
    int limit = 0; // 0: none
    bool digitsOnly = false;

  private:
    void Judge(const QString& text) {
        // The inserted part lies between what the edit kept at the start and at the end.
        qsizetype head = 0;
        while (head < shown_.size() && head < text.size() && shown_.at(head) == text.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < shown_.size() - head && tail < text.size() - head &&
               shown_.at(shown_.size() - 1 - tail) == text.at(text.size() - 1 - tail))
            ++tail;
        QString inserted = text.mid(head, text.size() - head - tail);
        if (digitsOnly) {
            // Full-width digits and minus, as Chinese text has them, are the digits meant.
            for (QChar& c : inserted)
                if (c.unicode() == 0xFF0D || (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19))
                    c = QChar(c.unicode() - 0xFEE0);
            inserted.removeIf([](QChar c) { return !IsDigitOrMinus(c); });
        }
        if (limit > 0) {
            const qsizetype room = std::max<qsizetype>(limit, shown_.size());
            const qsizetype kept = text.size() - (text.size() - head - tail) + inserted.size();
            if (kept > room) inserted.chop(kept - room);
        }
        const QString judged = text.left(head) + inserted + text.right(tail);
        if (judged == text) return;
        box_->setText(judged);
        box_->setCursorPosition(static_cast<int>(head + inserted.size()));
    }
    QLineEdit* box_;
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

void AcceptDigitsOnly(QLineEdit* box) {
    EditRules::Of(box)->digitsOnly = true;
}

void LimitTyping(QLineEdit* box, int limit) {
    EditRules::Of(box)->limit = limit;
}

} // namespace zv
