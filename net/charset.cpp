/*
 * Converts text between a small fixed list of character sets through iconv. ConvertCharset is
 * all-or-nothing: any bad byte, incomplete sequence or character the target lacks gives an empty
 * string. The lossy functions and PageToGbk first try the whole string and only when that gives an
 * empty result convert it again piece by piece, putting "?" in place of each piece that fails.
 * ValidUtf8 is a strict check that PageToGbk uses so that input which is not UTF-8 still gives an
 * empty result.
 */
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
    // iconv_open returns (iconv_t)-1 on failure; only a descriptor that was opened is closed.
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

// Maps the names callers use to iconv names, with "char" as GBK; an unknown name gives nullptr,
// which makes ConvertCharset return an empty string.
const char* SystemName(std::string_view set) {
    if (set == "char") return "GBK";
    if (set == "UTF-8") return "UTF-8";
    if (set == "GB2312") return "GB2312";
    if (set == "UTF-16LE") return "UTF-16LE";
    if (set == "UTF-16BE") return "UTF-16BE";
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
    // The key is (to, from). A pair that fails to open keeps its not-ok holder, so later calls on
    // the same thread fail at once without opening it again.
    auto& slot = open[{t, f}];
    if (!slot) slot = std::make_unique<IconvHolder>(t, f);
    IconvHolder& cd = *slot;
    if (!cd.ok()) return {};
    // Null input and output reset the descriptor to its initial shift state, so whatever an
    // earlier, failed call left behind is cleared.
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);

    // This starting guess is twice the input plus 16 bytes, so 10 bytes get 36. On E2BIG, in,
    // inLeft and used already mark the progress, so the loop continues into a buffer of twice the
    // size.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = 0;
    bool flushing = false;
    for (;;) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        // After all the input is converted, a final call with null input writes any closing shift
        // sequence.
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
    // The buffer is trimmed to the bytes actually written.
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
    // The fallback runs only when a non-empty input gave an empty result, and it rebuilds whole
    // from scratch.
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
        // The length comes from the lead byte; a stray continuation byte counts as one.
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

bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t more;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF)
            more = 1;
        else if (c == 0xE0)
            more = 2, lo = 0xA0;
        else if (c == 0xED)
            more = 2, hi = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF)
            more = 2;
        else if (c == 0xF0)
            more = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3)
            more = 3;
        else if (c == 0xF4)
            more = 3, hi = 0x8F;
        else
            return false;
        // At least more bytes must follow the lead byte; because i < size, the subtraction cannot
        // wrap.
        if (s.size() - i <= more) return false;
        const auto second = static_cast<unsigned char>(s[i + 1]);
        // The second byte's narrowed range rules out overlong forms after E0 and F0, surrogates
        // after ED, and values above U+10FFFF after F4; C0, C1 and F5 to FF are refused above.
        if (second < lo || second > hi) return false;
        for (size_t k = 2; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

std::string PageToGbk(std::string_view utf8, std::string_view set) {
    std::string whole = ConvertCharset(utf8, "UTF-8", set);
    if (!whole.empty() || utf8.empty() || !ValidUtf8(utf8)) return whole;
    const bool gb2312 = set == "GB2312";
    for (size_t i = 0; i < utf8.size();) {
        // Runs of ASCII stay as they are; each other character on its own.
        size_t n = 1;
        if (static_cast<unsigned char>(utf8[i]) < 0x80) {
            while (i + n < utf8.size() && static_cast<unsigned char>(utf8[i + n]) < 0x80)
                ++n;
            whole.append(utf8.substr(i, n));
            i += n;
            continue;
        }
        // The input has passed ValidUtf8, so a lead byte plus its continuation bytes is exactly
        // one character.
        while (i + n < utf8.size() && IsContinuation(static_cast<unsigned char>(utf8[i + n])))
            ++n;
        const std::string_view one = utf8.substr(i, n);
        std::string gbk = ConvertCharset(one, "UTF-8", set);
        // With GB2312, a character that set lacks gets GBK's bytes, and "?" only if GBK lacks it
        // too.
        if (gbk.empty() && gb2312) gbk = Utf8ToGbk(one);
        whole += gbk.empty() ? std::string("?") : gbk;
        i += n;
    }
    return whole;
}

} // namespace zv
