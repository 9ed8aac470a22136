// Every portal operation under every fault of the stand-in: the outcome its rules name, no
// crash, a usable window afterwards, and the local files untouched. Prints the matrix.
#include "gui/windows/forwardedit.h"
#include "portal/operations.h"
#include "store/phonebook.h"
#include "tests/support/files.h"
#include "tests/support/signed_in.h"

#include <fstream>
#include <sstream>

using namespace zv;
using zvdev::Fault;
using zvtest::ReadFile;

namespace {

struct Case {
    const char* operation;
    const char* path; // the endpoint the fault is set on
    bool needsSignIn;
    // Runs the operation and says whether the outcome is the one the rules name.
    std::function<bool(zvtest::WindowTest&, MainWindow*, zvtest::FakePlatform&, zvdev::DevPortal&,
                       Fault)>
        run;
    // The same request made by the core alone, saying how it ended.
    std::function<RequestEnd(const Text& host)> cause;
};

// How each fault shows in the request's outcome. The other faults answer whole replies that
// the operation's own judgement refuses.
RequestEnd CauseOf(Fault f) {
    switch (f) {
    case Fault::Refuse:
        return RequestEnd::Unreachable;
    case Fault::Stall:
    case Fault::Trickle:
        return RequestEnd::TimedOut;
    case Fault::Cut:
    case Fault::NotHttp:
        return RequestEnd::Cut;
    case Fault::Huge:
        return RequestEnd::TooLarge;
    default:
        return RequestEnd::Completed;
    }
}

const Fault kFaults[] = {Fault::Refuse,  Fault::Stall,     Fault::Cut,
                         Fault::NotUtf8, Fault::NotGb2312, Fault::Huge,
                         Fault::NotHttp, Fault::Trickle,   Fault::None /* session expired */};

const char* ColumnName(Fault f) {
    return f == Fault::None ? "expired" : zvdev::FaultName(f);
}

bool OneBox(const zvtest::FakePlatform& p, const std::string& text, int style) {
    return p.boxes.size() == 1 && p.boxes[0].text == Gbk(text) && p.boxes[0].style == style;
}

struct Box {
    std::string text; // UTF-8
    int style;
};
bool BoxesAre(const zvtest::FakePlatform& p, const std::vector<Box>& want) {
    if (p.boxes.size() != want.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
        if (p.boxes[i].text != Gbk(want[i].text) || p.boxes[i].style != want[i].style) return false;
    return true;
}

// The line under a failure message: which kind of failure the fault is. An expired sign-in
// answers the sign-in page, which the sign-in itself takes as a refusal.
std::string Reason(Fault f) {
    switch (f) {
    case Fault::Refuse:
        return "\n原因：无法连接到服务器";
    case Fault::Stall:
    case Fault::Trickle:
        return "\n原因：服务器响应超时";
    case Fault::None:
        return "\n原因：服务器拒绝了该操作";
    default:
        return "\n原因：服务器返回的页面不完整或已损坏";
    }
}

const Box kLapsed{"登录已超时，请重新登录", 48};
Box RefreshFailed(Fault f) {
    return {"刷新失败，未能读取帐户信息" + Reason(f), 48};
}

// After a lapsed sign-in the login window is open with the account that signed in; it is
// closed again here, as by a person who cancels it.
bool LoginReopened(MainWindow* m) {
    zvtest::WaitFor([m] { return m->loginWindow() != nullptr; }, 1000);
    LoginWindow* login = m->loginWindow();
    if (!login) return false;
    const bool filled = login->编辑框_用户->text() == QStringLiteral("95013825");
    login->close();
    return filled;
}

// An expired sign-in: the one message, and the login window.
bool Lapsed(MainWindow* m, const zvtest::FakePlatform& p) {
    return BoxesAre(p, {kLapsed}) && LoginReopened(m);
}

std::vector<QString> ListTexts(QListWidget* l) {
    std::vector<QString> out;
    for (int i = 0; i < l->count(); ++i)
        out.push_back(l->item(i)->text());
    return out;
}

std::vector<QString> PortalNumbers(const zvdev::DevPortal& portal) {
    std::vector<QString> out;
    for (const auto& f : portal.account().forwards)
        out.push_back(QString::fromStdString(f.number));
    return out;
}

// The list shows what the portal holds, or, when the refresh could not read the portal (an
// expired sign-in among them), what it showed before.
bool ListFollowsPortal(MainWindow* m, const zvdev::DevPortal& portal,
                       const std::vector<QString>& before) {
    const auto shown = ListTexts(m->settingsTab->列表框_转接号码);
    return shown == PortalNumbers(portal) || shown == before;
}

// A reply with characters GB2312 or GBK lacks still reads, and the marker in it counts.
bool ConvertsToGbk(Fault f) {
    return f == Fault::NotGb2312;
}

// A request that reached the portal and came back damaged (stalled, cut, no HTTP reply,
// trickling past the deadline, too large, not convertible) may have done what it asked: its
// outcome is unknown. A portal never reached and a whole reply without the marker are
// refusals; the sign-in page of an expired sign-in says that the sign-in lapsed.
bool Damaged(Fault f) {
    return f == Fault::Stall || f == Fault::Cut || f == Fault::Huge || f == Fault::NotUtf8 ||
           f == Fault::NotHttp || f == Fault::Trickle;
}

// The box of an operation whose outcome is unknown.
bool UnknownBox(const zvtest::FakePlatform& p, const char* text) {
    return OneBox(p, text, 48) && p.boxes[0].title == Gbk("结果未知");
}

// A forwarding change says what happened, judged by the list read afresh: done, or failed and
// why; an expired sign-in says that instead.
bool ChangeTold(MainWindow* m, const zvtest::FakePlatform& p, Fault f, const std::string& action,
                bool done, std::vector<Box> before = {}) {
    if (f == Fault::None) {
        before.push_back(kLapsed);
        return BoxesAre(p, before) && LoginReopened(m);
    }
    before.push_back(done ? Box{action + "成功！", 64} : Box{action + "失败！" + Reason(f), 48});
    return BoxesAre(p, before);
}

// Moves the second number to the top or one place up.
auto MoveSecond(bool toTop) {
    return [toTop](auto&, MainWindow* m, auto& p, auto& portal, Fault f) {
        const auto before = ListTexts(m->settingsTab->列表框_转接号码);
        m->settingsTab->列表框_转接号码->setCurrentRow(1);
        m->settingsTab->MoveSelected(toTop);
        const bool moved = PortalNumbers(portal).front() == QStringLiteral("057187654321");
        return ChangeTold(m, p, f, toTop ? "置顶" : "上移", moved) &&
               ListFollowsPortal(m, portal, before);
    };
}

std::vector<Case> Cases() {
    return {
        {"sign-in", "/views/customer.mvc?method=login", false,
         [](auto&, MainWindow* m, auto& p, auto& portal, Fault f) {
             LoginWindow* login = m->loginWindow();
             login->编辑框_用户->setText(QStringLiteral("95013825"));
             login->编辑框_密码->setText(QStringLiteral("zorvane8"));
             login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
             login->SignIn();
             // A page with a character GB2312 lacks reads all the same: the marker is there.
             if (ConvertsToGbk(f)) return p.boxes.empty() && m->signedIn();
             return OneBox(p, "登陆失败,请检查输入是否全部正确!" + Reason(f), 112) &&
                    !m->signedIn() && login->按钮_登录->isEnabled() &&
                    login->编辑框_验证码->text().isEmpty();
         },
         [](const Text& host) { return PostLogin(host, "95013825", "zorvane8", "0000").end; }},
        {"refresh", "/views/myzorvane/main.jsp", true,
         [](auto&, MainWindow* m, auto& p, auto&, Fault f) {
             QLabel* balance = m->findChild<QLabel*>(U("标签_余额"));
             const QString before = balance->text();
             QTest::mouseClick(m->dialTab->按钮_刷新, Qt::LeftButton);
             // A page that reads but holds none of the account's markers shows the failure
             // texts in the labels.
             if (ConvertsToGbk(f)) return p.boxes.empty() && balance->text() == U("失败 元");
             const bool told = f == Fault::None ? Lapsed(m, p) : BoxesAre(p, {RefreshFailed(f)});
             return told && balance->text() == before;
         },
         [](const Text& host) { return ReadAccountOverview(host).mainPageEnd; }},
        {"call", "/views/contact.mvc?method=conference", true,
         [](auto&, MainWindow* m, auto& p, auto&, Fault f) {
             m->dialTab->编辑框_被叫号码->setText(QStringLiteral("13900001111"));
             m->dialTab->PlaceCall();
             if (ConvertsToGbk(f)) return OneBox(p, "拨打成功，请等待接听电话！", 64);
             if (f == Fault::None) return Lapsed(m, p);
             return Damaged(f) ? UnknownBox(p, "拨打结果未知，请勿重复拨打，请稍候留意来电")
                               : OneBox(p, "拨打失败，请检查！" + Reason(f), 16);
         },
         [](const Text& host) {
             return PlaceCallRequest(host, "20460", "13812345678", "13900001111").end;
         }},
        {"add number", "/views/phoneno.mvc?method=save", true,
         [](auto&, MainWindow* m, auto& p, auto& portal, Fault f) {
             m->settingsTab->编辑框_转接号码->setText(QStringLiteral("13900002222"));
             m->settingsTab->AddForwarding();
             if (f == Fault::None) return Lapsed(m, p);
             bool held = false;
             for (const auto& n : PortalNumbers(portal))
                 held = held || n == QStringLiteral("13900002222");
             const bool shown =
                 ListTexts(m->settingsTab->列表框_转接号码).size() == PortalNumbers(portal).size();
             return (held && shown) ? OneBox(p, "添加成功！", 64)
                                    : OneBox(p, "添加失败！" + Reason(f), 48);
         },
         [](const Text& host) { return AddForwardingNumber(host, "13900002222", "").end; }},
        {"edit number", "/views/phoneno.mvc?method=update", true,
         [](auto&, MainWindow* m, auto& p, auto& portal, Fault f) {
             const auto before = ListTexts(m->settingsTab->列表框_转接号码);
             m->settingsTab->列表框_转接号码->setCurrentRow(0);
             QPointer<ForwardEditWindow> w = m->settingsTab->EditSelected();
             w->编辑框_转接号码->setText(QStringLiteral("13912345678"));
             w->Confirm();
             const bool done = PortalNumbers(portal).front() == QStringLiteral("13912345678");
             // Done (or lapsed): the window goes; not done: it stays with what was typed.
             zvtest::WaitFor([&] { return w.isNull(); }, done || f == Fault::None ? 5000 : 50);
             const bool stays = !done && f != Fault::None;
             const bool kept =
                 stays ? !w.isNull() && w->编辑框_转接号码->text() == QStringLiteral("13912345678")
                       : w.isNull();
             if (w) w->close();
             return kept && ChangeTold(m, p, f, "修改", done) &&
                    ListFollowsPortal(m, portal, before);
         },
         [](const Text& host) {
             return UpdateForwardingNumber(host, "101", "13912345678", "").end;
         }},
        {"number to top", "/views/phoneno.mvc?method=order", true, MoveSecond(true),
         [](const Text& host) { return MoveForwardingNumber(host, "102", true).end; }},
        {"number up", "/views/phoneno.mvc?method=order", true, MoveSecond(false),
         [](const Text& host) { return MoveForwardingNumber(host, "102", false).end; }},
        {"delete number", "//views/phoneno.mvc?method=removeAll", true,
         [](auto&, MainWindow* m, auto& p, auto& portal, Fault f) {
             const auto before = ListTexts(m->settingsTab->列表框_转接号码);
             m->settingsTab->列表框_转接号码->setCurrentRow(0);
             p.answers = {kYes};
             m->settingsTab->DeleteSelected();
             const Box question{"确定删除号码:13812345678吗?", 100};
             const bool deleted = PortalNumbers(portal).front() != QStringLiteral("13812345678");
             return ChangeTold(m, p, f, "删除", deleted, {question}) &&
                    ListFollowsPortal(m, portal, before);
         },
         [](const Text& host) { return RemoveForwardingNumber(host, "101").end; }},
        {"options", "/views/customer.mvc?method=setting", true,
         [](auto&, MainWindow* m, auto& p, auto&, Fault f) {
             m->settingsTab->SubmitOptions();
             if (ConvertsToGbk(f)) return OneBox(p, "设置成功！", 64);
             if (f == Fault::None) return Lapsed(m, p);
             return Damaged(f) ? UnknownBox(p, "设置结果未知，请勿重复提交，刷新后查看")
                               : OneBox(p, "设置失败！" + Reason(f), 80);
         },
         [](const Text& host) {
             return SubmitOptions(host, "20460", {1, 1, 1, 1, 1, 1, 1}).end;
         }},
        {"blacklist", "/views/blackNo.mvc?method=save", true,
         [](auto&, MainWindow* m, auto& p, auto&, Fault f) {
             m->settingsTab->编辑框_开始字冠->setText(QStringLiteral("0571"));
             m->settingsTab->编辑框_结束字冠->setText(QStringLiteral("0572"));
             m->settingsTab->AddBlacklist();
             if (f == Fault::None) return Lapsed(m, p);
             return ConvertsToGbk(f) ? OneBox(p, "新增黑名单成功！", 64)
                                     : OneBox(p, "新增黑名单失败！" + Reason(f), 16);
         },
         [](const Text& host) { return AddBlacklistRange(host, 1, "0571", "0572", "").end; }},
        {"password", "/views/customer.mvc?method=changePassword", true,
         [](auto&, MainWindow* m, auto& p, auto&, Fault f) {
             m->settingsTab->编辑框_旧密码->setText(QStringLiteral("zorvane8"));
             m->settingsTab->编辑框_新密码->setText(QStringLiteral("new1"));
             m->settingsTab->编辑框_确认新密码->setText(QStringLiteral("new1"));
             m->settingsTab->ChangePasswordClicked();
             if (ConvertsToGbk(f)) return OneBox(p, "密码修改成功", 64);
             if (f == Fault::None) return Lapsed(m, p);
             return Damaged(f)
                        ? UnknownBox(p, "密码修改结果未知，请勿重复修改，请先用新密码重新登陆试试")
                        : OneBox(p, "密码修改失败" + Reason(f), 112);
         },
         [](const Text& host) { return ChangePassword(host, "20460", "x", "y", "y").end; }},
    };
}

class FaultMatrix : public zvtest::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A stalled reply is given up quickly here, and a trickle, a line or a byte every
        // 20 ms, at a deadline as short.
        RequestLimits().stallTimeoutMs = 400;
        RequestLimits().overallTimeoutMs = 400;
        portal.SetTrickleMs(20);
        WriteProfileValue(Proc().settingsPath, "about", "ver", "1.0");
        PhoneBook(Proc().phoneBookPath).Store(Gbk("张三"), "13800000000", "10001");
    }
    void TearDown() override {
        RequestLimits() = WebRequestLimits{};
        WindowTest::TearDown();
    }
};

