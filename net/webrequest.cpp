#include "net/webrequest.h"

#include "net/url.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>

namespace zv {

const char* const kUserAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
const char* const kDefaultAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";

namespace {

using Clock = std::chrono::steady_clock;

std::function<bool()>& Pump() {
    static std::function<bool()> pump;
    return pump;
}

// libcurl is loaded with the first request, not when the program starts: with the TLS,
// Kerberos and LDAP libraries it brings along, linking it costs a start about as much as the
// Qt libraries do, and the first window is on the screen before it is needed.
struct Curl {
    bool loaded = false;
    decltype(&curl_global_init) globalInit;
    decltype(&curl_share_init) shareInit;
    decltype(&curl_share_setopt) shareSetopt;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

template <typename F> bool Bind(void* lib, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(lib, name));
    return slot != nullptr;
}

std::atomic<bool> curlOpened{false};

const Curl& Api() {
    static const Curl api = [] {
        curlOpened = true;
        Curl c{};
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        c.loaded = lib && Bind(lib, c.globalInit, "curl_global_init") &&
                   Bind(lib, c.shareInit, "curl_share_init") &&
                   Bind(lib, c.shareSetopt, "curl_share_setopt") &&
                   Bind(lib, c.easyInit, "curl_easy_init") &&
                   Bind(lib, c.easyCleanup, "curl_easy_cleanup") &&
                   Bind(lib, c.easySetopt, "curl_easy_setopt") &&
                   Bind(lib, c.easyGetinfo, "curl_easy_getinfo") &&
                   Bind(lib, c.multiInit, "curl_multi_init") &&
                   Bind(lib, c.multiCleanup, "curl_multi_cleanup") &&
                   Bind(lib, c.multiAddHandle, "curl_multi_add_handle") &&
                   Bind(lib, c.multiRemoveHandle, "curl_multi_remove_handle") &&
                   Bind(lib, c.multiPerform, "curl_multi_perform") &&
                   Bind(lib, c.multiPoll, "curl_multi_poll") &&
                   Bind(lib, c.multiInfoRead, "curl_multi_info_read") &&
                   Bind(lib, c.slistAppend, "curl_slist_append") &&
                   Bind(lib, c.slistFreeAll, "curl_slist_free_all");
        if (c.loaded) c.loaded = c.globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return c;
    }();
    return api;
}

// The process-wide cookie store and the kept connections, shared by every easy handle, so a
// request started while another waits, on a multi handle of its own, finds them too; none
// without libcurl. Everything runs on one thread, so the share needs no locks.
CURLSH* Share() {
    static CURLSH* share = [] {
        if (!Api().loaded) return static_cast<CURLSH*>(nullptr);
        CURLSH* s = Api().shareInit();
        if (s) {
            Api().shareSetopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
            Api().shareSetopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
        }
        return s;
    }();
    return share;
}

// CancelRequests counts here; a request ends when the count moved while it waited.
unsigned& CancelRound() {
    thread_local unsigned round = 0;
    return round;
}

struct EasyDeleter {
    void operator()(CURL* c) const { Api().easyCleanup(c); }
};
struct SlistDeleter {
    void operator()(curl_slist* l) const { Api().slistFreeAll(l); }
};

// A multi handle lent to one request and kept for the thread's next one: making one opens a
// pair of sockets for its wake-ups. A request started while another waits gets one of its own.
class LentMulti {
  public:
    LentMulti() {
        std::vector<CURLM*>& idle = Idle().handles;
        if (idle.empty()) {
            multi_ = Api().multiInit();
        } else {
            multi_ = idle.back();
            idle.pop_back();
        }
    }
    ~LentMulti() {
        if (multi_) Idle().handles.push_back(multi_);
    }
    LentMulti(const LentMulti&) = delete;
    LentMulti& operator=(const LentMulti&) = delete;
    CURLM* get() const { return multi_; }

