/*
 * Tests for the phone-book store: trimming blanks, importing text lines, reading contact files
 * (GBK, UTF-8, UTF-16, CSV, vCard), planning an import against the contacts already stored,
 * exporting, and storing, renaming and removing contacts. Each fixture test gets its own temporary
 * directory holding the book file. Bytes go through ParseContactFile, then PlanImport against the
 * current List, then PhoneBook::Import writes the plan. The tests compare List as "name|number|qq"
 * rows and check the raw file where the written form matters.
 */
#include "net/charset.h"
#include "store/contactfile.h"
#include "store/phonebook.h"
#include "store/profile.h"
#include "store/settings.h"
#include "tests/support/files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

using namespace zv;

namespace {

// Each test runs against a fresh directory under /tmp, so no file from another test or run can
// leak into List.
class PhoneBookStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six trailing X characters of the writable array in place and
        // returns it, so the name must be copied into dir before tmpl leaves scope.
        char tmpl[] = "/tmp/zvbookXXXXXX";
        dir = mkdtemp(tmpl);
        // book is first built with an empty path and gets its real path here, before any test body
        // runs.
        book = PhoneBook(dir + "/phonebook.dat");
    }
    // Deleting the whole directory also removes files the tests add next to the book, such as
    // other.dat and in.txt.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // One string per contact in List order, so a single comparison checks order, names, numbers
    // and QQ at once; an empty QQ leaves a trailing "|", as in "a|1|".
    std::vector<std::string> Rows() {
        std::vector<std::string> out;
        for (const Contact& c : book.List())
            out.push_back(c.name + "|" + c.number + "|" + c.qq);
        return out;
    }
    // The raw bytes on disk, for checks on exact keys and line ends that List would hide.
    std::string File() { return zvtest::ReadFile(book.path()); }
    std::string dir;
    PhoneBook book{""};
};

// Only spaces and the two-byte full-width blank are trimmed, at both ends only: tabs stay, and so
// does the inner blank of "12 3". A string of blanks alone gives "", as does "".
TEST(TrimSpaces, HalfAndFullWidthBlanksAtBothEnds) {
    EXPECT_EQ(TrimSpaces("  12 3  "), "12 3");
    EXPECT_EQ(TrimSpaces("\xA1\xA1 12\xA1\xA1 "), "12");
    EXPECT_EQ(TrimSpaces("\t12\t"), "\t12\t");
    EXPECT_EQ(TrimSpaces("\xA1\xA1"), "");
    EXPECT_EQ(TrimSpaces(""), "");
}

// Import takes GBK text lines of the form name=number and stores each good line as a contact.
TEST_F(PhoneBookStore, ImportFollowsTheLineAndPieceRules) {
    struct Row {
        const char* what;
        Text content;
        std::vector<std::string> rows;
    };
    const Text zhang = Gbk("张三");
    // Lines end at CR LF, at a bare LF or at the end of the text. A line is split at each "=" that
    // is not inside a double-byte character, one trailing empty piece is dropped, and only a line
    // left with exactly two pieces is stored: "c=" leaves one piece and "d==4" three, so both are
    // skipped, while "b==" leaves "b" and "" and is stored with an empty number.
    const std::vector<Row> rows = {
        {"two CR LF lines", "a=1\r\nb=2\r\n", {"a|1|", "b|2|"}},
        {"last line without CR LF", "a=1\r\nb=2", {"a|1|", "b|2|"}},
        {"bare LF ends a line too", "a=1\nb=2\n", {"a|1|", "b|2|"}},
        {"skipped lines between good ones",
         "a=1\r\nnoequals\r\nc=\r\nd==4\r\n\r\ne=5\r\n",
         {"a|1|", "e|5|"}},
        {"blanks around the number dropped", "a= 12 \r\n", {"a|12|"}},
        {"empty", "", {}},
        {"Chinese names", zhang + "=13900000000\r\n", {zhang + "|13900000000|"}},
        // 0xB5 3D: the "=" is the second byte of a character, not a delimiter.
        {"no delimiter inside a double-byte character", "x\xB5=1=2\r\n", {"x\xB5=1|2|"}},
        // The split rule drops only a trailing empty piece: these are two pieces each.
        {"a second \"=\" at the very end", "a=1=\r\nb==\r\n", {"a|1|", "b||"}},
    };
    // Each row starts from a missing file, so contacts from the rows before do not pile up; the
    // result of unlink is ignored, so a file that is already gone is fine.
    for (const Row& r : rows) {
        unlink(book.path().c_str());
        book.Import(r.content);
        EXPECT_EQ(Rows(), r.rows) << r.what;
    }
    // The same line is imported once more to check the bytes written, not only what List returns.
    unlink(book.path().c_str());
    book.Import("a= 12 \r\n");
    // Written without the blanks around it, as Windows writes a value.
    EXPECT_NE(File().find("phonenumber=12\r\n"), std::string::npos);
    // An import without a QQ column writes no QQ key at all, not even an empty one.
    EXPECT_EQ(File().find("QQ"), std::string::npos) << "an imported contact got a QQ key";
}

