// The local phone book: one profile section per contact, keys "phonenumber" and "QQ".
#pragma once

#include "net/text.h"
#include "store/contactfile.h"

#include <string_view>
#include <vector>

namespace zv {

class PhoneBook {
  public:
    explicit PhoneBook(Text path) : path_(std::move(path)) {}
    const Text& path() const { return path_; }

    // All contacts in file order, number and QQ trimmed.
    std::vector<Contact> List() const;
    // Writes the contact. underEdit names the contact being edited (empty when adding): when
    // it is another name than the one written, that contact is removed, in the same replacement
    // of the file. False when the file could not be written (it holds what it held).
    bool Store(const Text& name, const Text& number, const Text& qq,
               const Text& underEdit = {}) const;
    bool Remove(const Text& name) const;
    // Writes the plan's contacts in one replacement of the file: the number of each, and its
    // QQ number where the plan has one, so an existing contact keeps its QQ number and place.
    // False when the file could not be written.
    bool Import(ImportPlan plan) const;
    // The bytes of an import file read, planned against this book and written.
    void Import(const Text& bytes) const;

  private:
    Text path_;
};

} // namespace zv