  private:
    struct Handles {
        std::vector<CURLM*> handles;
        ~Handles() {
            for (CURLM* m : handles)
                Api().multiCleanup(m);
        }
    };
    static Handles& Idle() {
        thread_local Handles idle;
        return idle;
    }
    CURLM* multi_ = nullptr;
};

struct Transfer {
    Bytes body;
    Text headers;
    size_t limit = 0;
    bool tooLarge = false;
    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastUp = 0;
    // What of the request went out: the POST body is read from here, and the bytes handed to
    // the connection are counted until the header block and the body are out whole.
    std::string_view upload;
    size_t uploaded = 0;
    size_t bodyWanted = 0;
    size_t bodyOut = 0;
    char headerTail[4] = {};
    bool headerOut = false;
    bool sent = false;
    bool answered = false; // a reply's status line came for the request that went out last
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = Clock::now();
    if (t->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0; // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    t->lastActivity = Clock::now();
    std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        t->headers.clear(); // only the final reply's block
        t->answered = true;
    }
    if (t->headers.size() < 64 * 1024) t->headers.append(line);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(user);
    if (ulnow != t->lastUp) {
        t->lastUp = ulnow;
        t->lastActivity = Clock::now();
    }
    return 0;
}

size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = std::min(size * count, t->upload.size() - t->uploaded);
    std::memcpy(buffer, t->upload.data() + t->uploaded, n);
    t->uploaded += n;
    return n;
}

// libcurl sends a request again when a kept connection turns out closed before any byte of
// the reply, and rewinds the body to do so; a body that cannot be rewound makes it fail
// instead. A POST may have acted on the portal, so it is never sent twice that way. A server
// that answered, with a redirect that keeps the method (307, 308), asks for the body again.
int OnSeek(void* user, curl_off_t offset, int origin) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->answered || origin != SEEK_SET || offset != 0) return CURL_SEEKFUNC_FAIL;
    t->uploaded = 0;
    return CURL_SEEKFUNC_OK;
}

// Counts what went out. A header block ends with an empty line; a later one belongs to the
// next request of the transfer: a redirect's GET or a GET sent again, which has no body, or a
// POST a 307 or 308 redirect asked for again, whose body was rewound.
int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        if (t->headerOut) {
            t->headerOut = false;
            t->bodyWanted = t->upload.size() == t->uploaded ? 0 : t->upload.size();
            t->bodyOut = 0;
        }
        t->answered = false;
        const size_t take = std::min<size_t>(size, 4);
        std::memmove(t->headerTail, t->headerTail + take, 4 - take);
        std::memcpy(t->headerTail + 4 - take, data + size - take, take);
        t->headerOut = std::memcmp(t->headerTail, "\r\n\r\n", 4) == 0;
    } else if (type == CURLINFO_DATA_OUT) {
        t->bodyOut += size;
    }
    if (t->headerOut && t->bodyOut >= t->bodyWanted) t->sent = true;
    return 0;
}

bool HasHeader(const Text& headers, const char* nameColonBlank) {
    return Find(headers, nameColonBlank, 1, true) > 0;
}

// The caller's header text as curl lines; blank lines are dropped.
void AppendLines(curl_slist*& list, const Text& text) {
    for (const Text& line : Split(text, "\r\n")) {
        if (line.empty()) continue;
        curl_slist* next = Api().slistAppend(list, line.c_str());
        if (next) list = next;
    }
}

} // namespace

WebRequestLimits& RequestLimits() {
    static WebRequestLimits limits;
    return limits;
}

void SetEventPump(std::function<bool()> pump) {
    Pump() = std::move(pump);
}

void ClearCookies() {
    if (!Share()) return;
    std::unique_ptr<CURL, EasyDeleter> easy(Api().easyInit());
    if (!easy) return;
    Api().easySetopt(easy.get(), CURLOPT_SHARE, Share());
    Api().easySetopt(easy.get(), CURLOPT_COOKIELIST, "ALL");
}

const char* RequestEndName(RequestEnd end) {
    switch (end) {
    case RequestEnd::Completed:
        return "completed";
    case RequestEnd::Unreachable:
        return "unreachable";
    case RequestEnd::TimedOut:
        return "timed out";
    case RequestEnd::Cut:
        return "cut";
    case RequestEnd::TooLarge:
        return "too large";
    case RequestEnd::Abandoned:
        return "abandoned";
    case RequestEnd::Cancelled:
        return "cancelled";
    }
    return "?";
}

void CancelRequests() {
    ++CancelRound();
}

namespace {
// Once the request went out whole, the server may have acted on it: what came back instead of
// a reply (nothing, bytes that are no HTTP reply, a reply cut short) is a damaged reply.
RequestEnd EndOf(CURLcode code, bool sent) {
    if (code == CURLE_OK) return RequestEnd::Completed;
    if (!sent) return RequestEnd::Unreachable;
    return code == CURLE_OPERATION_TIMEDOUT ? RequestEnd::TimedOut : RequestEnd::Cut;
}
} // namespace

