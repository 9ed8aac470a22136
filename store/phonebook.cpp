/*
 * Keeps the phone book in a profile file, one section per contact holding a number key and a QQ
 * key. Each method calls the profile functions, so every read and write goes through the file;
 * storing, removing and importing each replace the file once.
 */
#include "store/phonebook.h"

#include "store/names.h"
#include "store/profile.h"

namespace zv {

std::vector<Contact> PhoneBook::List() const {
    std::vector<Contact> out;
    for (SectionValues& s : ReadProfileSectionValues(path_, {contact::kNumber, contact::kQq}))
        out.push_back({std::move(s.name), TrimSpaces(s.values[0]), TrimSpaces(s.values[1])});
    return out;
}

bool PhoneBook::Store(const Text& name, const Text& number, const Text& qq,
                      const Text& underEdit) const {
    TextList removed;
    // An old section is removed only when the name really changed; the new name is compared after
    // trimming.
    if (!underEdit.empty() && underEdit != TrimSpaces(name)) removed.push_back(underEdit);
    return ChangeProfile(path_, removed,
                         {{name, contact::kNumber, number}, {name, contact::kQq, qq}});
}

bool PhoneBook::Remove(const Text& name) const {
    return DeleteProfileSection(path_, name);
}

bool PhoneBook::Import(ImportPlan plan) const {
    if (plan.writes.empty()) return true;
    std::vector<ProfileWrite> writes;
    writes.reserve(plan.writes.size());
    for (Contact& c : plan.writes) {
        // With no QQ in the plan, no QQ key is written, so an existing contact keeps its own.
        if (c.qq.empty()) {
            writes.emplace_back(std::move(c.name), contact::kNumber, std::move(c.number));
        } else {
            // The name is copied here, since the QQ write below moves it.
            writes.emplace_back(c.name, contact::kNumber, std::move(c.number));
            writes.emplace_back(std::move(c.name), contact::kQq, std::move(c.qq));
        }
    }
    return WriteProfileValues(path_, writes);
}

void PhoneBook::Import(const Text& bytes) const {
    Import(PlanImport(ParseContactFile(bytes), List()));
}

} // namespace zv
