/*
 * Finds the sockets this process accepted by scanning its own descriptors, and writes raw bytes to
 * them. Trickle splits a response into pieces and sends them through SendAll, the first at once
 * and each later one everyMs after the previous.
 */
#include "devportal/wire.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace zvdev {

namespace {

// The sockets of this process accepted on port, from peerPort when that is not -1. The
// descriptors are read from /proc: the HTTP library keeps them to itself.
std::vector<int> Accepted(int port, int peerPort) {
    std::vector<int> out;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return out;
    while (const dirent* e = ::readdir(dir)) {
        // Skips "." and ".."; every other name is a descriptor number, and a descriptor that is
        // not a socket fails getsockname below.
        if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
        const int fd = std::atoi(e->d_name);
        sockaddr_in local{}, peer{};
        socklen_t length = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        length = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        // A peerPort of -1 takes every connection on the port.
        if (peerPort < 0 || ntohs(peer.sin_port) == peerPort) out.push_back(fd);
    }
    ::closedir(dir);
    return out;
}

} // namespace

int AcceptedSocket(int port, int peerPort) {
    const std::vector<int> fds = Accepted(port, peerPort);
    return fds.empty() ? -1 : fds.front();
}

void EndAcceptedConnections(int port) {
    for (int fd : Accepted(port, -1))
        ::shutdown(fd, SHUT_RDWR);
}

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of SIGPIPE; a short send loops
        // on the rest.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

void Trickle(int fd, const std::string& head, const std::string& body, int everyMs,
             const std::atomic<bool>& stop) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at < head.size()) {
        const size_t end = head.find("\r\n", at);
        // Each piece keeps its CRLF, so the empty line ending the head is a piece of its own:
        // "HTTP/1.1 200 OK\r\nA: b\r\n\r\n" gives three pieces.
        const size_t next = end == std::string::npos ? head.size() : end + 2;
        pieces.push_back(head.substr(at, next - at));
        at = next;
    }
    for (char c : body)
        pieces.emplace_back(1, c);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto due =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(i ? everyMs : 0);
        // Polls in 5 ms steps so that a set stop is seen without waiting out everyMs.
        while (!stop && std::chrono::steady_clock::now() < due)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stop || !SendAll(fd, pieces[i])) return;
    }
}

} // namespace zvdev
