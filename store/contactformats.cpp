/*
 * Helpers the contact readers share: testing for ASCII, comparing prefixes, taking fields into
 * GBK, turning one person into contacts, and joining name parts.
 */
#include "store/contactformats.h"

#include "net/charset.h"
#include "store/profile.h"

#include <algorithm>

namespace zv::contactformat {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool StartsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool AsGbk(std::string_view field, bool utf8, Text& out) {
    // ASCII and GBK sources are copied as they are. A non-ASCII field is never empty, so an empty
    // conversion means GBK cannot hold it.
    if (!utf8 || IsAscii(field)) {
        out.assign(field);
        return true;
    }
    out = Utf8ToGbk(field);
    return !out.empty();
}

void AddPerson(ContactFile& f, Text name, bool nameFits, std::vector<Text>& numbers, Text qq) {
    // A person without numbers counts as noNumber even when the name would not fit.
    if (numbers.empty()) {
        ++f.noNumber;
        return;
    }
    if (!nameFits) {
        ++f.notGbk;
        return;
    }
    // A name is one line: a line break in a quoted cell reads as one space.
    for (size_t at; (at = name.find_first_of("\r\n")) != Text::npos;)
        name.replace(at, name.compare(at, 2, "\r\n") == 0 ? 2 : 1, " ");
    // Without a name the further numbers would make names of their own.
    const size_t count = ProfileSectionKey(name).empty() ? 1 : numbers.size();
    f.contacts.push_back({name, std::move(numbers[0]), std::move(qq)});
    // Further numbers take no QQ; with three numbers, "Li" gives Li, "Li (2)" and "Li (3)".
    for (size_t i = 1; i < count; ++i)
        f.contacts.push_back(
            {name + " (" + std::to_string(i + 1) + ")", std::move(numbers[i]), {}});
}

Text JoinName(const Text& family, const Text& given) {
    if (family.empty() || given.empty()) return family.empty() ? given : family;
    // "Zhang" and "San" give San Zhang; "张" and "三" give 张三.
    if (IsAscii(family) && IsAscii(given)) return given + " " + family;
    return family + given;
}

} // namespace zv::contactformat
