#include "devportal/devportal.h"

#include "devportal/images.h"
#include "devportal/pages.h"
#include "devportal/wire.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <random>
#include <strings.h>
#include <sys/socket.h>
#include <thread>

namespace zvdev {

namespace {

using Clock = std::chrono::steady_clock;

const char* const kCookieName = "JSESSIONID";

// Session ids are 32 uppercase hex digits; callers hold mu, since rng is shared.
std::string RandomToken(std::mt19937_64& rng) {
    static const char hex[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 32; ++i)
        s += hex[rng() % 16];
    return s;
}

// Splits the header on ';', strips leading blanks and returns the value of the first part that
// begins with name=, or an empty string when none does. "a=1; JSESSIONID=AB" gives "AB".
std::string CookieValue(const std::string& header, const std::string& name) {
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find(';', pos);
        if (end == std::string::npos) end = header.size();
        std::string part = header.substr(pos, end - pos);
        while (!part.empty() && part.front() == ' ')
            part.erase(0, 1);
        // Comparing against name plus "=" keeps a cookie whose name only begins with name, such as
        // JSESSIONID2, from matching.
        if (part.compare(0, name.size() + 1, name + "=") == 0) return part.substr(name.size() + 1);
        pos = end + 1;
    }
    return "";
}

// Returns the first value under name; present tells a missing field from an empty one.
std::string Param(const std::vector<std::pair<std::string, std::string>>& form,
                  const std::string& name, bool* present = nullptr) {
    for (const auto& [k, v] : form)
        if (k == name) {
            if (present) *present = true;
            return v;
        }
    if (present) *present = false;
    return "";
}

// The connection the worker thread serves, numbered in the order the connections came.
thread_local int servedConnection = 0;

// The library's worker pool, with each connection numbered as it is handed over.
class NumberingQueue : public httplib::TaskQueue {
  public:
    explicit NumberingQueue(std::atomic<int>& counter)
        : counter_(counter), pool_(CPPHTTPLIB_THREAD_POOL_COUNT) {}
    // The number is drawn when the connection is queued, not when a worker picks it up, so the
    // numbering follows arrival order even when the pool is busy.
    void enqueue(std::function<void()> fn) override {
        const int number = ++counter_;
        pool_.enqueue([fn = std::move(fn), number] {
            servedConnection = number;
            fn();
        });
    }
    void shutdown() override { pool_.shutdown(); }

  private:
    std::atomic<int>& counter_;
    httplib::ThreadPool pool_;
};

// The head of a reply the stand-in writes itself, ending the connection after it.
std::string RawHead(const httplib::Response& res, const std::string& type, size_t length) {
    const int status = res.status > 0 ? res.status : 200; // the library's own default
    // Only 302 and 404 get their own reason phrase; every other status is sent with "OK".
    const char* reason = status == 302 ? "Found" : status == 404 ? "Not Found" : "OK";
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    // Headers already set on res, such as Set-Cookie or Location, are carried into the raw head.
    for (const auto& [name, value] : res.headers)
        head += name + ": " + value + "\r\n";
    head += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(length) +
            "\r\nConnection: close\r\n\r\n";
    return head;
}

// True only for a non-empty run of ASCII digits: signs, blanks and an empty string are refused.
bool IsDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

// Matches names case-insensitively and returns the first match, or an empty string.
std::string LoggedRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return "";
}

struct DevPortal::Impl {
    Options options;
    // Guards account, sessions, lastCaptcha, log, faults, idleSeconds, rng and refusing; the
    // atomics below are read without it.
    mutable std::mutex mu;
    Account account;
    struct Session {
        std::string captcha;
        bool signedIn = false;
        Clock::time_point lastSeen = Clock::now();
    };
    std::map<std::string, Session> sessions;
    std::string lastCaptcha;
    std::vector<LoggedRequest> log;
    // Newest first, since SetFault inserts at the front, so the latest prefix that matches wins.
    std::vector<std::pair<std::string, Fault>> faults;
    int idleSeconds = 30 * 60;
    std::mt19937_64 rng{std::random_device{}()};

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<int> connections{0};
    std::atomic<int> trickleMs{1000};
    // True while Refuse is in effect and nothing listens on port.
    bool refusing = false;

