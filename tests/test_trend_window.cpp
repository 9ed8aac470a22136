/*
 * Drives the main window through the dev portal and a clock that the fixture sets. It then checks
 * the balance readings kept on each refresh, the days-left estimate, the trend window's chart and
 * table, the cost of each call in the call history, the days-based low-balance warning and the CSV
 * export. Each refresh first edits the portal's account and then clicks the dial tab's refresh
 * button, so every reading is stamped with whatever now holds at that click. The last test builds
 * a year of readings directly and checks the chart's text layout at three window sizes in each of
 * three ranges.
 */
#include "portal/balance.h"
#include "store/clock.h"
#include "store/readings.h"
#include "tests/support/files.h"
#include "tests/support/signed_in.h"

#include <QDir>
#include <QRegularExpression>
#include <sys/stat.h>

using namespace zv;
using zvtest::SignedInTest;

namespace {

// Seconds in an hour and in a day, used to move now forward between refreshes.
constexpr std::time_t kHour = 3600, kDay = 86400;

// The client's clock stands where the test puts it, from before the sign-in on.
class TrendTest : public SignedInTest {
  protected:
    void SetUp() override {
        // Installed before the base SetUp signs in, so the sign-in's own reading is stamped at
        // start. The lambda reads now on each call, so a later change to now moves the client's
        // clock too.
        SetClock([this] { return now; });
        SignedInTest::SetUp();
    }
    void TearDown() override {
        SignedInTest::TearDown();
        // Cleared only after the base teardown, so the clock stays set until the signed-in session
        // is gone.
        SetClock(nullptr);
    }
    // Sets the portal account's balance and used minutes, then refreshes. usedMinutes defaults to
    // 12, the value the sign-in reading holds, so only the balance changes unless a caller passes
    // another value. The assert fails if the label did not take the new balance.
    void Refresh(const char* balance, int usedMinutes = 12) {
        portal.EditAccount([&](zvdev::Account& a) {
            a.balance = balance;
            a.usedMinutes = usedMinutes;
        });
        QTest::mouseClick(main->dialTab->按钮_刷新, Qt::LeftButton);
        ASSERT_EQ(main->dialTab->标签_余额->text(), QString::fromLatin1(balance) + U(" 元"));
    }
    void Dial(const char* number) {
        main->dialTab->编辑框_被叫号码->setText(QString::fromLatin1(number));
        QTest::mouseClick(main->dialTab->按钮_拨打, Qt::LeftButton);
    }
    // Reads the readings back from the file at the readings path, not from the chart.
    std::vector<Reading> Readings() const { return ReadingsFile(Proc().readingsPath).List(); }
    // Triggers the menu action and returns the trend window the main window holds.
    TrendWindow* OpenFromMenu() {
        main->menuProgram->findChild<QAction*>(U("余额走势(&T)..."))->trigger();
        return main->trend();
    }
    // Stamp of the sign-in reading; every other time in these tests is an offset from it.
    const std::time_t start = 1748739600; // 2025-06-01 01:00 UTC
    std::time_t now = start;
};

TEST_F(TrendTest, FallingBalancesAndATopUpGiveTheReadingsTheChartACallsCostAndTheDaysLeft) {
    now += kHour;
    Dial("13900001111");
    // The dial raises exactly one box; the assert stops the test before the readings are checked
    // if it did not.
    ASSERT_EQ(platform.boxes.size(), 1u);
    now += kHour;
    Refresh("127.80");
    now += kHour;
    Refresh("126.00", 15);
    now += 5 * 60;
    Refresh("126.00", 15); // the same values within ten minutes: no reading
    now += kHour - 5 * 60;
    Refresh("176.00", 15);

    // The sign-in reading holds 128.50, 60 and 12. The repeat at five minutes past is absent, and
    // only the jump from 126.00 to 176.00 is flagged as a top-up.
    const std::vector<Reading> want = {
        {start, {12850, 60, 12}, false},
        {start + 2 * kHour, {12780, 60, 12}, false},
        {start + 3 * kHour, {12600, 60, 15}, false},
        {start + 4 * kHour, {17600, 60, 15}, true},
    };
    EXPECT_EQ(Readings(), want);
    // 2.50 元 in four hours, counted as a day: 176.00 元 last 70 days.
    const QString days = U("按近30天用量，余额约可用 70 天");
    EXPECT_EQ(main->dialTab->标签_余额->toolTip(), days);

    TrendWindow* w = OpenFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), U("余额走势"));
    EXPECT_EQ(w->parentWidget(), main) << "transient for the main window";
    EXPECT_EQ(w->标签_可用天数->text(), days);
    EXPECT_EQ(w->组合框_范围->currentText(), U("全部")) << "less than 30 days of readings";
    TrendChart* chart = w->图表_余额走势;
    EXPECT_EQ(chart->shownReadings(), want);
    // 500 fen is the 5.00 low-balance amount, drawn as the threshold.
    EXPECT_EQ(chart->thresholdFen(), 500);
    ASSERT_EQ(chart->months().size(), 1u);
    // Used minutes rose from 12 to 15 within one month, so the single month bar counts 3.
    EXPECT_EQ(chart->months()[0].minutes, 3);
    // Four rows, newest first, so row 0 is the 176.00 top-up.
    EXPECT_EQ(w->超级列表框_读数->rowCount(), 4);
    EXPECT_EQ(w->超级列表框_读数->item(0, 1)->text(), QStringLiteral("176.00"));
    EXPECT_EQ(w->超级列表框_读数->item(0, 4)->text(), U("充值"));
    // PointOf(3) is the fourth reading, the top-up; its tip reports 176.00 − 126.00 = 50.00 added.
    const QString tip = chart->TipAt(chart->PointOf(3));
    EXPECT_TRUE(tip.contains(U("余额 176.00 元"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(U("充值：余额增加 50.00 元"))) << tip.toStdString();
    // The second reading's tip shows the used minutes it carried, 12.
    EXPECT_TRUE(chart->TipAt(chart->PointOf(1)).contains(U("已用赠送时间 12 分钟")));

    // Open, it follows the refreshes; asked for again, it comes forward.
    now += kHour;
    Refresh("175.00", 15);
    // The open window took the 175.00 refresh without being opened again.
    EXPECT_EQ(chart->shownReadings().size(), 5u);
    EXPECT_EQ(OpenFromMenu(), w);

    // The call the first drop followed alone cost 0.70 元.
    main->menuProgram->findChild<QAction*>(U("通话记录(&L)"))->trigger();
    QTableWidget* calls = main->history()->超级列表框_通话记录;
    ASSERT_EQ(calls->rowCount(), 1);
    EXPECT_EQ(calls->horizontalHeaderItem(5)->text(), U("费用"));
    // The cost is the gap between the readings around the call, 128.50 − 127.80, shown in column
    // 5.
    EXPECT_EQ(calls->item(0, 5)->text(), QStringLiteral("0.70"));
    // A call with no reading after it yet has no cost.
    now += kHour;
    Dial("13900002222");
    ASSERT_EQ(calls->rowCount(), 2);
    // Row 0 is now the newer call, dialled after the last reading, so its cost cell is empty and a
    // tooltip explains why.
    EXPECT_EQ(calls->item(0, 5)->text(), QString());
    EXPECT_EQ(calls->item(0, 5)->toolTip(), U("未归属"));
}

TEST_F(TrendTest, ARefreshThatDidNotReadTheValuesKeepsNothing) {
    // With the overview page failing to decode, the first refresh reads no values and keeps no
    // reading, raising one box instead.
    portal.SetFault("/views/myzorvane", zvdev::Fault::NotUtf8);
    now += kHour;
    QTest::mouseClick(main->dialTab->按钮_刷新, Qt::LeftButton);
    portal.ClearFaults();
    ASSERT_EQ(platform.boxes.size(), 1u);
    // The page read, but its balance is no amount (as "失败 元" is not).
    portal.EditAccount([](zvdev::Account& a) { a.balance = "n/a"; });
    now += kHour;
    QTest::mouseClick(main->dialTab->按钮_刷新, Qt::LeftButton);
    // An unparsable balance adds no reading, so no days estimate appears in the tooltip.
    EXPECT_EQ(main->dialTab->标签_余额->toolTip(), QString());
    // A lapsed sign-in: the portal's sign-in page in place of the account.
    portal.EditAccount([](zvdev::Account& a) { a.balance = "90.00"; });
    portal.ExpireSessions();
    now += kHour;
    QTest::mouseClick(main->dialTab->按钮_刷新, Qt::LeftButton);
    ZV_WAIT(main->loginWindow() != nullptr);
    // None of the three failed refreshes added to the file.
    EXPECT_EQ(Readings().size(), 1u) << "the sign-in's reading only";
}

TEST_F(TrendTest, TheWatchWarnsByDaysSetBesideTheAmount) {
    main->menuProgram->findChild<QAction*>(U("余额提醒(&B)..."))->trigger();
    BalanceAlertWindow* alert = main->balanceAlert();
    ASSERT_NE(alert, nullptr);
    // The days setting starts at 0, which means no warning by days.
    EXPECT_EQ(alert->编辑框_提醒天数->text(), QStringLiteral("0"));
    alert->编辑框_提醒天数->setText(QStringLiteral("abc"));
    QTest::mouseClick(alert->按钮_确定, Qt::LeftButton);
    // Input that is not an integer raises the hint box and writes no setting.
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text,
              Gbk("请输入天数：整数，最多 3650，例如 7；填 0 不按天数提醒。"));
    EXPECT_EQ(Setting("set", "lowDays"), "");
    alert->编辑框_提醒天数->setText(QStringLiteral("30"));
    QTest::keyClick(alert->编辑框_提醒天数, Qt::Key_Return);
    // Return in the field accepts just as the OK button does.
    EXPECT_EQ(Setting("set", "lowDays"), "30");
    EXPECT_EQ(Setting("set", "lowBalance"), "5.00") << "the amount stays as it was";
    // Accepting closes the window.
    ZV_WAIT(main->balanceAlert() == nullptr);

    // 20 元 a day from 100 元: five days, fewer than 30, while far above 5.00 元.
    now += kDay;
    // One day on: 128.50 − 108.50 = 20.00 a day, and 108.50 / 20 = 5.4, shown as 5 days, which is
    // below the 30 set.
    Refresh("108.50");
    ASSERT_EQ(platform.notices.size(), 1u);
    EXPECT_EQ(platform.notices[0].text,
              Gbk("按近30天用量，余额约可用 5 天，少于 30 天。\n请及时充值：http://") +
                  portal.host() + "/qarlo/pay.html");
    // The low colour on the balance label comes together with the notice.
    EXPECT_EQ(main->dialTab->标签_余额->palette().color(QPalette::WindowText),
              BalanceWatch::LowColour());
    now += kDay;
    // A top-up to 800.00 lifts the estimate far above 30 days, so the colour resets and no second
    // notice follows.
    Refresh("800.00");
    EXPECT_NE(main->dialTab->标签_余额->palette().color(QPalette::WindowText),
              BalanceWatch::LowColour());
    EXPECT_EQ(platform.notices.size(), 1u);
}

