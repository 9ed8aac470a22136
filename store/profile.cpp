#include "store/profile.h"

#include "net/charset.h"
#include "store/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace zv {

namespace {

bool IsBlank(unsigned char c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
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

// Leading bytes up to 0x20 are not part of an argument; neither are trailing blanks,
// which no name in the file can hold.
Text Argument(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20)
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return OneLine(s);
}

// Line ends, kept as they were.
enum class Eol : unsigned char { None, CrLf, Lf, Cr };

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
// written into it makes it read as something else.
struct Line {
    enum Kind : unsigned char { Other, Key, Section };
    Text raw;    // without its line end
    Text folded; // the name a key line is found by
    uint32_t nameAt = 0, nameLength = 0, valueAt = 0, valueLength = 0;
    Eol eol = Eol::None;
    Kind kind = Other;
    bool found = false; // a key line, found by folded
    std::string_view name() const { return std::string_view(raw).substr(nameAt, nameLength); }
    std::string_view value() const { return std::string_view(raw).substr(valueAt, valueLength); }
};

// A value as read gives it back: at most kMaxProfileValue bytes.
Text Clipped(Text value) {
    if (value.size() > kMaxProfileValue) value.resize(kMaxProfileValue);
    return value;
}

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

constexpr size_t kNone = static_cast<size_t>(-1);

struct Section {
    Line header;
    Text folded; // the name as the index knows it
    std::vector<Line> lines;
    size_t afterLastKey = 0; // where a new key goes
    size_t first = 0;        // the place of the first section of the same name, which counts
};

// The first key line found by the folded name, or kNone. A section has few keys, so a look
// through its lines beats an index of its own.
size_t FindKey(const Section& s, std::string_view folded) {
    for (size_t i = 0; i < s.lines.size(); ++i)
        if (s.lines[i].found && s.lines[i].folded == folded) return i;
    return kNone;
}

// The sections by folded name, the first of each name: open addressing over the sections'
// places, so a section costs the index no allocation of its own.
class SectionIndex {
  public:
    size_t Find(const std::vector<Section>& sections, std::string_view folded) const {
        if (slots_.empty()) return kNone;
        const uint32_t hash = Short(Hash(folded));
        const size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot slot = slots_[at];
            if (slot.place == 0) return kNone;
            if (slot.hash == hash && sections[slot.place - 1].folded == folded)
                return slot.place - 1;
        }
    }
    // Adds the section at i unless one of its name is there; the place of the first of them.
    size_t Add(const std::vector<Section>& sections, size_t i) {
        if ((count_ + 1) * 2 > slots_.size())
            Resize(sections, std::max<size_t>(16, slots_.size() * 2));
        return Place(sections, {static_cast<uint32_t>(i + 1), Short(Hash(sections[i].folded))}) - 1;
    }
    void Reserve(const std::vector<Section>& sections, size_t count) {
        size_t size = std::max<size_t>(16, slots_.size());
        while (count * 2 > size)
            size *= 2;
        if (size != slots_.size()) Resize(sections, size);
    }
    void Rebuild(std::vector<Section>& sections) {
        slots_.clear();
        count_ = 0;
        Reserve(sections, sections.size());
        for (size_t i = 0; i < sections.size(); ++i)
            sections[i].first = Add(sections, i);
    }

  private:
    // A section's place + 1 (0: empty) and part of its name's hash, which spares most
    // comparisons of names, and with them most reads of the sections themselves.
    struct Slot {
        uint32_t place = 0;
        uint32_t hash = 0;
    };
    static size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }
    static uint32_t Short(size_t hash) {
        return static_cast<uint32_t>(hash >> 32) ^ static_cast<uint32_t>(hash);
    }
    uint32_t Place(const std::vector<Section>& sections, Slot added) {
        const size_t mask = slots_.size() - 1;
        for (size_t at = added.hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.place == 0) {
                slot = added;
                ++count_;
                return slot.place;
            }
            if (slot.hash == added.hash &&
                sections[slot.place - 1].folded == sections[added.place - 1].folded)
                return slot.place;
        }
    }
    void Resize(const std::vector<Section>& sections, size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots_);
        count_ = 0;
        for (const Slot& slot : old)
            if (slot.place) Place(sections, slot);
    }
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

