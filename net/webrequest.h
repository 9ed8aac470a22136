// The one HTTP routine every exchange with the portal and the site goes through.
#pragma once

#include "net/text.h"

#include <functional>

namespace zv {

enum class RequestShape {
    Browser, // HTTP/1.1 with the browser-like default header lines
    Plain10, // HTTP/1.0 GET whose only header of its own is "Accept: */*"
};

struct WebRequestOptions {
    Text method;                  // "POST" (any case) sends a POST; anything else a GET
    Text proxy;                   // an HTTP proxy "host:port", or empty
    Text headers;                 // extra header lines, each ending in "\r\n"
    Bytes body;                   // the form body of a POST
    Text* replyHeaders = nullptr; // receives the raw header block of the final reply
    RequestShape shape = RequestShape::Browser;
};

// How a request ended. Only Completed means the whole reply arrived; its HTTP status is not
// judged here. Unreachable means the request was not sent whole, so the server cannot have
// acted on it; once it was sent whole (WebReply::sent), anything short of a readable reply is
// one of the other ends, never Unreachable.
enum class RequestEnd {
    Completed,   // the reply arrived whole
    Unreachable, // not sent whole: refused, no route or host, no connection in time, no handle
    TimedOut,    // sent, but the reply stalled or was not whole by the deadline
    Cut,         // sent, but what came back ended early or was no HTTP reply
    TooLarge,    // the reply grew past the size limit
    Abandoned,   // the event pump gave it up because the program is ending
    Cancelled,   // CancelRequests ended it while it waited; sent tells whether it may have arrived
};
const char* RequestEndName(RequestEnd end);

struct WebReply {
    Bytes body; // what arrived; empty for Unreachable, TooLarge, Abandoned and Cancelled
    RequestEnd end = RequestEnd::Completed;
    // The whole request, header block and body, was handed to the connection: from then on
    // the server may have acted on it, whatever came back.
    bool sent = false;
    bool completed() const { return end == RequestEnd::Completed; }
};

// A cut-off or stalled reply keeps what arrived, as the browser's own stack would hand it up.
// Connections are kept between requests to the same host and port; a kept one the server has
// closed is replaced without the caller noticing. A POST is never sent twice: a reply lost on
// a kept connection after the POST went out ends as Cut, not as a silent second sending.
WebReply WebRequest(const Text& url, const WebRequestOptions& options = {});
WebReply WebRequest(const Text& url, const Text& method, const Bytes& body);

// Called between waits for data so the window system can deliver events. A request
// started from inside the pump works; it runs to its end before the outer one goes on.
// A pump that answers false abandons the request (the program is ending): it yields empty.
void SetEventPump(std::function<bool()> pump);

// The longest a request may take from its start to the end of its reply, however steadily a
// server trickles.
constexpr long kRequestDeadlineMs = 60000;

// Limits, adjustable for tests.
struct WebRequestLimits {
    long connectTimeoutMs = 18000;
    long stallTimeoutMs = 18000; // a reply that delivers nothing this long ends the read
    long overallTimeoutMs = kRequestDeadlineMs;
    size_t maxReplyBytes = 16u << 20; // larger replies yield the empty string
    // The longest wait for data between two turns of the event pump. A timer of the windows
    // fires up to this late, so two of its ticks can lie its interval plus this apart: 4 ms
    // keeps a 10 ms timer within one frame at 60 Hz.
    int pollSliceMs = 4;
};
WebRequestLimits& RequestLimits();

// Ends every request waiting on this thread now, the ones started from inside the event pump
// included: each returns Cancelled at its next turn of the pump. A request started afterwards
// runs as usual. Meant for a control the person presses while a request waits, so it is
// called from inside the event pump.
void CancelRequests();

// Forget every cookie of the process-wide store.
void ClearCookies();

extern const char* const kUserAgent;
extern const char* const kDefaultAccept;

} // namespace zv
