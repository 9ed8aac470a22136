/*
 * Tests the readings store and the spending figures built on it, with the process time zone pinned
 * to UTC+8 so each local time string maps to one fixed moment. The ReadingsStore cases write
 * through ReadingsFile in a fresh temporary folder and check both List and the raw tab-separated
 * lines: the thinning rule, five-year pruning, and how damaged lines, folders and oversized files
 * are treated. The Spending cases build Reading lists from short rows of local time, balance in
 * fen and minutes, marking a top-up wherever the balance rose. They feed these lists to CallCosts,
 * DaysLeft, UsedMinutesByMonth and ReadingsCsv. Stamp parsing and the reduction of an account
 * overview to three numbers are checked on their own.
 */
#include "portal/spending.h"
#include "store/files.h"
#include "store/readings.h"
#include "tests/support/files.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zv;

namespace {

// Local times of the tests are China's, whatever the machine's zone.
class ChinaTime : public ::testing::Test {
  protected:
    // Records whether TZ was set, and its value, before overriding it, so TearDown can put the
    // environment back. CST-8 in POSIX form means eight hours east of UTC, and tzset makes the C
    // library's local-time functions pick up the change.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        savedTz = tz ? tz : "";
        hadTz = tz != nullptr;
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    // Restores the earlier state exactly: a TZ that was unset is unset again rather than being set
    // to the empty saved string.
    void TearDown() override {
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // value() is taken without a check, so a time the parser rejects aborts the test rather than
    // slipping through as a wrong moment.
    static std::time_t At(const char* local) { return LocalTimeOf(local).value(); }
    std::string savedTz;
    bool hadTz = false;
};

class ReadingsStore : public ChinaTime {
  protected:
    void SetUp() override {
        ChinaTime::SetUp();
        // mkdtemp rewrites the six X's in place, so the template has to be a writable array and
        // not a string literal; every test gets its own folder.
        char tmpl[] = "/tmp/zvreadingsXXXXXX";
        dir = mkdtemp(tmpl);
        file = ReadingsFile(dir + "/readings.dat");
    }
    void TearDown() override {
        // Removes the whole temporary folder, including any subfolder a test made, before the time
        // zone is restored.
        std::system(("rm -rf '" + dir + "'").c_str());
        ChinaTime::TearDown();
    }
    std::string dir;
    // Built with an empty path only so the member exists before SetUp assigns the real one.
    ReadingsFile file{""};
};

// Record keeps a reading when it is the first, when any of its three values differs from the last
// kept one, or when at least 600 seconds have passed since then; otherwise it reports Skipped.
// Tracing: t0+719 repeats the t0+120 values 599 s later and is skipped, while t0+720 is exactly
// 600 s later and kept. t0+300 lies before the last kept time and is skipped. Top-up is set only
// when the balance rose over the last kept reading, so -150 to 0 counts and a rise in free minutes
// does not.
TEST_F(ReadingsStore, OneReadingPerTenMinutesUnlessAValueChangedAndTopUpsMarked) {
    using R = ReadingsFile::Recorded;
    const std::time_t t0 = At("2025-03-18 09:00:00");
    struct Step {
        std::time_t at;
        ReadingValues values;
        R recorded;
        bool topUp;
    };
    const Step steps[] = {
        {t0, {12850, 60, 12}, R::Added, false},
        {t0 + 599, {12850, 60, 12}, R::Skipped, false}, // the same, within ten minutes
        {t0 + 60, {12820, 60, 12}, R::Added, false},    // the balance moved
        {t0 + 120, {12820, 60, 14}, R::Added, false},   // the used minutes moved
        {t0 + 719, {12820, 60, 14}, R::Skipped, false},
        {t0 + 720, {12820, 60, 14}, R::Added, false},   // ten minutes after the last one kept
        {t0 + 300, {12820, 60, 14}, R::Skipped, false}, // the clock set back a little
        {t0 + 800, {17820, 60, 14}, R::Added, true},    // paid in
        {t0 + 900, {17820, 90, 14}, R::Added, false},   // more free minutes are no top-up
        {t0 + 1000, {-150, 90, 14}, R::Added, false},   // in debt
        {t0 + 1100, {0, 90, 14}, R::Added, true},
    };
    std::vector<Reading> want;
    for (const Step& s : steps) {
        // The offset from t0 is printed on failure to show which step went wrong; ASSERT stops
        // there because later steps depend on what was kept.
        ASSERT_EQ(file.Record(s.values, s.at), s.recorded) << s.at - t0;
        if (s.recorded == R::Added) want.push_back({s.at, s.values, s.topUp});
    }
    EXPECT_EQ(file.List(), want);
    // Each stored line holds the local stamp with its offset, the balance in fen, the free
    // minutes, the used minutes and a mark field that is empty or topup, all tab-separated; 800
    // seconds after 09:00:00 is 09:13:20.
    const std::string bytes = zvtest::ReadFile(file.path());
    EXPECT_EQ(bytes.substr(0, bytes.find('\n') + 1),
              "2025-03-18 09:00:00 +0800\t12850\t60\t12\t\n");
    EXPECT_NE(bytes.find("2025-03-18 09:13:20 +0800\t17820\t60\t14\ttopup\n"), std::string::npos);
    EXPECT_NE(bytes.find("\t-150\t90\t14\t\n"), std::string::npos);
}

TEST_F(ReadingsStore, KeepsFiveYearsByTheCalendar) {
    // The cut-off five calendar years back is 2025-03-01 12:00 +0800, which is 04:00:00 UTC. So
    // the 04:00:00 line survives, 04:00:01 survives, and the 2025-02-28 20:00 UTC line goes.
    const std::time_t now = At("2030-03-01 12:00:00");
    Text bytes;
    for (const char* stamp : {"2025-02-28 20:00:00 +0000", "2025-03-01 04:00:00 +0000",
                              "2025-03-01 04:00:01 +0000", "2029-12-31 00:00:00 +0800"})
        bytes += Text(stamp) + "\t500\t60\t0\t\n";
    ASSERT_TRUE(ReplaceFile(file.path(), bytes));
    // Pruning is seen through List after this Record, which also appends now as the fourth
    // reading.
    ASSERT_EQ(file.Record({400, 60, 0}, now), ReadingsFile::Recorded::Added);
    const auto kept = file.List();
    ASSERT_EQ(kept.size(), 4u) << "exactly five years old stays, a second more goes";
    EXPECT_EQ(kept[0].time, YearsBefore(now, 5));
    EXPECT_EQ(kept[0].time, At("2025-03-01 12:00:00"));
    EXPECT_EQ(kept[1].time, At("2025-03-01 12:00:01"));
    EXPECT_EQ(kept[3].time, now);
    // 2028-02-29 has no match in 2027, so one year before it lands on 1 March rather than 28
    // February.
    EXPECT_EQ(YearsBefore(At("2028-02-29 08:00:00"), 1), At("2027-03-01 08:00:00"));
}

// Read drops each damaged line instead of failing the whole file, and keeps the good ones around
// them.
TEST_F(ReadingsStore, SkipsDamagedLinesAndNeverReplacesAFileItCannotRead) {
    const Text good = "2025-03-18 09:00:00 +0800\t12850\t60\t12\t";
    const char* damaged[] = {
        "2025-03-18 09:00:00 +0800\t12850\t60\t12",              // a field short
        "2025-03-18 09:00:00 +0800\t12850\t60\t12\t\textra",     // a field over
        "2025-03-18 09:00:00\t12850\t60\t12\t",                  // no offset
        "2025-02-30 09:00:00 +0800\t12850\t60\t12\t",            // no such day
        "2025-03-18 09:00:00 +0800\t128.50\t60\t12\t",           // not fen
        "2025-03-18 09:00:00 +0800\t12850\t-1\t12\t",            // minutes below zero
        "2025-03-18 09:00:00 +0800\t12850\t60\t12\tmaybe",       // not a mark
        "2025-03-18 09:00:00 +0800\t1234567890123456\t60\t12\t", // too many digits
        "",
        "\xff\xfe garbage",
    };
    // A CRLF ending is accepted on a good line, just as a final line with no line end is.
    Text bytes = good + "\r\n";
    for (const char* d : damaged)
        bytes += Text(d) + "\n";
    bytes += "2025-03-18 10:00:00 -0130\t12800\t60\t12\ttopup"; // no line end after the last
    ASSERT_TRUE(ReplaceFile(file.path(), bytes));
    const auto list = file.List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (Reading{At("2025-03-18 09:00:00"), {12850, 60, 12}, false}));
    EXPECT_EQ(list[1].time, At("2025-03-18 19:30:00")) << "10:00 at -01:30 is 19:30 in China";
    EXPECT_TRUE(list[1].topUp);

