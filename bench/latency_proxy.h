// A loopback TCP proxy that makes a link slow the way a distant one is: each direction's bytes
// arrive half a round trip late, and a new connection carries nothing for one round trip, the
// time its handshake would take.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zvbench {

class LatencyProxy {
  public:
    // Forwards 127.0.0.1:port() to 127.0.0.1:targetPort.
    LatencyProxy(int targetPort, std::chrono::milliseconds roundTrip);
    ~LatencyProxy();
    LatencyProxy(const LatencyProxy&) = delete;
    LatencyProxy& operator=(const LatencyProxy&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    // Connections accepted so far.
    int connections() const { return accepted_; }
    // Closes every open connection, as a link that went idle too long would have.
    void Drop();

  private:
    struct Link;
    void Accept();
    int target_;
    std::chrono::milliseconds roundTrip_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mu_;
    std::vector<std::shared_ptr<Link>> links_;
};

} // namespace zvbench
