/*
 * A loopback TCP proxy that delays traffic to imitate a slow link. The constructor binds a
 * listener to an OS-chosen loopback port and starts an acceptor thread. For each client, the
 * acceptor connects to the target and starts two Carry threads, one per direction, then stores the
 * pair of sockets and threads as a Link under mu_. Drop shuts every stored link's sockets, joins
 * its threads and closes the sockets. The destructor first stops and joins the acceptor, so no
 * link is added after its final Drop.
 */
#include "bench/latency_proxy.h"

#include <arpa/inet.h>
#include <deque>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zvbench {

namespace {

using Clock = std::chrono::steady_clock;

// Opens a blocking TCP connection to the loopback port and returns its descriptor, or -1 when the
// connect fails.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Without this, Nagle's rule could hold small forwarded writes back and add delay beyond the one
// the proxy imposes.
void NoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Carries one direction: what arrives is sent on half a round trip later, and nothing before
// the connection is open. The writer's end is shut when the reader's end has closed and all
// that was read has gone on.
void Carry(int from, int to, Clock::time_point open, Clock::duration half) {
    // Chunks paired with the time each may be sent, kept in arrival order so the front is always
    // the earliest due.
    std::deque<std::pair<Clock::time_point, std::string>> due;
    bool closed = false;
    char buf[16384];
    for (;;) {
        const Clock::time_point now = Clock::now();
        // Sends every chunk whose time has come, looping over partial sends; any send failure ends
        // this direction at once.
        while (!due.empty() && due.front().first <= now) {
            const std::string& bytes = due.front().second;
            size_t sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n =
                    ::send(to, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) return;
                sent += static_cast<size_t>(n);
            }
            due.pop_front();
        }
        if (closed && due.empty()) {
            ::shutdown(to, SHUT_WR);
            return;
        }
        // -1 makes poll wait for input indefinitely when nothing is queued; otherwise the wait is
        // the time left for the front chunk, rounded up so the loop does not wake early: 2.3 ms
        // left gives 3.
        int wait = -1;
        if (!due.empty()) {
            const auto left = due.front().first - Clock::now();
            wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
            if (wait < 0) wait = 0;
        }
        // Once the reader has closed, no input can come, so the thread only sleeps until the next
        // chunk is due.
        if (closed) {
            std::this_thread::sleep_until(due.front().first);
            continue;
        }
        pollfd p{from, POLLIN, 0};
        if (::poll(&p, 1, wait) <= 0) continue;
        const ssize_t n = ::recv(from, buf, sizeof buf, 0);
        // A return of 0 (peer closed) and an error are both treated as the end of input.
        if (n <= 0) {
            closed = true;
            continue;
        }
        // Due time is the later of arrival and open, plus half. Round trip 100 ms upward: open is
        // accept+100 and half is 50, so bytes read at accept+10 go at accept+150 and bytes read at
        // accept+200 go at accept+250.
        due.emplace_back(std::max(Clock::now(), open) + half,
                         std::string(buf, static_cast<size_t>(n)));
    }
}

} // namespace

struct LatencyProxy::Link {
    int client = -1, server = -1;
    std::thread up, down;
};

LatencyProxy::LatencyProxy(int targetPort, std::chrono::milliseconds roundTrip)
    : target_(targetPort), roundTrip_(roundTrip) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listenFd_, 64);
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, so port_ and listenFd_ are set before Accept reads them.
    acceptor_ = std::thread([this] { Accept(); });
}

LatencyProxy::~LatencyProxy() {
    stopping_ = true;
    ::shutdown(listenFd_, SHUT_RDWR);
    acceptor_.join();
    ::close(listenFd_);
    // Runs after the join, so every link the acceptor made is already in links_.
    Drop();
}

void LatencyProxy::Accept() {
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 50 ms timeout bounds how long a set stopping_ goes unnoticed.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Taken before Connect, so time spent connecting counts toward the imitated handshake.
        const Clock::time_point now = Clock::now();
        const int server = Connect(target_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        NoDelay(client);
        NoDelay(server);
        ++accepted_;
        auto link = std::make_shared<Link>();
        link->client = client;
        link->server = server;
        const Clock::duration half = roundTrip_ / 2;
        // The client's first bytes left when its handshake ended, one round trip after it began.
        link->up = std::thread(Carry, client, server, now + roundTrip_, half);
        link->down = std::thread(Carry, server, client, now, half);
        std::lock_guard<std::mutex> lock(mu_);
        links_.push_back(std::move(link));
    }
}

void LatencyProxy::Drop() {
    // Links are swapped out so the joins below run without holding mu_; links accepted meanwhile
    // wait for a later Drop.
    std::vector<std::shared_ptr<Link>> links;
    {
        std::lock_guard<std::mutex> lock(mu_);
        links.swap(links_);
    }
    // Every socket is shut first, so each Carry thread's poll, recv or send returns before the
    // join that waits for it.
    for (const auto& l : links) {
        ::shutdown(l->client, SHUT_RDWR);
        ::shutdown(l->server, SHUT_RDWR);
    }
    // Descriptors are closed only after both threads of a link are joined, so neither thread uses
    // a number the system has reused.
    for (const auto& l : links) {
        l->up.join();
        l->down.join();
        ::close(l->client);
        ::close(l->server);
    }
}

} // namespace zvbench