// "tom" is matched to "Tom" without regard to case: the stored spelling, its second place and its
// QQ 222 are kept, only the number becomes 9, and the new contact goes last.
TEST_F(PhoneBookStore, ImportKeepsAnExistingContactsPlaceAndQq) {
    book.Store("first", "1", "111");
    book.Store("Tom", "2", "222");
    book.Store("last", "3", "");
    book.Import("tom=9\r\nnew=4\r\n");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"first|1|111", "Tom|9|222", "last|3|", "new|4|"}));
}

// What an import reads from the files people have, into an empty book: the contacts listed
// afterwards, and what the plan skipped.
TEST_F(PhoneBookStore, ImportReadsEachFormatAndEncoding) {
    // The plan's five skip counters in one value; the defaulted == compares them all, so one check
    // reports any counter that is off.
    struct Skips {
        size_t noNumber = 0, noName = 0, notGbk = 0, unreadable = 0, duplicates = 0;
        bool operator==(const Skips&) const = default;
    };
    struct Row {
        const char* what;
        Text bytes;
        // Written in UTF-8 for readability; each expected row is converted with Gbk before it is
        // compared with List.
        std::vector<std::string> rows; // UTF-8 here, GBK in the book
        Skips skips;
    };
    // The same two contacts in several encodings and line ends: GBK with CR LF, LF or CR alone,
    // UTF-8 with or without its byte-order mark, and UTF-16 in either byte order behind its mark,
    // all expected to give the same two rows.
    const Text twoGbk = Gbk("张三=13900000001\r\n李四=13900000002\r\n");
    const std::vector<std::string> two = {"张三|13900000001|", "李四|13900000002|"};
    // CSV rows: the header picks the name, phone and QQ columns by their titles, in Chinese or
    // English; quoted fields keep commas and doubled quotes, and a line break inside quotes turns
    // into a space ("王 五"); blanks around a number are dropped. A row without a number counts as
    // noNumber, while an all-empty row ",," counts nowhere. "sep=;" sets the delimiter. With
    // separate name parts, "John Smith" is joined with a space and "李明" without one, "+1" becomes
    // "001", and each further number becomes its own contact with " (2)".
    const std::vector<Row> rows = {
        {"GBK lines, CR LF", twoGbk, two, {}},
        {"GBK lines, LF", Gbk("张三=13900000001\n李四=13900000002\n"), two, {}},
        {"GBK lines, CR", Gbk("张三=13900000001\r李四=13900000002"), two, {}},
        {"UTF-8 lines with the byte-order mark",
         "\xEF\xBB\xBF张三=13900000001\r\n李四=13900000002\r\n",
         two,
         {}},
        {"UTF-8 lines without it", "张三=13900000001\n李四=13900000002\n", two, {}},
        {"UTF-16 (little-endian) with its byte-order mark",
         "\xFF\xFE" +
             ConvertCharset("张三=13900000001\r\n李四=13900000002\r\n", "UTF-8", "UTF-16LE"),
         two,
         {}},
        {"UTF-16 (big-endian) with its byte-order mark",
         "\xFE\xFF" +
             ConvertCharset("张三=13900000001\r\n李四=13900000002\r\n", "UTF-8", "UTF-16BE"),
         two,
         {}},
        {"lines that are no contact",
         Gbk("王五= 139 \r\nnoequals\r\nc=\r\nd==4\r\n \r\n=5\r\n"),
         {"王五|139|"},
         {.noNumber = 2, .noName = 1, .unreadable = 1}},
        {"CSV, comma, quoted fields with commas, quotes and a line break, a QQ column",
         "\xEF\xBB\xBF姓名,电话号码,QQ\r\n\"张,三\",13900000001,10001\r\n\"李\"\"四\"\"\", "
         "13900000002 ,\r\n"
         "\"王\r\n五\",13900000003,\r\n赵六,,123\r\n,,\r\n",
         {"张,三|13900000001|10001", "李\"四\"|13900000002|", "王 五|13900000003|"},
         {.noNumber = 1}},
        {"CSV, semicolon named before the header, GBK",
         Gbk("sep=;\r\n联系人;手机;备注\r\n\"张三;小张\";13900000001;\"a;b\"\r\n"),
         {"张三;小张|13900000001|"},
         {}},
        {"CSV, English header: name parts joined, each further number a contact of its own",
         "First Name,Last Name,Phone 1 - Label,Phone 1 - Value,Phone 2 - Value\n"
         "John,Smith,Mobile,+1 555 0100,555 0199\n明,李,Mobile,13900000009,\n",
         {"John Smith|0015550100|", "John Smith (2)|5550199|", "李明|13900000009|"},
         {}},
        {"vCard 2.1, quoted-printable with soft line breaks, the preferred number first",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0;=E4=B8="
         "89;;;\r\n"
         "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=BC=A0=\r\n=E4=B8=89\r\nTEL;CELL:"
         "13900000001\r\n"
         "TEL;HOME;PREF:010-12345678\r\nEND:VCARD\r\n"
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=GB2312;QUOTED-PRINTABLE:=C0=EE;=CB=C4\r\nTEL;"
         "WORK:13900000002\r\n"
         "END:VCARD\r\n",
         {"张三|010-12345678|", "张三 (2)|13900000001|", "李四|13900000002|"},
         {}},
        {"vCard 3.0, folded, grouped, with a QQ number and a card without a number",
         "BEGIN:VCARD\nVERSION:3.0\nFN:欧阳\n 娜娜\nN:欧阳;娜娜;;;\nitem1.TEL;TYPE=CELL:139 0000 "
         "0004\nX-QQ:20002\n"
         "END:VCARD\nBEGIN:VCARD\nVERSION:3.0\nFN:无号码\nEMAIL:a@b.c\nEND:VCARD\n",
         {"欧阳娜娜|13900000004|20002"},
         {.noNumber = 1}},
        {"vCard 4.0, tel: URIs",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\\, PhD\r\n"
         "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+86-139-0000-0005;ext=1\r\nTEL;VALUE=uri;PREF=1:"
         "tel:010-5555\r\n"
         "END:VCARD\r\n",
         {"Ann Lee, PhD|010-5555|", "Ann Lee, PhD (2)|139-0000-0005|"},
         {}},
        {"a name GBK cannot hold",
         "张三=13900000001\r\n\xF0\x9F\x98\x80=2\r\n",
         {"张三|13900000001|"},
         {.notGbk = 1}},
        {"a later entry for a name replaces an earlier one",
         "Tom=1\r\nann=2\r\ntom=3\r\nAnn=4\r\n",
         {"Tom|3|", "ann|4|"},
         {.duplicates = 2}},
    };
    // In the vCard rows a PREF number comes first and any other number gets " (2)"; folded lines
    // are joined, group prefixes such as "item1." are ignored, N stands in when FN is missing,
    // X-QQ fills the QQ, "\," is unescaped, and a tel: URI loses "+86-" and ";ext=1". A card
    // without TEL counts as noNumber.
    for (const Row& r : rows) {
        unlink(book.path().c_str());
        ContactFile file = ParseContactFile(r.bytes);
        EXPECT_EQ(file.error, ContactFileError::None) << r.what;
        // Later entries for the same name, compared without case, replace earlier ones: the row
        // keeps the first entry's spelling and place and the last entry's number, and each
        // replaced entry counts as a duplicate.
        const ImportPlan plan = PlanImport(std::move(file), book.List());
        EXPECT_EQ(
            (Skips{plan.noNumber, plan.noName, plan.notGbk, plan.unreadable, plan.duplicates}),
            r.skips)
            << r.what;
        // Every row here imports into an empty book, so every expected contact counts as added.
        EXPECT_EQ(plan.added, r.rows.size()) << r.what;
        EXPECT_TRUE(book.Import(plan)) << r.what;
        std::vector<std::string> expected;
        for (const std::string& row : r.rows)
            expected.push_back(Gbk(row));
        EXPECT_EQ(Rows(), expected) << r.what;
    }
}

