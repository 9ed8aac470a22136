/*
 * Checks WebRequest against a local raw server that records each request's line, headers, body and
 * connection number, and once against the dev portal's sign-in sequence. The tests cover the
 * headers sent in each request shape and how methods, bodies, ports and caller headers become the
 * request. They also cover cookies and connection reuse across calls, redirects, which requests
 * are sent again after a dropped connection, and the end that each failure reports. Cookies, the
 * event pump and the request limits outlive any single call, so the fixture resets them around
 * each test, and tests that lower a limit rely on that reset.
 */
#include "devportal/devportal.h"
#include "net/text.h"
#include "net/webrequest.h"
#include "portal/account.h"
#include "portal/endpoints.h"
#include "portal/operations.h"
#include "tests/support/raw_server.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zv;
using zvtest::HttpOk;
using zvtest::KeptOk;
using zvtest::RawReply;
using zvtest::RawRequest;
using zvtest::RawServer;

namespace {

class WebRequestTest : public ::testing::Test {
  protected:
    // Resets cookies, pump and limits so that one test's cookies or lowered limits never reach the
    // next.
    void SetUp() override {
        ClearCookies();
        SetEventPump(nullptr);
        RequestLimits() = WebRequestLimits{};
    }
    // Done again at the end so that a pump capturing a finished test's locals by reference is not
    // left installed.
    void TearDown() override {
        SetEventPump(nullptr);
        RequestLimits() = WebRequestLimits{};
    }
};

// Waits for a condition another thread makes true.
template <typename Condition> bool WaitFor(Condition condition) {
    // Polls every millisecond for up to five seconds; a false result means the condition never
    // held.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition())
        if (std::chrono::steady_clock::now() > until)
            return false;
        else
            usleep(1000);
    return true;
}

// Header order is not checked, so lines are compared after sorting.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(WebRequestTest, GetSendsTheBrowserHeadersAndNoBody) {
    RawServer server([](const RawRequest&) { return RawReply{HttpOk("hello")}; });
    // The body set in the options is ignored for a GET.
    WebRequestOptions o;
    o.body = "ignored=1";
    const Text url = server.url("/x?y=1");
    EXPECT_EQ(WebRequest(url, o).body, "hello");
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].requestLine(), "GET /x?y=1 HTTP/1.1");
    const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port());
    // Compared without the constant's last two characters, to match the header line as the server
    // recorded it.
    const std::string accept =
        std::string(kDefaultAccept).substr(0, std::string(kDefaultAccept).size() - 2);
    // Exactly these five header lines are sent, and the Referer is the requested address itself.
    EXPECT_EQ(Sorted(reqs[0].headerLines()),
              Sorted({host, std::string("User-Agent: ") + kUserAgent, accept, "Referer: " + url,
                      "Accept-Language: zh-cn"}));
    EXPECT_EQ(reqs[0].body, "");
}

TEST_F(WebRequestTest, PostCarriesFormTypeAndByteLength) {
    RawServer server([](const RawRequest&) { return RawReply{HttpOk("ok")}; });
    // Content-Length counts bytes: 2, plus 4 GBK bytes for the two characters, plus 4, gives 10.
    const Text body = "a=" + Gbk("中文") + "&b=2";
    // The method name matches regardless of case.
    EXPECT_EQ(WebRequest(server.url("/p"), "post", body).body, "ok");
    const auto r = server.requests().at(0);
    EXPECT_EQ(r.requestLine(), "POST /p HTTP/1.1");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(body.size(), 10u);
    EXPECT_EQ(r.body, body);
    EXPECT_FALSE(r.hasHeader("Expect"));
    EXPECT_FALSE(r.hasHeader("Accept-Encoding"));
}

TEST_F(WebRequestTest, PostWithAnEmptyBodySaysItsLengthIsZeroButNoType) {
    RawServer server([](const RawRequest&) { return RawReply{HttpOk("ok")}; });
    // An empty POST body still states length 0, but sends no form type.
    EXPECT_EQ(WebRequest(server.url("/p"), "POST", "").body, "ok");
    const auto r = server.requests().at(0);
    EXPECT_EQ(r.requestLine(), "POST /p HTTP/1.1");
    EXPECT_FALSE(r.hasHeader("Content-Type"));
    EXPECT_EQ(r.header("Content-Length"), "0");
}

