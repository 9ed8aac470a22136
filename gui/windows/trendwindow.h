// The window "余额走势": the balance over time and the free minutes used per month, drawn or as
// a table of the readings, the days the balance will last, and the readings' export to CSV.
#pragma once

#include "gui/base/platform.h"
#include "gui/windows/trendchart.h"
#include "store/readings.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <ctime>
#include <vector>

namespace zv {

class TrendWindow : public QWidget {
  public:
    // What the window shows: every reading, oldest first, the warning's threshold and the time
    // the ranges end at.
    struct Values {
        std::vector<Reading> readings;
        long long thresholdFen = 0;
        std::time_t now = 0;
    };
    enum Range { kLast30Days, kLast12Months, kAll };

    TrendWindow(Platform& platform, QWidget* mainWindow, Values values);
    // New readings or a new threshold.
    void Show(Values values);
    void ShowRange(Range range);
    // Writes every reading to a CSV file the person chooses.
    void Export();
    // The first and the last second the range shows.
    std::pair<std::time_t, std::time_t> Span(Range range) const;

    QComboBox* 组合框_范围;
    QLabel* 标签_可用天数;
    QTabWidget* 选择夹_走势;
    TrendChart* 图表_余额走势;
    QTableWidget* 超级列表框_读数;
    QPushButton* 按钮_导出;
    QPushButton* 按钮_关闭;

  private:
    void Fill();
    Platform& platform_;
    Values values_;
};

} // namespace zv