    // With faults [("/views", Slow), ("/", Cut)], target "/views/x" gets Slow and "/qarlo" gets
    // Cut.
    Fault FaultFor(const std::string& target) const {
        for (const auto& [prefix, f] : faults)
            if (target.compare(0, prefix.size(), prefix) == 0) return f;
        return Fault::None;
    }

    // A wanted port of 0 takes any free port; any other number binds exactly that port or fails.
    bool Listen(int wanted) {
        auto svr = std::make_unique<httplib::Server>();
        svr->set_read_timeout(5, 0);
        // At most 20 requests ride on one kept connection, and a read waits at most 5 s.
        svr->set_keep_alive_max_count(20);
        // The head and the body of a reply are two writes: on a kept connection, whose peer
        // acknowledges late, Nagle's rule would hold the body back for that.
        svr->set_tcp_nodelay(true);
        // Each server built here counts into the same connections counter, so numbering continues
        // across a relisten.
        svr->new_task_queue = [this] { return new NumberingQueue(connections); };
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            Handle(req, res);
        };
        // The ".*" pattern hands every path to Handle; Route does the real dispatch.
        svr->Get(".*", handler);
        svr->Post(".*", handler);
        int bound = wanted;
        if (wanted == 0) {
            bound = svr->bind_to_any_port("127.0.0.1");
        } else if (!svr->bind_to_port("127.0.0.1", wanted)) {
            bound = -1;
        }
        if (bound <= 0) return false;
        // Remembered so ClearFaults can listen again on the same port.
        port = bound;
        server = std::move(svr);
        httplib::Server* s = server.get();
        thread = std::thread([s] { s->listen_after_bind(); });
        // Start returns only once the server accepts, so a client may connect right after it.
        while (!s->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }

    void Unlisten() {
        if (!server) return;
        server->stop();
        EndAcceptedConnections(port);
        // The thread is joined before the server is destroyed, because the thread holds a raw
        // pointer to it.
        if (thread.joinable()) thread.join();
        server.reset();
    }

    // Must be called with mu held: the session of the request, made if it has none.
    Session& SessionOf(const httplib::Request& req, httplib::Response& res, std::string& id) {
        id = CookieValue(req.get_header_value("Cookie"), kCookieName);
        auto it = sessions.find(id);
        // Only signed-in sessions expire. With idleSeconds 1800, one last seen 1801 s ago is
        // erased and replaced by a fresh, signed-out session, so the next page is the login page.
        if (it != sessions.end() && it->second.signedIn &&
            Clock::now() - it->second.lastSeen > std::chrono::seconds(idleSeconds)) {
            sessions.erase(it);
            it = sessions.end();
        }
        if (it == sessions.end()) {
            id = RandomToken(rng);
            it = sessions.emplace(id, Session{}).first;
            // Path=/ makes the client send the cookie on every path of the portal.
            res.set_header("Set-Cookie", std::string(kCookieName) + "=" + id + "; Path=/");
        }
        it->second.lastSeen = Clock::now();
        return it->second;
    }

    int ForwardIndex(const std::string& id) const {
        for (size_t i = 0; i < account.forwards.size(); ++i)
            if (std::to_string(account.forwards[i].id) == id) return static_cast<int>(i);
        return -1;
    }

