// vCard 2.1, 3.0 and 4.0.
#include "store/contactformats.h"

#include <algorithm>
#include <climits>

namespace zv::contactformat {

bool IsVCard(const Source& s) {
    const size_t at = s.text.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && StartsNoCase(s.text.substr(at), "BEGIN:VCARD");
}

namespace {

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
        if (s[i] == '"')
            quoted = !quoted;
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
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            colon = i;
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

} // namespace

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
            for (size_t k = 0; k < parts.size(); ++k)
                card.fn += (k ? ";" : "") + parts[k];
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

} // namespace zv::contactformat
