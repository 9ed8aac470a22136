// WebRequest against plain libcurl: 2,000 loopback GETs each, and the sign-in with its
// overview against the three raw requests it makes.
#include "bench/bench_util.h"
#include "devportal/devportal.h"
#include "net/charset.h"
#include "net/webrequest.h"
#include "portal/account.h"
#include "portal/endpoints.h"

#include <curl/curl.h>
#include <string>

using namespace zv;

namespace {

// libcurl's write callback: it appends each chunk to the string given as CURLOPT_WRITEDATA and
// returns the whole byte count, since returning less makes libcurl abort the transfer.
size_t Sink(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// One request the plain way: a fresh handle on the share's cookies and kept connections, as
// WebRequest makes them.
std::string PlainCurl(const std::string& url, CURLSH* share, const std::string* body = nullptr) {
    CURL* h = curl_easy_init();
    std::string out;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Sink);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &out);
    // An empty proxy turns off any proxy taken from the environment, so the request goes straight
    // to the loopback portal.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_SHARE, share);
    // An empty cookie file turns on the cookie engine without reading a file, so cookies the login
    // sets reach the later requests through the share.
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");
    if (body) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    // The result is not checked: on a failed request the caller gets whatever body arrived,
    // possibly empty.
    curl_easy_perform(h);
    curl_easy_cleanup(h);
    return out;
}

CURLSH* NewShare() {
    CURLSH* share = curl_share_init();
    // Sharing cookies and connections lets each fresh handle reuse the session and the open
    // connection of the one before.
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    return share;
}

} // namespace

int main() {
    zvdev::DevPortal portal;
    portal.Start(0);
    const std::string host = portal.host();
    const std::string page = "http://" + host + "/qarlo/No.html";

    const int n = 2000;
    CURLSH* share = NewShare();
    const auto gets = zvbench::MedianPair(
        5,
        [&] {
            for (int i = 0; i < n; ++i)
                WebRequest(page);
        },
        [&] {
            for (int i = 0; i < n; ++i)
                PlainCurl(page, share);
        });
    // Throughput is requests per second: the reference's time over ours.
    std::printf(
        "%-52s ours %8.0f req/s  plain libcurl %8.0f req/s  ratio %.3f  (goal >= 0.95: %s)\n",
        "2,000 loopback GETs: WebRequest vs plain libcurl", n / gets.first, n / gets.second,
        gets.second / gets.first, gets.second / gets.first >= 0.95 ? "met" : "MISSED");

    std::vector<double> ours, raw;
    for (int run = 0; run < 30; ++run) {
        ClearCookies();
        FetchCaptcha(host);
        const std::string captcha = portal.lastCaptcha();
        ours.push_back(zvbench::Seconds([&] {
            PostLogin(host, "95013825", "zorvane8", captcha);
            ReadAccountOverview(host);
        }));
        // A new share per run starts the raw side with no cookies or kept connections.
        curl_share_cleanup(share);
        share = NewShare();
        // Fetching the captcha gives the portal a new captcha value, which the login body then
        // carries.
        PlainCurl("http://" + host + "/captcha.jpg", share);
        const std::string login =
            "j_username=95013825&j_password=zorvane8&j_captcha_response=" + portal.lastCaptcha();
        raw.push_back(zvbench::Seconds([&] {
            PlainCurl("http://" + host + paths::kLogin, share, &login);
            PlainCurl("http://" + host + paths::kMainPage, share);
            PlainCurl("http://" + host + paths::kForwardingPage, share);
        }));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(raw.begin(), raw.end());
    // Each side has 30 sorted runs, so index 15 is the upper of the two middle values. It is
    // scaled to milliseconds.
    zvbench::Report("sign-in with overview vs its three raw requests", ours[15] * 1000,
                    raw[15] * 1000, "ms", 1.2, true);
    curl_share_cleanup(share);
    portal.Stop();
    return 0;
}