// The CSV is UTF-8 while the book holds 张三 in GBK, so matching happens after conversion. "tom"
// gets a new number and 张三 a QQ, so both count as changed; "same" gives " 5 ", which is trimmed to
// the stored 5, and no QQ, so it is unchanged. writes holds only the added and changed contacts: 1
// + 2 = 3.
TEST_F(PhoneBookStore, AnImportPlanCountsNewChangedAndUnchangedAndKeepsWhatTheFileLacks) {
    book.Store("Tom", "1", "qq1");
    book.Store(Gbk("张三"), "2", "");
    book.Store("same", "5", "55");
    const ImportPlan plan = PlanImport(
        ParseContactFile("name,phone,qq\r\ntom,9,\r\n张三,2,777\r\nsame, 5 ,\r\nnew,6,\r\n"),
        book.List());
    EXPECT_EQ(plan.added, 1u);
    EXPECT_EQ(plan.changed, 2u);
    EXPECT_EQ(plan.unchanged, 1u);
    EXPECT_EQ(plan.writes.size(), 3u);
    // Taken before the import, to show at the end that the import did change the file.
    const std::string before = File();
    ASSERT_TRUE(book.Import(plan));
    // The existing contacts keep their letters, places and QQ numbers unless the file gives one.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Tom|9|qq1", Gbk("张三") + "|2|777", "same|5|55",
                                                "new|6|"}));
    // The unchanged contact's section is still there byte for byte, QQ line included.
    EXPECT_NE(File().find("[same]\r\nphonenumber=5\r\nQQ=55\r\n"), std::string::npos)
        << "an unchanged contact was rewritten";
    // A book that cannot be written keeps every byte.
    chmod(book.path().c_str(), 0444);
    const std::string written = File();
    EXPECT_FALSE(book.Import(PlanImport(ParseContactFile("x=1\r\n"), book.List())));
    EXPECT_EQ(File(), written);
    // The first import did change the file, so the equality just above compares two different
    // states of the book and is not a trivial pass.
    EXPECT_NE(before, written);
}

