#include "store/profile.h"

#include "net/charset.h"
#include "store/files.h"
#include "store/profiledoc.h"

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

using namespace profile;

namespace {

// A value as read gives it back: at most kMaxProfileValue bytes.
Text Clipped(Text value) {
    if (value.size() > kMaxProfileValue) value.resize(kMaxProfileValue);
    return value;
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
    return RewriteProfileSections(path, {}, writes, access);
}

bool RewriteProfileSections(const Text& path, const TextList& removed,
                            const std::vector<ProfileWrite>& writes, Access access) {
    return Modify(path, access, [&](Document& d) {
        Change change = Change::None;
        for (const Text& rawSection : removed) {
            const Text section = Argument(rawSection);
            while (!section.empty() && RemoveSection(d, section))
                change = Change::Made;
        }
        d.sections.reserve(d.sections.size() + writes.size());
        d.index.Reserve(d.sections, d.sections.size() + writes.size());
        for (const auto& [rawSection, rawKey, value] : writes) {
            const Text section = Argument(rawSection), key = Argument(rawKey);
            if (section.empty() || key.empty()) continue;
            if (!SetValue(d, section, key, value)) return Change::Failed;
            change = Change::Made;
        }
        return change;
    });
}

bool ChangeProfile(const Text& path, const TextList& removed,
                   const std::vector<ProfileWrite>& writes, Access access) {
    return Modify(path, access, [&](Document& d) {
        Change change = Change::None;
        for (const Text& raw : removed) {
            const Text section = Argument(raw);
            if (!section.empty() && RemoveSection(d, section)) change = Change::Made;
        }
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
