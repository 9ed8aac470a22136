#include "store/contactfile.h"

#include "net/charset.h"
#include "store/files.h"
#include "store/profile.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unordered_map>

namespace zv {

namespace {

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

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t more;
        unsigned char lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c == 0xE0) more = 2, lo = 0xA0;
        else if (c == 0xED) more = 2, hi = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF) more = 2;
        else if (c == 0xF0) more = 3, lo = 0x90;
        else if (c >= 0xF1 && c <= 0xF3) more = 3;
        else if (c == 0xF4) more = 3, hi = 0x8F;
        else return false;
        if (s.size() - i <= more) return false;
        const auto second = static_cast<unsigned char>(s[i + 1]);
        if (second < lo || second > hi) return false;
        for (size_t k = 2; k <= more; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

// Where the first 0x00 or 0x1A is, or the end.
size_t FirstStop(std::string_view bytes) {
    size_t stop = bytes.size();
    for (const char c : {'\0', '\x1A'})
        if (const void* at = std::memchr(bytes.data(), c, stop)) stop = static_cast<const char*>(at) - bytes.data();
    return stop;
}

Source Decide(std::string_view bytes) {
    std::string_view plain = bytes.substr(0, FirstStop(bytes));
    const bool bom = plain.substr(0, 3) == "\xEF\xBB\xBF";
    if (bom) plain.remove_prefix(3);
    if ((bom || !IsAscii(plain)) && ValidUtf8(plain)) return {plain, true};
    return {ImportContent(bytes), false};
}

// Each line without its end (CR LF, LF or CR); the text after the last end is a line when it
// is not empty.
template <typename Each>
void ForEachLine(const Source& s, Each each) {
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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartsNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A field of the file as GBK; false when GBK cannot hold it.
bool AsGbk(std::string_view field, bool utf8, Text& out) {
    if (!utf8 || IsAscii(field)) {
        out.assign(field);
        return true;
    }
    out = Utf8ToGbk(field);
    return !out.empty();
}

// One person of a CSV row or a vCard. The first number is the contact's own; each further
// one becomes a contact of its own, "name (2)", "name (3)", so no number is lost.
void AddPerson(ContactFile& f, Text name, bool nameFits, std::vector<Text>& numbers, Text qq) {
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
    for (size_t i = 1; i < count; ++i)
        f.contacts.push_back(
            {name + " (" + std::to_string(i + 1) + ")", std::move(numbers[i]), {}});
}

// ---- "姓名=号码" lines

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

void ReadLines(const Source& s, ContactFile& f) {
    size_t lines = 1;
    for (const char* p = s.text.data(), *end = p + s.text.size();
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
            ImportedContact c;
            if (!AsGbk(name, true, c.name)) ++f.notGbk;
            else if (!AsGbk(number, true, c.number)) ++f.noNumber;
            else f.contacts.push_back(std::move(c));
        }
    });
}

// ---- CSV

// The next record from pos on: its cells, blanks around an unquoted cell dropped, quotes
// removed ("" inside quotes is one "), line breaks inside quotes kept. False at the end.
bool NextRecord(const Source& s, size_t& pos, char delimiter, std::vector<Text>& cells) {
    const std::string_view t = s.text;
    cells.clear();
    if (pos >= t.size()) return false;
    Text cell;
    bool inQuotes = false, quoted = false;
    auto endCell = [&] {
        cells.push_back(quoted ? std::move(cell) : Text(TrimBlanks(cell)));
        cell.clear();
        quoted = false;
    };
    size_t i = pos;
    while (i < t.size()) {
        const char c = t[i];
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < t.size() && t[i + 1] == '"') cell += '"', i += 2;
                else inQuotes = false, ++i;
                continue;
            }
        } else if (c == delimiter) {
            endCell();
            ++i;
            continue;
        } else if (c == '\r' || c == '\n') {
            i += (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
            break;
        } else if (c == '"' && !quoted && TrimBlanks(cell).empty()) {
            cell.clear();
            inQuotes = quoted = true;
            ++i;
            continue;
        } else if (quoted && IsBlank(c)) {
            ++i; // blanks after the closing quote
            continue;
        }
        const size_t n = s.Step(i);
        cell.append(t.substr(i, n));
        i += n;
    }
    endCell();
    pos = i;
    return true;
}

