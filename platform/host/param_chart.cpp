// The parameter chart stand-in: a curve of y over x on the shared window part.
#include <algorithm>
#include <cmath>

#include <boost/make_shared.hpp>

#include "platform/host/internal/view_window.h"

namespace {

using host::internal::StandinViewWindow;
using namespace znq_controls;

// Setters copy their input into state_ and ask for a redraw; Paint then rebuilds the whole picture
// from state_ alone. The four appearance setters also log a name in calls, in call order, while
// SetData counts itself in dataCalls.
class StandinParamChart final : public StandinViewWindow<StandinParamChart, IZNQXLParamChartCtrl> {
 public:
  explicit StandinParamChart(HWND parent) { Make(parent, L"TarnwellParamChart"); }
  void SetGridLines(bool on) override {
    state_.gridLines = on;
    state_.calls.push_back("grid");
    Redraw();
  }
  void SetMarkers(bool on) override {
    state_.markers = on;
    state_.calls.push_back("markers");
    Redraw();
  }
  void SetBackground(std::uint32_t colour) override {
    state_.background = colour;
    state_.calls.push_back("background");
    Redraw();
  }
  void SetPlotFill(bool fill, COLORREF colour) override {
    state_.fill = fill;
    state_.fillColour = colour;
    state_.calls.push_back("fill");
    Redraw();
  }
  void SetData(const znq_shared_array<double>& x, int xUnit, const znq_shared_array<double>& y, int yUnit,
               const znq_shared_array<DesignTableItemType>& types, const znq_shared_array<double>& values) override {
    state_.x.assign(x.begin(), x.end());
    state_.y.assign(y.begin(), y.end());
    state_.types.assign(types.begin(), types.end());
    state_.values.assign(values.begin(), values.end());
    state_.xUnit = xUnit;
    state_.yUnit = yUnit;
    ++state_.dataCalls;
    Redraw();
  }
  void SetAxisNames(const std::wstring& x, const std::wstring& y) override {
    state_.xName = x;
    state_.yName = y;
    Redraw();
  }
  host::ParamChartState State() const {
    // Visibility and the two counters are filled into a copy, since state_ does not track them;
    // the result is a snapshot that later changes do not touch.
    host::ParamChartState st = state_;
    st.shown = window_ && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE);
    st.repaints = repaints_;
    st.resizes = resizes_;
    return st;
  }

