/*
 * Draws a balance trend chart: the balance readings of a time range as a line, with top-up marks
 * and an optional threshold line, and beneath it one bar per month for the minutes used. Show
 * stores the readings, finds the shown index span [first_, end_) and the months that overlap the
 * range, and drops the cached layout. Lay computes a Layout of rectangles, axis ticks, placed
 * texts, bars and legend samples on demand, and keeps it until the size, font or style changes.
 * Painting, tooltips and hover all read that one Layout, so what is drawn and what is hit-tested
 * agree.
 */
#include "gui/windows/trendchart.h"

#include "gui/base/qtext.h"
#include "portal/balance.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace zv {

namespace {

const QColor kLineColour(0x1f, 0x6f, 0xb2);
const QColor kTopUpColour(0x2e, 0x9d, 0x48);
const QColor kThresholdColour(0xd0, 0x10, 0x10);
const QColor kBarColour(0x86, 0xae, 0xdc);
const QColor kGridColour(0xe3, 0xe6, 0xea);
constexpr int kLabelGap = 12; // at least between two labels of an axis
constexpr int kSwatch = 18;   // the legend's sample of a line or mark

// tm_isdst -1 makes mktime work out daylight saving again after Advance, Align or MonthStart
// change the fields, instead of keeping the flag of the original time.
std::tm Local(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_isdst = -1;
    return tm;
}

// Example: 7 gives "07"; 123 stays "123".
QString Two(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

struct Tick {
    double value;
    QString label;
};

// Steps through time by the calendar: so many hours, days, months or years.
enum class Unit { Hour, Day, Month, Year };
struct Step {
    Unit unit;
    int count;
};

// mktime normalises overflowing fields: hour 25 becomes the next day at 01:00, and month 12
// becomes January of the next year. Month and year steps in TimeTicks start from the first of a
// month, so an overflowing day such as 31 February never arises.
std::time_t Advance(std::time_t t, Step s) {
    std::tm tm = Local(t);
    switch (s.unit) {
    case Unit::Hour:
        tm.tm_hour += s.count;
        break;
    case Unit::Day:
        tm.tm_mday += s.count;
        break;
    case Unit::Month:
        tm.tm_mon += s.count;
        break;
    case Unit::Year:
        tm.tm_year += s.count;
        break;
    }
    return std::mktime(&tm);
}

// The first whole hour, day, month or year of the step at or before t.
std::time_t Align(std::time_t t, Step s) {
    std::tm tm = Local(t);
    tm.tm_sec = tm.tm_min = 0;
    // Hours round down to a multiple of the step: 14:37 with a three-hour step gives 12:00. Day
    // steps only go back to midnight.
    if (s.unit == Unit::Hour) tm.tm_hour -= tm.tm_hour % s.count;
    if (s.unit != Unit::Hour) tm.tm_hour = 0;
    if (s.unit == Unit::Month || s.unit == Unit::Year) tm.tm_mday = 1;
    // tm_mon is zero-based, so two-month steps fall on January, March, and so on.
    if (s.unit == Unit::Month) tm.tm_mon -= tm.tm_mon % s.count;
    if (s.unit == Unit::Year) {
        tm.tm_mon = 0;
        // Years round down to a multiple of the count: 2023 with a five-year step gives 2020.
        tm.tm_year -= (tm.tm_year + 1900) % s.count;
    }
    return std::mktime(&tm);
}

QString TimeLabel(std::time_t t, Unit unit) {
    const std::tm tm = Local(t);
    // At midnight an hour step shows the date instead of 00:00, so each day change is marked. Day
    // steps show MM-DD, month steps YYYY-MM, and year steps the year alone.
    if (unit == Unit::Hour && tm.tm_hour != 0) return Two(tm.tm_hour) + QStringLiteral(":00");
    if (unit == Unit::Hour || unit == Unit::Day)
        return Two(tm.tm_mon + 1) + QLatin1Char('-') + Two(tm.tm_mday);
    if (unit == Unit::Month)
        return QString::number(tm.tm_year + 1900) + QLatin1Char('-') + Two(tm.tm_mon + 1);
    return QString::number(tm.tm_year + 1900);
}

// The finest calendar steps whose labels stand apart at the chart's width.
std::vector<Tick> TimeTicks(std::time_t from, std::time_t to, int width, const QFontMetrics& fm) {
    static const Step steps[] = {
        {Unit::Hour, 1},  {Unit::Hour, 3},  {Unit::Hour, 6},   {Unit::Hour, 12}, {Unit::Day, 1},
        {Unit::Day, 2},   {Unit::Day, 5},   {Unit::Day, 7},    {Unit::Day, 14},  {Unit::Month, 1},
        {Unit::Month, 2}, {Unit::Month, 3}, {Unit::Month, 6},  {Unit::Year, 1},  {Unit::Year, 2},
        {Unit::Year, 5},  {Unit::Year, 10}, {Unit::Year, 100},
    };
    // A span of at least one second keeps the divisions below finite.
    const double span = static_cast<double>(std::max<std::time_t>(to - from, 1));
    const double seconds[] = {3600, 86400, 30.44 * 86400, 365.25 * 86400}; // about, per unit
    const int narrowest = fm.horizontalAdvance(QStringLiteral("00:00")) + kLabelGap;
    std::vector<Tick> ticks;
    // Steps are tried finest first; the first whose ticks number at most 60 and whose closest pair
    // is at least the widest label plus the gap wins. The skipping rule estimates the labels'
    // total width: a 30-day span at width 600 with 40-pixel labels gives 720 * 40 > 1200 for
    // one-hour steps, which are skipped, and 30 * 40 = 1200 for one-day steps, which are tried.
    // The last step is always tried, and if nothing wins its ticks are returned.
    for (const Step& s : steps) {
        // Steps far too fine for the width are not tried: the calendar is slow to step through.
        if (span / (seconds[static_cast<int>(s.unit)] * s.count) * narrowest > 2.0 * width &&
            &s != &steps[std::size(steps) - 1])
            continue;
        ticks.clear();
        int widest = 0;
        double closest = width;
        // Ticks before from are stepped through but not kept. The loop also stops once a 61st tick
        // is added, which rejects this step.
        for (std::time_t t = Align(from, s); t <= to && ticks.size() <= 60;) {
            if (t >= from) {
                if (!ticks.empty())
                    closest = std::min(closest, (t - ticks.back().value) / span * width);
                ticks.push_back({static_cast<double>(t), TimeLabel(t, s.unit)});
                widest = std::max(widest, fm.horizontalAdvance(ticks.back().label));
            }
            const std::time_t next = Advance(t, s);
            // A step that does not move forward, or a failed mktime, ends the walk rather than
            // looping.
            if (next <= t) break;
            t = next;
        }
        if (ticks.size() <= 60 && closest >= widest + kLabelGap) break;
    }
    return ticks;
}

// Ticks at 1, 2 or 5 times a power of ten, at least minStep apart, about one for every
// spacing pixels; lo and hi widen to the outer ticks.
std::vector<Tick> ValueTicks(double& lo, double& hi, int height, int spacing, double minStep,
                             bool fen) {
    // count is at least 2 ticks, and raw is at least minStep. Example: 0 to 12345 fen, height 200,
    // spacing 40 gives count 5 and raw 2469. power is 1000, so step is 5000; lo becomes 0 and hi
    // 15000, giving ticks at 0, 5000, 10000 and 15000.
    const int count = std::max(2, height / std::max(spacing, 1));
    const double raw = std::max((hi - lo) / count, minStep);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw - 1e-9) {
            step = m * power;
            break;
        }
    // The small epsilons keep an exact multiple from being pushed out by one more step through
    // rounding error. hi is at least lo + step, so there are always two or more ticks.
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::max(std::ceil(hi / step - 1e-9) * step, lo + step);
    std::vector<Tick> ticks;
    // Ending at hi + step / 2 keeps the tick at hi despite error accumulated in v.
    for (double v = lo; v <= hi + step / 2; v += step) {
        const long long n = std::llround(v);
        // Fen labels that are whole yuan drop the decimals: 5000 shows as "50". Any other value
        // goes through FormatAmount.
        const QString label = !fen           ? QString::number(n)
                              : n % 100 == 0 ? QString::number(n / 100)
                                             : ToQ(FormatAmount(n));
        ticks.push_back({v, label});
    }
    return ticks;
}

QString Amount(long long fen) {
    return ToQ(FormatAmount(fen)) + U(" 元");
}

QString MonthText(const MonthUse& m) {
    return QString::number(m.year) + QLatin1Char('-') + Two(m.month);
}

// The end is the first moment of the next month; December rolls over to January of the following
// year.
std::time_t MonthEnd(const MonthUse& m) {
    return m.month == 12 ? MonthStart(m.year + 1, 1) : MonthStart(m.year, m.month + 1);
}

} // namespace

