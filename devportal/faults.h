// How the stand-in misbehaves for the paths a fault is set for: in the transport (refusing,
// stalling, cutting a reply, ...) or in the page it serves (a marker, the forwarding rows or the
// options in force changed, as a portal's new version might change them).
#pragma once

#include <string>

namespace zvdev {

enum class Fault {
    None,
    Refuse,       // no connection is accepted (for every path)
    Stall,        // accept and never answer
    Cut,          // promise a length, send half, close
    NotUtf8,      // a body that is not valid UTF-8
    NotGb2312,    // a body holding characters GB2312 and GBK lack, beside every marker
    Huge,         // a body larger than 16 MiB
    Slow,         // the normal reply in small pieces with pauses
    NotHttp,      // read the request, act on it, answer bytes that are no HTTP reply, close
    Trickle,      // act, then answer a header line or a body byte every Options::trickleMs
    AlterBalance, // the balance's span carries another class
    AlterRows,    // the forwarding rows' position cells carry a class; the delete links another
                  // method
    AlterOptions, // the transfer type in force is one the options form does not offer
};

Fault ParseFault(const std::string& name); // None for a name it does not know
const char* FaultName(Fault f);

// The page as a fault that changes pages serves it; any other fault leaves it as it is.
std::string AlterPage(std::string page, Fault f);

} // namespace zvdev
