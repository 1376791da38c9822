// The chart and thumbnail-list stand-ins: one window part, two drawings.
#include "platform/host/product_views.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>
#include <map>
#include <memory>
#include <utility>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "platform/host/chart_series_view.h"
#include "platform/host/internal/view_window.h"
#include "platform/host/menu_handler.h"

namespace {

using namespace znq_controls;

using host::internal::StandinParentOf;
using host::internal::StandinViewWindow;

// ---- The chart ----

// A made item of a plot: a picked point or a place.
class StandinPlotItem final : public IZNQChartPlotItem,
                              public boost::enable_shared_from_this<StandinPlotItem>,
                              public CZNQAPIBaseClass<StandinPlotItem> {
 public:
  StandinPlotItem(bool point, long argument, std::wstring label, double x, double y, std::shared_ptr<void> results)
      : point_(point), argument_(argument), label_(std::move(label)), x_(x), y_(y), results_(std::move(results)) {}
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQUnknown, IZNQChartPlotItem>(request);
  }
  bool IsPoint() override { return point_; }
  long Argument() override { return argument_; }
  std::wstring Label() override { return label_; }
  double X() override { return x_; }
  double Y() override { return y_; }
  std::shared_ptr<void> Results() override { return results_; }

 private:
  bool point_;
  long argument_;
  std::wstring label_;
  double x_, y_;
  std::shared_ptr<void> results_;
};

// The chart's plot area: it holds the series, so that a plot kept past its chart stays sound,
// and the point-event handlers.
class StandinChartPlot final : public IZNQChartPlot,
                               public boost::enable_shared_from_this<StandinChartPlot>,
                               public CZNQAPIBaseClass<StandinChartPlot> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQChartPlot>(request); }
  boost::shared_ptr<void> AddPointHandler(std::function<void(long)> handler) override {
    return Keep(point_handlers_, std::move(handler));
  }
  boost::shared_ptr<void> AddPlaceHandler(std::function<void(double, double)> handler) override {
    return Keep(place_handlers_, std::move(handler));
  }
  boost::shared_ptr<IZNQChartPlotItem> GetItem(long argument, const ChartResultsProvider& results) override {
    for (const auto& s : series)
      for (const auto& pick : s.picks)
        if (pick.argument == argument)
          return boost::make_shared<StandinPlotItem>(true, argument, pick.label, pick.x, pick.y,
                                                     results ? results() : nullptr);
    return {};
  }
  boost::shared_ptr<IZNQChartPlotItem> GetItemAt(double a, double b) override {
    const Ranges r = DataRanges();
    if (!r.any || !(a >= r.x0 && a <= r.x1 && b >= r.y0 && b <= r.y1)) return {};
    return boost::make_shared<StandinPlotItem>(false, 0, L"", a, b, nullptr);
  }

  struct Ranges {
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    bool any = false;
  };
  // The extent of the drawn data (gaps and picks aside).
  Ranges DataRanges() const {
    Ranges r;
    for (const auto& s : series) {
      const std::size_t n = std::min(s.x.size(), s.y.size());
      for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
        r.x0 = std::min(r.x0, s.x[i]);
        r.x1 = std::max(r.x1, s.x[i]);
        r.y0 = std::min(r.y0, s.y[i]);
        r.y1 = std::max(r.y1, s.y[i]);
        r.any = true;
      }
    }
    return r;
  }
  void FirePoint(long argument) {
    for (const auto& h : Live(point_handlers_)) (*h)(argument);
  }
  void FirePlace(double a, double b) {
    for (const auto& h : Live(place_handlers_)) (*h)(a, b);
  }

  std::vector<ChartSeries> series;

 private:
  template <class F>
  static boost::shared_ptr<void> Keep(std::vector<boost::weak_ptr<F>>& list, F handler) {
    if (!handler) return {};
    auto kept = boost::make_shared<F>(std::move(handler));
    list.push_back(kept);
    return kept;
  }
  // The handlers still registered; a handler may let go of others while it runs.
  template <class F>
  static std::vector<boost::shared_ptr<F>> Live(std::vector<boost::weak_ptr<F>>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.expired(); }), list.end());
    std::vector<boost::shared_ptr<F>> out;
    for (const auto& w : list)
      if (auto h = w.lock()) out.push_back(std::move(h));
    return out;
  }
  std::vector<boost::weak_ptr<std::function<void(long)>>> point_handlers_;
  std::vector<boost::weak_ptr<std::function<void(double, double)>>> place_handlers_;
};

