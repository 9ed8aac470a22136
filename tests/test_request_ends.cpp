// How a request ends when the reply is not what it should be, and what an operation makes of
// it: once the request went out whole, nothing short of a readable reply says the portal was
// not reached. Short limits keep every wait here well under a second.
#include "net/webrequest.h"
#include "portal/result.h"
#include "tests/support/raw_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zv;
using zvtest::HttpOk;
using zvtest::RawReply;
using zvtest::RawRequest;
using zvtest::RawServer;

namespace {

class RequestEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearCookies();
        SetEventPump(nullptr);
        RequestLimits() = WebRequestLimits{};
        RequestLimits().stallTimeoutMs = 300;
        RequestLimits().overallTimeoutMs = 700;
        RequestLimits().maxReplyBytes = 4096;
    }
    void TearDown() override {
        SetEventPump(nullptr);
        RequestLimits() = WebRequestLimits{};
    }
};

// The verdict a call answered so would get.
Verdict CallVerdict(const WebReply& reply) {
    return JudgeReply(reply, ReplyPart::Body, "char", "请等待电话接通").verdict;
}

// Sent a piece at a time, kTrickleMs apart: always sooner than the stall limit, so only the
// deadline can end it. Each piece is a header line or a byte of the body.
constexpr int kTrickleMs = 40;
RawReply Trickled(std::string bytes, size_t chunk, size_t from) {
    RawReply r{std::move(bytes)};
    r.chunk = chunk;
    r.chunkDelayMs = kTrickleMs;
    r.chunkFrom = from;
    return r;
}

// A port on which a connection is taken into the backlog but never accepted or read.
class Unread {
  public:
    Unread() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 4);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Unread() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/call"; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(RequestEndTest, EachReplyShapeEndsItsOwnWayAndOnlyAnUnsentRequestIsRefused) {
    const std::string page = "<html><body>呼叫已发起，请等待电话接通</body></html>";
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 300\r\n";
    const std::string body(300, 'x');
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "X-Line: " + std::to_string(i % 10) + "\r\n";
    struct Row {
        const char* what;
        RawReply reply;
        RequestEnd end;
        Verdict verdict;
    };
    using E = RequestEnd;
    using V = Verdict;
    RawReply stall{head + "\r\n<html><body>"};
    stall.stallMsBeforeClose = 3000;
    const std::vector<Row> rows = {
        {"a whole page with the marker", {HttpOk(page)}, E::Completed, V::Accepted},
        {"a whole page without it",
         {HttpOk("<html><body>呼叫失败</body></html>")},
         E::Completed,
         V::Refused},
        {"bytes that are no HTTP reply", {"\x15\x03\x01\x00\x02\x02\x46"}, E::Cut, V::Unknown},
        {"an HTTP/0.9 reply: a page without a head", {page}, E::Cut, V::Unknown},
        {"a status line that does not read",
         {"HTTP/1.1 OK\r\nContent-Length: 2\r\n\r\nok"},
         E::Cut,
         V::Unknown},
        {"nothing: the connection closed after the request", {""}, E::Cut, V::Unknown},
        {"a reply cut short", {head + "\r\n<html><body>"}, E::Cut, V::Unknown},
        {"a stall after the head", stall, E::TimedOut, V::Unknown},
        {"a trickle of header lines", Trickled(head + lines + "\r\n" + body, 11, head.size()),
         E::TimedOut, V::Unknown},
        {"a trickle of the body", Trickled(head + "\r\n" + body, 1, head.size() + 2), E::TimedOut,
         V::Unknown},
        {"too large", {HttpOk(std::string(5000, 'x'))}, E::TooLarge, V::Unknown},
    };
    for (const Row& r : rows) {
        RawServer server([&r](const RawRequest&) { return r.reply; });
        const WebReply reply = WebRequest(server.url("/call"), "POST", "joins=13900001111");
        EXPECT_EQ(RequestEndName(reply.end), std::string(RequestEndName(r.end))) << r.what;
        EXPECT_TRUE(reply.sent) << r.what;
        EXPECT_EQ(static_cast<int>(CallVerdict(reply)), static_cast<int>(r.verdict)) << r.what;
        EXPECT_EQ(server.requests().size(), 1u) << r.what;
    }

    // Not sent whole: nothing listens; a body the server never reads.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    const Unread unread;
    const Text closed = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/call";
    const std::vector<std::pair<const char*, WebReply>> unsent = {
        {"nothing listens", WebRequest(closed, "POST", "a=1")},
        {"a body that never goes out whole", WebRequest(unread.url(), "POST", Text(16 << 20, 'a'))},
    };
    for (const auto& [what, reply] : unsent) {
        EXPECT_EQ(RequestEndName(reply.end), std::string(RequestEndName(E::Unreachable))) << what;
        EXPECT_FALSE(reply.sent) << what;
        EXPECT_EQ(static_cast<int>(CallVerdict(reply)), static_cast<int>(V::Refused)) << what;
    }
}

TEST_F(RequestEndTest, ACancelEndsEveryWaitingRequestAndNoLaterOne) {
    RawServer server([](const RawRequest& r) {
        if (r.requestLine().find("/after") != std::string::npos) return RawReply{HttpOk("after")};
        RawReply stall{""};
        stall.stallMsBeforeClose = 5000;
        return stall;
    });
    // The person cancels while an inner request, started from the pump, waits inside the
    // outer one; a request the same handler starts after the cancel goes through.
    WebReply inner, after;
    int stage = 0;
    SetEventPump([&] {
        const size_t seen = server.requests().size();
        if (stage == 0 && seen == 1) {
            stage = 1;
            inner = WebRequest(server.url("/inner"), "POST", "a=1");
        } else if (stage == 1 && seen == 2) {
            stage = 2;
            CancelRequests();
            after = WebRequest(server.url("/after"));
        }
        return true;
    });
    const WebReply outer = WebRequest(server.url("/outer"), "POST", "a=1");
    for (const WebReply* r : {&outer, static_cast<const WebReply*>(&inner)}) {
        EXPECT_EQ(RequestEndName(r->end), std::string("cancelled"));
        EXPECT_TRUE(r->sent);
        EXPECT_EQ(r->body, "");
        // It reached the portal: its outcome is unknown, and no reason line says otherwise.
        EXPECT_EQ(static_cast<int>(CallVerdict(*r)), static_cast<int>(Verdict::Unknown));
    }
    EXPECT_EQ(after.body, "after");
    EXPECT_TRUE(after.completed());

    // Cancelled before it went out: the portal saw nothing of it.
    SetEventPump([] {
        CancelRequests();
        return true;
    });
    const WebReply early = WebRequest(server.url("/early"), "POST", "a=1");
    EXPECT_EQ(early.end, RequestEnd::Cancelled);
    EXPECT_FALSE(early.sent);
    const PortalResult result = JudgeReply(early, ReplyPart::Body, "char", "请等待电话接通");
    EXPECT_EQ(static_cast<int>(result.verdict), static_cast<int>(Verdict::Refused));
    EXPECT_EQ(FailureReason(result), "");
    EXPECT_EQ(server.requests().size(), 3u); // outer, inner, after
}

} // namespace
