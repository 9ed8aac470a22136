#include "net/charset.h"

#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>

namespace zv {

namespace {

// Owns one iconv descriptor.
class IconvHolder {
  public:
    IconvHolder(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHolder() {
        if (ok()) iconv_close(cd_);
    }
    IconvHolder(const IconvHolder&) = delete;
    IconvHolder& operator=(const IconvHolder&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

const char* SystemName(std::string_view set) {
    if (set == "char") return "GBK";
    if (set == "UTF-8") return "UTF-8";
    if (set == "GB2312") return "GB2312";
    return nullptr;
}

} // namespace

std::string ConvertCharset(std::string_view bytes, std::string_view from, std::string_view to) {
    if (bytes.empty()) return {};
    const char* f = SystemName(from);
    const char* t = SystemName(to);
    if (!f || !t) return {};
    // Opening a descriptor loads conversion tables; each pair is opened once per thread and
    // its shift state reset before every use.
    thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<IconvHolder>> open;
    auto& slot = open[{t, f}];
    if (!slot) slot = std::make_unique<IconvHolder>(t, f);
    IconvHolder& cd = *slot;
    if (!cd.ok()) return {};
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);

    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = 0;
    bool flushing = false;
    for (;;) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t r = flushing ? iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft)
                                  : iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft);
        used = static_cast<size_t>(outPtr - out.data());
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            return {}; // EILSEQ, EINVAL: invalid, incomplete or unmappable
        }
        // A lossy (irreversible) mapping stands for a character the target lacks.
        if (r != 0) return {};
        if (flushing) break;
        if (inLeft == 0) flushing = true;
    }
    out.resize(used);
    return out;
}

namespace {
bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}
} // namespace

std::string GbkToUtf8Lossy(std::string_view gbk) {
    std::string whole = GbkToUtf8(gbk);
    if (!whole.empty() || gbk.empty()) return whole;
    for (size_t i = 0; i < gbk.size();) {
        const size_t n =
            IsLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
        const std::string one = GbkToUtf8(gbk.substr(i, n));
        whole += one.empty() ? std::string("?") : one;
        i += n;
    }
    return whole;
}

std::string Utf8ToGbkLossy(std::string_view utf8) {
    std::string whole = Utf8ToGbk(utf8);
    if (!whole.empty() || utf8.empty()) return whole;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + n > utf8.size()) n = 1;
        bool sequence = true;
        for (size_t k = 1; k < n; ++k)
            sequence = sequence && IsContinuation(static_cast<unsigned char>(utf8[i + k]));
        if (!sequence) n = 1;
        const std::string one = Utf8ToGbk(utf8.substr(i, n));
        // An invalid byte costs one "?", a character GBK lacks one "?" for all of its bytes.
        whole += one.empty() ? std::string("?") : one;
        i += n;
    }
    return whole;
}

} // namespace zv
