// The readers of the contact file formats and what they share. Used by contactfile.cpp only.
#pragma once

#include "store/contact.h"

#include <string_view>
#include <vector>

namespace zv::contactformat {

// The file's text and how its bytes are taken.
struct Source {
    std::string_view text;
    bool utf8 = false;
    // In GBK every byte from 0x80 takes the next one with it, so no delimiter is found inside a
    // double-byte character or right after a lone high byte. No byte of a UTF-8 character is
    // below 0x80, so UTF-8 needs no such rule.
    bool TakesNext(unsigned char c) const { return !utf8 && c >= 0x80; }
    size_t Step(size_t i) const {
        return TakesNext(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    }
};

bool IsAscii(std::string_view s);
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool StartsNoCase(std::string_view s, std::string_view prefix);
// A field of the file as GBK; false when GBK cannot hold it.
bool AsGbk(std::string_view field, bool utf8, Text& out);
// One person of a CSV row or a vCard. The first number is the contact's own; each further
// one becomes a contact of its own, "name (2)", "name (3)", so no number is lost.
void AddPerson(ContactFile& f, Text name, bool nameFits, std::vector<Text>& numbers, Text qq);
// A name from its parts: Chinese names family name first without a space, others given name
// first.
Text JoinName(const Text& family, const Text& given);

// Each line without its end (CR LF, LF or CR); the text after the last end is a line when it
// is not empty.
template <typename Each> void ForEachLine(const Source& s, Each each) {
    const std::string_view t = s.text;
    size_t start = 0, i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '\r' || c == '\n') {
            each(t.substr(start, i - start));
            i += (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            i += s.Step(i);
        }
    }
    if (start < t.size()) each(t.substr(start));
}

// "姓名=号码" lines.
void ReadLines(const Source& s, ContactFile& f);
// A CSV file whose first line names its columns; false when the text has no such line (it is
// then no CSV file). A header without a name or a number column sets the file's error.
bool ReadCsv(const Source& s, ContactFile& f);
bool IsVCard(const Source& s);
void ReadVCards(const Source& s, ContactFile& f);

} // namespace zv::contactformat
