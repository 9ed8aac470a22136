/*
 * Byte-level helpers for GBK text, where IsLeadByte tells which bytes start a two-byte character.
 * Searching and splitting step through whole characters, so a match never begins at a trail byte.
 * Positions are 1-based and -1 means not found, while Middle, Left and Right clamp out-of-range
 * requests instead of failing. The other functions trim, parse and format numbers, decode hex
 * escapes, fold ASCII case and wipe secrets.
 */
#include "net/text.h"

#include "net/charset.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace zv {

namespace {

// Only A–Z change. Callers skip two-byte characters before calling this, since GBK trail bytes
// include the A–Z range.
inline unsigned char FoldByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Compares sought with text at pos, character by character, folding single-byte letters.
bool MatchAt(std::string_view text, size_t pos, std::string_view sought, bool ignoreCase) {
    // Every caller passes pos <= text.size(), so the subtraction does not wrap.
    if (text.size() - pos < sought.size()) return false;
    if (!ignoreCase) return text.compare(pos, sought.size(), sought) == 0;
    size_t i = 0;
    while (i < sought.size()) {
        auto a = static_cast<unsigned char>(text[pos + i]);
        auto b = static_cast<unsigned char>(sought[i]);
        // A two-byte character in sought must match byte for byte; folding its trail byte could
        // make different characters compare equal.
        if (IsLeadByte(b) && i + 1 < sought.size()) {
            if (a != b || text[pos + i + 1] != sought[i + 1]) return false;
            i += 2;
            continue;
        }
        if (FoldByte(a) != FoldByte(b)) return false;
        ++i;
    }
    return true;
}

// The delimiter is tried only where a character starts, because the scan steps over whole
// characters. Example: "a,,b" split by "," gives "a", "", "b", and "a,b," gives "a", "b".
template <typename Piece, typename Lead>
std::vector<Piece> SplitImpl(std::string_view text, std::string_view delim, Lead isLead) {
    std::vector<Piece> out;
    if (text.empty()) return out;
    if (delim.empty()) {
        out.emplace_back(text);
        return out;
    }
    size_t pieceStart = 0, i = 0;
    const char first = delim[0];
    while (i < text.size()) {
        if (text[i] == first && text.size() - i >= delim.size() &&
            (delim.size() == 1 || text.compare(i, delim.size(), delim) == 0)) {
            out.emplace_back(text.substr(pieceStart, i - pieceStart));
            i += delim.size();
            pieceStart = i;
            continue;
        }
        // A lead byte that is the last byte advances one, so the loop still ends.
        i += (isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
    }
    if (pieceStart < text.size()) out.emplace_back(text.substr(pieceStart));
    return out;
}

} // namespace

namespace {

// Finds the bytes of sought where a character of text starts. The byte search runs at memchr
// speed; a place it finds is checked by stepping through the characters before it from a place
// known to start one: just after a nearby byte below 0x40 (neither a lead nor a trail byte),
// else where the last check ended.
long FindExact(std::string_view text, std::string_view sought, size_t from) {
    size_t known = 0; // a character starts here, at or before every place still to check
    for (size_t at = text.find(sought, from); at != std::string_view::npos;
         at = text.find(sought, at + 1)) {
        // Example: for a match at 200 where text[150] is below 0x40 and the bytes after it are
        // not, the walk starts at 151. The look back stops 64 bytes away and never goes before
        // known.
        const size_t floor = std::max(known, at > 64 ? at - 64 : 0);
        size_t i = at;
        while (i > floor && static_cast<unsigned char>(text[i - 1]) >= 0x40)
            --i;
        // Reaching floor means no byte below 0x40 marked a start, so the walk goes from known, the
        // one place certain to start a character.
        if (i == floor) i = known;
        while (i < at)
            i += (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1;
        // Otherwise the walk stepped past at, so at is a trail byte. i, just after that character,
        // becomes the start for the next check.
        if (i == at) return static_cast<long>(at) + 1;
        known = i;
    }
    return -1;
}

} // namespace

long Find(std::string_view text, std::string_view sought, long start, bool ignoreCase) {
    if (start < 1) start = 1;
    // An empty sought is found at 1 in any non-empty text, whatever start is.
    if (sought.empty()) return text.empty() ? -1 : 1;
    const size_t from = static_cast<size_t>(start - 1);
    if (from >= text.size() || sought.size() > text.size()) return -1;
    if (!ignoreCase) return FindExact(text, sought, from);
    const auto first = static_cast<unsigned char>(sought[0]);
    const bool foldFirst = ignoreCase && ((first | 32) >= 'a' && (first | 32) <= 'z');
    size_t i = 0;
    const size_t last = text.size() - sought.size();
    // This walk runs from the start of text, not from from, so that i stays on character starts;
    // candidates before from are passed over.
    while (i <= last) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (i >= from && (c == first || (foldFirst && FoldByte(c) == FoldByte(first))) &&
            MatchAt(text, i, sought, ignoreCase))
            return static_cast<long>(i) + 1;
        i += (IsLeadByte(c) && i + 1 < text.size()) ? 2 : 1;
    }
    return -1;
}

// Works in long long so start + count cannot overflow, then clamps to the text. Middle("abcdef",
// 0, 3) covers positions 0 to 2, clamped to 1 and 2, giving "ab".
Text Middle(std::string_view text, long start, long count) {
    if (count <= 0) return {};
    long long begin = start;       // 1-based, inclusive
    long long end = begin + count; // exclusive
    begin = std::max<long long>(begin, 1);
    end = std::min<long long>(end, static_cast<long long>(text.size()) + 1);
    if (begin >= end) return {};
    return Text(text.substr(static_cast<size_t>(begin - 1), static_cast<size_t>(end - begin)));
}

Text Left(std::string_view text, long count) {
    return Middle(text, 1, count);
}

Text Right(std::string_view text, long count) {
    if (count <= 0) return {};
    const size_t n = std::min<size_t>(static_cast<size_t>(count), text.size());
    return Text(text.substr(text.size() - n));
}

TextList Split(std::string_view text, std::string_view delimiter) {
    return SplitImpl<Text>(text, delimiter, [](unsigned char b) { return IsLeadByte(b); });
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks) {
    const size_t first = text.find_first_not_of(blanks);
    // Always a view into the text, also when nothing is left: callers take places from it.
    if (first == std::string_view::npos) return text.substr(text.size());
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Alternates between single spaces and A1 A1 pairs until neither is at the end. The e - b >= 2
// tests keep both loops inside what is left.
Text TrimSpaces(std::string_view text) {
    size_t b = 0, e = text.size();
    for (;;) {
        if (b < e && text[b] == ' ')
            ++b;
        else if (e - b >= 2 && text[b] == '\xA1' && text[b + 1] == '\xA1')
            b += 2;
        else
            break;
    }
    for (;;) {
        if (e > b && text[e - 1] == ' ')
            --e;
        else if (e - b >= 2 && text[e - 2] == '\xA1' && text[e - 1] == '\xA1')
            e -= 2;
        else
            break;
    }
    return Text(text.substr(b, e - b));
}

void Wipe(Text& secret) {
    // explicit_bzero is not removed as a dead store before clear(), as a plain memset could be.
    explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

Text BytesToText(std::string_view bytes) {
    const auto zero = bytes.find('\0');
    return Text(zero == std::string_view::npos ? bytes : bytes.substr(0, zero));
}

// Digits are read up to the first non-digit: "  -42x" gives -42, and "abc" gives 0. Overflow
// saturates: the test trips before value * 10 + d would pass LLONG_MAX, and a negative number then
// gives LLONG_MIN.
long long ToNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int d = text[i] - '0';
        if (value > (LLONG_MAX - d) / 10) return negative ? LLONG_MIN : LLONG_MAX;
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

Text FromNumber(long long n) {
    return std::to_string(n);
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
} // namespace

Text DecodeHexEscapes(std::string_view text, char escape) {
    Text out;
    out.reserve(text.size());
    // i + 2 < size keeps both digits inside the text, so "%4" at the end stays as written. A
    // decoded byte is not read again: "%2541" gives "%41".
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == escape && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

Text LowerAscii(std::string_view text) {
    Text out(text);
    // Most names hold no capital letter at all: then there is no character to walk.
    if (std::none_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        return out;
    for (size_t i = 0; i < out.size();) {
        auto c = static_cast<unsigned char>(out[i]);
        // Two-byte characters are skipped whole so their trail bytes in the A–Z range are not
        // lowered.
        if (IsLeadByte(c) && i + 1 < out.size()) {
            i += 2;
            continue;
        }
        out[i] = static_cast<char>(FoldByte(c));
        ++i;
    }
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes must be equal, since MatchAt only checks that b matches at the start of a; two
    // empty texts are equal.
    return a.size() == b.size() && (a.empty() || MatchAt(a, 0, b, true));
}

Text Gbk(std::string_view utf8) {
    return ConvertCharset(utf8, "UTF-8", "char");
}

} // namespace zv