TEST_F(WebRequestTest, APortThatIsNotANumberMeansTheDefaultPort) {
    // Through a proxy the request line names the address the request was sent to.
    RawServer proxy([](const RawRequest&) { return RawReply{HttpOk("ok")}; });
    WebRequestOptions o;
    // The raw server acts as the proxy, so its request lines show the absolute target the client
    // built.
    o.proxy = "127.0.0.1:" + std::to_string(proxy.port());
    // A port made of letters, left empty or above 65535 is dropped in favour of the default, so
    // neither the request line nor Host names a port.
    for (const Text url : {"http://portal.example:abc/x", "http://portal.example:/x",
                           "http://portal.example:99999/x"})
        EXPECT_EQ(WebRequest(url, o).body, "ok") << url;
    // Only the leading digits count, so 8080x is read as 8080.
    EXPECT_EQ(WebRequest("http://portal.example:8080x/y", o).body, "ok");
    const auto reqs = proxy.requests();
    ASSERT_EQ(reqs.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(reqs[i].requestLine(), "GET http://portal.example/x HTTP/1.1");
        EXPECT_EQ(reqs[i].header("Host"), "portal.example");
    }
    EXPECT_EQ(reqs[3].requestLine(), "GET http://portal.example:8080/y HTTP/1.1");
}

TEST_F(WebRequestTest, AnyOtherMethodIsAGet) {
    RawServer server([](const RawRequest&) { return RawReply{HttpOk("ok")}; });
    // PUT becomes a GET and drops its body; the result of this call is not checked.
    WebRequest(server.url("/a"), "PUT", "x=1");
    WebRequest(server.url("/b"));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].requestLine(), "GET /a HTTP/1.1");
    EXPECT_FALSE(reqs[0].hasHeader("Content-Length"));
    EXPECT_EQ(reqs[0].body, "");
    EXPECT_EQ(reqs[1].requestLine(), "GET /b HTTP/1.1");
}

TEST_F(WebRequestTest, CallerHeadersReplaceOnlyTheLinesTheyHold) {
    RawServer server([](const RawRequest&) { return RawReply{HttpOk("ok")}; });
    WebRequestOptions o;
    // The caller's lower-case accept line replaces the default Accept, matched regardless of case.
    // X-Extra is added, and the other defaults remain.
    o.headers = "accept: text/plain\r\nX-Extra: 1\r\n";
    const Text url = server.url("/h");
    WebRequest(url, o);
    const auto r = server.requests().at(0);
    int accepts = 0;
    for (const auto& l : r.headerLines())
        if (l.rfind("accept:", 0) == 0 || l.rfind("Accept:", 0) == 0) ++accepts;
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(r.header("Accept"), "text/plain");
    EXPECT_EQ(r.header("X-Extra"), "1");
    EXPECT_EQ(r.header("Referer"), url);
    EXPECT_EQ(r.header("Accept-Language"), "zh-cn");
}

TEST_F(WebRequestTest, PlainHttp10ModeSendsOnlyAcceptAll) {
    RawServer server([](const RawRequest&) { return RawReply{HttpOk("img")}; });
    WebRequestOptions o;
    o.shape = RequestShape::Plain10;
    o.method = "POST";
    o.body = "x";
    EXPECT_EQ(WebRequest(server.url("/captcha.jpg"), o).body, "img");
    const auto r = server.requests().at(0);
    EXPECT_EQ(r.requestLine(), "GET /captcha.jpg HTTP/1.0");
    EXPECT_EQ(r.header("Accept"), "*/*");
    EXPECT_FALSE(r.hasHeader("Referer"));
    EXPECT_FALSE(r.hasHeader("Accept-Language"));
    EXPECT_FALSE(r.hasHeader("Content-Length"));
}