QString ReadingTimeText(std::time_t t) {
    const std::tm tm = Local(t);
    return QString::number(tm.tm_year + 1900) + QLatin1Char('-') + Two(tm.tm_mon + 1) +
           QLatin1Char('-') + Two(tm.tm_mday) + QLatin1Char(' ') + Two(tm.tm_hour) +
           QLatin1Char(':') + Two(tm.tm_min);
}

// Local midnight on the first of the month.
std::time_t MonthStart(int year, int month) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

struct TrendChart::Layout {
    QSize size;       // of the chart laid out
    QRect plot, bars; // the balance above, the minutes below
    double lo = 0, hi = 1, most = 1;
    std::time_t from = 0, to = 1;
    std::vector<Tick> times, amounts, minutes;
    std::vector<std::pair<QString, QRect>> texts;
    std::vector<QRectF> barRects;                   // one for each month
    QRect legendLine, legendTopUp, legendThreshold; // the samples beside the legend's words
    QString empty;                                  // what stands in the plot without a line

    // X maps a time across the plot's width, Y puts lo at the plot's bottom, and M puts zero
    // minutes at the bars' bottom. They need to > from, hi > lo and most > 0, which Show and
    // Compute ensure.
    double X(double t) const { return plot.left() + (t - from) / double(to - from) * plot.width(); }
    double Y(double fen) const { return plot.bottom() - (fen - lo) / (hi - lo) * plot.height(); }
    double M(double m) const { return bars.bottom() - m / most * bars.height(); }
};

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // paintEvent fills the whole rectangle itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(U("余额走势图"));
}

