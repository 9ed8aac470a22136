// The phone book import on arbitrary import-file bytes, and the export of what it imported.
#include "store/contactfile.h"
#include "store/phonebook.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace zv;

// Feeds arbitrary bytes to the contact-file parser and plans their import into an empty phone
// book, aborting when the planned additions and writes disagree. The book lives in a temporary
// folder made once per process, and its file is unlinked on each input, so every run starts empty.
// Imported entries must hold no line break. Both export formats must parse back without error when
// any entry has a number. Each entry is then stored and removed again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = [] {
        char tmpl[] = "/tmp/zvfuzzbookXXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    const PhoneBook book(dir + "/phonebook.dat");
    unlink(book.path().c_str());
    const ImportPlan plan = PlanImport(
        ParseContactFile(std::string_view(reinterpret_cast<const char*>(data), size)), {});
    if (plan.added != plan.writes.size()) std::abort();
    book.Import(plan);
    const std::vector<Contact> listed = book.List();
    for (const Contact& c : listed)
        if (c.name.find('\n') != Text::npos || c.number.find('\n') != Text::npos) std::abort();
    // Either export of what was imported reads back.
    bool numbered = false;
    for (const Contact& c : listed)
        numbered = numbered || !c.number.empty();
    for (ExportFormat format : {ExportFormat::Csv, ExportFormat::VCard})
        if (numbered &&
            ParseContactFile(ContactFileBytes(listed, format)).error != ContactFileError::None)
            std::abort();
    for (const Contact& c : listed) {
        book.Store(c.name, c.number, "1");
        book.Remove(c.name);
    }
    return 0;
}