class StandinChart final : public StandinViewWindow<StandinChart, IZNQChartCtrl> {
 public:
  StandinChart(HWND parent, boost::any units) : units_(std::move(units)) { Make(parent, L"TarnwellChart"); }
  ~StandinChart() override { series_view_.reset(); }
  void SetChartOption(bool option) override {
    legend_ = option;
    PassFlags();
    Redraw();
  }
  void SetLineDrawing(bool lines) override {
    lines_ = lines;
    PassFlags();
    Redraw();
  }
  void SetColors(int first, int second) override {
    StandinViewWindow::SetColors(first, second);
    if (series_view_) series_view_->SetColours(first, second);
  }
  void SetTextColor(int colour) override {
    StandinViewWindow::SetTextColor(colour);
    if (series_view_) series_view_->SetTextColour(colour);
  }
  void BeginUpdate() override {
    ++updates_;
    if (series_view_) series_view_->BeginUpdate();
  }
  void EndUpdate() override {
    if (updates_ == 0) return;
    if (series_view_) series_view_->EndUpdate();
    if (--updates_ == 0) Redraw();
  }
  void SetUnitsConverter(const boost::any& units) override {
    units_ = units;
    if (series_view_) series_view_->SetUnits(units_);
  }
  void SetChartData(const znq_shared_array<ChartDataPtr>& charts) override {
    if (!window_) return;
    if (!series_view_) {
      // The panes paint themselves over the chart's background.
      SetWindowLongPtrW(window_, GWL_STYLE, GetWindowLongPtrW(window_, GWL_STYLE) | WS_CLIPCHILDREN);
      series_view_ = std::make_unique<host::internal::ChartSeriesView>(window_);
      if (colours_set_) series_view_->SetColours(static_cast<int>(first_), static_cast<int>(second_));
      series_view_->SetTextColour(static_cast<int>(text_));
      for (int k = 0; k < updates_; ++k) series_view_->BeginUpdate();
      PassFlags();
    }
    series_view_->SetUnits(units_);
    series_view_->SetData(charts);
    Redraw();
  }
  void SetAxis(int axis, int value) override {
    if (series_view_) series_view_->SetAxis(axis, value);
  }
  int GetAxis(int axis) override { return series_view_ ? series_view_->Axis(axis) : -1; }
  host::internal::ChartSeriesView* SeriesView() const { return series_view_.get(); }
  int Resizes() const { return resizes_; }
  int Repaints() const { return repaints_; }
  host::ChartState State() const {
    host::ChartState st;
    st.legend = legend_, st.joined = joined_, st.lines = lines_, st.autoFit = fit_;
    st.shown = window_ && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE);
    st.first = first_, st.second = second_, st.text = text_, st.coloured = colours_set_;
    st.folder = folder_;
    st.updates = updates_;
    return st;
  }
  void SetCharts(const std::vector<ChartSeries>& series) override {
    plot_->series = series;
    Redraw();
  }
  std::vector<ChartSeries> GetCharts() override { return plot_->series; }
  std::vector<boost::shared_ptr<IZNQChartPlot>> GetPlots() override {
    if (series_view_) return series_view_->Plots();
    if (!plot_->DataRanges().any) return {};
    return {plot_};
  }
  boost::shared_ptr<void> AddMenuBuilder(ChartMenuBuilder builder) override {
    if (!builder) return {};
    auto kept = boost::make_shared<ChartMenuBuilder>(std::move(builder));
    builders_.push_back(kept);
    return kept;
  }
  std::vector<ChartMenuItem> MenuItems() override {
    std::vector<ChartMenuItem> items;
    // Builders whose token was let go are gone; a builder may let go of others while it runs.
    const auto builders = builders_;
    for (const auto& weak : builders)
      if (const auto builder = weak.lock()) (*builder)(items);
    builders_.erase(std::remove_if(builders_.begin(), builders_.end(), [](const auto& w) { return w.expired(); }),
                    builders_.end());
    return items;
  }
  void SetTitles(const std::wstring& x_title, const std::wstring& y_title) override {
    x_title_ = x_title;
    y_title_ = y_title;
    Redraw();
  }
  void SetChartFlag(bool joined) override {
    joined_ = joined;
    PassFlags();
    Redraw();
  }
  void SetDescription(const std::wstring& text) override {
    description_ = text;
    Redraw();
  }
  bool ReadSettings(znq_rpr::ChartInfo& info) override {
    const auto r = plot_->DataRanges();
    if (!r.any) return false;
    // The chart always fits its data: its ends are the data's (the value axis' taken outwards to
    // round numbers), taken automatically.
    const Frame f = LayOutNow().frame;
    info.name = y_title_;
    info.limits = {znq_rpr::ChartInfo::Limit{f.x0, true}, {f.x1, true}, {f.y0, true}, {f.y1, true}};
    return true;
  }

  // The plot area and the data ranges it shows, and where a data point falls in it.
  struct Frame {
    RECT plot{};
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1, w = 1, h = 1;
    LONG px(double x) const { return plot.left + static_cast<LONG>(std::lround((x - x0) / (x1 - x0) * w)); }
    LONG py(double y) const { return plot.bottom - 1 - static_cast<LONG>(std::lround((y - y0) / (y1 - y0) * h)); }
    double dx(LONG x) const { return x0 + (x - plot.left) / w * (x1 - x0); }
    double dy(LONG y) const { return y0 + (plot.bottom - 1 - y) / h * (y1 - y0); }
  };
  // Where the chart's texts go, worked out once for a client rectangle: the frame of the plot
  // (whose bottom margin grows by a line for each further line of the abscissa title), the
  // lines of the two axis titles and of the note, and the note's place inside the plot.
  struct Layout {
    Frame frame;
    LONG line = 14;  ///< the height of a line of text
    std::vector<std::wstring> abscissa, ordinate, note;
    LONG abscissaRoom = 0;
    std::vector<LONG> ordinateRooms;  ///< the room of each line the ordinate title may take
    RECT notePlace{};
    bool noteCrossed = false;  ///< the data cross the note's place
  };
  Layout LayOut(HDC dc, const RECT& client) const {
    Layout lay;
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm) && tm.tmHeight > 0) lay.line = tm.tmHeight;
    const auto width = [dc](const std::wstring& t) {
      SIZE size{};
      GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &size);
      return size.cx;
    };
    RECT p{client.left + kLeftMargin, client.top + 12, client.right - 12, client.bottom - 34 - (legend_ ? 18 : 0)};
    if (p.right <= p.left) p.right = p.left + 1;
    // The abscissa title is centred under the axis: it takes as many lines as it needs of the
    // few it may, and the plot gives up the height of the further ones.
    lay.abscissaRoom = p.right - p.left;
    lay.abscissa = WrapText(x_title_, std::vector<LONG>(kTitleLines, lay.abscissaRoom), width);
    if (lay.abscissa.size() > 1) p.bottom -= static_cast<LONG>(lay.abscissa.size() - 1) * lay.line;
    if (p.bottom <= p.top) p.bottom = p.top + 1;
    lay.frame = FrameIn(p);
    // The ordinate title runs up along the axis in the margin, its lines side by side from the
    // margin's left edge: a line left of the value labels has the axis' whole height, one
    // beside them the height between them.
    const LONG labels = std::max(width(LabelText(lay.frame.y0)), width(LabelText(lay.frame.y1)));
    for (LONG left = client.left + 2; lay.ordinateRooms.size() < kTitleLines && left + lay.line <= p.left - 4;
         left += lay.line) {
      const bool clear = left + lay.line + 2 <= p.left - 4 - labels;
      lay.ordinateRooms.push_back(p.bottom - p.top - (clear ? 2 : 2 * kLabelRoom));
    }
    lay.ordinate = WrapText(y_title_, lay.ordinateRooms, width);
    if (!description_.empty()) PlaceNote(lay, width);
    return lay;
  }
  // The note goes whole into the plot, broken between words where the plot is narrow, in a
  // corner the plotted data do not cross: the widest such place of the top left, top right,
  // bottom left and bottom right corners, the note narrowed onto more lines where that clears
  // it of the data; where no place is clear, the one the data cross least.
  template <class Width>
  void PlaceNote(Layout& lay, const Width& width) const {
    const RECT p = lay.frame.plot;
    const LONG full = p.right - p.left - 2 * kNoteInset;
    const auto fit = static_cast<std::size_t>(std::max<LONG>(1, (p.bottom - p.top - 2 * kNoteGap) / lay.line));
    std::vector<std::wstring> paragraphs;
    for (std::size_t from = 0; from <= description_.size();) {
      std::size_t to = description_.find(L'\n', from);
      if (to == std::wstring::npos) to = description_.size();
      std::wstring paragraph = description_.substr(from, to - from);
      if (!paragraph.empty() && paragraph.back() == L'\r') paragraph.pop_back();
      paragraphs.push_back(std::move(paragraph));
      from = to + 1;
    }
    // The note's lines in `room` pixels; `whole` says whether every word shows as it is.
    const auto wrap = [&](LONG room, bool& whole) {
      std::vector<std::wstring> lines;
      whole = true;
      for (const auto& paragraph : paragraphs) {
        const auto got = WrapText(paragraph, std::vector<LONG>(fit, room), width);
        whole = whole && Joined(got) == Joined(SplitWords(paragraph));
        if (got.empty()) lines.emplace_back();
        lines.insert(lines.end(), got.begin(), got.end());
      }
      if (lines.size() > fit) {
        whole = false;
        lines.resize(fit);
        lines.back() = EndWithEllipsis(lines.back() + L"\u2026", room, width);
      }
      return lines;
    };
    long best = -1;
    for (const int share : {4, 3, 2}) {
      const LONG room = full * share / 4;
      bool whole = false;
      const auto lines = wrap(room, whole);
      if (share < 4 && !whole) break;  // narrower, it would cut a word
      LONG widest = 0;
      for (const auto& l : lines) widest = std::max(widest, width(l));
      const LONG high = static_cast<LONG>(lines.size()) * lay.line;
      const LONG left = p.left + kNoteInset, right = p.right - kNoteInset;
      const LONG top = p.top + kNoteGap, bottom = p.bottom - kNoteGap;
      const RECT corners[] = {{left, top, left + widest, top + high},
                              {right - widest, top, right, top + high},
                              {left, bottom - high, left + widest, bottom},
                              {right - widest, bottom - high, right, bottom}};
      for (const RECT& c : corners) {
        const long crossed = InkIn(lay.frame, c);
        if (best < 0 || crossed < best) best = crossed, lay.notePlace = c, lay.note = lines;
        if (best == 0) return;
      }
    }
    lay.noteCrossed = best > 0;
  }
  // The layout as the chart stands now, measured with its window's font.
  Layout LayOutNow() const {
    RECT client{};
    if (window_) GetClientRect(window_, &client);
    HDC dc = window_ ? GetDC(window_) : nullptr;
    if (!dc) {
      Layout bare;
      bare.frame = FrameIn(client);
      return bare;
    }
    Layout lay = LayOut(dc, client);
    ReleaseDC(window_, dc);
    return lay;
  }
  Frame FrameIn(const RECT& plot) const {
    Frame f;
    f.plot = plot;
    const auto r = plot_->DataRanges();
    double x0 = r.x0, x1 = r.x1, y0 = r.y0, y1 = r.y1;
    if (!lines_ && y0 > 0) y0 = 0;  // bars stand on zero
    if (!(x0 <= x1)) x0 = 0, x1 = 1;
    if (!(y0 <= y1)) y0 = 0, y1 = 1;
    if (x0 == x1) x0 -= 1, x1 += 1;
    if (y0 == y1) y0 -= 1, y1 += 1;
    // The value axis ends on a round number a person reads at a glance: the data's end taken
    // outwards to two significant digits (1.75002 shows as 1.8).
    y1 = RoundedEnd(y1, true);
    y0 = RoundedEnd(y0, false);
    f.x0 = x0, f.x1 = x1, f.y0 = y0, f.y1 = y1;
    f.w = std::max(1.0, static_cast<double>(f.plot.right - f.plot.left - 1));
    f.h = std::max(1.0, static_cast<double>(f.plot.bottom - f.plot.top - 1));
    return f;
  }
  // How much of the drawn data lies in `box` (a little grown): the pixels a curve runs
  // through it, the area of markers and bars in it.
  long InkIn(const Frame& f, RECT box) const {
    box = {box.left - 2, box.top - 2, box.right + 2, box.bottom + 2};
    const auto overlap = [&box](const RECT& r) {
      const LONG w = std::min(r.right, box.right) - std::max(r.left, box.left);
      const LONG h = std::min(r.bottom, box.bottom) - std::max(r.top, box.top);
      return w > 0 && h > 0 ? static_cast<long>(w) * h : 0L;
    };
    const auto inside = [&box](double x, double y) { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; };
    long ink = 0;
    const auto& all = plot_->series;
    const std::size_t count = std::max<std::size_t>(1, all.size());
    for (std::size_t k = 0; k < all.size(); ++k) {
      const auto& s = all[k];
      const std::size_t n = std::min(s.x.size(), s.y.size());
      bool had = false;
      POINT last{};
      for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) {
          had = false;
          continue;
        }
        const POINT at{f.px(s.x[i]), f.py(s.y[i])};
        if (lines_ && joined_) {
          if (had) {
            const LONG steps = std::max(std::abs(at.x - last.x), std::abs(at.y - last.y));
            for (LONG t = 0; t <= steps; ++t) {
              const double u = steps ? static_cast<double>(t) / steps : 0.0;
              if (inside(last.x + u * (at.x - last.x), last.y + u * (at.y - last.y))) ++ink;
            }
          } else if (inside(at.x, at.y)) {
            ++ink;
          }
          had = true, last = at;
        } else if (lines_) {
          ink += overlap({at.x - 3, at.y - 3, at.x + 4, at.y + 4});
        } else {
          ink += overlap(BarOf(f, k, count, n, s.x[i], s.y[i]));
        }
      }
    }
    return ink;
  }
  // Where bar i of series k of `count` (n values) stands.
  static RECT BarOf(const Frame& f, std::size_t k, std::size_t count, std::size_t n, double x, double y) {
    const LONG slot = std::max<LONG>(3, static_cast<LONG>(f.w / std::max<std::size_t>(1, n) / count) - 1);
    const LONG left = f.px(x) - slot * static_cast<LONG>(count) / 2 + slot * static_cast<LONG>(k);
    const LONG top = f.py(y), base = f.py(std::clamp(0.0, f.y0, f.y1));
    return {left, std::min(top, base), left + slot, std::max(top, base) + 1};
  }
  // Whether every series holds its values at one and the same argument.
  bool OneArgument() const {
    bool any = false;
    double at = 0;
    for (const auto& s : plot_->series)
      for (std::size_t i = 0; i < std::min(s.x.size(), s.y.size()); ++i) {
        if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
        if (any && s.x[i] != at) return false;
        any = true;
        at = s.x[i];
      }
    return any;
  }
  static double RoundedEnd(double v, bool up) {
    if (v == 0 || !std::isfinite(v)) return v;
    const double step = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 1);
    // A value already round to the step (within its last bits) stays as it is.
    const double q = v / step, whole = std::round(q);
    if (std::fabs(q - whole) < 1e-9 * std::max(1.0, std::fabs(q))) return whole * step;
    return (up ? std::ceil(q) : std::floor(q)) * step;
  }
  POINT PointAt(double x, double y) const {
    const Frame f = LayOutNow().frame;
    return {f.px(x), f.py(y)};
  }
  // The texts as they are drawn now; for tests.
  host::ChartTexts Texts() const {
    const Layout lay = LayOutNow();
    host::ChartTexts t;
    t.plot = lay.frame.plot;
    t.abscissa = lay.abscissa, t.ordinate = lay.ordinate, t.note = lay.note;
    t.abscissaRoom = lay.abscissaRoom, t.ordinateRooms = lay.ordinateRooms;
    t.notePlace = lay.notePlace;
    t.noteCrossed = lay.noteCrossed;
    t.line = lay.line;
    return t;
  }

  void Paint(HDC dc, const RECT& client) {
    if (series_view_) return;  // the panes draw the series
    const Layout lay = LayOut(dc, client);
    const Frame& frame = lay.frame;
    const RECT plot = frame.plot;
    const double x0 = frame.x0, x1 = frame.x1, y0 = frame.y0, y1 = frame.y1;
    auto px = [&](double x) { return frame.px(x); };
    auto py = [&](double y) { return frame.py(y); };
    const auto& series_ = plot_->series;

    HPEN axis = CreatePen(PS_SOLID, 1, text_);
    HGDIOBJ old_pen = SelectObject(dc, axis);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, plot.left - 1, plot.top - 1, plot.right + 1, plot.bottom + 1);
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text_);
    Label(dc, {client.left, plot.top - 6, plot.left - 4, plot.top + 10}, y1, DT_RIGHT);
    Label(dc, {client.left, plot.bottom - 10, plot.left - 4, plot.bottom + 6}, y0, DT_RIGHT);
    // Bars of one argument each (a value per configuration, say) are told apart by their names:
    // each stands under its bar, where the abscissa's ends would mean nothing.
    const bool named_bars = !lines_ && OneArgument();
    if (!named_bars) {
      // Each end's value centred under it, moved in as far as it takes to stay whole in the
      // chart (a right end's "1.4375" would run past a narrow chart's edge).
      for (const auto& [at, v] : {std::pair<LONG, double>{plot.left, x0}, {plot.right, x1}}) {
        const std::wstring text = LabelText(v);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        const LONG left = std::max(client.left + 1, std::min(at - size.cx / 2, client.right - 1 - size.cx));
        RECT r{left, plot.bottom + 2, left + size.cx + 1, plot.bottom + 18};
        DrawTextW(dc, text.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
    }
    for (std::size_t i = 0; i < lay.abscissa.size(); ++i) {
      const LONG down = static_cast<LONG>(i) * lay.line;
      RECT xt{plot.left, plot.bottom + 16 + down, plot.right, plot.bottom + 32 + down};
      DrawTextW(dc, lay.abscissa[i].c_str(), -1, &xt, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    for (std::size_t i = 0; i < lay.ordinate.size(); ++i)
      DrawStoodUp(dc, lay.ordinate[i], client.left + 2 + static_cast<LONG>(i) * lay.line, plot, lay.ordinateRooms[i]);
    SelectObject(dc, old_pen);
    DeleteObject(axis);

    std::vector<std::pair<RECT, std::wstring>> bar_names;
    // Markers of points at the data's ends stay whole over the frame.
    const LONG grow = lines_ && !joined_ ? 4 : 0;
    HRGN clip = CreateRectRgn(plot.left - grow, plot.top - grow, plot.right + grow, plot.bottom + grow);
    SelectClipRgn(dc, clip);
    const std::size_t count = std::max<std::size_t>(1, series_.size());
    for (std::size_t k = 0; k < series_.size(); ++k) {
      const auto& s = series_[k];
      const std::size_t n = std::min(s.x.size(), s.y.size());
      if (lines_ && !joined_) {
        // Points that make no curve: a square marker each.
        HBRUSH fill = CreateSolidBrush(s.colour);
        for (std::size_t i = 0; i < n; ++i) {
          if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
          const RECT dot{px(s.x[i]) - 3, py(s.y[i]) - 3, px(s.x[i]) + 4, py(s.y[i]) + 4};
          FillRect(dc, &dot, fill);
        }
        DeleteObject(fill);
      } else if (lines_) {
        HPEN pen = CreatePen(PS_SOLID, 2, s.colour);
        HGDIOBJ prev = SelectObject(dc, pen);
        std::vector<POINT> run;
        auto flush = [&] {
          if (run.size() >= 2) Polyline(dc, run.data(), static_cast<int>(run.size()));
          else if (run.size() == 1) SetPixel(dc, run[0].x, run[0].y, s.colour);
          run.clear();
        };
        for (std::size_t i = 0; i < n; ++i) {
          if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) {
            flush();  // a gap in the data is a gap in the line
            continue;
          }
          run.push_back({px(s.x[i]), py(s.y[i])});
        }
        flush();
        SelectObject(dc, prev);
        DeleteObject(pen);
      } else {
        HBRUSH fill = CreateSolidBrush(s.colour);
        for (std::size_t i = 0; i < n; ++i) {
          if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) continue;
          const RECT bar = BarOf(frame, k, count, n, s.x[i], s.y[i]);
          FillRect(dc, &bar, fill);
          if (named_bars) bar_names.push_back({RECT{bar.left, plot.bottom + 2, bar.right, plot.bottom + 18}, s.name});
        }
        DeleteObject(fill);
      }
    }
    if (lay.noteCrossed) {
      // No place of the plot is clear of the data: the note is read on the chart's own
      // background, the data under it left out.
      const RECT& n = lay.notePlace;
      HRGN under = CreateRectRgn(n.left - 2, n.top - 2, n.right + 2, n.bottom + 2);
      SelectClipRgn(dc, under);
      PaintBackground(dc, client);
      SelectClipRgn(dc, clip);
      DeleteObject(under);
    }
    for (std::size_t i = 0; i < lay.note.size(); ++i) {
      const LONG top = lay.notePlace.top + static_cast<LONG>(i) * lay.line;
      RECT line{lay.notePlace.left, top, lay.notePlace.right, top + lay.line};
      DrawTextW(dc, lay.note[i].c_str(), -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
    for (auto& [place, name] : bar_names)
      DrawTextW(dc, name.c_str(), -1, &place, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);

    if (legend_) {
      // Entries of 140 px side by side; one the row has no room for is left out, not cut at
      // the chart's edge (the first one always shows, its name shortened to the room).
      constexpr LONG kEntry = 140;
      LONG x = plot.left;
      const LONG y = client.bottom - 18;
      for (const auto& s : series_) {
        SIZE name{};
        GetTextExtentPoint32W(dc, s.name.c_str(), static_cast<int>(s.name.size()), &name);
        if (x > plot.left && x + 16 + std::min<LONG>(name.cx, kEntry - 20) > client.right - 2) break;
        RECT swatch{x, y + 4, x + 12, y + 12};
        HBRUSH b = CreateSolidBrush(s.colour);
        FillRect(dc, &swatch, b);
        DeleteObject(b);
        RECT text{x + 16, y, std::min(x + kEntry - 4, client.right - 2), y + 16};
        DrawTextW(dc, s.name.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        x += kEntry;
      }
    }
    SelectObject(dc, old_brush);
  }
  bool Input(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (series_view_ && msg == WM_COMMAND && series_view_->Command(wp, lp)) {
      *result = 0;
      return true;
    }
    if (series_view_ && msg == WM_SIZE) {
      series_view_->Layout();
      return false;
    }
    if (msg == WM_LBUTTONDOWN) {
      Pick({static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp))),
            static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)))});
      return true;
    }
    if (msg != WM_CONTEXTMENU) return false;
    const auto items = MenuItems();
    if (items.empty()) return false;
    POINT at{static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp))),
             static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp)))};
    if (at.x == -1 && at.y == -1) {  // from the keyboard: the chart's top left corner
      at = {0, 0};
      ClientToScreen(window_, &at);
    }
    const auto menu = znq_controls::CreateMenu();
    for (std::size_t i = 0; i < items.size(); ++i)
      menu->AddItem(items[i].text.c_str(), items[i].bitmapName.c_str(), static_cast<UINT>(i + 1), false, true, false);
    const UINT chosen = menu->Track(window_, true, at.x, at.y);
    if (chosen >= 1 && chosen <= items.size() && items[chosen - 1].click) items[chosen - 1].click();
    return true;
  }

 private:
  std::vector<boost::weak_ptr<ChartMenuBuilder>> builders_;
  // One line of the ordinate title stood up along the axis at `left`.
  void DrawStoodUp(HDC dc, const std::wstring& text, LONG left, const RECT& plot, LONG room) const {
    SIZE size{};
    if (!GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) || size.cx <= 0 || size.cy <= 0)
      return;
    const LONG length = std::min<LONG>(size.cx, room), thick = size.cy;
    // The text is drawn lying, black on white, in a bitmap of its own, then stood up pixel by
    // pixel: how dark a pixel is there is how much of the text colour it takes here.
    HDC mem = CreateCompatibleDC(dc);
    if (!mem) return;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, length, thick);
    if (!bitmap) {
      DeleteDC(mem);
      return;
    }
    HGDIOBJ old = SelectObject(mem, bitmap);
    RECT lying{0, 0, length, thick};
    FillRect(mem, &lying, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(mem, TRANSPARENT);
    ::SetTextColor(mem, RGB(0, 0, 0));
    DrawTextW(mem, text.c_str(), -1, &lying, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    // Its start at the bottom, its top towards the margin's left edge, centred on the axis.
    const LONG bottom = (plot.top + plot.bottom) / 2 + length / 2;
    for (LONG y = 0; y < thick; ++y)
      for (LONG x = 0; x < length; ++x) {
        const int ink = 255 - GetRValue(GetPixel(mem, x, y));
        if (ink <= 0) continue;
        const int tx = left + y, ty = bottom - 1 - x;
        const COLORREF under = GetPixel(dc, tx, ty);
        auto mix = [ink](int a, int b) { return static_cast<BYTE>((a * ink + b * (255 - ink) + 127) / 255); };
        SetPixel(dc, tx, ty,
                 RGB(mix(GetRValue(text_), GetRValue(under)), mix(GetGValue(text_), GetGValue(under)),
                     mix(GetBValue(text_), GetBValue(under))));
      }
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
  }
  // The words of a text, split at its spaces.
  static std::vector<std::wstring> SplitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find(L' ', at), text.size());
      if (end > at) words.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return words;
  }
  static std::wstring Joined(const std::vector<std::wstring>& words) {
    std::wstring text;
    for (const auto& w : words) text += (text.empty() ? L"" : L" ") + w;
    return text;
  }
  // A text broken between words into at most as many lines as `rooms` holds, line k at most
  // rooms[k] pixels wide. A word wider than its line is shortened with an ellipsis; what the
  // last line cannot hold ends it with an ellipsis. A word of signs only ("=", "|") goes with
  // the word after it, so that a value stays with its "=".
  template <class Width>
  static std::vector<std::wstring> WrapText(const std::wstring& text, const std::vector<LONG>& rooms,
                                            const Width& width) {
    const std::vector<std::wstring> words = SplitWords(text);
    const auto signs = [](const std::wstring& w) {
      return std::none_of(w.begin(), w.end(), [](wchar_t c) { return std::iswalnum(c) || c > 0x7F; });
    };
    std::vector<std::wstring> bound;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (signs(words[i]) && i + 1 < words.size()) {
        bound.push_back(words[i] + L" " + words[i + 1]);
        ++i;
      } else {
        bound.push_back(words[i]);
      }
    }
    std::vector<std::wstring> lines;
    // A line whose room holds not even an ellipsis is no line: the lines end before it.
    std::size_t most = 0;
    while (most < rooms.size() && rooms[most] >= width(L"\u2026")) ++most;
    if (most == 0) return lines;
    std::vector<std::size_t> firsts;  // the word each line starts with
    std::wstring line;
    for (std::size_t i = 0; i < bound.size() && lines.size() <= most;) {
      const LONG room = rooms[std::min(lines.size(), most - 1)];
      const std::wstring joined = line.empty() ? bound[i] : line + L" " + bound[i];
      if (width(joined) <= room) {
        if (line.empty()) firsts.push_back(i);
        line = joined;
        ++i;
        continue;
      }
      if (!line.empty()) {
        lines.push_back(std::move(line));
        line.clear();
        continue;
      }
      // A word alone wider than the room: a bound pair parts first, a single word is shortened.
      if (const std::size_t space = bound[i].find(L' '); space != std::wstring::npos) {
        const std::wstring second = bound[i].substr(space + 1);
        bound[i].resize(space);
        bound.insert(bound.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
        continue;
      }
      firsts.push_back(i);
      lines.push_back(EndWithEllipsis(bound[i], room, width));
      ++i;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    if (lines.size() > most) {
      std::wstring rest;
      for (std::size_t i = firsts[most - 1]; i < bound.size(); ++i) rest += (rest.empty() ? L"" : L" ") + bound[i];
      lines.resize(most);
      lines.back() = EndWithEllipsis(rest + L"\u2026", rooms[most - 1], width);
    }
    return lines;
  }
  // The text cut at its end, as far on as an ellipsis after it still fits in `room` pixels.
  template <class Width>
  static std::wstring EndWithEllipsis(std::wstring text, LONG room, const Width& width) {
    if (width(text) <= room) return text;
    while (!text.empty()) {
      text.pop_back();
      while (!text.empty() && (text.back() == L' ' || text.back() == L'\u2026')) text.pop_back();
      if (width(text + L"\u2026") <= room) return text + L"\u2026";
    }
    return width(L"\u2026") <= room ? L"\u2026" : L"";
  }
  // The lines a title may take, and the margins and gaps the texts keep.
  static constexpr std::size_t kTitleLines = 3;
  static constexpr LONG kLeftMargin = 56, kNoteInset = 6, kNoteGap = 4;
  // The height kept clear at each end of the axis for its value label.
  static constexpr LONG kLabelRoom = 12;
  static std::wstring LabelText(double v) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%g", v);
    return text;
  }
  static void Label(HDC dc, RECT r, double v, UINT align) {
    DrawTextW(dc, LabelText(v).c_str(), -1, &r, align | DT_SINGLELINE | DT_VCENTER);
  }
  // A click: the nearest pickable point within a few pixels reports its argument; elsewhere in
  // the plot area the place is reported.
  void Pick(POINT at) {
    static constexpr LONG kPickRadius = 6;
    const Frame f = LayOutNow().frame;
    const ChartPickPoint* nearest = nullptr;
    LONG best = kPickRadius * kPickRadius + 1;
    for (const auto& s : plot_->series)
      for (const auto& pick : s.picks) {
        if (!std::isfinite(pick.x) || !std::isfinite(pick.y)) continue;
        const LONG dx = f.px(pick.x) - at.x, dy = f.py(pick.y) - at.y;
        if (dx * dx + dy * dy < best) best = dx * dx + dy * dy, nearest = &pick;
      }
    // The handlers may change the series: keep what is reported.
    const auto plot = plot_;
    if (nearest) {
      plot->FirePoint(nearest->argument);
    } else if (at.x >= f.plot.left && at.x < f.plot.right && at.y >= f.plot.top && at.y < f.plot.bottom &&
               !plot->series.empty()) {
      plot->FirePlace(f.dx(at.x), f.dy(at.y));
    }
  }

  void PassFlags() {
    if (series_view_) series_view_->SetFlags(legend_, joined_, lines_);
  }

  boost::any units_;
  std::unique_ptr<host::internal::ChartSeriesView> series_view_;
  bool legend_ = false;
  bool lines_ = true;
  bool joined_ = true;
  std::wstring description_;
  boost::shared_ptr<StandinChartPlot> plot_ = boost::make_shared<StandinChartPlot>();
  std::wstring x_title_, y_title_;
};