    // A folder where the file should be, and a file too large to be one of ours: neither is
    // read, nor ever replaced, whoever runs the program.
    const Text folder = dir + "/folder.dat";
    // With a folder at the file's path, Read returns false and Record reports Failed; the stat
    // afterwards shows the folder is still there.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::vector<Reading> out;
    EXPECT_FALSE(ReadingsFile(folder).Read(out));
    EXPECT_EQ(ReadingsFile(folder).Record({1, 1, 1}, At("2025-03-18 11:00:00")),
              ReadingsFile::Recorded::Failed);
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // One byte over kMaxFile is enough for Read and Record to refuse the file, and the unchanged
    // size shows Record did not rewrite it.
    const Text huge(ReadingsFile::kMaxFile + 1, 'x');
    ASSERT_TRUE(ReplaceFile(file.path(), huge));
    EXPECT_FALSE(file.Read(out));
    EXPECT_EQ(file.Record({1, 1, 1}, At("2025-03-18 11:00:00")), ReadingsFile::Recorded::Failed);
    ASSERT_EQ(::stat(file.path().c_str(), &st), 0);
    EXPECT_EQ(static_cast<size_t>(st.st_size), huge.size());
}

// 23:59:59 at +0800 is 15:59:59 UTC, so both stamps parse to the same moment. The rejected forms
// are a colon in the offset, month 13, hour 24, a * for the sign, an offset of fifteen hours, and
// no offset at all.
TEST_F(ChinaTime, StampsTellTheMomentExactly) {
    const std::time_t t = At("2025-12-31 23:59:59");
    EXPECT_EQ(StampText(t), "2025-12-31 23:59:59 +0800");
    EXPECT_EQ(ParseStamp(StampText(t)), t);
    EXPECT_EQ(ParseStamp("2025-12-31 15:59:59 +0000"), t);
    for (const char* bad :
         {"2025-12-31 23:59:59 +08:00", "2025-13-01 00:00:00 +0800", "2025-12-31 24:00:00 +0800",
          "2025-12-31 23:59:59 *0800", "2025-12-31 23:59:59 +1500", "2025-12-31 23:59:59"})
        EXPECT_EQ(ParseStamp(bad), std::nullopt) << bad;
}

// Readings a, b, ... at the given local times, with the balance in fen and the minutes.
struct R {
    const char* at;
    long long balance;
    // Free and used minutes default to 60 and 0, so most rows give only a time and a balance.
    long long free = 60, used = 0;
};
struct C {
    const char* at;
    // Calls default to Accepted; only the rows about refused or unknown outcomes set it.
    CallOutcome outcome = CallOutcome::Accepted;
};

class Spending : public ChinaTime {
  protected:
    // Top-up is set when a row's balance exceeds the previous row's, the same rule Record applies,
    // and never on the first row.
    std::vector<Reading> Readings(const std::vector<R>& rows) {
        std::vector<Reading> out;
        for (const R& r : rows)
            out.push_back({At(r.at),
                           {r.balance, r.free, r.used},
                           !out.empty() && r.balance > out.back().values.balanceFen});
        return out;
    }
};

// CallCosts returns one entry per call, in the order given. It holds a cost in fen only when that
// call is the one accepted call inside a span of readings whose balance fell while nothing else
// moved. In the three-reading row, the 09:30 call lies between 12820 and 12700, costing 120, and
// the 09:10 call between 12850 and 12820, costing 30, though the calls are listed out of time
// order. An unchanged reading before the drop is passed over, but a second call after it makes
// both costs unknown.
TEST_F(Spending, ACallsCostIsTheDropWhenItIsTheOnlyCallAndNothingElseMoved) {
    using O = CallOutcome;
    const auto none = std::nullopt;
    struct Row {
        const char* what;
        std::vector<R> readings;
        std::vector<C> calls;
        std::vector<std::optional<long long>> costs;
    };
    const std::vector<Row> rows = {
        {"one call",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 09:20:00", 12820}},
         {{"2025-03-18 09:05:00"}},
         {30}},
        {"two calls",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 09:20:00", 12790}},
         {{"2025-03-18 09:05:00"}, {"2025-03-18 09:10:00"}},
         {none, none}},
        {"a top-up between",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 09:20:00", 17820}},
         {{"2025-03-18 09:05:00"}},
         {none}},
        {"a refresh missing: no reading after the call yet",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 09:20:00", 12820}},
         {{"2025-03-18 09:05:00"}, {"2025-03-18 09:25:00"}},
         {30, none}},
        {"a refresh missing: two calls between the readings there are",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 11:00:00", 12700}},
         {{"2025-03-18 09:05:00"}, {"2025-03-18 10:05:00"}},
         {none, none}},
        {"one call each between three readings",
         {{"2025-03-18 09:00:00", 12850},
          {"2025-03-18 09:20:00", 12820},
          {"2025-03-18 09:40:00", 12700}},
         {{"2025-03-18 09:30:00"}, {"2025-03-18 09:10:00"}},
         {120, 30}},
        {"charged only after an unchanged reading: still the only call",
         {{"2025-03-18 09:00:00", 12850},
          {"2025-03-18 09:20:00", 12850},
          {"2025-03-18 09:40:00", 12820}},
         {{"2025-03-18 09:05:00"}},
         {30}},
        {"not yet charged when the next call came: which cost what is not known",
         {{"2025-03-18 09:00:00", 12850},
          {"2025-03-18 09:20:00", 12850},
          {"2025-03-18 09:40:00", 12790}},
         {{"2025-03-18 09:05:00"}, {"2025-03-18 09:25:00"}},
         {none, none}},
        {"a refused call set nothing up",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 09:20:00", 12820}},
         {{"2025-03-18 09:05:00"}, {"2025-03-18 09:06:00", O::Refused}},
         {30, none}},
        {"a call of unknown outcome may have cost the drop",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 09:20:00", 12820}},
         {{"2025-03-18 09:05:00"}, {"2025-03-18 09:06:00", O::Unknown}},
         {none, none}},
        {"the unknown call alone is not known to have been placed",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 09:20:00", 12820}},
         {{"2025-03-18 09:05:00", O::Unknown}},
         {none}},
        {"in the same second as a reading: before or after it is not known",
         {{"2025-03-18 09:00:00", 12850},
          {"2025-03-18 09:20:00", 12820},
          {"2025-03-18 09:40:00", 12790}},
         {{"2025-03-18 09:20:00"}},
         {none}},
        {"the free minutes changed too",
         {{"2025-03-18 09:00:00", 12850, 60}, {"2025-03-18 09:20:00", 12820, 90}},
         {{"2025-03-18 09:05:00"}},
         {none}},
        {"the used minutes began again",
         {{"2025-03-18 09:00:00", 12850, 60, 40}, {"2025-03-18 09:20:00", 12820, 60, 0}},
         {{"2025-03-18 09:05:00"}},
         {none}},
        {"on free minutes only: it cost no money",
         {{"2025-03-18 09:00:00", 12850, 60, 10}, {"2025-03-18 09:20:00", 12850, 60, 13}},
         {{"2025-03-18 09:05:00"}},
         {0}},
        {"before the first reading",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 09:20:00", 12820}},
         {{"2025-03-18 08:55:00"}},
         {none}},
        {"the clock set back between the readings",
         {{"2025-03-18 09:00:00", 12850}, {"2025-03-18 08:00:00", 12820}},
         {{"2025-03-18 08:30:00"}},
         {none}},
    };
    for (const Row& row : rows) {
        std::vector<CallRecord> calls;
        for (const C& c : row.calls)
            calls.push_back({c.at, "13812345678", "13900001111", "", c.outcome});
        EXPECT_EQ(CallCosts(Readings(row.readings), calls), row.costs) << row.what;
    }
}

// The window starts 2025-03-31 12:00. Falls inside it are summed, rises are left out, and the last
// balance is divided by the daily fall: 2000 + 1000 fen over 30 days is 100 a day, so 13000 lasts
// 130 days. A fall straddling the start counts by its share: 03-21 to 04-10 is 20 days with 10
// inside, so half of 2000 counts. With readings begun 10 days ago the divisor is 10, and two hours
// count as one day, giving 9800 / 200 = 49.
TEST_F(Spending, DaysLeftByTheLastThirtyDaysWithoutTopUps) {
    const std::time_t now = At("2025-04-30 12:00:00");
    struct Row {
        const char* what;
        std::vector<R> readings;
        std::optional<long long> days;
    };
    const std::vector<Row> rows = {
        {"nothing read", {}, std::nullopt},
        {"one reading", {{"2025-04-01 12:00:00", 10000}}, std::nullopt},
        {"no fall", {{"2025-04-01 12:00:00", 10000}, {"2025-04-29 12:00:00", 10000}}, std::nullopt},
        // 30 元 in 30 days is 1 元 a day.
        {"30 days of readings",
         {{"2025-03-31 12:00:00", 16000},
          {"2025-04-10 12:00:00", 14000},
          {"2025-04-29 12:00:00", 13000}},
         130},
        {"a top-up is left out",
         {{"2025-03-31 12:00:00", 16000},
          {"2025-04-10 12:00:00", 14000},
          {"2025-04-11 12:00:00", 24000},
          {"2025-04-29 12:00:00", 23000}},
         230},
        // Half of the 20 元 between 21 March and 10 April falls within the 30 days.
        {"a fall across the start counts by its share of the time",
         {{"2025-03-21 12:00:00", 16000},
          {"2025-04-10 12:00:00", 14000},
          {"2025-04-29 12:00:00", 12000}},
         120},
        {"older falls do not count",
         {{"2025-01-01 12:00:00", 90000},
          {"2025-03-31 12:00:00", 16000},
          {"2025-04-10 12:00:00", 14000},
          {"2025-04-29 12:00:00", 13000}},
         130},
        // Readings of ten days: 10 元 in 10 days.
        {"readings begun later: the days since the first",
         {{"2025-04-20 12:00:00", 11000}, {"2025-04-30 12:00:00", 10000}},
         100},
        {"a few hours count as a day",
         {{"2025-04-30 09:00:00", 10000}, {"2025-04-30 11:00:00", 9800}},
         49},
        {"in debt", {{"2025-04-20 12:00:00", 100}, {"2025-04-30 12:00:00", -50}}, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DaysLeft(Readings(row.readings), now), row.days) << row.what;
    // DaysLeftText gives one sentence carrying the count, and a different one when there is no
    // figure; both are compared after passing through Gbk.
    EXPECT_EQ(DaysLeftText(12), Gbk("按近30天用量，余额约可用 12 天"));
    EXPECT_EQ(DaysLeftText(std::nullopt), Gbk("近30天无消费"));
}

// The used count falls from 50 to 0 on 1 February. The expected figures are 35 for February and 5
// for March; January, holding only the first reading, gets no entry.
TEST_F(Spending, UsedMinutesPerMonthAndTheExport) {
    const auto readings = Readings({{"2025-01-31 23:00:00", 10000, 60, 50},
                                    {"2025-02-01 08:00:00", 9900, 60, 0}, // begun again
                                    {"2025-02-10 08:00:00", 9800, 60, 20},
                                    {"2025-02-20 08:00:00", 19800, 60, 35},
                                    {"2025-03-02 08:00:00", 19000, 60, 5}});
    EXPECT_EQ(UsedMinutesByMonth(readings), (std::vector<MonthUse>{{2025, 2, 35}, {2025, 3, 5}}));
    // The CSV gives the balance divided by 100 with two decimals, so 10000 fen is 100.00 and 19800
    // is 198.00. It shows the time without its offset, ends lines with CRLF, and marks the top-up
    // column only for readings[3], whose balance rose from 9800.
    EXPECT_EQ(ReadingsCsv({readings[0], readings[3]}),
              "\xEF\xBB\xBF时间,余额(元),赠送通话时间(分钟),已用赠送时间(分钟),充值\r\n"
              "2025-01-31 23:00:00,100.00,60,50,\r\n"
              "2025-02-20 08:00:00,198.00,60,35,是\r\n");
}

// ReadingValuesOf needs read set and all three texts to parse, turning 128.50 into 12850 fen.
// Through a pointer to member, each field is swapped in turn for each of two failure words with
// its own unit, and any single failure gives nullopt.
TEST(ReadingValues, AllThreeOrNothing) {
    AccountOverview o;
    o.read = true;
    o.balance = Gbk("128.50 元");
    o.freeMinutes = Gbk("60 分钟");
    o.usedMinutes = Gbk("12 分钟");
    EXPECT_EQ(ReadingValuesOf(o), (ReadingValues{12850, 60, 12}));
    for (Text AccountOverview::*field :
         {&AccountOverview::balance, &AccountOverview::freeMinutes, &AccountOverview::usedMinutes})
        for (const char* failed : {"失败", "未找到"}) {
            AccountOverview broken = o;
            broken.*field =
                Gbk(failed) + (field == &AccountOverview::balance ? Gbk(" 元") : Gbk(" 分钟"));
            EXPECT_EQ(ReadingValuesOf(broken), std::nullopt) << failed;
        }
    o.read = false;
    EXPECT_EQ(ReadingValuesOf(o), std::nullopt);
    // MinutesOf takes only whole numbers, and it accepts a bare number with no unit.
    EXPECT_EQ(MinutesOf(Gbk("1.5 分钟")), std::nullopt);
    EXPECT_EQ(MinutesOf("0"), 0);
}

} // namespace
