// Whole-string character-set conversion, all or nothing.
#pragma once

#include <string>
#include <string_view>

namespace zv {

// A GBK lead byte: the byte that takes the next one with it.
inline bool IsLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

// Sets: "UTF-8", "GB2312", "char" (the ANSI code page, GBK), "UTF-16LE" and "UTF-16BE". Any invalid
// or incomplete sequence, or a character the target lacks, gives the empty string.
std::string ConvertCharset(std::string_view bytes, std::string_view from, std::string_view to);

inline std::string Utf8ToGb2312(std::string_view s) {
    return ConvertCharset(s, "UTF-8", "GB2312");
}
inline std::string Utf8ToGbk(std::string_view s) {
    return ConvertCharset(s, "UTF-8", "char");
}
inline std::string GbkToUtf8(std::string_view s) {
    return ConvertCharset(s, "char", "UTF-8");
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(std::string_view s);

// A page's UTF-8 as GBK to read values from, to set ("GB2312" or "char"). A character the set
// holds converts as the set converts it; with "GB2312", any other that GBK holds converts as
// GBK does, so a page that converted to GB2312 converts to the same bytes and a name GB2312
// lacks still reads. A character GBK lacks becomes "?": one character never empties a page.
// Bytes that are not UTF-8 give the empty string, as any conversion.
std::string PageToGbk(std::string_view utf8, std::string_view set);

// The same for showing and storing text that must not vanish whole: each character the target
// lacks, and each byte that is no character of the source, becomes "?".
std::string GbkToUtf8Lossy(std::string_view gbk);
std::string Utf8ToGbkLossy(std::string_view utf8);

} // namespace zv