TrendChart::~TrendChart() = default;

void TrendChart::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Font or style changes alter text metrics, so the layout is recomputed; a size change is
    // caught in Lay.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) layout_.reset();
}

const TrendChart::Layout& TrendChart::Lay() const {
    // The layout is recomputed when none is cached or when the widget's size differs from the size
    // it was computed for.
    if (!layout_ || layout_->size != size()) layout_ = std::make_unique<Layout>(Compute());
    return *layout_;
}

void TrendChart::Show(std::vector<Reading> readings, long long thresholdFen, std::time_t from,
                      std::time_t to) {
    readings_ = std::move(readings);
    threshold_ = thresholdFen;
    from_ = from;
    // Forcing to past from keeps X from dividing by zero.
    to_ = std::max(to, from + 1);
    // first_ is the first reading at or after from and end_ one past the last at or before to_;
    // both scans take the readings to be in time order. The months come from all readings and are
    // kept only where they overlap [from_, to_]. hover_ is reset because indices may now point
    // elsewhere.
    first_ = static_cast<size_t>(std::find_if(readings_.begin(), readings_.end(),
                                              [from](const Reading& r) { return r.time >= from; }) -
                                 readings_.begin());
    end_ = first_;
    while (end_ < readings_.size() && readings_[end_].time <= to_)
        ++end_;
    months_.clear();
    for (const MonthUse& m : UsedMinutesByMonth(readings_))
        if (MonthEnd(m) > from_ && MonthStart(m.year, m.month) <= to_) months_.push_back(m);
    hover_ = -1;
    layout_.reset();
    setAccessibleDescription(end_ > first_ ? U("%1 次读数，最新余额 %2")
                                                 .arg(end_ - first_)
                                                 .arg(Amount(readings_[end_ - 1].values.balanceFen))
                                           : U("此期间没有读数"));
    update();
}