TEST_F(WebRequestTest, CookiesAreCarriedToLaterRequestsAndBothShapes) {
    RawServer server([](const RawRequest& r) {
        // The first reply sets SID, and KeptOk leaves the connection open for the next request.
        if (r.requestLine().find("/set") != std::string::npos)
            return KeptOk("set", "Set-Cookie: SID=abc; Path=/\r\n");
        return KeptOk("plain");
    });
    WebRequest(server.url("/set"));
    WebRequest(server.url("/next"));
    WebRequestOptions o;
    o.shape = RequestShape::Plain10;
    WebRequest(server.url("/captcha.jpg"), o);
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    // The first request has no cookie; both later ones, the HTTP/1.0 request included, carry SID.
    EXPECT_FALSE(reqs[0].hasHeader("Cookie"));
    EXPECT_EQ(reqs[1].header("Cookie"), "SID=abc");
    EXPECT_EQ(reqs[2].header("Cookie"), "SID=abc");
    // The second request comes on the first one's connection.
    EXPECT_EQ(reqs[1].connection, reqs[0].connection);
}

TEST_F(WebRequestTest, RedirectAfterPostContinuesAsGetKeepingCookies) {
    RawServer server([](const RawRequest& r) {
        if (r.requestLine().rfind("POST", 0) == 0) {
            // After a 302 to a POST, the follow-up is a GET with no body. It carries the S cookie
            // set by the redirect reply itself and reuses the connection.
            RawReply found{"HTTP/1.1 302 Found\r\nLocation: /landing\r\nSet-Cookie: S=1; Path=/\r\n"
                           "Content-Length: 0\r\n\r\n"};
            found.keepOpen = true;
            return found;
        }
        return KeptOk("landed");
    });
    EXPECT_EQ(WebRequest(server.url("/login"), "POST", "a=1").body, "landed");
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].requestLine(), "GET /landing HTTP/1.1");
    EXPECT_EQ(reqs[1].body, "");
    EXPECT_FALSE(reqs[1].hasHeader("Content-Length"));
    EXPECT_EQ(reqs[1].header("Cookie"), "S=1");
    EXPECT_EQ(reqs[1].connection, reqs[0].connection);
}

TEST_F(WebRequestTest, ARedirectThatKeepsTheMethodGetsThePostAgain) {
    // 307 says the request was not acted on and asks for it at the other address.
    RawServer server([](const RawRequest& r) {
        if (r.requestLine().find("/login") != std::string::npos) {
            RawReply moved{"HTTP/1.1 307 Temporary Redirect\r\nLocation: /landing\r\n"
                           "Content-Length: 0\r\n\r\n"};
            moved.keepOpen = true;
            return moved;
        }
        return KeptOk("landed");
    });
    const WebReply reply = WebRequest(server.url("/login"), "POST", "a=1");
    EXPECT_EQ(reply.body, "landed");
    EXPECT_TRUE(reply.sent);
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 2u);
    // A 307 keeps the method and the body, so /landing receives the same POST with a=1.
    EXPECT_EQ(reqs[1].requestLine(), "POST /landing HTTP/1.1");
    EXPECT_EQ(reqs[1].body, "a=1");
}

TEST_F(WebRequestTest, ASignInWithItsOverviewTakesOneConnection) {
    zvdev::Options options;
    // loginRedirect makes the portal answer the sign-in with a redirect, which the client follows.
    options.loginRedirect = true;
    zvdev::DevPortal portal(options);
    ASSERT_TRUE(portal.Start(0));
    const Text host = portal.host();
    FetchCaptcha(host);
    // Clearing the log drops the captcha fetch, so only the sign-in, the overview and the
    // keep-alive page are checked.
    portal.ClearLog();
    ASSERT_TRUE(PostLogin(host, "95013825", "zorvane8", portal.lastCaptcha()).accepted());
    ASSERT_TRUE(ReadAccountOverview(host).read);
    ASSERT_TRUE(WebRequest(HttpAddress(host, paths::kAccountShow)).completed());
    const auto log = portal.log();
    std::vector<std::string> requests;
    for (const auto& r : log) {
        requests.push_back(r.method + " " + r.target);
        // Every logged request must share the first request's connection.
        EXPECT_EQ(r.connection, log.front().connection) << r.target;
    }
    EXPECT_EQ(requests, (std::vector<std::string>{
                            "POST /views/customer.mvc?method=login",
                            "GET /views/customer.mvc?method=show", // the redirect
                            "GET /views/myzorvane/main.jsp", "GET /views/phoneno.mvc?method=index",
                            "GET /views/customer.mvc?method=show", // the keep-alive page
                        }));
}