TEST_F(FaultMatrix, EveryOperationUnderEveryFault) {
    std::ostringstream table;
    table << "\n" << std::left;
    table.width(16);
    table << "operation";
    for (Fault f : kFaults) {
        table.width(11);
        table << ColumnName(f);
    }
    table << "\n";
    int held = 0, total = 0;
    for (const Case& c : Cases()) {
        table.width(16);
        table << c.operation;
        for (Fault f : kFaults) {
            // A fresh portal state and window for every case.
            portal.EditAccount([](zvdev::Account& a) {
                a = zvdev::Account{};
                a.forwards = {{"13812345678", "手机", 101}, {"057187654321", "办公室", 102}};
                a.nextForwardId = 103;
            });
            ClearCookies();
            platform.boxes.clear();
            platform.answers.clear();
            auto* m = new MainWindow(platform, {QStringLiteral("zorvane")},
                                     MainWindow::Build::LoginFirst);
            m->Start();
            m->show();
            if (c.needsSignIn) {
                LoginWindow* login = m->loginWindow();
                login->编辑框_用户->setText(QStringLiteral("95013825"));
                login->编辑框_密码->setText(QStringLiteral("zorvane8"));
                login->编辑框_验证码->setText(QString::fromStdString(portal.lastCaptcha()));
                login->SignIn();
                zvtest::WaitFor([&] { return m->loginWindow() == nullptr; });
            }
            // The sign-in itself writes the remembered account; the operation must write nothing.
            const std::string configBefore = ReadFile(Proc().settingsPath);
            const std::string bookBefore = ReadFile(Proc().phoneBookPath);
            if (f == Fault::None)
                portal.ExpireSessions();
            else
                portal.SetFault(f == Fault::Refuse ? "" : c.path, f);
            bool ok = c.run(*this, m, platform, portal, f);
            const RequestEnd cause = c.cause(portal.host());
            EXPECT_EQ(RequestEndName(cause), std::string(RequestEndName(CauseOf(f))))
                << c.operation << " under " << ColumnName(f);
            ok = ok && cause == CauseOf(f);
            portal.ClearFaults();
            // Usable afterwards: nothing modal left behind, and the main window takes a refresh.
            zvtest::WaitFor(
                [m] { return QApplication::activeModalWidget() == nullptr || !m->signedIn(); },
                1000);
            ok = ok && (!m->signedIn() || QApplication::activeModalWidget() == nullptr) &&
                 m->isEnabled();
            // A sign-in that succeeded remembers the account, as any sign-in does.
            const bool signedInHere = !c.needsSignIn && m->signedIn();
            ok = ok && (ReadFile(Proc().settingsPath) == configBefore || signedInHere) &&
                 ReadFile(Proc().phoneBookPath) == bookBefore;
            EXPECT_TRUE(ok) << c.operation << " under " << ColumnName(f);
            held += ok;
            ++total;
            table.width(11);
            table << (ok ? "held" : "FAILED");
            QList<QPointer<QWidget>> windows;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!w->parent()) windows.append(w);
            for (const auto& w : windows)
                delete w.data();
            QCoreApplication::processEvents();
        }
        table << "\n";
    }
    table << held << " of " << total << " cases held\n";
    std::cout << table.str();
    std::ofstream("fault-matrix.txt") << table.str(); // the test command prints it
    EXPECT_EQ(held, total);
}

} // namespace
