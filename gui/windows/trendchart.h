// The balance over time as a line with the top-ups marked and the warning's threshold as a
// dashed line; below it, on the same time axis, the free minutes used in each month as bars.
// The pointer shows the values under it in a tooltip.
#pragma once

#include "portal/spending.h"
#include "store/readings.h"

#include <QString>
#include <QWidget>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace zv {

class TrendChart : public QWidget {
  public:
    explicit TrendChart(QWidget* parent = nullptr);
    ~TrendChart() override;
    // All readings, oldest first; those from..to are drawn, with the line coming in from the
    // one before. A threshold of 0 draws no threshold line.
    void Show(std::vector<Reading> readings, long long thresholdFen, std::time_t from,
              std::time_t to);

    // The readings drawn, oldest first, and the months whose bars are drawn.
    std::vector<Reading> shownReadings() const;
    const std::vector<MonthUse>& months() const { return months_; }
    long long thresholdFen() const { return threshold_; }
    // Where the i-th reading drawn is, and what the tooltip says at a point (empty where
    // nothing is under the pointer).
    QPoint PointOf(size_t i) const;
    QString TipAt(const QPoint& at) const;
    // Every text of the chart with its place, as the last layout put them.
    std::vector<std::pair<QString, QRect>> Texts() const;

    QSize minimumSizeHint() const override { return {420, 260}; }

  protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

  private:
    struct Layout;
    // The places of everything, kept until the readings, the size or the font change.
    const Layout& Lay() const;
    Layout Compute() const;
    mutable std::unique_ptr<Layout> layout_;
    int NearestShown(const Layout& l, int x) const;
    std::vector<Reading> readings_;
    size_t first_ = 0, end_ = 0; // the readings drawn: [first_, end_)
    std::vector<MonthUse> months_;
    long long threshold_ = 0;
    std::time_t from_ = 0, to_ = 1;
    int hover_ = -1; // the reading under the pointer, into readings_
};

// "2025-03-18 09:05": the time of a reading as the chart and its table show it.
QString ReadingTimeText(std::time_t t);
// The month's first second, local time.
std::time_t MonthStart(int year, int month);

} // namespace zv