// The shown span as a copy, from first_ up to but not including end_.
std::vector<Reading> TrendChart::shownReadings() const {
    return {readings_.begin() + static_cast<long>(first_),
            readings_.begin() + static_cast<long>(end_)};
}

TrendChart::Layout TrendChart::Compute() const {
    Layout l;
    l.size = size();
    const QFontMetrics fm = fontMetrics();
    const int line = fm.height();
    const QRect area = rect().adjusted(10, 8, -14, -6);
    l.from = from_;
    l.to = to_;

    // The amounts: the line drawn (the one before the start included), and the threshold.
    double lo = 0, hi = 0;
    bool any = false;
    auto take = [&](double v) {
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    };
    // The reading just before the range is included because the line enters the plot from it, and
    // its value must lie within the scale.
    for (size_t i = first_ > 0 ? first_ - 1 : 0; i < end_; ++i)
        take(static_cast<double>(readings_[i].values.balanceFen));
    if (!any) take(0), take(10000); // an empty plot from 0 to 100 元
    // The threshold widens the scale so its dashed line stays in view. The span is then made at
    // least 100 fen (1 元).
    if (threshold_ > 0) take(static_cast<double>(threshold_));
    if (hi - lo < 100) hi = lo + 100;
    l.most = 0;
    for (const MonthUse& m : months_)
        l.most = std::max(l.most, static_cast<double>(m.minutes));
    // With no minutes, the bar scale still gets a positive top, so M never divides by zero.
    if (l.most <= 0) l.most = 10;

    // Rows from the top: the legend with the amounts' title, the balance, the minutes' title,
    // the minutes, the times. The value labels stand half a line above and below their
    // ticks: the minutes' title sits between the two plots' labels, and the times below the
    // lowest one.
    const int top = area.top() + line + line / 2 + 4;
    // Vertical layout: top leaves room for the legend row and half a label above the top tick.
    // Whatever is left, at least 40 pixels, is split 64 to 36: with 200 free, the plot gets 128
    // and the bar area the other 72.
    const int timesTop = area.bottom() - line;
    const int barsBottom = timesTop - line / 2 - 3;
    const int barsTitle = 2 * line + 8;
    const int free = std::max(barsBottom - top - barsTitle, 40);
    const int plotHeight = free * 64 / 100;
    double mlo = 0;
    // mlo only anchors the minute ticks at zero. ValueTicks raises l.most to the top tick, so the
    // tallest bar ends at or below that tick's line.
    l.minutes = ValueTicks(mlo, l.most, free - plotHeight, line * 2, 1, false);
    l.lo = lo;
    l.hi = hi;
    l.amounts = ValueTicks(l.lo, l.hi, plotHeight, line * 2 + 4, 1, true);
    // The widest value label sets where the plots begin.
    int labelWidth = 0;
    for (const auto* ticks : {&l.amounts, &l.minutes})
        for (const Tick& t : *ticks)
            labelWidth = std::max(labelWidth, fm.horizontalAdvance(t.label));
    const int left = area.left() + labelWidth + 8;
    l.plot = QRect(left, top, area.right() - left, plotHeight);
    l.bars = QRect(left, l.plot.bottom() + barsTitle, l.plot.width(),
                   barsBottom - (l.plot.bottom() + barsTitle));
    l.times = TimeTicks(from_, to_, l.plot.width(), fm);

    // place clamps a text into the area horizontally, so edge labels are not cut off, records it
    // for painting, and returns where it went.
    auto place = [&](const QString& text, int x, int y, Qt::Alignment align) {
        const int w = fm.horizontalAdvance(text);
        int left = align & Qt::AlignRight ? x - w : align & Qt::AlignHCenter ? x - w / 2 : x;
        left = std::clamp(left, area.left(), std::max(area.left(), area.right() - w));
        const QRect r(left, y, w, line);
        l.texts.push_back({text, r});
        return r;
    };
    place(U("余额（元）"), area.left(), area.top(), Qt::AlignLeft);
    place(U("已用赠送时间（分钟）"), area.left(), l.plot.bottom() + line / 2 + 4, Qt::AlignLeft);
    for (const Tick& t : l.amounts)
        place(t.label, left - 6, static_cast<int>(std::lround(l.Y(t.value))) - line / 2,
              Qt::AlignRight);
    for (const Tick& t : l.minutes)
        place(t.label, left - 6, static_cast<int>(std::lround(l.M(t.value))) - line / 2,
              Qt::AlignRight);
    // Each month's minutes on its bar, or above a bar too low to hold them: on every bar or,
    // where a whole month's bar is too narrow, on none. A month cut by the range's edge gets
    // its number only where it fits.
    bool fit = l.bars.height() >= 2 * line + 6;
    std::vector<char> whole;
    for (const MonthUse& m : months_) {
        const std::time_t start = MonthStart(m.year, m.month), end = MonthEnd(m);
        const double a = l.X(static_cast<double>(std::max(start, from_)));
        const double b = l.X(static_cast<double>(std::min(end, to_)));
        // Each side gives up 15% of the bar's width, at most 6 pixels: a 20-pixel span keeps 14,
        // and a 100-pixel span keeps 88.
        const double inset = std::min((b - a) * 0.15, 6.0);
        l.barRects.emplace_back(QPointF(a + inset, l.M(static_cast<double>(m.minutes))),
                                QPointF(b - inset, l.bars.bottom()));
        whole.push_back(start >= from_ && end <= to_);
        if (whole.back())
            fit = fit &&
                  l.barRects.back().width() >= fm.horizontalAdvance(QString::number(m.minutes)) + 6;
    }
    for (size_t i = 0; fit && i < months_.size(); ++i) {
        const QRectF& bar = l.barRects[i];
        const QString value = QString::number(months_[i].minutes);
        const int w = fm.horizontalAdvance(value);
        if (!whole[i] && bar.width() < w + 6) continue;
        // The number sits inside the bar's top when the bar is a line plus 4 pixels tall;
        // otherwise it sits just above the bar.
        const int y = bar.height() >= line + 4 ? static_cast<int>(bar.top()) + 2
                                               : static_cast<int>(bar.top()) - line - 1;
        l.texts.push_back({value, QRect(static_cast<int>(bar.center().x()) - w / 2, y, w, line)});
    }
    // A time label that would touch the one before it (at the right edge) is left out.
    int lastRight = area.left() - kLabelGap;
    // Labels are placed left to right and clamped into the area, so the last one may be pushed
    // left onto its neighbour, which is then skipped.
    for (const Tick& t : l.times) {
        const int w = fm.horizontalAdvance(t.label);
        const int x = std::clamp(static_cast<int>(std::lround(l.X(t.value))) - w / 2, area.left(),
                                 area.right() - w);
        if (x < lastRight + kLabelGap) continue;
        l.texts.push_back({t.label, QRect(x, timesTop, w, line)});
        lastRight = x + w;
    }
    // The legend, right-aligned on the first row.
    const QString words[] = {U("余额"), U("充值"), U("提醒金额 ") + Amount(threshold_)};
    QRect* samples[] = {&l.legendLine, &l.legendTopUp, &l.legendThreshold};
    int x = area.right();
    // The legend is built from right to left, starting with the threshold item when a threshold is
    // set. Each sample sits just left of its words, and the next item starts a gap further left.
    for (int i = threshold_ > 0 ? 2 : 1; i >= 0; --i) {
        const QRect r = place(words[i], x, area.top(), Qt::AlignRight);
        *samples[i] = QRect(r.left() - kSwatch - 4, area.top(), kSwatch, line);
        x = samples[i]->left() - kLabelGap;
    }
    // No readings at all and none in the range get different texts, and paintEvent centres either
    // one in the plot.
    if (readings_.empty())
        l.empty = U("还没有余额读数：每次刷新显示后记下一次。");
    else if (end_ == first_)
        l.empty = U("此期间没有读数");
    return l;
}