WebReply WebRequest(const Text& url, const Text& method, const Bytes& body) {
    WebRequestOptions o;
    o.method = method;
    o.body = body;
    return WebRequest(url, o);
}

namespace {

// A POST goes on a kept connection only when that was in use moments ago: a server closes an
// idle connection after some seconds (five is the least common default), and one that closed
// it just as the POST went out would leave its outcome unknown. A GET is simply sent again.
constexpr long kPostReuseIdleSeconds = 2;

// The request's options and header lines on the easy handle; the list must outlive it.
std::unique_ptr<curl_slist, SlistDeleter> Configure(CURL* h, const Text& address,
                                                    const WebRequestOptions& options,
                                                    const WebRequestLimits& limits, Transfer& t) {
    const Curl& curl = Api();
    const bool plain10 = options.shape == RequestShape::Plain10;
    const bool post = !plain10 && EqualsIgnoreCase(options.method, "POST");
    curl.easySetopt(h, CURLOPT_URL, address.c_str());
    curl.easySetopt(h, CURLOPT_SHARE, Share());
    curl.easySetopt(h, CURLOPT_COOKIEFILE, ""); // switches the cookie engine on
    curl.easySetopt(h, CURLOPT_USERAGENT, kUserAgent);
    curl.easySetopt(h, CURLOPT_HTTP_VERSION,
                    plain10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    if (plain10) {
        // An HTTP/1.0 request asks the server to close the connection after its reply, even
        // where the reply offers to keep it: it gets one of its own, kept by no one after.
        curl.easySetopt(h, CURLOPT_FRESH_CONNECT, 1L);
        curl.easySetopt(h, CURLOPT_FORBID_REUSE, 1L);
    }
    curl.easySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easySetopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easySetopt(h, CURLOPT_MAXREDIRS, 10L);
    curl.easySetopt(h, CURLOPT_POSTREDIR, 0L); // 301/302/303 after a POST go on as a GET
    curl.easySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    curl.easySetopt(h, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(h, CURLOPT_DNS_CACHE_TIMEOUT, 0L); // a kept multi handle would cache lookups
    curl.easySetopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl.easySetopt(h, CURLOPT_WRITEDATA, &t);
    curl.easySetopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
    curl.easySetopt(h, CURLOPT_HEADERDATA, &t);
    curl.easySetopt(h, CURLOPT_NOPROGRESS, 0L);
    curl.easySetopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl.easySetopt(h, CURLOPT_XFERINFODATA, &t);
    // The debug stream is the one place that tells what went out on the connection.
    curl.easySetopt(h, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl.easySetopt(h, CURLOPT_DEBUGDATA, &t);
    curl.easySetopt(h, CURLOPT_VERBOSE, 1L);
    if (!options.proxy.empty()) {
        const Text proxy = "http://" + options.proxy;
        curl.easySetopt(h, CURLOPT_PROXY, proxy.c_str());
    } else {
        curl.easySetopt(h, CURLOPT_PROXY, ""); // direct, whatever the environment says
    }

    curl_slist* raw = nullptr;
    if (plain10) {
        AppendLines(raw, "Accept: */*\r\n");
    } else {
        // The default Accept line names no other header, so only the caller's lines and the
        // Referer line (its address) are searched.
        Text headers = options.headers;
        if (!HasHeader(options.headers, "Accept: ")) headers += kDefaultAccept;
        Text referer;
        if (!HasHeader(options.headers, "Referer: ")) referer = "Referer: " + address + "\r\n";
        headers += referer;
        if (!HasHeader(options.headers, "Accept-Language: ") &&
            !HasHeader(referer, "Accept-Language: "))
            headers += "Accept-Language: zh-cn\r\n";
        AppendLines(raw, headers);
    }
    // Keep curl from adding headers no browser of this kind sends. An empty POST says its
    // length is 0, as the browser's own stack does (some servers answer 411 without it),
    // but names no form type.
    raw = curl.slistAppend(raw, "Expect:");
    if (post && options.body.empty()) raw = curl.slistAppend(raw, "Content-Type:");
    std::unique_ptr<curl_slist, SlistDeleter> headerList(raw);
    curl.easySetopt(h, CURLOPT_HTTPHEADER, headerList.get());

    if (post) {
        // The body is read through a callback that cannot rewind (OnSeek). An empty one has
        // nothing to rewind, so it takes a fresh connection instead.
        t.upload = options.body;
        t.bodyWanted = options.body.size();
        curl.easySetopt(h, CURLOPT_POST, 1L);
        curl.easySetopt(h, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(options.body.size()));
        curl.easySetopt(h, CURLOPT_READFUNCTION, OnRead);
        curl.easySetopt(h, CURLOPT_READDATA, &t);
        curl.easySetopt(h, CURLOPT_SEEKFUNCTION, OnSeek);
        curl.easySetopt(h, CURLOPT_SEEKDATA, &t);
        curl.easySetopt(h, CURLOPT_MAXAGE_CONN, kPostReuseIdleSeconds);
        if (options.body.empty()) curl.easySetopt(h, CURLOPT_FRESH_CONNECT, 1L);
    } else {
        curl.easySetopt(h, CURLOPT_HTTPGET, 1L);
    }
    return headerList;
}

// How the wait for a transfer ended, before curl's own word on it.
enum class Wait { Done, Failed, Stalled, PastDeadline, Abandoned, Cancelled };

Wait AwaitTransfer(CURLM* multi, const WebRequestLimits& limits, Transfer& t) {
    const Curl& curl = Api();
    const unsigned round = CancelRound();
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(limits.overallTimeoutMs);
    int running = 1;
    for (;;) {
        if (Pump() && !Pump()()) return Wait::Abandoned;
        // The pump may have run a handler that cancelled this request, or a request of its own.
        if (CancelRound() != round) return Wait::Cancelled;
        if (curl.multiPerform(multi, &running) != CURLM_OK) return Wait::Failed;
        if (!running) return Wait::Done;
        const Clock::time_point now = Clock::now();
        if (now - t.lastActivity > std::chrono::milliseconds(limits.stallTimeoutMs))
            return Wait::Stalled;
        if (now >= deadline) return Wait::PastDeadline;
        int fds = 0;
        curl.multiPoll(multi, nullptr, 0, limits.pollSliceMs, &fds);
    }
}

} // namespace

WebReply WebRequest(const Text& url, const WebRequestOptions& options) {
    const WebReply unreachable{{}, RequestEnd::Unreachable};
    // The first request opens libcurl: a window just shown is drawn before that.
    const unsigned round = CancelRound();
    if (!curlOpened && Pump() && !Pump()()) return {{}, RequestEnd::Abandoned};
    if (CancelRound() != round) return {{}, RequestEnd::Cancelled};
    if (!Share()) return unreachable;
    const Curl& curl = Api();
    std::unique_ptr<CURL, EasyDeleter> easy(curl.easyInit());
    const LentMulti multi;
    if (!easy || !multi.get()) return unreachable;
    CURL* h = easy.get();
    const WebRequestLimits limits = RequestLimits();

    Transfer t;
    t.limit = limits.maxReplyBytes;
    const Text address = RequestUrl(url);
    const auto headerList = Configure(h, address, options, limits, t);

    if (curl.multiAddHandle(multi.get(), h) != CURLM_OK) return unreachable;
    const Wait wait = AwaitTransfer(multi.get(), limits, t);
    CURLcode code = CURLE_OK;
    int left = 0;
    while (CURLMsg* m = curl.multiInfoRead(multi.get(), &left))
        if (m->msg == CURLMSG_DONE && m->easy_handle == h) code = m->data.result;
    // A transfer removed before its end takes its connection with it: nothing half-read is
    // kept for the next request.
    curl.multiRemoveHandle(multi.get(), h);

    WebReply reply;
    reply.sent = t.sent;
    switch (wait) {
    case Wait::Abandoned:
        reply.end = RequestEnd::Abandoned;
        break;
    case Wait::Cancelled:
        reply.end = RequestEnd::Cancelled;
        break;
    case Wait::Stalled:
    case Wait::PastDeadline:
        reply.end = t.sent ? RequestEnd::TimedOut : RequestEnd::Unreachable;
        break;
    case Wait::Failed:
        reply.end = t.sent ? RequestEnd::Cut : RequestEnd::Unreachable;
        break;
    case Wait::Done:
        reply.end = t.tooLarge ? RequestEnd::TooLarge : EndOf(code, t.sent);
        break;
    }
    switch (reply.end) {
    case RequestEnd::Unreachable:
    case RequestEnd::TooLarge:
    case RequestEnd::Abandoned:
    case RequestEnd::Cancelled:
        return reply;
    default:
        break;
    }
    if (options.replyHeaders) *options.replyHeaders = t.headers;
    reply.body = std::move(t.body);
    return reply;
}

} // namespace zv
