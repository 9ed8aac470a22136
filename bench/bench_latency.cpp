// The portal's requests over a slow link: sign-in with its overview, one refresh, and a
// forwarding add with its refresh, through a proxy that delays them as a link of 50 ms and of
// 200 ms round trip would. Each is set against the least its requests allow: one round trip
// per request and one connection set-up.
#include "bench/bench_util.h"
#include "bench/latency_proxy.h"
#include "devportal/devportal.h"
#include "net/webrequest.h"
#include "portal/account.h"
#include "portal/endpoints.h"
#include "portal/operations.h"

#include <cstdio>
#include <string>

using namespace zv;

namespace {

struct Sequence {
    const char* what;
    int requests;
    bool signedIn;                             // runs signed in; else it is the sign-in
    std::function<bool(const Text& host)> run; // true when the portal answered as it should
};

} // namespace

int main() {
    zvdev::Options options;
    options.loginRedirect = true; // as the portal answers a sign-in
    zvdev::DevPortal portal(options);
    if (!portal.Start(0)) return 1;
    const Sequence sequences[] = {
        {"sign-in with its overview", 5, false,
         [&portal](const Text& host) {
             const Text captcha = portal.lastCaptcha();
             const bool in = PostLogin(host, "95013825", "zorvane8", captcha).accepted();
             const bool read = ReadAccountOverview(host).read;
             return in && read && WebRequest(HttpAddress(host, paths::kAccountShow)).completed();
         }},
        {"one refresh", 2, true, [](const Text& host) { return ReadAccountOverview(host).read; }},
        {"forwarding add and refresh", 3, true,
         [](const Text& host) {
             const bool added =
                 AddForwardingNumber(host, "13900002222", "").end == RequestEnd::Completed;
             return added && ReadAccountOverview(host).forwardingNumbers.size() == 3;
         }},
    };
    const int runs = 5;
    bool allRead = true;
    for (const int rtt : {50, 200}) {
        zvbench::LatencyProxy proxy(portal.port(), std::chrono::milliseconds(rtt));
        const Text host = proxy.host();
        for (const Sequence& s : sequences) {
            std::vector<double> times;
            int connections = 0;
            for (int run = 0; run < runs; ++run) {
                // Each run starts with two forwarding numbers and no connection open: the
                // sign-in with its captcha fetched, the others signed in.
                ClearCookies();
                portal.EditAccount([](zvdev::Account& a) { a.forwards.resize(2); });
                FetchCaptcha(host);
                const Text captcha = portal.lastCaptcha();
                if (s.signedIn && !PostLogin(host, "95013825", "zorvane8", captcha).accepted())
                    allRead = false;
                proxy.Drop();
                const int before = proxy.connections();
                bool read = true;
                times.push_back(zvbench::Seconds([&] { read = s.run(host); }) * 1000);
                allRead = allRead && read;
                connections = proxy.connections() - before;
            }
            const double least = (s.requests + 1) * rtt;
            char what[96];
            std::snprintf(what, sizeof what, "%s at %d ms (%d req, %d conn)", s.what, rtt,
                          s.requests, connections);
            zvbench::Report(what, zvbench::Median(times), least, "ms", 1.10, true);
        }
    }
    if (!allRead) std::printf("a request of the sequences did not get the portal's answer\n");
    portal.Stop();
    return allRead ? 0 : 1;
}