bool IsUtf8Sequence(std::string_view s) {
    for (size_t i = 1; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
    return true;
}

// What a file that starts with the UTF-8 byte-order mark holds is UTF-8; the callers speak
// GBK. A character GBK lacks reads as "?", as the Windows profile functions read it, so every
// name still reads as something the callers can hand back.
Text Utf8AsGbk(std::string_view utf8) {
    if (utf8.empty()) return {};
    Text whole = Utf8ToGbk(utf8);
    if (!whole.empty()) return whole;
    Text out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + n > utf8.size()) n = 1;
        const Text one = Utf8ToGbk(utf8.substr(i, n));
        if (one.empty()) {
            out += '?';
            // An invalid sequence costs one byte, a character GBK lacks all of its bytes.
            if (!(n > 1 && IsUtf8Sequence(utf8.substr(i, n)))) n = 1;
        } else {
            out += one;
        }
        i += n;
    }
    return out;
}

// A parsed profile file that writes back every untouched byte as it was.
struct Document {
    std::vector<Line> preamble;
    std::vector<Section> sections;
    SectionIndex index;
    Eol eol = Eol::CrLf;
    bool utf8 = false; // the file starts with the byte-order mark

    // The file's bytes as the callers' GBK, and back; false when GBK text does not convert.
    Text Out(std::string_view fileText) const {
        return utf8 ? Utf8AsGbk(fileText) : Text(fileText);
    }
    bool In(const Text& gbk, Text& fileText) const {
        if (!utf8 || gbk.empty()) {
            fileText = gbk;
            return true;
        }
        fileText = GbkToUtf8(gbk);
        return !fileText.empty();
    }
    // The name under which the index knows a section or key named so in the file.
    Text Fold(std::string_view fileName) const {
        return utf8 ? LowerAscii(Utf8AsGbk(fileName)) : LowerAscii(fileName);
    }

    void Reindex() { index.Rebuild(sections); }
    // The first section of the folded name, or kNone.
    size_t FirstOf(std::string_view folded) const { return index.Find(sections, folded); }
    Section* FindFolded(std::string_view folded) {
        const size_t i = FirstOf(folded);
        return i == kNone ? nullptr : &sections[i];
    }
    Section* FindSection(const Text& name) { return FindFolded(LowerAscii(name)); }
};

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

// A file's stamp. The change time is there because the modification time can be set back
// ("cp -p", a backup restore) and the change time cannot.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const FileStamp& o) const {
        auto same = [](const timespec& a, const timespec& b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return dev == o.dev && ino == o.ino && size == o.size && same(mtime, o.mtime) &&
               same(ctime, o.ctime);
    }
};

enum class OnDisk { Missing, File, Unreadable };

OnDisk Stamp(const Text& path, FileStamp& st) {
    struct stat sb;
    if (::stat(path.c_str(), &sb) != 0)
        return errno == ENOENT || errno == ENOTDIR ? OnDisk::Missing : OnDisk::Unreadable;
    if (!S_ISREG(sb.st_mode)) return OnDisk::Unreadable;
    st.dev = sb.st_dev;
    st.ino = sb.st_ino;
    st.size = sb.st_size;
    st.mtime = sb.st_mtim;
    st.ctime = sb.st_ctim;
    return OnDisk::File;
}

// A file changed again within the file system's timestamp granularity (two seconds on FAT,
// coarse on network file systems and older kernels) can show the same stamp with other
// bytes, so the stamp of a file this recent proves nothing.
bool RecentlyModified(const FileStamp& st) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return st.mtime.tv_sec >= now.tv_sec - 2 || st.ctime.tv_sec >= now.tv_sec - 2;
}

// The parsed file and its bytes, kept while the file on disk is the one it was parsed from.
struct CacheEntry {
    FileStamp stamp;
    std::shared_ptr<Document> doc;
    Text bytes;
};

std::map<Text, CacheEntry>& Cache() {
    static std::map<Text, CacheEntry> cache;
    return cache;
}