    // Must be called with mu held. Returns the UTF-8 page to answer.
    std::string Route(const httplib::Request& req, httplib::Response& res, Session& s,
                      bool& image) {
        const std::string& target = req.target;
        const std::string path = target.substr(0, target.find('?'));
        const auto q = target.find('?');
        // The method comes from the query string and the form from the body, whatever the request
        // method.
        const auto query = ParseForm(q == std::string::npos ? "" : target.substr(q + 1));
        const std::string method = Param(query, "method");
        const auto form = ParseForm(req.body);
        const bool post = req.method == "POST";
        image = false;

        // Every fetch draws four new digits and replaces the session's captcha, so only the latest
        // image of a session is valid; lastCaptcha and onCaptcha let a test read the answer.
        if (path == "/captcha.jpg") {
            std::string digits;
            for (int i = 0; i < 4; ++i)
                digits += static_cast<char>('0' + rng() % 10);
            s.captcha = digits;
            lastCaptcha = digits;
            if (options.onCaptcha) options.onCaptcha(digits);
            image = true;
            res.set_header("Cache-Control", "no-store");
            return CaptchaJpeg(digits, static_cast<unsigned>(rng()));
        }
        if (path == "/qarlo/gonggao.png") {
            image = true;
            return BannerPng();
        }
        if (path == "/")
            return Page("Zorvane 一号通", "<h1>Zorvane 一号通</h1><p>一个号码，随处接听。</p>");
        if (path == "/qarlo/pay.html") return Page("充值", "<h1>帐户充值</h1>");
        if (path == "/qarlo/No.html") return Page("选号", "<h1>号码选择</h1>");
        if (path == "/qarlo/reg.html") return Page("注册", "<h1>新用户注册</h1>");
        if (path == "/qarlo/gonggao.html")
            return Page("公告", "<h1>系统公告</h1><p>Zorvane 客户端新版本发布。</p>");

        // Login needs a captcha fetched earlier in the same session, and account number, password
        // and captcha must all match exactly.
        if (path == "/views/customer.mvc" && method == "login" && post) {
            const bool ok = !s.captcha.empty() && Param(form, "j_username") == account.number &&
                            Param(form, "j_password") == account.password &&
                            Param(form, "j_captcha_response") == s.captcha;
            // Cleared on failure too, so a second attempt needs a new image.
            s.captcha.clear(); // a captcha answers one attempt
            if (!ok) return LoginPage("登录失败：帐号、密码或验证码错误");
            s.signedIn = true;
            // With loginRedirect the answer is a 302 to the account page with an empty body;
            // without it, the welcome page comes directly.
            if (options.loginRedirect) {
                res.status = 302;
                res.set_header("Location", "/views/customer.mvc?method=show");
                return "";
            }
            return Page("我的Zorvane",
                        "<h2>帐户资料管理</h2>\r\n<p>欢迎您，" + HtmlEscape(account.name) +
                            "</p>\r\n<a href=\"/views/myzorvane/main.jsp\">进入</a>");
        }
        // Any other path asked for before sign-in gets the login page with status 200, not a
        // redirect.
        if (!s.signedIn) return LoginPage("");

        if (path == "/views/myzorvane/main.jsp") return MainPage(account);
        if (path == "/views/customer.mvc" && method == "show") {
            return Page("帐户资料", "<h2>帐户资料管理</h2><p>" + HtmlEscape(account.name) + " (" +
                                        account.number + ")</p>");
        }
        if (path == "/views/phoneno.mvc" && method == "index") return ForwardingPage(account);
        // The remaining routes change state, so they answer only POST.
        if (!post) return ResultPage("不支持的请求");

        if (path == "/views/phoneno.mvc" && method == "save") {
            const std::string number = Param(form, "phoneno");
            // The limit of four is checked before the number's format; save does not refuse a
            // number already present, unlike update.
            if (account.forwards.size() >= 4)
                return ResultPage("保存失败：最多只能设置4个转接号码");
            if (!IsDigits(number)) return ResultPage("保存失败：号码格式错误");
            account.forwards.push_back(
                Forward{number, Param(form, "memo"), account.nextForwardId++});
            return ResultPage("保存成功");
        }
        if (path == "/views/phoneno.mvc" && method == "update") {
            const int i = ForwardIndex(Param(form, "id"));
            const std::string number = Param(form, "phoneno");
            if (i < 0 || !IsDigits(number)) return ResultPage("修改失败");
            // Refuses a number held by another entry; keeping an entry's own number is allowed.
            for (const Forward& f : account.forwards)
                if (f.number == number && f.id != account.forwards[static_cast<size_t>(i)].id)
                    return ResultPage("修改失败：号码已存在");
            account.forwards[static_cast<size_t>(i)].number = number;
            account.forwards[static_cast<size_t>(i)].memo = Param(form, "memo");
            return ResultPage("修改成功");
        }
        if (path == "/views/phoneno.mvc" && method == "order") {
            const int i = ForwardIndex(Param(form, "id"));
            const std::string action = Param(form, "action");
            // With [A, B, C], "top" on C gives [C, A, B] and "up" on C gives [A, C, B]; on the
            // first entry both succeed without change.
            if (i < 0 || (action != "top" && action != "up")) return ResultPage("排序失败");
            auto& f = account.forwards;
            if (action == "top" && i > 0) {
                Forward moved = f[static_cast<size_t>(i)];
                f.erase(f.begin() + i);
                f.insert(f.begin(), moved);
            } else if (action == "up" && i > 0) {
                std::swap(f[static_cast<size_t>(i)], f[static_cast<size_t>(i - 1)]);
            }
            return ResultPage("排序成功");
        }
        if (path == "//views/phoneno.mvc" && method == "removeAll") {
            const int i = ForwardIndex(Param(form, "id"));
            // Erases only the one entry whose id matches.
            if (i < 0) return ResultPage("删除失败");
            account.forwards.erase(account.forwards.begin() + i);
            return ResultPage("删除成功");
        }
        // All seven fields must be present, digits and in range, and none is stored until all are
        // checked. ringId=5 fails and leaves transType untouched.
        if (path == "/views/customer.mvc" && method == "setting") {
            if (Param(form, "id") != account.customerId) return ResultPage("设置失败");
            struct Field {
                const char* name;
                int* target;
                int lo, hi;
            } fields[] = {{"transType", &account.transType, 1, 2},
                          {"transCallerType", &account.transCallerType, 0, 1},
                          {"ringType", &account.ringType, 0, 1},
                          {"ringMode", &account.ringMode, 0, 1},
                          {"forbidFlag", &account.forbidFlag, 0, 1},
                          {"isMsg", &account.isMsg, 0, 1},
                          {"ringId", &account.ringId, 1, 4}};
            int values[7];
            for (int k = 0; k < 7; ++k) {
                const std::string v = Param(form, fields[k].name);
                if (!IsDigits(v)) return ResultPage("设置失败：参数错误");
                values[k] = std::stoi(v);
                if (values[k] < fields[k].lo || values[k] > fields[k].hi)
                    return ResultPage("设置失败：参数错误");
            }
            for (int k = 0; k < 7; ++k)
                *fields[k].target = values[k];
            return ResultPage("设置基本参数成功");
        }
        if (path == "/views/blackNo.mvc" && method == "save") {
            const std::string type = Param(form, "type");
            // Start and end must be non-empty but are not checked to be digits.
            if (type != "1" && type != "2" && type != "3") return ResultPage("新增对象失败");
            const std::string st = Param(form, "starttele"), en = Param(form, "endtele");
            if (st.empty() || en.empty()) return ResultPage("新增对象失败");
            account.blacklist.push_back(Blacklisted{std::stoi(type), st, en, Param(form, "memo")});
            return ResultPage("新增对象成功");
        }
        if (path == "/views/customer.mvc" && method == "changePassword") {
            const std::string np = Param(form, "newPassword");
            // The account id and the old password are checked before the new password is compared
            // with its repeat.
            if (Param(form, "id") != account.customerId ||
                Param(form, "oldPassword") != account.password)
                return ResultPage("修改密码失败：原密码错误");
            if (np.empty() || np != Param(form, "renewPassword"))
                return ResultPage("修改密码失败：两次密码不一致");
            account.password = np;
            return ResultPage("修改密码成功");
        }
        if (path == "/views/contact.mvc" && method == "conference") {
            const std::string caller = Param(form, "compere"), callee = Param(form, "joins");
            bool known = false;
            // The calling number must be one of the account's forwarding numbers; the call is only
            // recorded in calls.
            for (const Forward& f : account.forwards)
                known = known || f.number == caller;
            // The portal dials digits, "-", "*" and "#" only: blanks, "+" and brackets are refused.
            const bool dialable =
                !callee.empty() && callee.find_first_not_of("0123456789-*#") == std::string::npos;
            if (Param(form, "customerId") != account.customerId || !known || !dialable)
                return ResultPage("呼叫失败");
            account.calls.push_back(Call{caller, callee});
            return ResultPage("呼叫已发起，请等待电话接通");
        }
        // Reached only by POSTs to paths no route matched.
        res.status = 404;
        return ResultPage("页面不存在");
    }

