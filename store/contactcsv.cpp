// CSV files whose first line names the columns, with a comma or a semicolon between cells.
#include "store/contactformats.h"

#include <algorithm>

namespace zv::contactformat {

namespace {

// The next record from pos on: its cells, blanks around an unquoted cell dropped, quotes
// removed ("" inside quotes is one "), line breaks inside quotes kept. False at the end.
bool NextRecord(const Source& s, size_t& pos, char delimiter, std::vector<Text>& cells) {
    const std::string_view t = s.text;
    cells.clear();
    if (pos >= t.size()) return false;
    Text cell;
    // inQuotes holds while inside a quoted part; quoted marks a cell that opened with a quote, so
    // its blanks are kept and blanks after its closing quote are skipped.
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
                // A doubled quote inside quotes is one quote, and any other quote closes them:
                // "a""b" gives a"b. Other bytes inside quotes, delimiters and line breaks
                // included, fall through to the copy below.
                if (i + 1 < t.size() && t[i + 1] == '"')
                    cell += '"', i += 2;
                else
                    inQuotes = false, ++i;
                continue;
            }
        } else if (c == delimiter) {
            endCell();
            ++i;
            continue;
        } else if (c == '\r' || c == '\n') {
            // CR LF is taken as one line end, so no empty record appears between its two bytes.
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
        // Step takes a GBK lead byte with its trail byte, so a trail byte equal to a delimiter or
        // quote is copied, not acted on.
        const size_t n = s.Step(i);
        cell.append(t.substr(i, n));
        i += n;
    }
    // The last cell ends here, so k delimiters give k+1 cells and an empty line gives one empty
    // cell. False comes only when pos starts at the end, so a last record without a line end is
    // still read.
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
    // Words are runs of a to z in the lowered header, split at every other byte: "Phone 1 - Type"
    // gives phone and type.
    const Text h = LowerAscii(TrimBlanks(gbkHeader));
    TextList words;
    for (size_t i = 0; i < h.size();) {
        size_t j = i;
        while (j < h.size() && h[j] >= 'a' && h[j] <= 'z')
            ++j;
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
    // The tests run in order: "QQ号码" is Qq before the number test. "Phonetic First Name" is Other
    // at the phonetic test before the first-name one, because phonetic is not the whole word
    // phone.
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

// width is the header's cell count; name, given, family and qq are column places, -1 when absent;
// numbers holds every number column in order.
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
    // Only a line of exactly sep= and one delimiter counts. The record read then just moves start
    // past it; which delimiter it is read with does not matter.
    if (StartsNoCase(first, "sep=") && first.size() >= 5 && (first[4] == ',' || first[4] == ';') &&
        (first.size() == 5 || first[5] == '\r' || first[5] == '\n')) {
        delimiters = first.substr(4, 1);
        NextRecord(s, start, ';', cells);
    }
    bool found = false;
    // Each delimiter reads the same line. A layout needs two or more cells, no =, and a name or
    // number column; the wider one wins, and the comma wins a tie: "姓名;电话;QQ" gives one cell by
    // comma and three by semicolon.
    for (char delimiter : delimiters) {
        size_t p = start;
        if (!NextRecord(s, p, delimiter, cells) || cells.size() < 2) continue;
        CsvLayout l;
        l.delimiter = delimiter;
        l.width = cells.size();
        bool equals = false;
        for (size_t i = 0; i < cells.size(); ++i) {
            Text h;
            // A header cell GBK cannot hold counts in width but names no column.
            if (!AsGbk(cells[i], s.utf8, h)) continue;
            equals = equals || h.find('=') != Text::npos;
            const auto at = static_cast<long>(i);
            switch (Classify(h)) {
            case Column::Name:
                // Only the first column of each kind is kept; every number column counts.
                l.name = l.name < 0 ? at : l.name;
                break;
            case Column::GivenName:
                l.given = l.given < 0 ? at : l.given;
                break;
            case Column::FamilyName:
                l.family = l.family < 0 ? at : l.family;
                break;
            case Column::Qq:
                l.qq = l.qq < 0 ? at : l.qq;
                break;
            case Column::Number:
                l.numbers.push_back(i);
                break;
            case Column::Other:
                break;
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

void ReadRows(const Source& s, const CsvLayout& layout, size_t pos, ContactFile& f) {
    std::vector<Text> cells;
    // An absent column (-1) or a row shorter than the header reads as an empty cell.
    auto cell = [&cells](long at) -> const Text& {
        static const Text none;
        return at >= 0 && static_cast<size_t>(at) < cells.size() ? cells[static_cast<size_t>(at)]
                                                                 : none;
    };
    while (NextRecord(s, pos, layout.delimiter, cells)) {
        if (AllEmpty(cells)) continue;
        Text name, given, family, qq;
        bool fits = true;
        // A non-empty name cell wins; otherwise the given and family cells are joined, and either
        // of them may be empty.
        if (layout.name >= 0 && !cell(layout.name).empty()) {
            fits = AsGbk(cell(layout.name), s.utf8, name);
        } else {
            fits = AsGbk(cell(layout.given), s.utf8, given) &&
                   AsGbk(cell(layout.family), s.utf8, family);
            name = JoinName(family, given);
        }
        std::vector<Text> numbers;
        // Empty number cells and those GBK cannot hold are dropped, so AddPerson counts a row left
        // with none as noNumber.
        for (size_t at : layout.numbers) {
            Text n;
            if (!cell(static_cast<long>(at)).empty() &&
                AsGbk(cell(static_cast<long>(at)), s.utf8, n))
                numbers.push_back(std::move(n));
        }
        // A QQ cell GBK cannot hold is dropped, not the row.
        if (!AsGbk(cell(layout.qq), s.utf8, qq)) qq.clear();
        AddPerson(f, std::move(name), fits, numbers, std::move(qq));
    }
}

} // namespace

bool ReadCsv(const Source& s, ContactFile& f) {
    CsvLayout layout;
    size_t body = 0;
    // False only without a header, so the caller then reads the text as lines. A header lacking a
    // name column reports that before a missing number column.
    if (!FindCsvHeader(s, layout, body)) return false;
    if (!layout.HasName())
        f.error = ContactFileError::NoNameColumn;
    else if (layout.numbers.empty())
        f.error = ContactFileError::NoNumberColumn;
    else
        ReadRows(s, layout, body, f);
    return true;
}

} // namespace zv::contactformat