// Numbers as phones export them are stored as the portal takes them, and the plan says so;
// a number that cannot be dialled at all is kept as the file gives it, and counted.
TEST_F(PhoneBookStore, AnImportStoresNumbersAsThePortalTakesThem) {
    const ImportPlan plan =
        PlanImport(ParseContactFile(Gbk("甲=+86 138 0000 0016\r\n乙=(0571) 8800-0026\r\n丙= 12 \r\n"
                                        "丁=0571-88776655\r\n戊=分机 12\r\n")),
                   {});
    EXPECT_EQ(plan.normalized, 2u);
    EXPECT_EQ(plan.undialable, 1u);
    ASSERT_TRUE(book.Import(plan));
    EXPECT_EQ(Rows(), (std::vector<std::string>{Gbk("甲|13800000016|"), Gbk("乙|05718800-0026|"),
                                                Gbk("丙|12|"), Gbk("丁|0571-88776655|"),
                                                Gbk("戊|分机 12|")}));
    // Read again: nothing to write, nothing to tidy.
    const ImportPlan again =
        PlanImport(ParseContactFile(Gbk("甲=+86 138 0000 0016\r\n")), book.List());
    EXPECT_EQ(again.unchanged, 1u);
    EXPECT_EQ(again.normalized, 0u);
}