  void Paint(HDC dc, const RECT& client) {
    // The background's colour (its alpha only says whether the host's own shows through).
    HBRUSH back = CreateSolidBrush(state_.background & 0xFFFFFF);
    FillRect(dc, &client, back);
    DeleteObject(back);
    // Margins leave room for the frame and the names below it. The max calls keep the plot at
    // least one pixel in size: in a client 30 wide starting at 0, right would be 22, left of the
    // plot's 40, so 41 is used.
    const RECT plot{client.left + 40, client.top + 8, std::max(client.left + 41, client.right - 8),
                    std::max(client.top + 9, client.bottom - 30)};
    if (state_.fill) {
      HBRUSH fill = CreateSolidBrush(state_.fillColour);
      FillRect(dc, &plot, fill);
      DeleteObject(fill);
    }
    HPEN frame = CreatePen(PS_SOLID, 1, text_);
    HGDIOBJ old_pen = SelectObject(dc, frame);
    // The hollow brush makes Rectangle draw just the outline; a solid one would cover the fill
    // painted above.
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, plot.left, plot.top, plot.right, plot.bottom);
    if (state_.gridLines) {
      HPEN grid = CreatePen(PS_SOLID, 1, RGB(215, 215, 215));
      SelectObject(dc, grid);
      // Three lines each way at the quarters: a plot from 40 to 240 gets verticals at 90, 140 and
      // 190.
      for (int k = 1; k < 4; ++k) {
        const LONG gx = plot.left + (plot.right - plot.left) * k / 4, gy = plot.top + (plot.bottom - plot.top) * k / 4;
        MoveToEx(dc, gx, plot.top + 1, nullptr);
        LineTo(dc, gx, plot.bottom - 1);
        MoveToEx(dc, plot.left + 1, gy, nullptr);
        LineTo(dc, plot.right - 1, gy);
      }
      // The frame pen goes back in first, because a pen must not be deleted while it is selected
      // into a device context.
      SelectObject(dc, frame);
      DeleteObject(grid);
    }
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text_);
    RECT names{plot.left, plot.bottom + 4, plot.right, client.bottom};
    const std::wstring title = state_.xName.empty() && state_.yName.empty() ? L"" : state_.yName + L" / " + state_.xName;
    DrawTextW(dc, title.c_str(), -1, &names, DT_CENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The arrays may differ in length; values without a partner are ignored.
    const std::size_t n = std::min(state_.x.size(), state_.y.size());
    // The ranges start inside out, so x0 <= x1 holds below only if at least one finite pair was
    // found. Without one, no curve is drawn.
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (std::size_t i = 0; i < n; ++i) {
      if (!std::isfinite(state_.x[i]) || !std::isfinite(state_.y[i])) continue;
      x0 = std::min(x0, state_.x[i]), x1 = std::max(x1, state_.x[i]);
      y0 = std::min(y0, state_.y[i]), y1 = std::max(y1, state_.y[i]);
    }
    if (x0 <= x1) {
      // A range of zero width would divide by zero in at(). A single point (5, 2) gets the ranges
      // 4 to 6 and 1 to 3 and lands in the middle.
      if (x0 == x1) x0 -= 1, x1 += 1;
      if (y0 == y1) y0 -= 1, y1 += 1;
      const double w = plot.right - plot.left - 6, h = plot.bottom - plot.top - 6;
      auto at = [&](std::size_t i) {
        // The ends are inset from the frame: with a plot from 40 to 240, w is 194, so x0 maps to
        // 43 and x1 to 237. The y term is subtracted because pixel rows count downwards.
        return POINT{plot.left + 3 + static_cast<LONG>(std::lround((state_.x[i] - x0) / (x1 - x0) * w)),
                     plot.bottom - 4 - static_cast<LONG>(std::lround((state_.y[i] - y0) / (y1 - y0) * h))};
      };
      HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 90, 200));
      SelectObject(dc, pen);
      std::vector<POINT> line;
      for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(state_.x[i]) && std::isfinite(state_.y[i])) line.push_back(at(i));
      // A lone point makes no line and shows only when markers are on.
      if (line.size() >= 2) Polyline(dc, line.data(), static_cast<int>(line.size()));
      if (state_.markers)
        for (const POINT& p : line) {
          // FillRect leaves out the right and bottom edges, so this is a 7 by 7 square centred on
          // the point.
          const RECT dot{p.x - 3, p.y - 3, p.x + 4, p.y + 4};
          HBRUSH b = CreateSolidBrush(RGB(0, 90, 200));
          FillRect(dc, &dot, b);
          DeleteObject(b);
        }
      SelectObject(dc, frame);
      DeleteObject(pen);
    }
    // Both original objects are restored before the frame pen is deleted, leaving the caller's
    // device context without a reference to it.
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(frame);
  }
  bool Input(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

 private:
  host::ParamChartState state_;
};

}  // namespace

namespace znq_controls {

boost::shared_ptr<IZNQXLParamChartCtrl> CreateXLParamChartCtrl(const boost::any& parent) {
  HWND p = host::internal::StandinParentOf(parent);
  if (!p) return {};
  auto chart = boost::shared_ptr<StandinParamChart>(new StandinParamChart(p));
  // If the window could not be made, the chart object is dropped here and the caller gets an empty
  // pointer.
  if (!chart->Window()) return {};
  return chart;
}

}  // namespace znq_controls

namespace host {

ParamChartState ParamChartStateOf(znq_controls::IZNQXLParamChartCtrl& chart) {
  // A chart of another implementation fails the cast and yields a default state instead of an
  // error.
  auto* ours = dynamic_cast<StandinParamChart*>(&chart);
  return ours ? ours->State() : ParamChartState{};
}

}  // namespace host