// The document of the file as it is on disk now: an empty one when there is no file, none
// when there is one that cannot be read.
std::shared_ptr<Document> Load(const Text& path) {
    FileStamp st;
    const OnDisk state = Stamp(path, st);
    auto& cache = Cache();
    if (state != OnDisk::File) {
        cache.erase(path);
        return state == OnDisk::Missing ? std::make_shared<Document>() : nullptr;
    }
    auto it = cache.find(path);
    const bool stampHolds = it != cache.end() && it->second.stamp == st;
    if (stampHolds && !RecentlyModified(st)) return it->second.doc;
    Text bytes;
    if (!ReadRegularFile(path, bytes)) {
        cache.erase(path);
        return nullptr;
    }
    if (stampHolds && bytes == it->second.bytes) return it->second.doc;
    auto doc = std::make_shared<Document>(Parse(bytes));
    FileStamp after;
    // Only a file that did not change while it was read is worth keeping.
    if (Stamp(path, after) == OnDisk::File && after == st)
        cache[path] = CacheEntry{st, doc, std::move(bytes)};
    else
        cache.erase(path);
    return doc;
}

std::shared_ptr<Document> LoadOrEmpty(const Text& path) {
    auto doc = Load(path);
    return doc ? doc : std::make_shared<Document>();
}

} // namespace

namespace {

enum class Change { None, Made, Failed };

// Applies a change to the document of the file and writes it. The change is made in place
// (nothing else holds the document between calls); when the write fails the document is
// dropped, so the next read sees the file as it is on disk. A file that is there but cannot
// be read is never written: what it holds would be lost.
template <typename Edit> bool Modify(const Text& rawPath, Access access, Edit edit) {
    const Text path = Argument(rawPath);
    if (path.empty()) return false;
    auto doc = Load(path);
    if (!doc) return false;
    const Change change = edit(*doc);
    if (change == Change::None) return true;
    Text bytes = change == Change::Made ? Serialize(*doc) : Text();
    if (change == Change::Failed || !ReplaceFile(path, bytes, access)) {
        Cache().erase(path);
        return false;
    }
    FileStamp st;
    if (Stamp(path, st) == OnDisk::File)
        Cache()[path] = CacheEntry{st, doc, std::move(bytes)};
    else
        Cache().erase(path);
    return true;
}

} // namespace

Text ReadProfileValue(const Text& rawPath, const Text& rawSection, const Text& rawKey) {
    const Text path = Argument(rawPath), section = Argument(rawSection), key = Argument(rawKey);
    if (path.empty() || section.empty() || key.empty()) return {};
    auto doc = LoadOrEmpty(path);
    const Section* s = doc->FindSection(section);
    if (!s) return {};
    const size_t found = FindKey(*s, LowerAscii(key));
    if (found == kNone) return {};
    return Clipped(doc->Out(s->lines[found].value()));
}

bool WriteProfileValue(const Text& path, const Text& section, const Text& key, const Text& value,
                       Access access) {
    return WriteProfileValues(path, {ProfileWrite{section, key, value}}, access);
}

namespace {

// A key that the line "key=value" is read back by, whatever the value.
bool PlainKey(std::string_view key) {
    return !key.empty() && key.front() != ';' && key.front() != '[' &&
           key.find('=') == std::string_view::npos;
}

// True when two of the names are the same.
bool AnyTwice(const std::vector<Text>& names) {
    size_t size = 16;
    while (size < names.size() * 2)
        size *= 2;
    std::vector<uint32_t> slots(size, 0); // a name's place + 1; 0 is empty
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t at = std::hash<std::string_view>{}(names[i]) & (size - 1);;
             at = (at + 1) & (size - 1)) {
            if (slots[at] == 0) {
                slots[at] = static_cast<uint32_t>(i + 1);
                break;
            }
            if (names[slots[at] - 1] == names[i]) return true;
        }
    return false;
}

enum class Appended { No, Written, Failed };

