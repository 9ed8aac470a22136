/*
 * Turns a telephone number as written into the form the portal takes. HalfWidth first maps GBK
 * full-width characters to ASCII. NormalizedNumber then drops separators, refuses any other
 * character, and rewrites a leading "+" or "0086". Digits counts decimal digits wherever a number
 * could be left with none.
 */
#include "net/phonenumber.h"

namespace zv {

namespace {

constexpr size_t kMaxNumberLength = 30;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Full-width forms (GBK A3xx) and the full-width space as their ASCII counterparts; a byte
// sequence that is no GBK character stays and is refused later.
Text HalfWidth(const Text& s) {
    Text out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // A lead byte that is the last byte has no second byte to pair with, so it is copied
        // alone.
        if (!IsLeadByte(c) || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const auto second = static_cast<unsigned char>(s[i + 1]);
        if (c == 0xA3 && second >= 0xA1 && second <= 0xFE)
            out += static_cast<char>(second - 0x80); // A3B0 "０" is "0", A3AB "＋" is "+", ...
        else if (c == 0xA1 && second == 0xA1)
            out += ' ';
        else
            out.append(s, i, 2);
        ++i;
    }
    return out;
}

size_t Digits(const Text& s) {
    size_t n = 0;
    for (char c : s)
        n += IsDigit(c);
    return n;
}

} // namespace

Text NormalizedNumber(const Text& written, NumberSource source) {
    const bool link = source == NumberSource::Link;
    const Text s = HalfWidth(written);
    // The limit is checked after the half-width mapping, so ten full-width digits (20 bytes) count
    // as 10 characters.
    if (s.size() > kMaxNumberLength) return {};
    Text kept;
    for (char c : s) {
        if (c == ' ' || c == '\t' || c == '.' || c == '(' || c == ')' || (link && c == '-'))
            continue;
        const bool sign = c == '-' || c == '*' || c == '#';
        // "+" is kept only as the first character kept; in a link "-" was already skipped above,
        // and "*" and "#" are refused.
        if (!(IsDigit(c) || (c == '+' && kept.empty()) || (!link && sign))) return {};
        kept += c;
    }
    if (Digits(kept) == 0) return {};
    Text rest;
    if (kept[0] == '+')
        rest = kept.substr(1);
    else if (kept.rfind("0086", 0) == 0)
        rest = kept.substr(2);
    else
        return kept;
    // Any other country code keeps its digits behind "00": "+4420..." gives "004420...".
    if (rest.rfind("86", 0) != 0) return "00" + rest;
    Text national = rest.substr(2);
    // A "-" written right after the 86, as in "+86-571...", goes so the first digit of the
    // national part can be tested.
    while (!national.empty() && national[0] == '-')
        national.erase(0, 1);
    if (Digits(national) == 0 || !IsDigit(national[0])) return {};
    // Example: "+8613812345678" gives national "13812345678", eleven digits starting with 1,
    // returned without a trunk 0.
    if (Digits(national) == 11 && national[0] == '1') return national;
    // "+86 (0)571 ..." already carries the trunk 0.
    return national[0] == '0' ? national : "0" + national;
}

} // namespace zv