std::vector<std::pair<QString, QRect>> TrendChart::Texts() const {
    return Lay().texts;
}

// i counts from first_; at() throws for an index outside readings_.
QPoint TrendChart::PointOf(size_t i) const {
    const Layout& l = Lay();
    const Reading& r = readings_.at(first_ + i);
    return QPointF(l.X(static_cast<double>(r.time)), l.Y(static_cast<double>(r.values.balanceFen)))
        .toPoint();
}

// Picks the shown reading whose x is nearest, within 24 pixels. With an equal distance the later
// one wins, because the comparison uses <=. The result indexes readings_ itself, not the shown
// span.
int TrendChart::NearestShown(const Layout& l, int x) const {
    int best = -1;
    double distance = 24; // pixels: farther is not under the pointer
    for (size_t i = first_; i < end_; ++i) {
        const double d = std::abs(l.X(static_cast<double>(readings_[i].time)) - x);
        if (d <= distance) {
            distance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

QString TrendChart::TipAt(const QPoint& at) const {
    const Layout& l = Lay();
    // The balance tooltip works in a band 4 pixels beyond the plot's top and bottom, the same band
    // mouseMoveEvent uses for hover.
    if (at.y() >= l.plot.top() - 4 && at.y() <= l.plot.bottom() + 4) {
        const int i = NearestShown(l, at.x());
        if (i < 0) return {};
        const Reading& r = readings_[static_cast<size_t>(i)];
        QString tip = ReadingTimeText(r.time) + U("\n余额 ") + Amount(r.values.balanceFen) +
                      U("\n赠送通话时间 %1 分钟\n已用赠送时间 %2 分钟")
                          .arg(r.values.freeMinutes)
                          .arg(r.values.usedMinutes);
        // A top-up's increase is measured against the previous reading in readings_, which may lie
        // before the range.
        if (r.topUp && i > 0)
            tip += U("\n充值：余额增加 ") +
                   Amount(r.values.balanceFen -
                          readings_[static_cast<size_t>(i) - 1].values.balanceFen);
        return tip;
    }
    if (!l.bars.contains(at)) return {};
    for (size_t i = 0; i < months_.size(); ++i)
        if (at.x() >= l.barRects[i].left() && at.x() <= l.barRects[i].right())
            return MonthText(months_[i]) + U("\n已用赠送时间 %1 分钟").arg(months_[i].minutes);
    return {};
}

void TrendChart::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    const Layout& l = Lay();
    const int hover =
        at.y() >= l.plot.top() - 4 && at.y() <= l.plot.bottom() + 4 ? NearestShown(l, at.x()) : -1;
    // The chart is repainted only when the hovered reading changes, not on every mouse move.
    if (hover != hover_) {
        hover_ = hover;
        update();
    }
    const QString tip = TipAt(at);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(e->globalPosition().toPoint(), tip, this);
}

void TrendChart::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (hover_ >= 0) {
        hover_ = -1;
        update();
    }
}

void TrendChart::paintEvent(QPaintEvent*) {
    const Layout& l = Lay();
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    p.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::Text);

    // Grid and frames.
    p.setPen(QPen(kGridColour, 1));
    for (const Tick& t : l.times) {
        const double x = l.X(t.value);
        p.drawLine(QPointF(x, l.plot.top()), QPointF(x, l.plot.bottom()));
        p.drawLine(QPointF(x, l.bars.top()), QPointF(x, l.bars.bottom()));
    }
    for (const Tick& t : l.amounts)
        p.drawLine(QPointF(l.plot.left(), l.Y(t.value)), QPointF(l.plot.right(), l.Y(t.value)));
    for (const Tick& t : l.minutes)
        p.drawLine(QPointF(l.bars.left(), l.M(t.value)), QPointF(l.bars.right(), l.M(t.value)));
    p.setPen(QPen(text.lighter(250), 1));
    p.drawLine(l.plot.bottomLeft(), l.plot.bottomRight());
    p.drawLine(l.bars.bottomLeft(), l.bars.bottomRight());

    // The minutes used, month by month.
    p.setPen(Qt::NoPen);
    p.setBrush(kBarColour);
    for (const QRectF& bar : l.barRects)
        p.drawRect(bar);

    // The threshold, then the balance over it.
    p.save();
    // The clip cuts the line from the reading before the range at the plot's left edge. The extra
    // 6 pixels above and below keep edge markers and the hover ring from being cut off.
    p.setClipRect(l.plot.adjusted(-1, -6, 1, 6));
    if (threshold_ > 0) {
        p.setPen(QPen(kThresholdColour, 1.2, Qt::DashLine));
        const double y = l.Y(static_cast<double>(threshold_));
        p.drawLine(QPointF(l.plot.left(), y), QPointF(l.plot.right(), y));
    }
    QPainterPath path;
    const size_t start = first_ > 0 ? first_ - 1 : 0;
    for (size_t i = start; i < end_; ++i) {
        const QPointF pt(l.X(static_cast<double>(readings_[i].time)),
                         l.Y(static_cast<double>(readings_[i].values.balanceFen)));
        if (i == start)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    p.setPen(QPen(kLineColour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // Plain dots are drawn only when there are at most one reading for every 8 pixels of width;
    // top-up triangles are drawn at any density.
    const bool dots = end_ - first_ <= static_cast<size_t>(l.plot.width() / 8);
    for (size_t i = first_; i < end_; ++i) {
        const QPointF pt(l.X(static_cast<double>(readings_[i].time)),
                         l.Y(static_cast<double>(readings_[i].values.balanceFen)));
        if (readings_[i].topUp) {
            p.setPen(Qt::NoPen);
            p.setBrush(kTopUpColour);
            p.drawPolygon(
                QPolygonF({pt + QPointF(0, -7), pt + QPointF(6, 4), pt + QPointF(-6, 4)}));
        } else if (dots) {
            p.setPen(Qt::NoPen);
            p.setBrush(kLineColour);
            p.drawEllipse(pt, 2.5, 2.5);
        }
        if (static_cast<int>(i) == hover_) {
            p.setPen(QPen(text, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(pt, 5.5, 5.5);
        }
    }
    p.restore();

    // The legend's samples and every text.
    const auto mid = [](const QRect& r) { return r.top() + r.height() / 2; };
    p.setPen(QPen(kLineColour, 2));
    p.drawLine(l.legendLine.left(), mid(l.legendLine), l.legendLine.right(), mid(l.legendLine));
    p.setPen(Qt::NoPen);
    p.setBrush(kTopUpColour);
    const QPointF c(l.legendTopUp.center());
    p.drawPolygon(QPolygonF({c + QPointF(0, -6), c + QPointF(6, 4), c + QPointF(-6, 4)}));
    if (threshold_ > 0) {
        p.setPen(QPen(kThresholdColour, 1.2, Qt::DashLine));
        p.drawLine(l.legendThreshold.left(), mid(l.legendThreshold), l.legendThreshold.right(),
                   mid(l.legendThreshold));
    }
    p.setPen(text);
    for (const auto& [words, r] : l.texts)
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, words);
    // The empty-state text is drawn over the plot last, so nothing drawn earlier covers it.
    if (!l.empty.isEmpty()) p.drawText(l.plot, Qt::AlignCenter | Qt::TextWordWrap, l.empty);
}

} // namespace zv
