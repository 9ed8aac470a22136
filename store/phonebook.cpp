#include "store/phonebook.h"

#include "store/contactfile.h"
#include "store/names.h"
#include "store/profile.h"

#include <cstring>

namespace zv {

Text TrimSpaces(const Text& text) {
    size_t b = 0, e = text.size();
    for (;;) {
        if (b < e && text[b] == ' ') ++b;
        else if (e - b >= 2 && text[b] == '\xA1' && text[b + 1] == '\xA1') b += 2;
        else break;
    }
    for (;;) {
        if (e > b && text[e - 1] == ' ') --e;
        else if (e - b >= 2 && text[e - 2] == '\xA1' && text[e - 1] == '\xA1') e -= 2;
        else break;
    }
    return text.substr(b, e - b);
}

std::vector<Contact> PhoneBook::List() const {
    std::vector<Contact> out;
    for (SectionValues& s : ReadProfileSectionValues(path_, {contact::kNumber, contact::kQq}))
        out.push_back({std::move(s.name), TrimSpaces(s.values[0]), TrimSpaces(s.values[1])});
    return out;
}

void PhoneBook::Store(const Text& name, const Text& number, const Text& qq, const Text& underEdit) const {
    if (!underEdit.empty() && underEdit != TrimSpaces(name)) DeleteProfileSection(path_, underEdit);
    WriteProfileValues(path_, {{name, contact::kNumber, number}, {name, contact::kQq, qq}});
}

void PhoneBook::Remove(const Text& name) const { DeleteProfileSection(path_, name); }

bool PhoneBook::Import(ImportPlan plan) const {
    if (plan.writes.empty()) return true;
    std::vector<ProfileWrite> writes;
    writes.reserve(plan.writes.size());
    for (ImportedContact& c : plan.writes) {
        if (c.qq.empty()) {
            writes.emplace_back(std::move(c.name), contact::kNumber, std::move(c.number));
        } else {
            writes.emplace_back(c.name, contact::kNumber, std::move(c.number));
            writes.emplace_back(std::move(c.name), contact::kQq, std::move(c.qq));
        }
    }
    return WriteProfileValues(path_, writes);
}

void PhoneBook::Import(const Text& bytes) const {
    Import(PlanImport(ParseContactFile(bytes), List()));
}

std::string_view ImportContent(std::string_view bytes) {
    // Without either byte there is nothing to cut, and no need to walk the characters.
    if (!std::memchr(bytes.data(), 0x00, bytes.size()) && !std::memchr(bytes.data(), 0x1A, bytes.size())) return bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x00 || c == 0x1A) return bytes.substr(0, i);
        if (c >= 0x80) ++i;
    }
    return bytes;
}

} // namespace zv