    void Handle(const httplib::Request& req, httplib::Response& res) {
        Fault fault;
        std::string body;
        // Logging, routing and the onRequest hook run under one lock, so the hook sees the account
        // right after this request changed it; delivery runs unlocked, so slow faults do not block
        // other requests.
        bool image = false;
        {
            std::lock_guard<std::mutex> lock(mu);
            LoggedRequest entry;
            entry.method = req.method;
            entry.target = req.target;
            entry.version = req.version;
            for (const auto& [k, v] : req.headers)
                entry.headers.emplace_back(k, v);
            entry.body = req.body;
            // Records the cookie the request carried, before SessionOf may replace a missing or
            // expired one.
            entry.cookie = CookieValue(req.get_header_value("Cookie"), kCookieName);
            entry.connection = servedConnection;
            log.push_back(std::move(entry));
            fault = FaultFor(req.target);
            std::string id;
            Session& s = SessionOf(req, res, id);
            body = AlterPage(Route(req, res, s, image), fault);
            if (options.onRequest) options.onRequest(log.back(), account);
        }
        // ".png" anywhere in the target selects PNG; every other image is JPEG.
        const std::string type =
            image ? (req.target.find(".png") != std::string::npos ? "image/png" : "image/jpeg")
                  : "text/html;charset=UTF-8";
        switch (fault) {
        case Fault::None:
        case Fault::Refuse:
        // These faults deliver normally; any change AlterPage made is already in body.
        case Fault::AlterBalance:
        case Fault::AlterRows:
        case Fault::AlterOptions:
            res.set_content(body, type);
            return;
        case Fault::NotUtf8:
            // The routed page is replaced by this fixed one, which carries the same success
            // markers the routes answer with.
            body = Page("Zorvane", "<p>\xB5\xC7\xC2\xBD \xFF\xFE 帐户资料管理 请等待电话接通 "
                                   "设置基本参数成功 新增对象成功 修改密码成功</p>");
            res.set_content(body, type);
            return;
        case Fault::NotGb2312:
            // 們 is in GBK but not in GB2312, the emoji in neither; the markers stand beside them.
            body = Page("Zorvane",
                        "<p>們\xF0\x9F\x98\x80 帐户资料管理 请等待电话接通 设置基本参数成功 "
                        "新增对象成功 修改密码成功</p>");
            res.set_content(body, type);
            return;
        // 16 MiB plus 4 KiB of 'x' in 64 KiB blocks, so the last write at offset 16777216 is 4096
        // bytes; returning false once stopping is set ends the reply early.
        case Fault::Huge: {
            const size_t size = (16u << 20) + 4096;
            res.set_content_provider(
                size, type, [size, this](size_t offset, size_t, httplib::DataSink& sink) {
                    static const std::string block(65536, 'x');
                    if (stopping) return false;
                    sink.write(block.data(), std::min(block.size(), size - offset));
                    return true;
                });
            return;
        }
        case Fault::Cut: {
            auto shared = std::make_shared<std::string>(body);
            // Declares twice the length plus 10 but sends half: a 1000-byte body is announced as
            // 2010 bytes, 500 are sent, and the next call, at offset 500, returns false.
            res.set_content_provider(body.size() * 2 + 10, type,
                                     [shared](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset > 0) return false; // drop the connection
                                         sink.write(shared->data(), shared->size() / 2);
                                         return true;
                                     });
            return;
        }
        case Fault::Slow: {
            auto shared = std::make_shared<std::string>(body);
            const size_t chunk = static_cast<size_t>(options.slowChunk);
            const int delay = options.slowDelayMs;
            // Each call sleeps delay and writes up to chunk bytes from offset: 1000 bytes, chunk
            // 300 and delay 200 give writes of 300, 300, 300 and 100 over about 800 ms.
            res.set_content_provider(
                body.size(), type,
                [shared, chunk, delay, this](size_t offset, size_t, httplib::DataSink& sink) {
                    if (stopping) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                    sink.write(shared->data() + offset, std::min(chunk, shared->size() - offset));
                    return true;
                });
            return;
        }
        case Fault::NotHttp:
        case Fault::Trickle: {
            // Written beneath the library, which then finds the connection ended.
            const int fd = AcceptedSocket(port, req.remote_port);
            // When no socket is found, the handler returns with no content set.
            if (fd < 0) return;
            if (fault == Fault::NotHttp)
                SendAll(fd, "\x15\x03\x01\x00\x02\x02\x46"); // what a TLS port answers
            else
                Trickle(fd, RawHead(res, type, body.size()), body, trickleMs, stopping);
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
        case Fault::Stall:
            // Hold the connection without a byte until the server stops or the fault ends.
            for (int i = 0; i < 600 * 100 && !stopping; ++i) {
                {
                    // The fault is checked every 10 ms, and the loop runs at most 60000 times,
                    // about 600 s; after that the routed body is sent.
                    std::lock_guard<std::mutex> lock(mu);
                    if (FaultFor(req.target) != Fault::Stall) break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            res.set_content(body, type);
            return;
        }
    }
};

DevPortal::DevPortal(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // Idle time is stored in seconds; the trickle interval is taken as given.
    impl_->idleSeconds = impl_->options.idleMinutes * 60;
    impl_->trickleMs = impl_->options.trickleMs;
    Account& a = impl_->account;
    // Seeds two forwarding numbers with ids 101 and 102 and leaves nextForwardId at 103.
    a.forwards = {{"13812345678", "我的手机", a.nextForwardId},
                  {"057187654321", "办公室", a.nextForwardId + 1}};
    a.nextForwardId += 2;
}

DevPortal::~DevPortal() {
    Stop();
}

bool DevPortal::Start(int port) {
    // Cleared so content providers and Stall loops left from an earlier Stop do not quit at once.
    impl_->stopping = false;
    return impl_->Listen(port);
}

void DevPortal::Stop() {
    // Set before Unlisten so running providers and Stall loops end and the server thread can be
    // joined.
    impl_->stopping = true;
    impl_->Unlisten();
}

int DevPortal::port() const {
    return impl_->port;
}
std::string DevPortal::host() const {
    return "127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<LoggedRequest> DevPortal::log() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // Returns a copy taken under the lock.
    return impl_->log;
}

void DevPortal::ClearLog() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    impl_->log.clear();
}

void DevPortal::SetFault(const std::string& prefix, Fault fault) {
    // Refuse ignores the prefix and is not stored in faults; it stops the listener, and repeating
    // it while refusing does nothing.
    if (fault == Fault::Refuse) {
        // Nothing listens on the port while the portal refuses.
        {
            std::lock_guard<std::mutex> lock(impl_->mu);
            if (impl_->refusing) return;
            impl_->refusing = true;
        }
        // Raised only for the unlisten, so replies in progress end; later replies run normally.
        impl_->stopping = true;
        impl_->Unlisten();
        impl_->stopping = false;
        return;
    }
    std::lock_guard<std::mutex> lock(impl_->mu);
    // Inserted at the front so this fault takes precedence over older ones with overlapping
    // prefixes.
    impl_->faults.insert(impl_->faults.begin(), {prefix, fault});
}

void DevPortal::ClearFaults() {
    bool relisten = false;
    {
        std::lock_guard<std::mutex> lock(impl_->mu);
        impl_->faults.clear();
        relisten = impl_->refusing;
        impl_->refusing = false;
    }
    // Listens again on the port used before the refusal.
    if (relisten) impl_->Listen(impl_->port);
}

void DevPortal::ExpireSessions() {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // Drops every session, signed in or not; each client's next request gets a new cookie and the
    // login page.
    impl_->sessions.clear();
}

void DevPortal::SetIdleSeconds(int seconds) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // Takes effect at the next request's expiry check in SessionOf; the value is in seconds, not
    // minutes as in options.
    impl_->idleSeconds = seconds;
}

void DevPortal::SetTrickleMs(int everyMs) {
    // Atomic, so it needs no lock and applies to the next trickled reply.
    impl_->trickleMs = everyMs;
}

Account DevPortal::account() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    return impl_->account;
}

void DevPortal::EditAccount(const std::function<void(Account&)>& edit) {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // edit runs while mu is held, so it must not call a DevPortal method that locks mu, since
    // std::mutex is not recursive.
    edit(impl_->account);
}

std::string DevPortal::lastCaptcha() const {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // The last captcha drawn for any session, not only the caller's.
    return impl_->lastCaptcha;
}

} // namespace zvdev