TEST_F(PhoneBookStore, AnExportReadsBackAsTheSameContacts) {
    const std::vector<std::pair<std::string, std::string>> people = {
        {"张三", "13900000001"},
        {"Smith, John", "001-555-0100"},
        {"say \"hi\"; bye", "2"},
        {"欧阳诸葛司马上官长孙宇文慕容东方皇甫尉迟公孙令狐轩辕", "3"},
        {"a\\b", "4"}};
    // Contacts at even indexes get the QQ "1000" followed by the index (10000, 10002, 10004); the
    // others get none.
    for (size_t i = 0; i < people.size(); ++i)
        book.Store(Gbk(people[i].first), people[i].second,
                   i % 2 ? Text() : "1000" + std::to_string(i));
    const std::vector<Contact> contacts = book.List();
    const Text csv = ContactFileBytes(contacts, ExportFormat::Csv);
    // The CSV export is UTF-8 with a byte-order mark and a Chinese header, and the names are
    // converted from the book's GBK.
    const Text csvHead = "\xEF\xBB\xBF姓名,电话号码,QQ\r\n张三,13900000001,10000\r\n";
    EXPECT_EQ(csv.substr(0, csvHead.size()), csvHead);
    // A field holding a comma or a quote is put in quotes, with each inner quote doubled.
    EXPECT_NE(csv.find("\"Smith, John\",001-555-0100,\r\n\"say \"\"hi\"\"; bye\",2,10002\r\n"),
              Text::npos);
    const Text vcf = ContactFileBytes(contacts, ExportFormat::VCard);
    // Each contact becomes a vCard 3.0 card with FN, N holding the whole name as its first part,
    // TEL, and X-QQ only when there is a QQ.
    const Text vcfHead = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:张三\r\nN:张三;;;;\r\nTEL:"
                         "13900000001\r\nX-QQ:10000\r\nEND:VCARD\r\n";
    EXPECT_EQ(vcf.substr(0, vcfHead.size()), vcfHead);
    EXPECT_NE(vcf.find("FN:Smith\\, John\r\n"), Text::npos);
    // The long name is 26 characters, which is 78 bytes in UTF-8, so its FN line must be folded
    // for every line to stay within 75 bytes.
    for (const Text& line : Split(vcf, "\r\n"))
        EXPECT_LE(line.size(), 75u) << line;
    // For each export format, importing into an empty book must give the same contacts in the same
    // order, and planning against the original list must find each one unchanged and write
    // nothing.
    for (const Text* exported : {&csv, &vcf}) {
        // Into an empty book: the same contacts; into the book itself: nothing changes.
        const PhoneBook other(dir + "/other.dat");
        unlink(other.path().c_str());
        ASSERT_TRUE(other.Import(PlanImport(ParseContactFile(*exported), {})));
        const std::vector<Contact> back = other.List();
        ASSERT_EQ(back.size(), contacts.size());
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i].name + "|" + back[i].number + "|" + back[i].qq,
                      contacts[i].name + "|" + contacts[i].number + "|" + contacts[i].qq);
        const ImportPlan again = PlanImport(ParseContactFile(*exported), contacts);
        EXPECT_EQ(again.unchanged, contacts.size());
        EXPECT_TRUE(again.writes.empty());
    }
    // A directory that does not exist makes the write fail rather than create it.
    EXPECT_FALSE(WriteContactFile(dir + "/missing/out.csv", contacts, ExportFormat::Csv));
    // A control character a reader takes for the file's end (a byte the import kept inside a
    // double-byte character) does not cut the export short.
    book.Store("\xFF\x1A"
               "x",
               "9", "");
    for (ExportFormat format : {ExportFormat::Csv, ExportFormat::VCard})
        EXPECT_EQ(ParseContactFile(ContactFileBytes(book.List(), format)).contacts.size(),
                  contacts.size() + 1);
}

