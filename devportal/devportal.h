// A loopback stand-in for the Zorvane portal and web site, for tests and the demo.
#pragma once

#include "devportal/account.h"
#include "devportal/faults.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zvdev {

struct LoggedRequest {
    std::string method;
    std::string target; // raw path and query
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string cookie; // the session cookie presented, or ""
    std::string version;
    int connection = 0; // the connection it came on, numbered from 1 in the order accepted
    std::string header(const std::string& name) const;
};

struct Options {
    int idleMinutes = 30;
    std::function<void(const std::string&)> onCaptcha; // digits of every captcha served
    // Called after each request has been answered (with the portal's lock held).
    std::function<void(const LoggedRequest&, const Account&)> onRequest;
    int slowChunk = 16;
    int slowDelayMs = 20;
    int trickleMs = 1000;
    // A sign-in that succeeds answers with a redirect to the account page, which holds the
    // success marker, as a portal that posts and redirects does.
    bool loginRedirect = false;
};

class DevPortal {
  public:
    explicit DevPortal(Options options = {});
    ~DevPortal();
    DevPortal(const DevPortal&) = delete;
    DevPortal& operator=(const DevPortal&) = delete;

    bool Start(int port = 0); // 127.0.0.1 only; 0 picks a free port
    void Stop();
    int port() const;
    std::string host() const; // "127.0.0.1:port"

    std::vector<LoggedRequest> log() const;
    void ClearLog();

    // A fault for every path starting with prefix ("" for all).
    void SetFault(const std::string& prefix, Fault fault);
    void ClearFaults();
    void ExpireSessions();
    void SetIdleSeconds(int seconds);
    void SetTrickleMs(int everyMs); // the pause of the trickle fault, Options::trickleMs

    Account account() const;
    void EditAccount(const std::function<void(Account&)>& edit);
    std::string lastCaptcha() const; // of the newest session that fetched one

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Small helpers with logic of their own, exposed for tests.
std::string FormDecode(const std::string& s);
std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body);
std::string HtmlEscape(const std::string& s);

} // namespace zvdev
