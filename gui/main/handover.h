// Numbers handed to the client from outside: a later start's tel: or callto: link, a link the
// desktop opens over the session bus, another program's request to dial. Each goes into the
// callee box and is asked about, one question at a time; a link waits for the sign-in, and a
// program the person let dial without asking dials at once.
#pragma once

#include "gui/base/platform.h"
#include "gui/main/dialtab.h"
#include "store/callers.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace zv {

class HandOver {
  public:
    // window: the main window, whose life bounds every question; showDialling turns it to the
    // dialling tab, bringForward shows it in front; ready tells whether a call can be asked
    // about now (signed in, no login window).
    HandOver(QWidget* window, Platform& platform, DialTab& dialTab,
             std::function<void()> showDialling, std::function<void()> bringForward,
             std::function<bool()> ready);

    // A start's command line (the program's name first): its tel: or callto: link, or
    // "--dial NUMBER", goes into the callee box and is asked about once the sign-in is done.
    void TakeArguments(const QStringList& arguments);
    // A number (already dialable) another program asks to dial; done gets the outcome once.
    // Asked about now, or after the question that is open.
    void TakeFromProgram(const Text& number, const Caller& caller,
                         std::function<void(DialOutcome)> done);
    // The login window went after a sign-in: the number that waited for it is asked about.
    void AskWaiting();
    // A "确认拨打？" was answered: the next number handed over meanwhile may be asked about.
    void QuestionClosed();
    // A call went out (or was cancelled): the program that asked for it has its outcome now,
    // not once the person has read the message about it.
    void CallPlaced(const Text& callee, DialOutcome outcome);

    // How many numbers may wait behind an open question.
    static constexpr size_t kMaxWaiting = 16;

  private:
    struct Handed {
        QStringList arguments; // a start's command line; empty for a program's number
        Text number;
        Caller caller;
        std::function<void(DialOutcome)> done;
    };
    void Take(Handed handed);
    void Ask(Handed handed);
    bool Busy() const;

    QWidget* window_;
    Platform& platform_;
    DialTab& dialTab_;
    std::function<void()> showDialling_;
    std::function<void()> bringForward_;
    std::function<bool()> ready_;
    bool linkWaits_ = false; // a link's number is in the box until the sign-in
    bool confirming_ = false;
    std::vector<Handed> waiting_; // arrived while a dial question was open
    Text answering_;              // the number of the program's request being dialled
    std::function<void(DialOutcome)> answer_;
};

} // namespace zv