// ImportContent cuts the text at a NUL or 0x1A byte, but only where that byte is not the second
// byte of a double-byte character.
TEST_F(PhoneBookStore, ImportContentEndsAtZeroOrEofOutsideCharacters) {
    // The length argument keeps the embedded NUL; built from a plain literal, the string would end
    // there.
    EXPECT_EQ(ImportContent(std::string("a=1\r\n\0b=2", 10)), "a=1\r\n");
    // The literal is split so that "b" is not read as part of the \x1A escape.
    EXPECT_EQ(ImportContent("a=1\x1A"
                            "b=2"),
              "a=1");
    EXPECT_EQ(ImportContent(std::string("\0a=1", 4)), "");
    // Here 0xB5 starts a double-byte character, so the 0x1A after it is taken as part of that
    // character and nothing is cut.
    EXPECT_EQ(ImportContent("\xB5\x1A"
                            "a"),
              "\xB5\x1A"
              "a"); // 1A as a second byte
    // Files that are not regular, unreadable or missing import nothing.
    for (const std::string& path :
         {dir, dir + "/missing.txt", std::string("/dev/zero"), std::string()})
        EXPECT_EQ(ReadContactFile(path).error, ContactFileError::Unreadable) << path;
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read.
    std::ofstream(dir + "/in.txt", std::ios::binary) << "a=1\r\n";
    EXPECT_EQ(ReadContactFile(dir + "/in.txt").contacts.size(), 1u);
    // Over the size limit: nothing.
    {
        // Seeking to the limit and writing one byte makes a file one byte over kMaxImportFile
        // without writing all the bytes before it.
        std::ofstream big(dir + "/big.txt", std::ios::binary);
        big.seekp(static_cast<std::streamoff>(kMaxImportFile));
        big << "x";
    }
    EXPECT_EQ(ReadContactFile(dir + "/big.txt").error, ContactFileError::TooLarge);
}

// Store(name, number, qq, old name): without an old name it adds a contact or updates one matched
// without case; with one it edits that contact.
TEST_F(PhoneBookStore, StoreContactAddsRenamesAndMerges) {
    book.Store("Tom", " 1 ", "q");
    book.Store("Ann", "2", "");
    // Store replaces the QQ too: "q" is gone after this call, whereas an import keeps a QQ the
    // file does not give.
    book.Store("tom", "3", ""); // same contact, its letters kept, its place kept
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Tom|3|", "Ann|2|"}));

    book.Store("Tom", "4", "x", "Tom"); // edit without renaming: in place
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Tom|4|x", "Ann|2|"}));

    book.Store("Bob", "5", "", "Tom"); // renaming moves it to the end
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann|2|", "Bob|5|"}));

    book.Store("Ann", "6", "y", "Bob"); // renaming onto another contact leaves one
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Ann|6|y"}));

    // The old name "Ann" is replaced by "ANN" with the new spelling, even though the two match
    // without case.
    book.Store("ANN", "7", "", "Ann"); // a case-only rename counts as a new name
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ANN|7|"}));

    // Removing matches without case, so "ann" removes "ANN".
    book.Remove("ann");
    EXPECT_EQ(Rows(), std::vector<std::string>{});
}

// A section with an empty name, written by hand, is not listed as a contact.
TEST_F(PhoneBookStore, AHandEditedEmptySectionPutsNoBlankRow) {
    std::ofstream(book.path(), std::ios::binary)
        << "[]\r\nphonenumber=1\r\n[Tom]\r\nphonenumber=2\r\n";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Tom|2|"}));
}

// Names and numbers holding the file format's own characters stay single contacts; CR LF inside a
// value is stored as two spaces, so a value can never start a new line or section, and the contact
// stored after them keeps its own number and QQ.
TEST_F(PhoneBookStore, AwkwardNamesAndNumbersStayTheirOwnContacts) {
    const std::vector<std::pair<Text, Text>> contacts = {
        {"a]b", "1"},
        {"x=y", "2"},
        {";c", "3"},
        {"\"q\"", "\"4\""},
        {"line\r\nbreak", "5\r\n[x]\r\nphonenumber=6"},
        {"[d]", "7"},
    };
    for (const auto& [n, p] : contacts)
        book.Store(n, p, "");
    book.Store("keep", "8", "k");
    const auto list = book.List();
    ASSERT_EQ(list.size(), contacts.size() + 1);
    EXPECT_EQ(list[0].name, "a]b");
    EXPECT_EQ(list[1].name, "x=y");
    EXPECT_EQ(list[2].name, ";c");
    EXPECT_EQ(list[3].number, "\"4\"");
    EXPECT_EQ(list[4].name, "line  break");
    EXPECT_EQ(list[4].number, "5  [x]  phonenumber=6");
    EXPECT_EQ(list[5].name, "[d]");
    EXPECT_EQ(list.back().number, "8");
    EXPECT_EQ(list.back().qq, "k");
}

} // namespace
