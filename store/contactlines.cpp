// "姓名=号码" lines, in GBK or UTF-8.
#include "store/contactformats.h"

#include <cstring>

namespace zv::contactformat {

namespace {

// The pieces of a line cut at "=": one before the first "=" and one between two "=" count
// even when empty, the text after the last "=" only when it is not empty. Gives their count
// (at most 3) and, for two, the two.
int Pieces(const Source& s, std::string_view line, std::string_view& first,
           std::string_view& second) {
    size_t at[3];
    int found = 0;
    for (size_t i = 0; i < line.size() && found < 3;) {
        if (line[i] == '=') {
            at[found++] = i++;
            continue;
        }
        i += s.TakesNext(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    }
    if (found == 0) return 1;
    const bool tail = at[found - 1] + 1 < line.size();
    const int pieces = found + (tail ? 1 : 0);
    if (pieces != 2) return std::min(pieces, 3);
    first = line.substr(0, at[0]);
    second = found == 1 ? line.substr(at[0] + 1) : line.substr(at[0] + 1, at[1] - at[0] - 1);
    return 2;
}

} // namespace

void ReadLines(const Source& s, ContactFile& f) {
    size_t lines = 1;
    for (const char *p = s.text.data(), *end = p + s.text.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
        ++lines;
    f.contacts.reserve(lines);
    ForEachLine(s, [&](std::string_view line) {
        if (TrimBlanks(line).empty()) return;
        std::string_view name, number;
        const int pieces = Pieces(s, line, name, number);
        if (pieces == 1) {
            ++f.noNumber;
        } else if (pieces > 2) {
            ++f.unreadable;
        } else if (!s.utf8) {
            f.contacts.push_back({Text(name), Text(number), {}});
        } else {
            Contact c;
            if (!AsGbk(name, true, c.name))
                ++f.notGbk;
            else if (!AsGbk(number, true, c.number))
                ++f.noNumber;
            else
                f.contacts.push_back(std::move(c));
        }
    });
}

} // namespace zv::contactformat
