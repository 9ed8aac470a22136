// A loopback HTTP server for transport tests: records each request's raw bytes and
// answers with whatever the test's handler returns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zvtest {

struct RawRequest {
    std::string head; // request line and header lines, up to the blank line
    std::string body;
    int connection = 0; // the connection it came on, numbered from 1 in the order accepted
    std::string requestLine() const { return head.substr(0, head.find("\r\n")); }
    std::vector<std::string> headerLines() const;      // without the request line
    std::string header(const std::string& name) const; // value of the first such line, or ""
    bool hasHeader(const std::string& name) const;
};

// What the server does with one request: bytes to send (complete response), and
// optionally how to misbehave.
struct RawReply {
    std::string bytes;
    int stallMsBeforeClose = 0; // keep the connection open silently this long after sending
    size_t chunk = 0;           // send in pieces of this size...
    int chunkDelayMs = 0;       // ...with this pause between them...
    size_t chunkFrom = 0;       // ...from this offset on; what lies before goes at once
    bool keepOpen = false;      // read the next request on the connection after sending
};

class RawServer {
  public:
    using Handler = std::function<RawReply(const RawRequest&)>;
    explicit RawServer(Handler handler);
    ~RawServer();
    int port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    std::vector<RawRequest> requests();
    int closedConnections() const { return closed_; } // by the server, after their last reply
    void Stop();

  private:
    void Serve();
    void HandleClient(int fd, int connection);
    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> closed_{0};
    std::thread thread_;
    std::mutex mu_;
    std::vector<RawRequest> requests_;
    std::vector<std::thread> clients_;
    std::vector<int> clientFds_;
};

inline std::string HttpOk(const std::string& body, const std::string& extraHeaders = "") {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// A reply that leaves the connection open for the next request, as HTTP/1.1 does unless told.
inline RawReply KeptOk(const std::string& body, const std::string& extraHeaders = "") {
    RawReply r{"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body};
    r.keepOpen = true;
    return r;
}

} // namespace zvtest
