/*
 * Takes numbers handed over from outside and puts each into the callee box, asking about one at a
 * time. Take routes each request: while a question is open it queues; a command line is parsed
 * into a dial request that waits in the box for the sign-in; a program's request is asked about at
 * once, or declined when no call can be placed. Ask either dials at once for a trusted caller or
 * opens the confirmation, and the program's done gets its outcome once, from CallPlaced or at the
 * end of Ask. QuestionClosed then takes the next waiting request.
 */
#include "gui/main/handover.h"

#include "gui/base/guard.h"
#include "gui/base/qtext.h"
#include "portal/dialnumber.h"

#include <QTimer>
#include <utility>

namespace zv {

HandOver::HandOver(QWidget* window, Platform& platform, DialTab& dialTab,
                   std::function<void()> showDialling, std::function<void()> bringForward,
                   std::function<bool()> ready)
    : window_(window), platform_(platform), dialTab_(dialTab),
      showDialling_(std::move(showDialling)), bringForward_(std::move(bringForward)),
      ready_(std::move(ready)) {}

bool HandOver::Busy() const {
    return confirming_ || dialTab_.Asking();
}

void HandOver::TakeArguments(const QStringList& arguments) {
    Take({arguments, {}, {}, {}});
}

void HandOver::TakeFromProgram(const Text& number, const Caller& caller,
                               std::function<void(DialOutcome)> done) {
    Take({{}, number, caller, std::move(done)});
}

void HandOver::Take(Handed handed) {
    // A dial question is open: what it asks about stays in the box, and this number waits its
    // turn.
    if (Busy()) {
        // A full queue drops a command line, and answers a program kDeclined at once so its done
        // is still called.
        if (waiting_.size() < kMaxWaiting)
            waiting_.push_back(std::move(handed));
        else if (handed.done)
            handed.done(DialOutcome::kDeclined);
        return;
    }
    if (!handed.arguments.isEmpty()) {
        TextList args;
        // Starts at 1 to skip the program's name at index 0.
        for (int i = 1; i < handed.arguments.size(); ++i)
            args.push_back(handed.arguments.at(i).toUtf8().toStdString());
        const DialRequest request = DialRequestOf(args);
        // A command line with no request is ignored silently; one whose request has no number is
        // told.
        if (!request.present) return;
        if (request.number.empty()) {
            platform_.MessageBox(Gbk("无法拨打：该链接中没有可拨打的电话号码。"),
                                 box::kOkButton | box::kExclamationIcon);
            return;
        }
        dialTab_.PutCallee(ToQ(request.number));
        showDialling_();
        // The number stays in the box until AskWaiting runs after the sign-in, or is asked about
        // now if a call can already be placed.
        linkWaits_ = true;
        if (ready_()) AskWaiting();
        return;
    }
    // A program asks only while a call can be placed; the sign-in may have lapsed meanwhile.
    if (!ready_()) {
        handed.done(DialOutcome::kDeclined);
        return;
    }
    Ask(std::move(handed));
}

void HandOver::AskWaiting() {
    if (!linkWaits_ || confirming_) return;
    linkWaits_ = false;
    Ask({});
}

void HandOver::Ask(Handed handed) {
    // Only a program's request carries done; a link arrives here as an empty Handed, its number
    // already in the box.
    const bool program = static_cast<bool>(handed.done);
    if (program) {
        dialTab_.PutCallee(ToQ(handed.number));
        showDialling_();
        answering_ = handed.number;
        // Kept so that CallPlaced can report the outcome as soon as the call to this number goes
        // out.
        answer_ = std::move(handed.done);
    }
    bringForward_();
    confirming_ = true;
    WindowGuard guard(window_);
    DialAnswer answer;
    dialTab_.FocusCallee();
    // A caller the person trusted dials without the question.
    if (program && IsTrusted(handed.caller)) {
        if (!guard.Run([&] { answer.outcome = dialTab_.PlaceCall(); })) return;
    } else {
        DialAsker asker;
        asker.from = DialAsker::From::kLink;
        if (program) {
            const Caller& c = handed.caller;
            asker.from = DialAsker::From::kProgram;
            asker.offerTrust = c.known();
            asker.program = !c.known() ? Gbk("（无法识别的程序）")
                                       : Gbk("“") + Utf8ToGbkLossy(c.name) + Gbk("”（") +
                                             Utf8ToGbkLossy(c.executable) + Gbk("）");
        }
        if (!guard.Run([&] { answer = dialTab_.ConfirmCall(asker); })) return;
        if (answer.trust) Trust(handed.caller);
    }
    confirming_ = false;
    answering_.clear();
    // exchange empties answer_ before calling it, so done runs at most once; if CallPlaced already
    // answered, answer_ is empty here.
    if (answer_) std::exchange(answer_, {})(answer.outcome); // declined, or nothing went out
    QuestionClosed();
}

void HandOver::CallPlaced(const Text& callee, DialOutcome outcome) {
    // Matched by number, so a different call placed meanwhile does not answer the program.
    if (answer_ && callee == answering_) std::exchange(answer_, {})(outcome);
}

void HandOver::QuestionClosed() {
    if (waiting_.empty() || Busy()) return;
    // After the handler that answered has returned.
    QTimer::singleShot(0, window_, [this] {
        // Checked again: a question may have opened before the timer fired.
        if (waiting_.empty() || Busy()) return;
        Handed next = std::move(waiting_.front());
        // Oldest first.
        waiting_.erase(waiting_.begin());
        Take(std::move(next));
    });
}

} // namespace zv
