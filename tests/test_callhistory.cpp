/*
 * Exercises CallHistory, a file of call records kept one per line as time, caller, callee, name
 * and outcome separated by tabs, inside a fresh temporary directory per test. Add, Remove and
 * Clear return whether they rewrote the file, and List reads it back newest first, so each test
 * changes the history and then compares List or the raw bytes. Some tests write the file directly
 * with ReplaceFile to check how the record cap, damaged lines and an oversized file are handled.
 * The last two tests cover the helpers ContactNameFor and LocalTimeText, which need no file.
 */
#include "store/callhistory.h"
#include "store/files.h"
#include "tests/support/files.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zv;

namespace {

// history is first built with an empty path only so the member exists; SetUp replaces it with one
// whose file lies in the fresh directory and does not exist yet.
class CallHistoryStore : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/zvcallsXXXXXX";
        dir = mkdtemp(tmpl);
        // The first Add in each test is expected to succeed on this missing file.
        history = CallHistory(dir + "/callhistory.dat");
    }
    // The quotes keep the shell from splitting the path; mkdtemp's names contain no quote.
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    // Every record shares one caller number and, unless given, one time, so a test varies only the
    // callee, the name and the outcome, and two Rec calls with equal arguments give equal records.
    static CallRecord Rec(const Text& callee, const Text& name = {},
                          CallOutcome o = CallOutcome::Accepted,
                          const Text& time = "2025-03-18 09:05:07") {
        return {time, "13812345678", callee, name, o};
    }
    std::string dir;
    CallHistory history{""};
};

TEST_F(CallHistoryStore, KeepsEveryFieldNewestFirstAndNoFieldBreaksALine) {
    // The names are converted with Gbk because the history keeps its names in GBK, which the find
    // on the raw file below checks.
    const Text zhang = Gbk("张三"), wang = Gbk("王五·技术部");
    ASSERT_TRUE(history.Add(Rec("13900001111", zhang, CallOutcome::Accepted)));
    ASSERT_TRUE(history.Add(Rec("13900002222", {}, CallOutcome::Refused, "2025-03-18 10:00:00")));
    ASSERT_TRUE(
        history.Add(Rec("057188776655", wang, CallOutcome::Unknown, "2025-03-19 23:59:59")));
    // Tabs and line breaks typed or pasted into a field become spaces; the line stays whole.
    ASSERT_TRUE(history.Add(
        {"2025-03-20 08:00:00", "1\t2", "139\r\n0000\n1", Gbk("李\t四"), CallOutcome::Accepted}));
    // Each tab, carriage return or line feed becomes exactly one space: "139\r\n0000\n1" becomes
    // "139  0000 1", with two spaces for the CR LF pair.
    const std::vector<CallRecord> want = {
        {"2025-03-20 08:00:00", "1 2", "139  0000 1", Gbk("李 四"), CallOutcome::Accepted},
        Rec("057188776655", wang, CallOutcome::Unknown, "2025-03-19 23:59:59"),
        Rec("13900002222", {}, CallOutcome::Refused, "2025-03-18 10:00:00"),
        Rec("13900001111", zhang, CallOutcome::Accepted),
    };
    // The expected order is the reverse of the order of the Add calls, whatever the times written
    // in the records.
    EXPECT_EQ(history.List(), want);
    const std::string file = zvtest::ReadFile(history.path());
    // Four records give exactly four line ends, so none of the replaced breaks reached the file.
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 4);
    EXPECT_NE(file.find(zhang), std::string::npos) << "the names are kept in GBK";

    // A field is cut before a character, never inside one.
    const Text longName = Text(CallHistory::kMaxField - 1, 'a') + zhang;
    ASSERT_TRUE(history.Add(Rec("1", longName)));
    EXPECT_EQ(history.List().front().name, Text(CallHistory::kMaxField - 1, 'a'));
}

// The file is filled with exactly kMaxRecords hand-written lines, oldest first, with callees "0"
// up to kMaxRecords-1; adding one more must drop the oldest line, "0", leaving "1" as the last
// entry List returns.
TEST_F(CallHistoryStore, KeepsTheNewestThousand) {
    std::vector<CallRecord> records;
    for (size_t i = 0; i < CallHistory::kMaxRecords; ++i)
        records.push_back(Rec(FromNumber(static_cast<long long>(i))));
    Text bytes;
    for (const CallRecord& r : records)
        bytes += r.time + "\t" + r.caller + "\t" + r.callee + "\t\taccepted\n";
    ASSERT_TRUE(ReplaceFile(history.path(), bytes));
    ASSERT_TRUE(history.Add(Rec("new")));
    const auto list = history.List();
    ASSERT_EQ(list.size(), CallHistory::kMaxRecords);
    EXPECT_EQ(list.front().callee, "new");
    EXPECT_EQ(list.back().callee, "1") << "the oldest went first";
}