// ---- Thumbnails ----

class StandinThumbnail final : public IZNQThumbnail,
                               public boost::enable_shared_from_this<StandinThumbnail>,
                               public CZNQAPIBaseClass<StandinThumbnail> {
 public:
  explicit StandinThumbnail(const wchar_t* text) : caption_(text ? text : L"") {}
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQThumbnail>(request); }
  void SetFilePath(const wchar_t* path) override { file_ = path ? path : L""; }
  void SetPictureFile(const wchar_t* path) override { picture_ = path ? path : L""; }
  void SetCaption(const wchar_t* caption) override { caption_ = caption ? caption : L""; }
  void SetFormat(int format) override { format_ = format; }
  std::wstring GetFilePath() override { return file_; }
  std::wstring GetPictureFile() override { return picture_; }
  std::wstring GetCaption() override { return caption_; }
  int GetFormat() override { return format_; }

 private:
  std::wstring file_, picture_, caption_;
  int format_ = 0;
};

constexpr int kThumbTileW = 120, kThumbTileH = 110, kThumbGap = 8, kThumbCaptionH = 24, kThumbMinTile = 48;

class StandinThumbnailList final : public StandinViewWindow<StandinThumbnailList, IZNQThumbnailCtrl> {
 public:
  // The pictures are GDI+ bitmaps: the list is one user of GDI+ while it lives.
  explicit StandinThumbnailList(HWND parent) {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
    Make(parent, L"TarnwellThumbnails");
  }
  ~StandinThumbnailList() override {
    items_.clear();
    if (gdiplus_) Gdiplus::GdiplusShutdown(gdiplus_);
  }
  void Add(const boost::shared_ptr<IZNQThumbnail>& t) override {
    if (!t) return;
    items_.push_back({t, Load(t->GetPictureFile()), false});
    Redraw();
  }
  void Clear() override {
    items_.clear();
    Redraw();
  }
  int GetCount() override { return static_cast<int>(items_.size()); }
  void GetSelectedCount(int& count) override {
    count = static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.selected; }));
  }
  std::vector<std::wstring> GetSelectedNames() override {
    std::vector<std::wstring> names;
    for (const auto& i : items_)
      if (i.selected) names.push_back(i.thumbnail->GetFilePath());
    return names;
  }
  void ExploreSelected() override {
    if (!explore_) return;
    for (const auto& name : GetSelectedNames()) explore_(name);
  }
  void Refresh() override {
    for (auto& i : items_) i.picture = Load(i.thumbnail->GetPictureFile());
    Redraw();
  }
  void SetExploreHandler(std::function<void(const std::wstring&)> handler) override { explore_ = std::move(handler); }
  void SetTileSize(int width, int height) override {
    if (width > 0) tileW_ = std::max(width, kThumbMinTile);
    if (height > 0) tileH_ = std::max(height, kThumbMinTile);
    Redraw();
  }

  RECT Tile(int i) const {
    if (i < 0 || i >= static_cast<int>(items_.size()) || !window_) return {};
    RECT c;
    GetClientRect(window_, &c);
    const int columns = std::max(1, static_cast<int>((c.right - kThumbGap) / (tileW_ + kThumbGap)));
    const int x = kThumbGap + (i % columns) * (tileW_ + kThumbGap), y = kThumbGap + (i / columns) * (tileH_ + kThumbGap);
    return {x, y, x + tileW_, y + tileH_};
  }

  void Paint(HDC dc, const RECT&) {
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
      const Item& item = items_[static_cast<std::size_t>(i)];
      const RECT tile = Tile(i);
      if (item.selected) FillRect(dc, &tile, GetSysColorBrush(COLOR_HIGHLIGHT));
      RECT box{tile.left + 6, tile.top + 6, tile.right - 6, tile.bottom - kThumbCaptionH};
      if (item.picture) {
        // Scaled into the box, keeping its proportions, centred.
        const double pw = item.picture->GetWidth(), ph = item.picture->GetHeight();
        const double k = std::min((box.right - box.left) / pw, (box.bottom - box.top) / ph);
        const int w = std::max(1, static_cast<int>(pw * k)), h = std::max(1, static_cast<int>(ph * k));
        const int x = box.left + ((box.right - box.left) - w) / 2, y = box.top + ((box.bottom - box.top) - h) / 2;
        Gdiplus::Graphics g(dc);
        g.DrawImage(item.picture.get(), x, y, w, h);
      } else {
        // A picture that is missing or does not decode still leaves its tile: grey with a cross.
        FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HGDIOBJ prev = SelectObject(dc, pen);
        MoveToEx(dc, box.left, box.top, nullptr);
        LineTo(dc, box.right, box.bottom);
        MoveToEx(dc, box.right, box.top, nullptr);
        LineTo(dc, box.left, box.bottom);
        SelectObject(dc, prev);
        DeleteObject(pen);
      }
      RECT caption{tile.left + 2, box.bottom + 2, tile.right - 2, tile.bottom - 2};
      ::SetTextColor(dc, item.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_);
      const std::wstring text = item.thumbnail->GetCaption();
      DrawTextW(dc, text.c_str(), -1, &caption, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
  }

  // A click selects the tile under it (nothing on empty space); with Ctrl it adds or removes it.
  bool Input(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    if (msg != WM_LBUTTONDOWN) return false;
    SetFocus(window_);
    const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    int hit = -1;
    for (int i = 0; i < static_cast<int>(items_.size()) && hit < 0; ++i) {
      const RECT t = Tile(i);
      if (PtInRect(&t, p)) hit = i;
    }
    if ((wp & MK_CONTROL) || GetKeyState(VK_CONTROL) < 0) {
      if (hit >= 0) items_[static_cast<std::size_t>(hit)].selected = !items_[static_cast<std::size_t>(hit)].selected;
    } else {
      for (int i = 0; i < static_cast<int>(items_.size()); ++i) items_[static_cast<std::size_t>(i)].selected = i == hit;
    }
    Redraw();
    *result = 0;
    return true;
  }

 private:
  struct Item {
    boost::shared_ptr<IZNQThumbnail> thumbnail;
    std::shared_ptr<Gdiplus::Bitmap> picture;
    bool selected = false;
  };
  static std::shared_ptr<Gdiplus::Bitmap> Load(const std::wstring& file) {
    if (file.empty()) return nullptr;
    std::shared_ptr<Gdiplus::Bitmap> b(Gdiplus::Bitmap::FromFile(file.c_str()));
    if (!b || b->GetLastStatus() != Gdiplus::Ok || b->GetWidth() == 0 || b->GetHeight() == 0) return nullptr;
    return b;
  }
  ULONG_PTR gdiplus_ = 0;
  std::vector<Item> items_;
  std::function<void(const std::wstring&)> explore_;
  int tileW_ = kThumbTileW, tileH_ = kThumbTileH;
};

}  // namespace

