#include "tests/support/raw_server.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zvtest {

// Skips the request line, since scanning starts after the first CRLF; blank lines are dropped, and
// the last line runs to the head's end whether or not a CRLF follows it.
std::vector<std::string> RawRequest::headerLines() const {
    std::vector<std::string> out;
    size_t pos = head.find("\r\n");
    while (pos != std::string::npos && pos + 2 < head.size()) {
        const size_t next = head.find("\r\n", pos + 2);
        std::string line =
            head.substr(pos + 2, next == std::string::npos ? std::string::npos : next - pos - 2);
        if (!line.empty()) out.push_back(line);
        pos = next;
    }
    return out;
}

// Matches case-insensitively and only when the colon sits right after the name, then drops spaces
// before the value: "content-length" finds "Content-Length: 12" as "12". A missing header and an
// empty one both give "".
std::string RawRequest::header(const std::string& name) const {
    for (const auto& line : headerLines()) {
        const auto colon = line.find(':');
        if (colon == name.size() && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t v = colon + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            return line.substr(v);
        }
    }
    return "";
}

bool RawRequest::hasHeader(const std::string& name) const {
    for (const auto& line : headerLines())
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0)
            return true;
    return false;
}

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back.
    addr.sin_port = 0;
    ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listenFd_, 64);
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

RawServer::~RawServer() {
    Stop();
}

void RawServer::Stop() {
    // Only the first call acts, so the destructor after an explicit Stop does nothing.
    if (stopping_.exchange(true)) return;
    ::shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
    std::vector<std::thread> clients;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // The threads are joined after the lock is released, because each client thread takes mu_
        // to record its requests and to close its socket.
        clients.swap(clients_);
        // A kept connection waits for a next request that will not come.
        for (int fd : clientFds_)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : clients)
        t.join();
}

std::string RawServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RawRequest> RawServer::requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
}

void RawServer::Serve() {
    int accepted = 0;
    while (!stopping_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The short timeout lets the loop notice stopping_ within 50 ms.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::lock_guard<std::mutex> lock(mu_);
        clientFds_.push_back(fd);
        clients_.emplace_back([this, fd, number = ++accepted] { HandleClient(fd, number); });
    }
}

void RawServer::HandleClient(int fd, int connection) {
    std::string data;
    char buf[4096];
    // Waits up to 5 s for more bytes; false on a timeout, a closed peer or an error.
    auto readSome = [&]() {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        data.append(buf, static_cast<size_t>(n));
        return true;
    };
    for (;;) {
        size_t headEnd = std::string::npos;
        bool whole = true;
        while (whole && (headEnd = data.find("\r\n\r\n")) == std::string::npos)
            whole = readSome();
        if (!whole) break;
        RawRequest req;
        req.head = data.substr(0, headEnd + 2);
        req.connection = connection;
        const std::string len = req.header("Content-Length");
        // A missing Content-Length means no body; when the peer stops short, the body is whatever
        // arrived.
        const size_t want = len.empty() ? 0 : std::stoul(len);
        while (data.size() - (headEnd + 4) < want)
            if (!readSome()) break;
        req.body = data.substr(headEnd + 4, want);
        // Bytes past this request stay in data as the start of the next one on the connection.
        data.erase(0, std::min(data.size(), headEnd + 4 + want));
        {
            std::lock_guard<std::mutex> lock(mu_);
            // Recorded before the handler runs, so a test sees it even while the reply stalls.
            requests_.push_back(req);
        }
        const RawReply reply = handler_(req);
        // A chunk of 0 sends everything from off in one piece. With 10 bytes, chunkFrom 4 and
        // chunk 3, bytes 0..3 go at once, then 4..6 and 7..9, each after the delay, since only a
        // piece at offset 0 skips it.
        const size_t step = reply.chunk ? reply.chunk : reply.bytes.size();
        size_t off = 0;
        if (reply.chunkFrom) {
            off = std::min(reply.chunkFrom, reply.bytes.size());
            ::send(fd, reply.bytes.data(), off, MSG_NOSIGNAL);
        }
        for (; off < reply.bytes.size() && !stopping_; off += step) {
            if (reply.chunkDelayMs && off > 0) ::usleep(reply.chunkDelayMs * 1000);
            if (::send(fd, reply.bytes.data() + off, std::min(step, reply.bytes.size() - off),
                       MSG_NOSIGNAL) <= 0)
                break;
        }
        // Waits in 10 ms steps so Stop is not held up for a whole stall.
        for (int waited = 0; waited < reply.stallMsBeforeClose && !stopping_; waited += 10)
            ::usleep(10000);
        if (!reply.keepOpen) break;
    }
    ::shutdown(fd, SHUT_WR);
    {
        // Closed under the lock, so Stop never shuts a number that came to mean another socket.
        std::lock_guard<std::mutex> lock(mu_);
        clientFds_.erase(std::find(clientFds_.begin(), clientFds_.end(), fd));
        ::close(fd);
    }
    ++closed_;
}

} // namespace zvtest