bool AllEmpty(const std::vector<Text>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const Text& c) { return c.empty(); });
}

enum class Column { Other, Name, GivenName, FamilyName, Number, Qq };

// What a header cell names: matched without the case of Latin letters, English by whole words.
Column Classify(const Text& gbkHeader) {
    const Text h = LowerAscii(TrimBlanks(gbkHeader));
    TextList words;
    for (size_t i = 0; i < h.size();) {
        size_t j = i;
        while (j < h.size() && h[j] >= 'a' && h[j] <= 'z') ++j;
        if (j > i) words.emplace_back(h.substr(i, j - i));
        i = j + 1;
    }
    auto word = [&words](std::initializer_list<const char*> any) {
        for (const char* w : any)
            if (std::find(words.begin(), words.end(), w) != words.end()) return true;
        return false;
    };
    auto holds = [&h](std::initializer_list<const char*> any) {
        for (const char* w : any)
            if (Find(h, Gbk(w)) > 0) return true;
        return false;
    };
    if (Find(h, "qq") > 0) return Column::Qq;
    // "Phone 1 - Type", "电话类型": what kind of number, not the number.
    if (word({"type", "label"}) || holds({"类型"})) return Column::Other;
    if (holds({"电话", "手机"}) || h == Gbk("号码") ||
        word({"phone", "tel", "telephone", "mobile", "cell", "cellphone"}))
        return Column::Number;
    if (word({"phonetic", "middle", "prefix", "suffix", "company", "organization"}))
        return Column::Other;
    if ((word({"first", "given"}) && word({"name"})) || h == Gbk("名")) return Column::GivenName;
    if ((word({"last", "family"}) && word({"name"})) || word({"surname"}) || h == Gbk("姓"))
        return Column::FamilyName;
    if (holds({"姓名", "名字", "联系人"}) || h == Gbk("名称") || word({"name"}))
        return Column::Name;
    return Column::Other;
}

struct CsvLayout {
    char delimiter = ',';
    size_t width = 0;
    long name = -1, given = -1, family = -1, qq = -1;
    std::vector<size_t> numbers;
    bool HasName() const { return name >= 0 || given >= 0 || family >= 0; }
};

// A first line that names a name or a number column, in two or more cells, is a CSV header.
bool FindCsvHeader(const Source& s, CsvLayout& layout, size_t& body) {
    size_t start = 0;
    std::vector<Text> cells;
    // The header is the first line that is not empty.
    for (size_t p = 0; NextRecord(s, p, ',', cells); start = p)
        if (!AllEmpty(cells)) break;
    // A spreadsheet may name its delimiter in a line of its own before the header: "sep=;".
    std::string_view delimiters = ",;";
    const std::string_view first = s.text.substr(start);
    if (StartsNoCase(first, "sep=") && first.size() >= 5 && (first[4] == ',' || first[4] == ';') &&
        (first.size() == 5 || first[5] == '\r' || first[5] == '\n')) {
        delimiters = first.substr(4, 1);
        NextRecord(s, start, ';', cells);
    }
    bool found = false;
    for (char delimiter : delimiters) {
        size_t p = start;
        if (!NextRecord(s, p, delimiter, cells) || cells.size() < 2) continue;
        CsvLayout l;
        l.delimiter = delimiter;
        l.width = cells.size();
        bool equals = false;
        for (size_t i = 0; i < cells.size(); ++i) {
            Text h;
            if (!AsGbk(cells[i], s.utf8, h)) continue;
            equals = equals || h.find('=') != Text::npos;
            const auto at = static_cast<long>(i);
            switch (Classify(h)) {
            case Column::Name: l.name = l.name < 0 ? at : l.name; break;
            case Column::GivenName: l.given = l.given < 0 ? at : l.given; break;
            case Column::FamilyName: l.family = l.family < 0 ? at : l.family; break;
            case Column::Qq: l.qq = l.qq < 0 ? at : l.qq; break;
            case Column::Number: l.numbers.push_back(i); break;
            case Column::Other: break;
            }
        }
        // A "姓名=号码" line is never a header, whatever it holds.
        if (equals || (!l.HasName() && l.numbers.empty())) continue;
        if (!found || l.width > layout.width) {
            layout = std::move(l);
            body = p;
            found = true;
        }
    }
    return found;
}