namespace znq_controls {

boost::shared_ptr<IZNQChartCtrl> CreateChartCtrl(const boost::any& parent, const boost::any& unitsConverter) {
  HWND p = StandinParentOf(parent);
  if (!p) return {};
  auto chart = boost::shared_ptr<StandinChart>(new StandinChart(p, unitsConverter));
  if (!chart->Window()) return {};
  return chart;
}

boost::shared_ptr<IZNQThumbnail> CreateThumbnail(const wchar_t* text) { return boost::make_shared<StandinThumbnail>(text); }

boost::shared_ptr<IZNQThumbnailCtrl> CreateThumbnailCtrl(const boost::any& parent) {
  HWND p = StandinParentOf(parent);
  if (!p) return {};
  auto list = boost::shared_ptr<StandinThumbnailList>(new StandinThumbnailList(p));
  if (!list->Window()) return {};
  return list;
}

}  // namespace znq_controls

namespace host {

RECT ThumbnailTile(znq_controls::IZNQThumbnailCtrl& list, int i) {
  auto* ours = dynamic_cast<StandinThumbnailList*>(&list);
  return ours ? ours->Tile(i) : RECT{};
}

POINT ChartPointAt(znq_controls::IZNQChartCtrl& chart, double x, double y) {
  auto* ours = dynamic_cast<StandinChart*>(&chart);
  return ours ? ours->PointAt(x, y) : POINT{-1, -1};
}

std::vector<boost::shared_ptr<znq_controls::IZNQChartCtrl>> ChartPanes(znq_controls::IZNQChartCtrl& chart) {
  auto* ours = dynamic_cast<StandinChart*>(&chart);
  if (!ours || !ours->SeriesView()) return {};
  const auto& panes = ours->SeriesView()->Panes();
  return {panes.begin(), panes.end()};
}

HWND ChartAxisChoice(znq_controls::IZNQChartCtrl& chart, int axis) {
  auto* ours = dynamic_cast<StandinChart*>(&chart);
  return ours && ours->SeriesView() ? ours->SeriesView()->Choice(axis) : nullptr;
}

ChartTexts ChartTextsOf(znq_controls::IZNQChartCtrl& chart) {
  auto* ours = dynamic_cast<StandinChart*>(&chart);
  return ours ? ours->Texts() : ChartTexts{};
}

ChartState ChartStateOf(znq_controls::IZNQChartCtrl& chart) {
  auto* ours = dynamic_cast<StandinChart*>(&chart);
  return ours ? ours->State() : ChartState{};
}

int ChartResizes(znq_controls::IZNQChartCtrl& chart) {
  auto* ours = dynamic_cast<StandinChart*>(&chart);
  return ours ? ours->Resizes() : 0;
}

int ChartRepaints(znq_controls::IZNQChartCtrl& chart) {
  auto* ours = dynamic_cast<StandinChart*>(&chart);
  return ours ? ours->Repaints() : 0;
}

}  // namespace host