// Many writes that each add a section the file does not have yet, as an import of contacts
// does, are appended to the file's bytes as the lines they make; the file is parsed again when
// it is next read, rather than a document of every new section being built before the write.
// No (and nothing done) when a section is there already or named twice, a key would read back
// as something else, or the file holds UTF-8.
Appended AppendSections(const Text& rawPath, const std::vector<ProfileWrite>& writes,
                        Access access) {
    constexpr size_t kAtLeast = 64; // fewer are as quick the usual way, and keep the parse cached
    if (writes.size() < kAtLeast) return Appended::No;
    const Text path = Argument(rawPath);
    if (path.empty()) return Appended::No;
    auto doc = Load(path);
    if (!doc || doc->utf8) return Appended::No;
    struct Write {
        Text section, key;
        const Text* value;
    };
    std::vector<Write> taken;
    std::vector<Text> folded;
    taken.reserve(writes.size());
    folded.reserve(writes.size());
    const Text* lastRawKey = nullptr; // an import writes one key name again and again
    Text key;
    for (const auto& [rawSection, rawKey, value] : writes) {
        Text section = Argument(rawSection);
        if (!lastRawKey || rawKey != *lastRawKey) {
            key = Argument(rawKey);
            if (!key.empty() && !PlainKey(key)) return Appended::No;
            lastRawKey = &rawKey;
        }
        if (section.empty() || key.empty()) continue;
        folded.push_back(LowerAscii(section));
        if (doc->FirstOf(folded.back()) != kNone) return Appended::No;
        taken.push_back({std::move(section), key, &value});
    }
    if (taken.empty() || AnyTwice(folded)) return Appended::No;

    // The lines SetValue would add: the section's header and its key, each with the file's
    // line end, after the file's last line has been given one.
    Text bytes = Serialize(*doc);
    const std::string_view eol = EolText(doc->eol);
    if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') bytes += eol;
    bytes.reserve(bytes.size() + taken.size() * 48);
    for (const Write& w : taken) {
        bytes += '[';
        bytes += w.section;
        bytes += ']';
        bytes += eol;
        bytes += w.key;
        bytes += '=';
        bytes += StoredValue(*w.value);
        bytes += eol;
    }
    doc.reset();
    Cache().erase(path);
    return ReplaceFile(path, bytes, access) ? Appended::Written : Appended::Failed;
}

} // namespace

bool WriteProfileValues(const Text& path, const std::vector<ProfileWrite>& writes, Access access) {
    switch (AppendSections(path, writes, access)) {
    case Appended::Written:
        return true;
    case Appended::Failed:
        return false;
    case Appended::No:
        break;
    }
    return Modify(path, access, [&writes](Document& d) {
        d.sections.reserve(d.sections.size() + writes.size());
        d.index.Reserve(d.sections, d.sections.size() + writes.size());
        Change change = Change::None;
        for (const auto& [rawSection, rawKey, value] : writes) {
            const Text section = Argument(rawSection), key = Argument(rawKey);
            if (section.empty() || key.empty()) continue;
            if (!SetValue(d, section, key, value)) return Change::Failed;
            change = Change::Made;
        }
        return change;
    });
}

Text ProfileSectionKey(const Text& name) {
    return LowerAscii(Argument(name));
}

bool DeleteProfileSection(const Text& path, const Text& rawSection) {
    const Text section = Argument(rawSection);
    if (section.empty()) return false;
    return Modify(path, Access::AsBefore, [&section](Document& d) {
        return RemoveSection(d, section) ? Change::Made : Change::None;
    });
}

namespace {
// The sections a listing can hold: each name with its zero byte, and one final zero byte.
// A section with an empty name is never listed.
template <typename Each> void ForListedSections(const Document& doc, Each each) {
    size_t used = 1;
    for (const Section& s : doc.sections) {
        if (s.header.nameLength == 0) continue;
        Text name = doc.Out(s.header.name());
        used += name.size() + 1;
        if (used > kSectionListBuffer) break;
        each(s, std::move(name));
    }
}

Text ValueIn(const Document& doc, const Section& s, const Text& foldedKey) {
    const size_t found = FindKey(s, foldedKey);
    return found == kNone ? Text() : Clipped(doc.Out(s.lines[found].value()));
}
} // namespace

TextList ListProfileSections(const Text& rawPath) {
    TextList out;
    const Text path = Argument(rawPath);
    if (path.empty()) return out;
    auto doc = LoadOrEmpty(path);
    ForListedSections(*doc, [&out](const Section&, Text name) { out.push_back(std::move(name)); });
    return out;
}

std::vector<SectionValues> ReadProfileSectionValues(const Text& rawPath, const TextList& keys) {
    std::vector<SectionValues> out;
    const Text path = Argument(rawPath);
    if (path.empty()) return out;
    auto doc = LoadOrEmpty(path);
    TextList folded;
    for (const Text& k : keys)
        folded.push_back(LowerAscii(Argument(k)));
    out.reserve(doc->sections.size());
    ForListedSections(*doc, [&](const Section& listed, Text name) {
        // With duplicate sections the first one counts.
        const Section& first = doc->sections[listed.first];
        SectionValues row{std::move(name), {}};
        row.values.reserve(folded.size());
        for (const Text& k : folded)
            row.values.push_back(k.empty() ? Text() : ValueIn(*doc, first, k));
        out.push_back(std::move(row));
    });
    return out;
}

} // namespace zv