// A name from its parts: Chinese names family name first without a space, others given name
// first.
Text JoinName(const Text& family, const Text& given) {
    if (family.empty() || given.empty()) return family.empty() ? given : family;
    if (IsAscii(family) && IsAscii(given)) return given + " " + family;
    return family + given;
}

void ReadCsv(const Source& s, const CsvLayout& layout, size_t pos, ContactFile& f) {
    std::vector<Text> cells;
    auto cell = [&cells](long at) -> const Text& {
        static const Text none;
        return at >= 0 && static_cast<size_t>(at) < cells.size() ? cells[static_cast<size_t>(at)]
                                                                 : none;
    };
    while (NextRecord(s, pos, layout.delimiter, cells)) {
        if (AllEmpty(cells)) continue;
        Text name, given, family, qq;
        bool fits = true;
        if (layout.name >= 0 && !cell(layout.name).empty()) {
            fits = AsGbk(cell(layout.name), s.utf8, name);
        } else {
            fits = AsGbk(cell(layout.given), s.utf8, given) &&
                   AsGbk(cell(layout.family), s.utf8, family);
            name = JoinName(family, given);
        }
        std::vector<Text> numbers;
        for (size_t at : layout.numbers) {
            Text n;
            if (!cell(static_cast<long>(at)).empty() &&
                AsGbk(cell(static_cast<long>(at)), s.utf8, n))
                numbers.push_back(std::move(n));
        }
        if (!AsGbk(cell(layout.qq), s.utf8, qq)) qq.clear();
        AddPerson(f, std::move(name), fits, numbers, std::move(qq));
    }
}

// ---- vCard

bool IsVCard(const Source& s) {
    const size_t at = s.text.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && StartsNoCase(s.text.substr(at), "BEGIN:VCARD");
}

struct Property {
    Text name;    // upper case, without its group
    Text charset; // upper case, empty when not given
    std::string_view value;
    bool qp = false;
    int pref = 0; // 0: not preferred; else its rank, 1 first
};

// The places of the separator outside double quotes (parameter values may be quoted).
std::vector<std::string_view> SplitOutsideQuotes(std::string_view s, char separator) {
    std::vector<std::string_view> out;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') quoted = !quoted;
        else if (s[i] == separator && !quoted)
            out.push_back(s.substr(start, i - start)), start = i + 1;
    }
    out.push_back(s.substr(start));
    return out;
}

Text Upper(std::string_view s) {
    Text out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

Text Unquoted(std::string_view s) {
    s = TrimBlanks(s);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return Upper(s);
}

bool ParseProperty(std::string_view line, Property& p) {
    bool quoted = false;
    size_t colon = std::string_view::npos;
    for (size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ':' && !quoted) colon = i;
    }
    if (colon == std::string_view::npos) return false;
    p = Property{};
    p.value = line.substr(colon + 1);
    const auto parts = SplitOutsideQuotes(line.substr(0, colon), ';');
    std::string_view name = TrimBlanks(parts[0]);
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos)
        name.remove_prefix(dot + 1); // "item1.TEL"
    p.name = Upper(name);
    for (size_t i = 1; i < parts.size(); ++i) {
        const auto eq = parts[i].find('=');
        // vCard 2.1 writes a type alone ("TEL;CELL;PREF"); later versions as TYPE=.
        const Text key =
            eq == std::string_view::npos ? Text() : Upper(TrimBlanks(parts[i].substr(0, eq)));
        const std::string_view value =
            eq == std::string_view::npos ? parts[i] : parts[i].substr(eq + 1);
        if (key == "CHARSET") {
            p.charset = Unquoted(value);
        } else if (key == "PREF") {
            p.pref = std::max(1, static_cast<int>(ToNumber(Unquoted(value))));
        } else if (key.empty() || key == "TYPE" || key == "ENCODING") {
            for (std::string_view item : SplitOutsideQuotes(value, ',')) {
                const Text v = Unquoted(item);
                if (v == "QUOTED-PRINTABLE") p.qp = true;
                if (v == "PREF" && p.pref == 0) p.pref = 1;
            }
        }
    }
    return true;
}

