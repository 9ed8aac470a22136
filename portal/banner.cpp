#include "portal/banner.h"

#include "net/webrequest.h"
#include "portal/endpoints.h"
#include "store/files.h"

namespace zv {

bool IsWholeImage(const Bytes& b) {
    const std::string_view v(b);
    auto ends = [&v](std::string_view tail) {
        return v.size() >= tail.size() && v.substr(v.size() - tail.size()) == tail;
    };
    // A reply without a length that the connection's end cut short arrives as a whole one: the
    // image's own end tells.
    if (v.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8))
        return ends(std::string_view("IEND\xAE\x42\x60\x82", 8));
    if (v.substr(0, 3) == "\xFF\xD8\xFF") return v.size() > 4 && ends("\xFF\xD9");
    if (v.substr(0, 6) == "GIF87a" || v.substr(0, 6) == "GIF89a") return v.size() > 6 && ends(";");
    return false;
}

bool UpdateBanner(const Text& siteHost, const Text& path) {
    const WebReply reply = WebRequest(HttpAddress(siteHost, paths::kBanner));
    if (!reply.completed() || !IsWholeImage(reply.body)) return false;
    const auto slash = path.rfind('/');
    if (slash != Text::npos && slash > 0) EnsureFolder(path.substr(0, slash));
    return ReplaceFile(path, reply.body);
}

} // namespace zv
