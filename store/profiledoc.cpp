#include "store/profiledoc.h"

#include <algorithm>
#include <cstring>

namespace zv::profile {

bool IsBlank(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

std::string_view Trim(std::string_view s) {
    return TrimBlanks(s, " \t\n\v\f\r");
}

// No write may put a line break into the file.
Text OneLine(std::string_view s) {
    Text out(s);
    if (!std::memchr(s.data(), '\r', s.size()) && !std::memchr(s.data(), '\n', s.size()))
        return out;
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

Text Argument(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return OneLine(s);
}

std::string_view EolText(Eol e) {
    switch (e) {
    case Eol::CrLf:
        return "\r\n";
    case Eol::Lf:
        return "\n";
    case Eol::Cr:
        return "\r";
    case Eol::None:
        break;
    }
    return {};
}

Eol EolOf(std::string_view e) {
    return e == "\r\n" ? Eol::CrLf : e == "\n" ? Eol::Lf : e == "\r" ? Eol::Cr : Eol::None;
}

// One line of the file; its name and value are places in its own bytes. A line read or added
// as a key is found by the name it had then (folded) for as long as it lives, also when a value

// A value as a read gives it: blanks around it dropped, then one pair of enclosing quotes.
std::string_view ValueOf(std::string_view v) {
    v = Trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Parses raw (the line's bytes from skip on; the bytes before skip are kept, not read).
Line ParseLine(Text raw, Eol eol, size_t skip = 0) {
    Line l;
    l.raw = std::move(raw);
    l.eol = eol;
    const std::string_view all(l.raw);
    auto place = [&all](std::string_view part, uint32_t& at, uint32_t& length) {
        at = static_cast<uint32_t>(part.data() - all.data());
        length = static_cast<uint32_t>(part.size());
    };
    std::string_view s = all.substr(std::min(skip, all.size()));
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    if (s.empty() || s.front() == ';') return l;
    // A "[" without a "]" opens no section: the line is read as a key of the section before.
    if (s.front() == '[' && s.rfind(']') != std::string_view::npos) {
        std::string_view inner = s.substr(1);
        inner = inner.substr(0, inner.rfind(']'));
        l.kind = Line::Section;
        place(Trim(inner), l.nameAt, l.nameLength);
        return l;
    }
    const auto eq = s.find('=');
    l.kind = Line::Key;
    if (eq == std::string_view::npos) {
        place(Trim(s), l.nameAt, l.nameLength);
        return l;
    }
    place(Trim(s.substr(0, eq)), l.nameAt, l.nameLength);
    place(ValueOf(s.substr(eq + 1)), l.valueAt, l.valueLength);
    return l;
}

size_t FindKey(const Section& s, std::string_view folded) {
    for (size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].found && s.lines[i].folded == folded) return i;
    return kNone;
}

void AddLine(Document& d, Line line) {
    if (line.kind == Line::Section) {
        Section& s = d.sections.emplace_back();
        s.header = std::move(line);
        s.folded = d.Fold(s.header.name());
        s.first = d.index.Add(d.sections, d.sections.size() - 1);
        return;
    }
    if (d.sections.empty()) {
        d.preamble.push_back(std::move(line));
        return;
    }
    Section& s = d.sections.back();
    if (line.kind == Line::Key) {
        line.folded = d.Fold(line.name());
        line.found = true;
        s.afterLastKey = s.lines.size() + 1;
    }
    s.lines.push_back(std::move(line));
}

// How many lines could open a section: an upper bound to make room for them at once.
size_t SectionLines(std::string_view bytes) {
    size_t n = 0;
    for (size_t i = 0; i < bytes.size();) {
        while (i < bytes.size() && IsBlank(static_cast<unsigned char>(bytes[i])))
            ++i;
        if (i < bytes.size() && bytes[i] == '[') ++n;
        const auto end = bytes.find('\n', i);
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    return n;
}

Document Parse(std::string_view bytes) {
    Document d;
    d.utf8 = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    const size_t sections = SectionLines(bytes);
    d.sections.reserve(sections);
    d.index.Reserve(d.sections, sections);
    bool eolChosen = false;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t end = i;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        size_t next = end;
        if (next < bytes.size())
            next +=
                (bytes[next] == '\r' && next + 1 < bytes.size() && bytes[next + 1] == '\n') ? 2 : 1;
        const Eol eol = EolOf(bytes.substr(end, next - end));
        if (!eolChosen && eol != Eol::None) {
            d.eol = eol;
            eolChosen = true;
        }
        // A file saved by an editor as UTF-8 may start with a byte-order mark; the first
        // line is read past it and written back with it.
        const size_t skip = (i == 0 && bytes.substr(0, 3) == "\xEF\xBB\xBF") ? 3 : 0;
        AddLine(d, ParseLine(Text(bytes.substr(i, end - i)), eol, skip));
        i = next;
    }
    return d;
}

Text Serialize(const Document& d) {
    size_t size = 0;
    auto measure = [&size](const Line& l) { size += l.raw.size() + 2; };
    for (const Line& l : d.preamble)
        measure(l);
    for (const Section& s : d.sections) {
        measure(s.header);
        for (const Line& l : s.lines)
            measure(l);
    }
    Text out;
    out.reserve(size);
    auto put = [&out](const Line& l) {
        out += l.raw;
        out += EolText(l.eol);
    };
    for (const Line& l : d.preamble)
        put(l);
    for (const Section& s : d.sections) {
        put(s.header);
        for (const Line& l : s.lines)
            put(l);
    }
    return out;
}

// The last line of the document must end before anything is appended after it.
void EndLastLine(Document& d) {
    Line* last = nullptr;
    if (!d.sections.empty()) {
        Section& s = d.sections.back();
        last = s.lines.empty() ? &s.header : &s.lines.back();
    } else if (!d.preamble.empty()) {
        last = &d.preamble.back();
    }
    if (last && last->eol == Eol::None) last->eol = d.eol;
}

// A value goes into the file without the blanks around it, as Windows writes it, and reads
// back as Windows reads it: a pair of quotes that encloses it after the blanks are gone is
// dropped (` " in " ` reads as ` in `). Only a value quoted at its very ends, with no blank
// to drop, gets another pair, so that it reads back as written.
Text StoredValue(const Text& value) {
    const Text line = OneLine(value);
    Text v(Trim(line));
    if (v.size() == line.size() && v.size() >= 2 && (v.front() == '"' || v.front() == '\'') &&
        v.back() == v.front())
        return v.front() + v + v.back();
    return v;
}

// False when a name or the value cannot be written in the file's character set.
// The section and key are arguments as Argument gives them: one line each.
bool SetValue(Document& d, const Text& section, const Text& key, const Text& value) {
    Text stored, sectionName, keyName;
    if (!d.In(StoredValue(value), stored) || !d.In(section, sectionName) || !d.In(key, keyName))
        return false;
    // A line is known by the name it parses to, as the next reading of the file knows it;
    // mostly that is the name given.
    auto fold = [&d](std::string_view parsed, std::string_view given, const Text& givenFolded) {
        return !d.utf8 && parsed == given ? givenFolded : d.Fold(parsed);
    };
    const Text foldedSection = LowerAscii(section);
    Section* s = d.FindFolded(foldedSection);
    if (!s) {
        EndLastLine(d);
        Section added;
        added.header = ParseLine("[" + sectionName + "]", d.eol);
        added.folded = fold(added.header.name(), section, foldedSection);
        d.sections.push_back(std::move(added));
        d.sections.back().first = d.index.Add(d.sections, d.sections.size() - 1);
        s = &d.sections.back();
    }
    const Text foldedKey = LowerAscii(key);
    const size_t found = FindKey(*s, foldedKey);
    if (found != kNone) {
        Line& l = s->lines[found];
        const auto eq = l.raw.find('=');
        Line changed =
            ParseLine((eq == Text::npos ? l.raw : l.raw.substr(0, eq)) + "=" + stored, l.eol);
        changed.folded = std::move(l.folded);
        changed.found = true;
        l = std::move(changed);
        return true;
    }
    Line l = ParseLine(keyName + "=" + stored, Eol::None);
    // A key like "[x]" would open a section of its own in the file and take the keys after it.
    if (l.kind == Line::Section) return false;
    const size_t at = s->afterLastKey;
    Line& before = at == 0 ? s->header : s->lines[at - 1];
    if (before.eol == Eol::None) {
        // That line was the file's last one; the new line keeps its missing line end.
        before.eol = d.eol;
    } else {
        l.eol = before.eol;
    }
    // A key holding "=" is found under the part before the first "=", and one that reads as
    // a comment under none.
    const bool isKey = l.kind == Line::Key;
    if (isKey) {
        l.folded = fold(l.name(), key, foldedKey);
        l.found = true;
    }
    if (at == s->lines.size())
        s->lines.push_back(std::move(l));
    else
        s->lines.insert(s->lines.begin() + static_cast<long>(at), std::move(l));
    if (isKey) s->afterLastKey = at + 1;
    return true;
}

bool RemoveSection(Document& d, const Text& section) {
    const size_t first = d.FirstOf(LowerAscii(section));
    if (first == kNone) return false;
    d.sections.erase(d.sections.begin() + static_cast<long>(first));
    d.Reindex();
    return true;
}

} // namespace zv::profile
