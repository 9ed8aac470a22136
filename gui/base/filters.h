// Input filters of the edit boxes.
#pragma once

class QLineEdit;
class QObject;
class QValidator;

namespace zv {

// Accepts digits and the minus sign only, typed or pasted.
QValidator* DigitsValidator(QObject* parent);

// Takes every character but the digits and the minus sign out of what the user puts into the
// box, however it arrives: typed, pasted, dropped or committed by an input method. Text the
// program sets is shown as it is.
void AcceptDigitsOnly(QLineEdit* box);

// Limits what the user types, pastes, drops or an input method commits to limit characters in
// all; what does not fit is cut from the inserted text. Text the program sets is shown whole,
// also when it is longer; the user's edits may then shorten it but not lengthen it.
void LimitTyping(QLineEdit* box, int limit);

} // namespace zv