TEST_F(WebRequestTest, AServerThatClosesAfterEachReplyGetsEveryRequestOnce) {
    // Each reply leaves the connection open by its words, and the server closes it anyway.
    RawServer server([](const RawRequest&) {
        RawReply r = KeptOk("ok");
        r.keepOpen = false;
        return r;
    });
    // GETs and POSTs alternate, and each one carries x=1.
    const char* sequence[][2] = {{"GET", "/a"}, {"POST", "/b"}, {"GET", "/c"}, {"POST", "/d"}};
    int replied = 0;
    for (const auto& [method, path] : sequence) {
        const WebReply r = WebRequest(server.url(path), method, "x=1");
        EXPECT_TRUE(r.completed()) << path;
        // Waiting until the server has closed one more connection makes the client meet a closed
        // kept connection before each call. Connection numbers 1 to 4 then show one fresh
        // connection per request and no repeats.
        ASSERT_TRUE(WaitFor([&] { return server.closedConnections() > replied; }));
        ++replied;
    }
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 4u);
    for (size_t i = 0; i < reqs.size(); ++i) {
        EXPECT_EQ(reqs[i].requestLine(),
                  std::string(sequence[i][0]) + " " + sequence[i][1] + " HTTP/1.1");
        EXPECT_EQ(reqs[i].connection, static_cast<int>(i) + 1);
    }
}

TEST_F(WebRequestTest, APostOnAKeptConnectionClosedWithoutAnAnswerIsNotSentAgain) {
    std::atomic<int> lost{0};
    RawServer server([&lost](const RawRequest& r) {
        // The server reads the request and closes the connection without a byte: a POST,
        // and the first of two GETs.
        const bool post = r.requestLine().rfind("POST", 0) == 0;
        // lost++ == 0 holds only the first time, so only the first /again is dropped.
        if (post || (r.requestLine().find("/again") != std::string::npos && lost++ == 0))
            return RawReply{""};
        return KeptOk("ok");
    });
    const Text host = "127.0.0.1:" + std::to_string(server.port());
    ASSERT_TRUE(WebRequest(server.url("/first")).completed());
    // The call is a POST that the server drops unanswered. The client reports Cut with an unknown
    // verdict rather than sending it again. The host is passed without a scheme.
    const PortalResult call = PlaceCallRequest(host, "20460", "13812345678", "13900001111");
    EXPECT_EQ(call.end, RequestEnd::Cut);
    EXPECT_EQ(static_cast<int>(call.verdict), static_cast<int>(Verdict::Unknown));
    // A GET that met the same is sent again, and gets its answer.
    ASSERT_TRUE(WebRequest(server.url("/next")).completed());
    EXPECT_EQ(WebRequest(server.url("/again")).body, "ok");
    const auto reqs = server.requests();
    std::vector<std::string> lines;
    for (const auto& r : reqs)
        lines.push_back(r.requestLine());
    // The POST appears once and /again twice: only the GET was sent again.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "GET /first HTTP/1.1",
                         "POST /views/contact.mvc?method=conference HTTP/1.1",
                         "GET /next HTTP/1.1",
                         "GET /again HTTP/1.1",
                         "GET /again HTTP/1.1",
                     }));
    // The POST went on the kept connection.
    EXPECT_EQ(reqs[1].connection, reqs[0].connection);
}

TEST_F(WebRequestTest, RedirectLoopsStopAfterTen) {
    RawServer server([](const RawRequest&) {
        // Every reply redirects to /again and closes the connection.
        return RawReply{"HTTP/1.1 302 Found\r\nLocation: /again\r\nContent-Length: 0\r\n"
                        "Connection: close\r\n\r\n"};
    });
    const WebReply reply = WebRequest(server.url("/loop"));
    EXPECT_EQ(reply.body, "");
    EXPECT_EQ(reply.end, RequestEnd::Cut);
    // The first request plus ten followed redirects gives 11. The eleventh redirect is not
    // followed, so the result is Cut with no body.
    EXPECT_EQ(server.requests().size(), 11u);
}

TEST_F(WebRequestTest, UnreachableServerYieldsEmptyAndSaysSo) {
    // A port that was just free and is closed again refuses the connection.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // Binding to port 0 gets a free port; once the socket is closed, nothing listens there.
    const int port = ntohs(a.sin_port);
    ::close(fd);
    for (const WebReply& r :
         {WebRequest("http://127.0.0.1:" + std::to_string(port) + "/"),
          WebRequest("http://127.0.0.1:" + std::to_string(port) + "/", "POST", "a=1")}) {
        // GET and POST both report Unreachable with an empty body.
        EXPECT_EQ(r.body, "");
        EXPECT_EQ(r.end, RequestEnd::Unreachable);
    }
}

