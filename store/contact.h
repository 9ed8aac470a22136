// A contact, and what a contact file gives.
#pragma once

#include "net/text.h"

#include <vector>

namespace zv {

// A contact of the phone book, or as a file gives it: in GBK; qq is empty when there is none.
struct Contact {
    Text name, number, qq;
};

// Why a file gives no contacts at all.
enum class ContactFileError {
    None,
    Unreadable,     // not a regular file, or it cannot be read
    TooLarge,       // over kMaxImportFile
    NoNameColumn,   // a CSV header without a name column
    NoNumberColumn, // a CSV header without a number column
    NoTel,          // a vCard file without a single TEL
};

struct ContactFile {
    ContactFileError error = ContactFileError::None;
    std::vector<Contact> contacts; // in file order, duplicates and empty names included
    // Entries left out while reading.
    size_t noNumber = 0;   // a name without a number
    size_t notGbk = 0;     // a name GBK cannot hold
    size_t unreadable = 0; // a "=" line with more than one "="
};

} // namespace zv