// Whether a value's bytes are UTF-8: as its CHARSET says; without one, as the file is, except
// that quoted-printable bytes are UTF-8 when they read as UTF-8.
bool ValueIsUtf8(const Property& p, const Source& s, std::string_view bytes) {
    if (!p.charset.empty()) return p.charset == "UTF-8" || p.charset == "UTF8";
    return p.qp ? ValidUtf8(bytes) : s.utf8;
}

// A character set the value cannot be read in: any but UTF-8 and the GB family.
bool ForeignCharset(const Property& p) {
    return !p.charset.empty() && p.charset != "UTF-8" && p.charset != "UTF8" &&
           p.charset != "GBK" && p.charset != "GB2312" && p.charset != "GB18030" &&
           p.charset != "CP936";
}

// A text value's components split at ";" and unescaped ("\," "\;" "\\", "\n" as a space).
std::vector<Text> Components(std::string_view v, bool utf8) {
    std::vector<Text> out(1);
    for (size_t i = 0; i < v.size();) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (c == '\\' && i + 1 < v.size()) {
            const char e = v[i + 1];
            out.back() += (e == 'n' || e == 'N') ? ' ' : e;
            i += 2;
        } else if (c == ';') {
            out.emplace_back();
            ++i;
        } else {
            const size_t n = !utf8 && c >= 0x80 && i + 1 < v.size() ? 2 : 1;
            out.back().append(v.substr(i, n));
            i += n;
        }
    }
    return out;
}

// The value's text components as GBK; false when GBK cannot hold them.
bool TextValue(const Property& p, const Source& s, std::vector<Text>& parts) {
    const Text bytes = p.qp ? DecodeHexEscapes(p.value, '=') : Text(p.value);
    const bool utf8 = ValueIsUtf8(p, s, bytes);
    parts = Components(bytes, utf8);
    if (ForeignCharset(p) && !IsAscii(bytes)) return false;
    for (Text& part : parts) {
        Text gbk;
        if (!AsGbk(TrimBlanks(part), utf8, gbk)) return false;
        part = std::move(gbk);
    }
    return true;
}

struct Card {
    bool hasFn = false, fnFits = true, nFits = true;
    Text fn;
    std::vector<Text> n;
    std::vector<std::pair<int, Text>> tels; // preference rank, number
    Text qq;
};

void EndCard(Card& card, ContactFile& f) {
    Text name = card.fn;
    bool fits = card.fnFits;
    if (!card.hasFn || card.fn.empty()) {
        card.n.resize(std::max<size_t>(card.n.size(), 3));
        name = JoinName(card.n[0], card.n[2].empty() ? card.n[1] : JoinName(card.n[2], card.n[1]));
        fits = card.nFits;
    }
    // Preferred numbers first, in their rank; the others after them in their order.
    std::stable_sort(card.tels.begin(), card.tels.end(), [](const auto& a, const auto& b) {
        return (a.first ? a.first : INT_MAX) < (b.first ? b.first : INT_MAX);
    });
    std::vector<Text> numbers;
    for (auto& [rank, number] : card.tels)
        if (!number.empty()) numbers.push_back(std::move(number));
    AddPerson(f, std::move(name), fits, numbers, std::move(card.qq));
    card = Card{};
}

Text TelNumber(const Property& p, const Source& s) {
    const Text bytes = p.qp ? DecodeHexEscapes(p.value, '=') : Text(p.value);
    std::string_view v = TrimBlanks(bytes);
    // vCard 4.0 gives a tel: URI, whose parameters follow a ";".
    if (StartsNoCase(v, "tel:")) {
        v.remove_prefix(4);
        v = TrimBlanks(v.substr(0, v.find(';')));
    }
    Text out;
    if (!AsGbk(v, ValueIsUtf8(p, s, v), out)) return {};
    return out;
}