TEST_F(WebRequestTest, CutAndStalledRepliesYieldWhatArrivedAndSaySo) {
    RawServer server([](const RawRequest& r) {
        if (r.requestLine().find("/cut") != std::string::npos)
            return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial"};
        RawReply stall{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nbegun"};
        // Sends 5 bytes, then holds the connection for 5 s before closing.
        stall.stallMsBeforeClose = 5000;
        return stall;
    });
    const WebReply cut = WebRequest(server.url("/cut"));
    EXPECT_EQ(cut.body, "partial");
    EXPECT_EQ(cut.end, RequestEnd::Cut);
    // With a 300 ms stall limit, the client returns TimedOut with the bytes that came, well before
    // the server's 5 s.
    RequestLimits().stallTimeoutMs = 300;
    const auto t0 = std::chrono::steady_clock::now();
    const WebReply stalled = WebRequest(server.url("/stall"));
    EXPECT_EQ(stalled.body, "begun");
    EXPECT_EQ(stalled.end, RequestEnd::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(4));
}

TEST_F(WebRequestTest, OversizedReplyYieldsEmpty) {
    RawServer server([](const RawRequest&) { return RawReply{HttpOk(std::string(5000, 'x'))}; });
    // A 5000-byte body over a 4096 limit yields nothing and TooLarge. With a limit of exactly 5000
    // it passes, so the bound is inclusive and is measured against the body.
    RequestLimits().maxReplyBytes = 4096;
    const WebReply big = WebRequest(server.url("/big"));
    EXPECT_EQ(big.body, "");
    EXPECT_EQ(big.end, RequestEnd::TooLarge);
    RequestLimits().maxReplyBytes = 5000;
    const WebReply fits = WebRequest(server.url("/big"));
    EXPECT_EQ(fits.body.size(), 5000u);
    EXPECT_TRUE(fits.completed());
}

TEST_F(WebRequestTest, ReplyHeadersOnRequest) {
    RawServer server([](const RawRequest&) { return RawReply{HttpOk("b", "X-Y: z\r\n")}; });
    Text headers;
    WebRequestOptions o;
    // Given a string, the call copies the reply's status line and headers into it.
    o.replyHeaders = &headers;
    EXPECT_EQ(WebRequest(server.url("/"), o).body, "b");
    EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(headers.find("X-Y: z\r\n"), std::string::npos);
}

TEST_F(WebRequestTest, ARequestStartedFromThePumpWorks) {
    RawServer server([](const RawRequest& r) {
        RawReply reply{
            HttpOk(r.requestLine().find("/inner") != std::string::npos ? "inner" : "outer")};
        // Two-byte chunks sent 5 ms apart keep the outer request waiting, so it calls the pump.
        reply.chunk = 2;
        reply.chunkDelayMs = 5;
        return reply;
    });
    Text inner;
    bool inPump = false;
    SetEventPump([&] {
        // The guard runs the inner request only once and never from inside itself.
        if (inPump || !inner.empty()) return true;
        inPump = true;
        // A request started inside the pump must finish while the outer one is still pending, and
        // the outer one must still get its own body.
        inner = WebRequest(server.url("/inner")).body;
        inPump = false;
        return true;
    });
    EXPECT_EQ(WebRequest(server.url("/outer")).body, "outer");
    EXPECT_EQ(inner, "inner");
}

TEST_F(WebRequestTest, APumpThatSaysStopAbandonsTheRequest) {
    RawServer server([](const RawRequest&) {
        RawReply stall{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nbegun"};
        // The server would hold for 3 s; the pump ends the wait much sooner.
        stall.stallMsBeforeClose = 3000;
        return stall;
    });
    int calls = 0;
    // The pump says stop on its fifth call.
    SetEventPump([&] { return ++calls < 5; });
    const auto t0 = std::chrono::steady_clock::now();
    const WebReply r = WebRequest(server.url("/"));
    // An abandoned request returns no body even though "begun" arrived, and returns in under 2 s
    // rather than waiting out the stall.
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.end, RequestEnd::Abandoned);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

} // namespace