TEST_F(TrendTest, ExportWritesEveryReadingAsCsvWithTheUmasksMode) {
    now += kHour;
    Refresh("120.00");
    TrendWindow* w = OpenFromMenu();
    platform.files = {""}; // cancelled: nothing written, nothing said
    QTest::mouseClick(w->按钮_导出, Qt::LeftButton);
    EXPECT_TRUE(platform.boxes.empty());
    const std::string csv = dir + "/out.csv";
    platform.files = {csv};
    // The export runs under umask 027, and the mode check expects 0640. The old mask is restored
    // right after the click.
    const mode_t before = ::umask(027);
    QTest::mouseClick(w->按钮_导出, Qt::LeftButton);
    ::umask(before);
    // Both clicks opened the save dialog; the second record lists its kind, title, default name
    // and filter.
    ASSERT_EQ(platform.dialogs.size(), 2u);
    EXPECT_EQ(platform.dialogs[1], Gbk("save|导出余额读数|余额读数.csv|CSV 文件 (*.csv)"));
    ASSERT_EQ(platform.boxes.size(), 1u);
    // Two readings: the sign-in's and the 120.00 refresh.
    EXPECT_EQ(platform.boxes[0].text, Gbk("已导出 2 条余额读数到：") + csv);
    const std::string bytes = zvtest::ReadFile(csv);
    // The file starts with the UTF-8 byte order mark.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // The row holds the balance, 60 and used minutes 12, then an empty last field and a CRLF line
    // end.
    EXPECT_NE(bytes.find(",120.00,60,12,\r\n"), std::string::npos) << bytes;
    struct stat st;
    ASSERT_EQ(::stat(csv.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A path inside a directory that does not exist makes the write fail and shows an error box.
    platform.files = {dir + "/missing/out.csv"};
    QTest::mouseClick(w->按钮_导出, Qt::LeftButton);
    EXPECT_EQ(platform.boxes.back().title, Gbk("导出失败："));
}

// A year of readings: a fall at most refreshes, a top-up when the balance runs low, the used
// minutes counted again each month.
std::vector<Reading> AYear(std::time_t end) {
    std::vector<Reading> out;
    // The fixed seed makes every run build the same year. next(n) takes one linear congruential
    // step and returns a value below n.
    unsigned seed = 7;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    long long balance = 16000, used = 0;
    int month = -1;
    // Readings fall 8 to 37 hours apart across the 365 days before end.
    for (std::time_t t = end - 365 * kDay; t < end;
         t += static_cast<std::time_t>(8 + next(30)) * kHour) {
        std::tm tm{};
        localtime_r(&t, &tm);
        // Used minutes restart at zero with each new local month.
        if (tm.tm_mon != month) used = 0, month = tm.tm_mon;
        // Below 25.00 the step is a top-up of 100.00 or 200.00; otherwise the balance falls by
        // 0.30 to 6.29.
        const bool topUp = balance < 2500;
        balance += topUp ? 10000 + 10000 * static_cast<long long>(next(2))
                         : -static_cast<long long>(30 + next(600));
        // Growth per reading depends on month % 4, at most 1, 3, 5 or 7 minutes; the stored value
        // is capped at 120.
        used += next(2 + static_cast<unsigned>(month % 4) * 2);
        out.push_back({t, {balance, 120, std::min(used, 120LL)}, topUp});
    }
    return out;
}

TEST_F(TrendTest, AYearOfReadingsLaysOutEveryLabelWholeAndApartInEachRange) {
    // Built directly from the readings, threshold 500 and now, bypassing the menu.
    TrendWindow w(platform, main, {AYear(now), 500, now});
    w.show();
    const QString shots = qEnvironmentVariable("ZORVANE_TREND_SHOTS");
    // The smallest size the window allows and two larger ones, each shown in all three ranges.
    for (const QSize size : {w.minimumSize(), QSize(660, 480), QSize(1000, 640)}) {
        w.resize(size);
        for (const auto range :
             {TrendWindow::kLast30Days, TrendWindow::kLast12Months, TrendWindow::kAll}) {
            w.ShowRange(range);
            ZV_WAIT(w.图表_余额走势->isVisible());
            const auto texts = w.图表_余额走势->Texts();
            const QRect inside = w.图表_余额走势->rect();
            // Every chart text must lie wholly inside the chart and overlap no other text.
            for (size_t i = 0; i < texts.size(); ++i) {
                EXPECT_TRUE(inside.contains(texts[i].second)) << texts[i].first.toStdString();
                for (size_t j = i + 1; j < texts.size(); ++j)
                    EXPECT_FALSE(texts[i].second.intersects(texts[j].second))
                        << texts[i].first.toStdString() << " / " << texts[j].first.toStdString();
            }
            // The days label must be at least as wide as its text.
            EXPECT_GE(w.标签_可用天数->width(),
                      w.标签_可用天数->fontMetrics().horizontalAdvance(w.标签_可用天数->text()));
            // Setting the environment variable to a directory saves a picture of each size and
            // range there.
            if (!shots.isEmpty())
                w.grab().save(QDir(shots).filePath(QStringLiteral("trend-%1x%2-%3.png")
                                                       .arg(size.width())
                                                       .arg(size.height())
                                                       .arg(static_cast<int>(range))));
        }
    }
    // The bars tell their month.
    w.ShowRange(TrendWindow::kLast12Months);
    const auto& months = w.图表_余额走势->months();
    ASSERT_GE(months.size(), 12u);
    TrendChart* chart = w.图表_余额走势;
    bool found = false;
    // Scans the lower half of the chart every 4 pixels for a point whose tip names a year-month
    // and its used minutes.
    for (int y = chart->height() / 2; y < chart->height() && !found; y += 4)
        for (int x = 0; x < chart->width() && !found; x += 4)
            found = QRegularExpression(U("^\\d{4}-\\d\\d\n已用赠送时间 \\d+ 分钟$"))
                        .match(chart->TipAt({x, y}))
                        .hasMatch();
    EXPECT_TRUE(found);
}

} // namespace