TEST_F(CallHistoryStore, SkipsDamagedLinesAndNeverReplacesAFileItCannotRead) {
    // A valid line has five fields: the time, the caller, the callee, an empty name and the
    // outcome word.
    const Text good = "2025-03-18 09:05:07\t1381\t1390\t\trefused";
    const char* damaged[] = {
        "2025-03-18 09:05:07\t1381\t1390\trefused",          // a field short
        "2025-03-18 09:05:07\t1381\t1390\t\trefused\textra", // a field over
        "2025-03-18 9:05:07\t1381\t1390\t\trefused",         // not a time
        "2025-03-18 09:05:07\t1381\t1390\t\tmaybe",          // not an outcome
        "2025-03-18 09:05:07\t1381\t\t\taccepted",           // no number
        "",
        "\xff\xfe garbage",
    };
    // This first line ends with CR LF and is still expected back, so a carriage return before the
    // line end does not damage a line.
    Text bytes = good + "\r\n";
    for (const char* d : damaged)
        bytes += Text(d) + "\n";
    bytes += "2025-03-18 09:05:08\t1381\t1391\t\tunknown"; // the last line without its line end
    ASSERT_TRUE(ReplaceFile(history.path(), bytes));
    const auto list = history.List();
    // Only the CR LF line and the unterminated last line survive; the last one comes first because
    // List puts the end of the file first.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].callee, "1391");
    EXPECT_EQ(list[1],
              (CallRecord{"2025-03-18 09:05:07", "1381", "1390", "", CallOutcome::Refused}));

    // Too large to be one of ours: read as nothing, and left as it is.
    const Text huge(CallHistory::kMaxFile + 1, 'x');
    ASSERT_TRUE(ReplaceFile(history.path(), huge));
    EXPECT_TRUE(history.List().empty());
    EXPECT_FALSE(history.Add(Rec("1")));
    EXPECT_FALSE(history.Clear());
    struct stat st;
    ASSERT_EQ(::stat(history.path().c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), huge.size());
}

// Two equal "111" records are added; after one Remove the order 333, 222, 111 shows that the later
// one, the newer, went.
TEST_F(CallHistoryStore, RemovesTheNewestEqualRecordAndClears) {
    ASSERT_TRUE(history.Add(Rec("111")));
    ASSERT_TRUE(history.Add(Rec("222")));
    ASSERT_TRUE(history.Add(Rec("111")));
    ASSERT_TRUE(history.Add(Rec("333")));
    ASSERT_TRUE(history.Remove(Rec("111")));
    std::vector<Text> callees;
    for (const CallRecord& r : history.List())
        callees.push_back(r.callee);
    EXPECT_EQ(callees, (std::vector<Text>{"333", "222", "111"}));
    EXPECT_FALSE(history.Remove(Rec("444")));
    // Rec("222") with the Refused outcome differs from the stored record only in its outcome, and
    // Remove finds nothing.
    EXPECT_FALSE(history.Remove(Rec("222", {}, CallOutcome::Refused))) << "every field must match";
    ASSERT_TRUE(history.Clear());
    EXPECT_TRUE(history.List().empty());
    // The history still takes new records after Clear.
    ASSERT_TRUE(history.Add(Rec("555")));
    EXPECT_EQ(history.List().size(), 1u);
}

// Blanks around the looked-up number are ignored, while the contact's own inner space must match
// exactly; a prefix of a stored number or a blank-only string gives an empty name.
TEST(ContactNameFor, MatchesTheNumberWithoutBlanksAround) {
    const std::vector<Contact> contacts = {{Gbk("张三"), "13900001111", ""},
                                           {Gbk("李四"), "0571 8877", ""}};
    EXPECT_EQ(ContactNameFor(contacts, " 13900001111 "), Gbk("张三"));
    // The literal is split in two because a hex escape swallows every hex digit after it, and
    // "\xA1" followed directly by "0571" would read on past the escape.
    EXPECT_EQ(ContactNameFor(contacts, "\xA1\xA1"
                                       "0571 8877"),
              Gbk("李四"));
    EXPECT_EQ(ContactNameFor(contacts, "1390000111"), "");
    EXPECT_EQ(ContactNameFor(contacts, "  "), "");
}

TEST(LocalTimeText, IsTheLocalTimeInItsFixedShape) {
    std::tm tm{};
    tm.tm_year = 2025 - 1900;
    // tm_mon counts from 0, so 2 is March.
    tm.tm_mon = 2;
    tm.tm_mday = 8;
    tm.tm_hour = 7;
    tm.tm_min = 5;
    tm.tm_sec = 3;
    // -1 lets mktime decide daylight saving itself, so converting back gives the same wall-clock
    // time in any time zone; the text pads each field with zeros, as "07:05:03".
    tm.tm_isdst = -1;
    EXPECT_EQ(LocalTimeText(std::mktime(&tm)), "2025-03-08 07:05:03");
}

} // namespace