void ReadVCards(const Source& s, ContactFile& f) {
    std::vector<std::string_view> lines;
    ForEachLine(s, [&lines](std::string_view l) { lines.push_back(l); });
    Card card;
    bool inCard = false, v21 = false;
    size_t tels = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        Text line(lines[i]);
        const size_t colon = line.find(':');
        const bool qp =
            colon != Text::npos && Find(Upper(line.substr(0, colon)), "QUOTED-PRINTABLE") > 0;
        // Folded lines: a quoted-printable value goes on after a "=" at the end of its line;
        // any line goes on in the next one that starts with a blank, which vCard 2.1 keeps and
        // later versions drop.
        while (i + 1 < lines.size()) {
            const std::string_view next = lines[i + 1];
            if (qp && !line.empty() && line.back() == '=') {
                line.pop_back();
                line += next;
            } else if (!next.empty() && IsBlank(next.front())) {
                line += v21 ? next : next.substr(1);
            } else {
                break;
            }
            ++i;
        }
        Property p;
        if (TrimBlanks(line).empty() || !ParseProperty(line, p)) continue;
        const Text value = Upper(TrimBlanks(p.value));
        if (p.name == "BEGIN" && value == "VCARD") {
            if (inCard) EndCard(card, f);
            inCard = true;
            v21 = false;
            continue;
        }
        if (!inCard) continue;
        if (p.name == "END" && value == "VCARD") {
            EndCard(card, f);
            inCard = false;
        } else if (p.name == "VERSION") {
            v21 = value == "2.1";
        } else if (p.name == "FN") {
            std::vector<Text> parts;
            card.hasFn = true;
            card.fnFits = TextValue(p, s, parts);
            // FN is one text: a ";" in it is the name's own.
            card.fn.clear();
            for (size_t k = 0; k < parts.size(); ++k) card.fn += (k ? ";" : "") + parts[k];
        } else if (p.name == "N") {
            card.nFits = TextValue(p, s, card.n);
        } else if (p.name == "TEL") {
            ++tels;
            card.tels.emplace_back(p.pref, TelNumber(p, s));
        } else if (p.name == "X-QQ") {
            std::vector<Text> parts;
            if (TextValue(p, s, parts)) card.qq = parts[0];
        }
    }
    if (inCard) EndCard(card, f);
    if (tels == 0) f.error = ContactFileError::NoTel;
}

// ---- export

// GBK as UTF-8; a byte sequence that is no GBK character becomes "?", and so does a control
// character, which would end the file for a reader (0x00, 0x1A) or mean nothing in it.
Text GbkAsUtf8(const Text& gbk) {
    Text whole = IsAscii(gbk) ? gbk : GbkToUtf8(gbk);
    if (whole.empty() && !gbk.empty()) {
        for (size_t i = 0; i < gbk.size();) {
            const size_t n =
                IsLeadByte(static_cast<unsigned char>(gbk[i])) && i + 1 < gbk.size() ? 2 : 1;
            const Text one = GbkToUtf8(gbk.substr(i, n));
            whole += one.empty() ? Text("?") : one;
            i += n;
        }
    }
    for (char& c : whole)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') c = '?';
    return whole;
}

Text CsvField(const Text& utf8) {
    const bool quote = utf8.find_first_of(",;\"\r\n") != Text::npos ||
                       (!utf8.empty() && (IsBlank(utf8.front()) || IsBlank(utf8.back())));
    if (!quote) return utf8;
    Text out = "\"";
    for (char c : utf8) out += c == '"' ? Text("\"\"") : Text(1, c);
    return out + "\"";
}

