// The contact files people have, read and written: "姓名=号码" lines in GBK or UTF-8, CSV
// with a header row, and vCard 2.1, 3.0 and 4.0.
#pragma once

#include "net/text.h"
#include "store/contact.h"

#include <string_view>
#include <vector>

namespace zv {

// The largest import file read.
constexpr size_t kMaxImportFile = 10u << 20;
// The content of a GBK import file: its bytes up to the first 0x00 or 0x1A outside a
// double-byte character.
std::string_view ImportContent(std::string_view bytes);

// Reads a file of at most kMaxImportFile bytes. The text is UTF-8 when it is valid UTF-8 and
// not plain ASCII (or starts with the byte-order mark), else GBK; both end at the first 0x00
// or 0x1A. Lines end with CR LF, LF or CR.
ContactFile ReadContactFile(const Text& path);
ContactFile ParseContactFile(std::string_view bytes);

// The contacts of a file measured against the phone book: what would be written, and why the
// rest is not. Names are matched as the phone book file matches them; each number is stored as
// NormalizedNumber gives it when it needs more than the blanks around it taken away.
struct ImportPlan {
    // New and changed contacts, each once, at the place of its first entry in the file with
    // the number (and QQ number) of its last: a later entry for the same name replaces an
    // earlier one, which counts as a duplicate.
    std::vector<Contact> writes;
    size_t added = 0, changed = 0, unchanged = 0;
    // Numbers written as phones and people write them ("+86 138 0000 0016") and stored as the
    // portal takes them; numbers that cannot be dialled at all, imported as they are.
    size_t normalized = 0, undialable = 0;
    size_t noNumber = 0, noName = 0, notGbk = 0, unreadable = 0, duplicates = 0;
    size_t skipped() const { return noNumber + noName + notGbk + unreadable + duplicates; }
};
ImportPlan PlanImport(ContactFile file, const std::vector<Contact>& book);

enum class ExportFormat { Csv, VCard };

// The bytes of an export: CSV in UTF-8 with the byte-order mark, header "姓名,电话号码,QQ";
// or vCard 3.0 in UTF-8 with the QQ number as X-QQ. Both with CR LF line ends.
Text ContactFileBytes(const std::vector<Contact>& contacts, ExportFormat format);
// Writes them through ReplaceFile as a file made to be shared (the umask gives its mode);
// false when the file could not be written.
bool WriteContactFile(const Text& path, const std::vector<Contact>& contacts, ExportFormat format);

} // namespace zv
