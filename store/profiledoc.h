// The parsed profile file behind the profile operations: its lines kept as they were, its
// sections found by name. Used by profile.cpp only.
#pragma once

#include "net/charset.h"
#include "net/text.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace zv::profile {

bool IsBlank(unsigned char c);
std::string_view Trim(std::string_view s);
// Leading bytes up to 0x20 are not part of an argument; neither are trailing blanks, which no
// name in the file can hold. No argument can put a line break into the file.
Text Argument(std::string_view s);

// Line ends, kept as they were.
enum class Eol : unsigned char { None, CrLf, Lf, Cr };
std::string_view EolText(Eol e);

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
size_t FindKey(const Section& s, std::string_view folded);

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

// A parsed profile file that writes back every untouched byte as it was.
struct Document {
    std::vector<Line> preamble;
    std::vector<Section> sections;
    SectionIndex index;
    Eol eol = Eol::CrLf;
    bool utf8 = false; // the file starts with the byte-order mark

    // The file's bytes as the callers' GBK, and back; false when GBK text does not convert.
    Text Out(std::string_view fileText) const {
        return utf8 ? Utf8ToGbkLossy(fileText) : Text(fileText);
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
        return utf8 ? LowerAscii(Utf8ToGbkLossy(fileName)) : LowerAscii(fileName);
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

Document Parse(std::string_view bytes);
Text Serialize(const Document& d);
// A value as the file stores it, so that a read gives back what was written.
Text StoredValue(const Text& value);
// Sets the key in the section, adding either at the end; false when the text cannot be stored.
bool SetValue(Document& d, const Text& section, const Text& key, const Text& value);
// Removes the first section of the name; false when there is none.
bool RemoveSection(Document& d, const Text& section);

} // namespace zv::profile