Text VCardText(const Text& utf8) {
    Text out;
    for (char c : utf8) {
        if (c == '\\' || c == ',' || c == ';') out += '\\', out += c;
        else if (c == '\r' || c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// A content line folded after at most 75 bytes, never inside a UTF-8 character.
void PutLine(Text& out, std::string_view line) {
    size_t room = 75;
    while (line.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = 74;
    }
    out.append(line);
    out += "\r\n";
}

ContactFile Refused(ContactFileError error) {
    ContactFile f;
    f.error = error;
    return f;
}

} // namespace

ContactFile ParseContactFile(std::string_view bytes) {
    ContactFile f;
    const Source s = Decide(bytes);
    CsvLayout layout;
    size_t body = 0;
    if (IsVCard(s)) {
        ReadVCards(s, f);
    } else if (FindCsvHeader(s, layout, body)) {
        if (!layout.HasName()) f.error = ContactFileError::NoNameColumn;
        else if (layout.numbers.empty()) f.error = ContactFileError::NoNumberColumn;
        else ReadCsv(s, layout, body, f);
    } else {
        ReadLines(s, f);
    }
    if (f.error != ContactFileError::None) f = Refused(f.error);
    return f;
}

ContactFile ReadContactFile(const Text& path) {
    struct stat st;
    if (!path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<unsigned long long>(st.st_size) > kMaxImportFile)
        return Refused(ContactFileError::TooLarge);
    Text bytes;
    if (path.empty() || !ReadRegularFile(path, bytes, kMaxImportFile))
        return Refused(ContactFileError::Unreadable);
    return ParseContactFile(bytes);
}

ImportPlan PlanImport(ContactFile file, const std::vector<Contact>& book) {
    ImportPlan plan;
    plan.noNumber = file.noNumber;
    plan.notGbk = file.notGbk;
    plan.unreadable = file.unreadable;
    std::vector<ImportedContact>& all = file.contacts;
    // Each name once, where it first stands, with what its last entry says. The names are
    // found again through an open-addressed table of their places, without a node per name.
    std::vector<Text> keys(all.size());
    std::vector<bool> first(all.size(), false);
    size_t size = 16;
    while (size < all.size() * 2) size *= 2;
    std::vector<uint32_t> slots(size, 0); // a place + 1; 0 is empty
    size_t kept = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        keys[i] = ProfileSectionKey(all[i].name);
        if (keys[i].empty()) {
            ++plan.noName;
            continue;
        }
        size_t at = std::hash<std::string_view>{}(keys[i]) & (size - 1);
        while (slots[at] != 0 && keys[slots[at] - 1] != keys[i]) at = (at + 1) & (size - 1);
        if (slots[at] == 0) {
            slots[at] = static_cast<uint32_t>(i + 1);
            first[i] = true;
            ++kept;
            continue;
        }
        ++plan.duplicates;
        ImportedContact& earlier = all[slots[at] - 1];
        earlier.number = std::move(all[i].number);
        earlier.qq = std::move(all[i].qq);
    }
    std::unordered_map<Text, const Contact*> existing;
    existing.reserve(book.size());
    for (const Contact& c : book) existing.try_emplace(ProfileSectionKey(c.name), &c);
    // A value as the list would show it once written.
    auto listed = [](const Text& v) {
        Text one = v;
        std::replace_if(one.begin(), one.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        return TrimSpaces(Text(TrimBlanks(one)));
    };
    plan.writes.reserve(kept);
    for (size_t i = 0; i < all.size(); ++i) {
        if (!first[i]) continue;
        ImportedContact& c = all[i];
        const auto it = existing.empty() ? existing.end() : existing.find(keys[i]);
        if (it == existing.end()) {
            ++plan.added;
        } else if (listed(c.number) == it->second->number &&
                   (c.qq.empty() || listed(c.qq) == it->second->qq)) {
            ++plan.unchanged;
            continue;
        } else {
            ++plan.changed;
        }
        plan.writes.push_back(std::move(c));
    }
    return plan;
}

Text ContactFileBytes(const std::vector<Contact>& contacts, ExportFormat format) {
    Text out;
    if (format == ExportFormat::Csv) {
        out = "\xEF\xBB\xBF姓名,电话号码,QQ\r\n";
        for (const Contact& c : contacts)
            out += CsvField(GbkAsUtf8(c.name)) + "," + CsvField(GbkAsUtf8(c.number)) + "," +
                   CsvField(GbkAsUtf8(c.qq)) + "\r\n";
        return out;
    }
    for (const Contact& c : contacts) {
        const Text name = VCardText(GbkAsUtf8(c.name));
        PutLine(out, "BEGIN:VCARD");
        PutLine(out, "VERSION:3.0");
        PutLine(out, "FN:" + name);
        PutLine(out, "N:" + name + ";;;;");
        if (!c.number.empty()) PutLine(out, "TEL:" + GbkAsUtf8(c.number));
        if (!c.qq.empty()) PutLine(out, "X-QQ:" + VCardText(GbkAsUtf8(c.qq)));
        PutLine(out, "END:VCARD");
    }
    return out;
}

bool WriteContactFile(const Text& path, const std::vector<Contact>& contacts, ExportFormat format) {
    return !path.empty() && ReplaceFile(path, ContactFileBytes(contacts, format), Access::Shared);
}

} // namespace zv
