/*
 * Turns the results of a run into what the results panels show: text tables, chart series, surface
 * callouts and particle trajectories. One context object holds the results and answers the five
 * exporter interfaces from them, converting numbers to display units on the way out. The panels'
 * controllers pull from an exporter when updated and push into grids and charts that they hold by
 * weak reference, so a control that has gone is skipped. The host objects make those controllers
 * or supply fixed study descriptions. The factory functions at the end hand contexts and host
 * objects out as IZNQUnknown, from which callers query the interface they need.
 */
#include "standin/results_plots.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "platform/gdi/gdi.h"  // RGB, which the chart series use

#include "platform/base/text.h"
#include "platform/host/product_views.h"
#include "platform/units/units_converter.h"

namespace standin {
namespace {

using znq_rpr::ResultsTable;
using znq_rpr::ResultsTablePtr;

// Names in the results are UTF-8, while tables, titles and lookups work with wide text.
std::wstring W(const std::string& s) { return platform::FromUtf8(s); }

// Texts in the user's units: the stand-in's converter (SI, temperatures in °C).
class Units {
 public:
  Units() : c_(znq_units::MakeUnitsConverter()) {}
  std::wstring Value(double v, int kind) const { return c_->FormatValue(v, kind, false, false).str(); }
  // Column and axis title with the unit in brackets: "X" with the unit text "m" becomes "X [m]". A
  // kind without a unit text gives the bare name, not empty brackets.
  std::wstring Title(const std::string& name, int kind) const {
    const std::wstring unit = c_->GetUnitText(kind).str();
    return unit.empty() ? W(name) : W(name) + L" [" + unit + L"]";
  }
  std::wstring Unit(int kind) const { return c_->GetUnitText(kind).str(); }
  // Charts need numbers where tables need text. The parameter is a copy that ToDisplay changes in
  // place, so the stored result keeps its original unit.
  double Display(double v, int kind) const {
    c_->ToDisplay(kind, v);
    return v;
  }

 private:
  boost::shared_ptr<IZNQUIUnitsConverterExt> c_;
};

// Within this unnamed namespace the plain name Trajectory means this adapter; the qualified
// standin::Trajectory is the data record it wraps. Dropping the qualifier would make the class
// refer to itself.
class Trajectory final : public znq_rpr::ParticleTrajectory {
 public:
  // The axis arrays are built from t_, so t_ has to stay declared before axes_: members are
  // initialised in declaration order. Each array is a shared copy, which a caller may keep after
  // the trajectory is gone.
  explicit Trajectory(standin::Trajectory t)
      : t_(std::move(t)),
        axes_{boost::make_shared<const std::vector<double>>(t_.x), boost::make_shared<const std::vector<double>>(t_.y),
              boost::make_shared<const std::vector<double>>(t_.z)} {}
  // Reports 2 when no points were kept, although there are no coordinate arrays then. A caller has
  // to test the arrays for null instead of relying on this count.
  int GetPointCount() override { return t_.x.empty() ? 2 : static_cast<int>(t_.x.size()); }
  // Picks an axis by its identifier text: the position in ids is the position in axes_, thus x, y,
  // z. The comparison is exact, letter case included, and an unknown identifier gives null.
  boost::shared_ptr<const std::vector<double>> GetCoordinateArray(const wchar_t* parameter) override {
    static const wchar_t* const ids[3] = {L"80BB91D8-944B-484e-8643-7D8836B75717", L"5C3A4D89-ABB1-4605-8230-05F66BE5E4BA",
                                          L"7C8CD2FB-54C6-4d82-8100-303AE1009345"};
    if (t_.x.empty() || !parameter) return nullptr;  // only the start was kept
    for (int a = 0; a < 3; ++a)
      if (std::wstring(parameter) == ids[a]) return axes_[a];
    return nullptr;
  }
  void GetStartPoint(double& x, double& y, double& z) override {
    x = t_.startX;
    y = t_.startY;
    z = t_.startZ;
  }
  double GetFirstQuantity() override { return t_.length; }
  double GetSecondQuantity() override { return t_.time; }
  // The argument is ignored: a trajectory has one end code, which GetEndText of the context can
  // put into words.
  int GetEndCode(int) override { return t_.end; }

 private:
  standin::Trajectory t_;
  boost::shared_ptr<const std::vector<double>> axes_[3];
};

// Copies the status and the trajectories out of the injection, so the set does not depend on the
// context that made it.
class TrajectorySet final : public znq_rpr::ParticleTrajectorySet {
 public:
  explicit TrajectorySet(const Injection& injection) : status_(injection.status) {
    for (const auto& t : injection.trajectories) items_.push_back(boost::make_shared<Trajectory>(t));
  }
  int GetStatus() override { return status_; }
  void GetTrajectories(znq_shared_array<boost::shared_ptr<znq_rpr::ParticleTrajectory>>& out) override {
    out = znq_shared_array<boost::shared_ptr<znq_rpr::ParticleTrajectory>>(items_);
  }

 private:
  int status_;
  std::vector<boost::shared_ptr<znq_rpr::ParticleTrajectory>> items_;
};

// Holds one set of results behind all five exporters, so panels that share a context show the same
// run. Nothing changes r_ after construction, and each table getter builds a new table, so a
// caller's table is not altered by later calls. Values are matched to their names and kinds by
// index, which makes the order of the parallel lists in r_ significant.
class ResultsContext final : public znq_rpr::IZNQ_PointParametersPlotExporter,
                             public znq_rpr::IZNQ_GoalPlotExporter,
                             public znq_rpr::IZNQ_SurfVolParametersExporter,
                             public znq_rpr::IZNQ_XYPlotExporter,
                             public znq_rpr::IZNQ_ParticleStudyExporter,
                             public boost::enable_shared_from_this<ResultsContext>,
                             public CZNQAPIBaseClass<ResultsContext> {
 public:
  explicit ResultsContext(PanelResults r) : r_(std::move(r)) {}
  // The list repeats the exporter bases of the class; a new exporter interface needs an entry in
  // both places.
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQUnknown, znq_rpr::IZNQ_PointParametersPlotExporter, znq_rpr::IZNQ_GoalPlotExporter,
                       znq_rpr::IZNQ_SurfVolParametersExporter, znq_rpr::IZNQ_XYPlotExporter,
                       znq_rpr::IZNQ_ParticleStudyExporter>(request);
  }

  // Points.
  void GetTable(ResultsTablePtr& out) override {
    // Four fixed columns, then one per parameter: with two parameters the header has six cells.
    // The header and the rows follow the order of pointParameters, so their cells line up.
    auto t = boost::make_shared<ResultsTable>();
    t->header = {L"Point", units_.Title("X", 10), units_.Title("Y", 10), units_.Title("Z", 10)};
    for (const auto& p : r_.pointParameters) t->header.push_back(units_.Title(p.name, p.kind));
    for (const auto& p : r_.points) {
      std::vector<std::wstring> row{W(p.name), units_.Value(p.x, 10), units_.Value(p.y, 10), units_.Value(p.z, 10)};
      // The index also selects the parameter's kind, so a point must not carry more values than
      // there are parameters. One with fewer values gives a shorter row.
      for (std::size_t i = 0; i < p.values.size(); ++i) row.push_back(units_.Value(p.values[i], r_.pointParameters[i].kind));
      t->rows.push_back(std::move(row));
    }
    out = t;
  }
  void GetPointList(ResultsTablePtr& out) override {
    auto t = boost::make_shared<ResultsTable>();
    t->header = {L"Point"};
    for (const auto& p : r_.points) t->rows.push_back({W(p.name)});
    out = t;
  }
  void GetPointTable(ResultsTablePtr& out, int point) override {
    // Cleared first, so an index out of range leaves null and not the caller's earlier table.
    // Valid indexes follow the row order of GetPointList.
    out.reset();
    // The negative case is tested before the cast below, which would turn -1 into a huge index.
    if (point < 0 || point >= static_cast<int>(r_.points.size())) return;
    const auto& p = r_.points[static_cast<std::size_t>(point)];
    auto t = boost::make_shared<ResultsTable>();
    t->header = {units_.Title("Physical time", 22)};
    for (const auto& param : r_.pointParameters) t->header.push_back(units_.Title(param.name, param.kind));
    // Stops at the shorter list: five history entries with four times give four rows. A point
    // without history gives a table with a header and no rows.
    for (std::size_t s = 0; s < p.history.size() && s < r_.times.size(); ++s) {
      std::vector<std::wstring> row{units_.Value(r_.times[s], 22)};
      for (std::size_t i = 0; i < p.history[s].size(); ++i)
        row.push_back(units_.Value(p.history[s][i], r_.pointParameters[i].kind));
      t->rows.push_back(std::move(row));
    }
    out = t;
  }

  // Goals: the table of final values and one series per goal over the iterations.
  void GetGoalTable(ResultsTablePtr& out) override {
    auto t = boost::make_shared<ResultsTable>();
    t->header = {L"Goal", L"Unit", L"Value", L"Iterations"};
    for (std::size_t g = 0; g < r_.goalNames.size(); ++g) {
      // goalValues and goalKinds run parallel to goalNames, so each needs an entry for each goal.
      const auto& v = r_.goalValues[g];
      const int kind = r_.goalKinds[g];
      // The value shown is the goal's last one, or a blank cell when it has none. The Iterations
      // cell is the number of recorded steps, not the last step's number: steps 10, 20 and 30 show
      // as 3.
      t->rows.push_back({W(r_.goalNames[g]), units_.Unit(kind), v.empty() ? L"" : units_.Value(v.back(), kind),
                         std::to_wstring(r_.goalSteps.size())});
    }
    out = t;
  }
  void GetGoalSeries(std::vector<znq_controls::ChartSeries>& out, std::wstring& xTitle, std::wstring& yTitle) override {
    out.clear();
    xTitle = L"Iterations";
    // The title names no unit because goals of different kinds share the axis; each series is
    // converted by its own goal's kind.
    yTitle = L"Value";
    static const COLORREF colours[] = {RGB(200, 40, 30), RGB(30, 90, 200), RGB(20, 150, 60), RGB(150, 60, 160)};
    for (std::size_t g = 0; g < r_.goalNames.size(); ++g) {
      znq_controls::ChartSeries s;
      s.name = W(r_.goalNames[g]);
      // The four colours repeat, so the fifth goal (g = 4) has the colour of the first.
      s.colour = colours[g % 4];
      for (std::size_t k = 0; k < r_.goalSteps.size(); ++k) {
        s.x.push_back(r_.goalSteps[k]);
        // Needs a value for each entry of goalSteps in every goal's list; unlike the history
        // tables, this loop is bounded by the steps alone.
        s.y.push_back(units_.Display(r_.goalValues[g][k], r_.goalKinds[g]));
      }
      out.push_back(std::move(s));
    }
  }
  // The sketch: the first quantity along the curve.
  void GetSeries(std::vector<znq_controls::ChartSeries>& out, std::wstring& xTitle, std::wstring& yTitle) override {
    out.clear();
    xTitle = units_.Title("Curve length", 10);
    // The axis names the unit; the series names the quantity.
    yTitle = r_.xy.empty() ? L"" : L"[" + units_.Unit(r_.xy.front().kind) + L"]";
    // Without a quantity the chart gets no series and an empty y title, but the x title is already
    // set.
    if (r_.xy.empty()) return;
    znq_controls::ChartSeries s;
    s.name = units_.Title(r_.xy.front().name, r_.xy.front().kind) + L" (" + W(r_.sketch) + L")";
    s.colour = RGB(200, 40, 30);
    for (std::size_t k = 0; k < r_.curveLength.size(); ++k) {
      s.x.push_back(units_.Display(r_.curveLength[k], 10));
      // The quantity needs one value per curve point, since curveLength alone bounds the loop.
      s.y.push_back(units_.Display(r_.xy.front().values[k], r_.xy.front().kind));
    }
    out.push_back(std::move(s));
  }

  // Surfaces.
  void GetParameters(ResultsTablePtr& out) override {
    auto t = boost::make_shared<ResultsTable>();
    t->header = {L"Surface"};
    // Keeps the original indexes of the parameters whose kind is not 8, because a surface's values
    // follow the full list. With kinds 20, 8, 10 this holds 0 and 2, and the rows take values[0]
    // and values[2]; the skipped index 1 belongs to GetIntegrals.
    std::vector<std::size_t> local;
    for (std::size_t i = 0; i < r_.surfaceParameters.size(); ++i)
      if (r_.surfaceParameters[i].kind != 8) {
        local.push_back(i);
        t->header.push_back(units_.Title(r_.surfaceParameters[i].name, r_.surfaceParameters[i].kind));
      }
    for (const auto& s : r_.surfaces) {
      std::vector<std::wstring> row{W(s.name)};
      for (std::size_t i : local) row.push_back(units_.Value(s.values[i], r_.surfaceParameters[i].kind));
      t->rows.push_back(std::move(row));
    }
    out = t;
  }
  // The counterpart of GetParameters: it takes just the parameters of kind 8, so each parameter
  // appears in exactly one of the two tables. Changing the test in one place means changing it in
  // the other.
  void GetIntegrals(ResultsTablePtr& out) override {
    auto t = boost::make_shared<ResultsTable>();
    t->header = {L"Surface"};
    std::vector<std::size_t> integral;
    for (std::size_t i = 0; i < r_.surfaceParameters.size(); ++i)
      if (r_.surfaceParameters[i].kind == 8) {
        integral.push_back(i);
        t->header.push_back(units_.Title(r_.surfaceParameters[i].name, 8));
      }
    for (const auto& s : r_.surfaces) {
      std::vector<std::wstring> row{W(s.name)};
      for (std::size_t i : integral) row.push_back(units_.Value(s.values[i], 8));
      t->rows.push_back(std::move(row));
    }
    out = t;
  }
  void GetHistory(ResultsTablePtr& out) override {
    auto t = boost::make_shared<ResultsTable>();
    t->header = {units_.Title("Physical time", 22)};
    // The history holds a single quantity, of kind 20, with one column per surface. Each entry of
    // surfaceHistory therefore has to list its values in the order of the surfaces.
    for (const auto& s : r_.surfaces) t->header.push_back(units_.Title(s.name, 20));
    // Rows end with the shorter of the two lists, so no value appears without its time.
    for (std::size_t k = 0; k < r_.surfaceHistory.size() && k < r_.times.size(); ++k) {
      std::vector<std::wstring> row{units_.Value(r_.times[k], 22)};
      for (double v : r_.surfaceHistory[k]) row.push_back(units_.Value(v, 20));
      t->rows.push_back(std::move(row));
    }
    out = t;
  }

  // Particles.
  void GetTrajectories(boost::shared_ptr<znq_rpr::ParticleTrajectorySet>& out, const CZNQString& injection) override {
    // Stays null when no injection has this name. The loop runs to the end, so of several
    // injections with the same name the last one is returned.
    out.reset();
    for (const auto& in : r_.injections)
      if (W(in.name) == injection.str()) out = boost::make_shared<TrajectorySet>(in);
  }
  void GetEndText(CZNQString& out, int code) override {
    out = code == 1 ? L"Left the domain" : code == 2 ? L"Stuck to a wall" : L"";
  }
  // Gives SurfController the raw surface values, which the exporter interface does not offer. The
  // reference is valid while the context lives.
  const PanelResults& Results() const { return r_; }

 private:
  PanelResults r_;
  Units units_;
};

// ---- Controllers ----

class GoalController final : public GoalPlotController {
 public:
  // Both controls are held weakly: the controller neither keeps them alive nor needs both, and
  // Update fills whichever still exists.
  GoalController(GridCtrlRef grid, boost::weak_ptr<znq_controls::IZNQChartCtrl> chart)
      : grid_(std::move(grid)), chart_(std::move(chart)) {}
  void Update(const boost::shared_ptr<znq_rpr::IZNQ_GoalPlotExporter>& exporter) override {
    ++updates;
    auto grid = grid_.lock();
    auto chart = chart_.lock();
    // A null exporter leaves the table and the chart as they were, whereas XYObject empties its
    // chart in that case.
    if (!exporter) return;
    if (grid) {
      ResultsTablePtr table;
      exporter->GetGoalTable(table);
      if (table) grid->SetTable(table);
    }
    if (chart) {
      std::vector<znq_controls::ChartSeries> series;
      std::wstring x, y;
      exporter->GetGoalSeries(series, x, y);
      chart->SetCharts(series);
      chart->SetTitles(x, y);
    }
  }
  // Counts the calls of Update, including those with a null exporter.
  int updates = 0;

 private:
  GridCtrlRef grid_;
  boost::weak_ptr<znq_controls::IZNQChartCtrl> chart_;
};

// Fills three grids, in constructor order parameters, integrals and history, and writes the
// surface callouts into a label that it creates inside the host's pane. Update and
// DisplayAllCallouts may come in either order, since both end in ShowCallouts.
class SurfController final : public SurfVolParametersController {
 public:
  SurfController(GridCtrlRef a, GridCtrlRef b, GridCtrlRef c) : grids_{std::move(a), std::move(b), std::move(c)} {}
  // The label belongs to the pane and can outlive the controller, while its property holds a raw
  // pointer to the controller. Removing the property makes PaneProc find null on the next resize
  // instead of a destroyed object. The window test covers a pane that was destroyed first and took
  // the label with it.
  ~SurfController() override {
    if (label_ && IsWindow(label_)) RemovePropW(label_, kControllerProp);
  }
  void Update(const boost::shared_ptr<znq_rpr::IZNQ_SurfVolParametersExporter>& exporter) override {
    if (!exporter) return;
    ResultsTablePtr t;
    if (auto g = grids_[0].lock()) {
      exporter->GetParameters(t);
      if (t) g->SetTable(t);
    }
    if (auto g = grids_[1].lock()) {
      exporter->GetIntegrals(t);
      if (t) g->SetTable(t);
    }
    if (auto g = grids_[2].lock()) {
      exporter->GetHistory(t);
      if (t) g->SetTable(t);
    }
    // The callouts need numbers, not finished tables, so they are refreshed when the exporter is a
    // ResultsContext; with another exporter the earlier texts stay.
    if (auto* context = dynamic_cast<ResultsContext*>(exporter.get())) {
      callouts_.clear();
      values_.clear();
      for (const auto& s : context->Results().surfaces) {
        // Shows the surface's first value as kind 20, or 0 for a surface without values.
        const std::wstring value = Units().Value(s.values.empty() ? 0 : s.values[0], 20);
        // Both texts are built in step, one line per surface, so Fitting can swap one for the
        // other without changing the order. The "\r\n" ending is also what Fitting splits at.
        callouts_ += W(s.name) + L": " + value + L"\r\n";
        values_ += value + L"\r\n";
      }
    }
    ShowCallouts();
  }
  // Switches the callouts on for the rest of the controller's life; nothing here switches them
  // off. A null pane keeps the one given earlier, and with no pane yet the text waits until one
  // arrives.
  void DisplayAllCallouts(HWND pane) override {
    displayed_ = true;
    if (pane) pane_ = pane;
    ShowCallouts();
  }
  bool AreCalloutsDisplayed() override { return displayed_; }

 private:
  void ShowCallouts() {
    if (!displayed_ || !pane_ || !IsWindow(pane_)) return;
    // The label is created at first use, and again if its window was destroyed meanwhile;
    // otherwise just its text changes.
    if (!label_ || !IsWindow(label_)) {
      RECT r;
      GetClientRect(pane_, &r);
      label_ = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, pane_, nullptr,
                               nullptr, nullptr);
      // The pane is laid out after the callouts first show (and again on every resize): the
      // label follows it, where it kept the size the pane had then, none at all in a new pane.
      if (label_) {
        // PaneProc reaches the controller through this property and not through its reference
        // data, so the destructor can cut the link while the subclass stays on the pane.
        SetPropW(label_, kControllerProp, static_cast<HANDLE>(this));
        // The label's handle serves as the subclass id, so a label created later in the same pane
        // gets an entry of its own. The entry of the destroyed label then fails its IsWindow test
        // and does nothing on a resize.
        SetWindowSubclass(pane_, &PaneProc, reinterpret_cast<UINT_PTR>(label_), reinterpret_cast<DWORD_PTR>(label_));
      }
    }
    if (label_) SetWindowTextW(label_, Fitting(label_, callouts_, values_).c_str());
  }
  // The callouts as "name: value" lines where the label holds the widest of them on a line, else
  // the values alone, a line each in the surfaces' order: names broken a word a line in a narrow
  // pane could not be read.
  static std::wstring Fitting(HWND label, const std::wstring& callouts, const std::wstring& values) {
    RECT r{};
    GetClientRect(label, &r);
    HDC dc = GetDC(label);
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0));
    // Measures with the label's own font, as the width would otherwise be that of different
    // glyphs. A null answer means the system font, which a fresh device context already has
    // selected, so nothing is put back later.
    const HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    std::size_t from = 0;
    while (from < callouts.size()) {
      // Takes the text up to the next '\r' and then skips "\r\n". For "A: 1\r\nB: 2\r\n" the lines
      // end at 4 and 10, and the next starts are 6 and 12, where the loop stops. The min handles a
      // last line without a line ending.
      const std::size_t end = std::min(callouts.find(L'\r', from), callouts.size());
      SIZE extent{};
      GetTextExtentPoint32W(dc, callouts.c_str() + from, static_cast<int>(end - from), &extent);
      widest = std::max(widest, static_cast<int>(extent.cx));
      from = end + 2;
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(label, dc);
    // A pane not yet laid out has width 0, so the values alone are chosen at first; the choice is
    // made again at each WM_SIZE.
    return widest <= r.right ? callouts : values;
  }
  static LRESULT CALLBACK PaneProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
    // The pane handles the message first, so the label is then fitted to the client area that
    // results.
    const LRESULT r = DefSubclassProc(h, msg, wp, lp);
    const auto label = reinterpret_cast<HWND>(ref);
    if (msg == WM_SIZE && IsWindow(label)) {
      RECT c;
      GetClientRect(h, &c);
      SetWindowPos(label, nullptr, 0, 0, c.right, c.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
      // Without the property the controller is gone: the label still follows the pane's size but
      // keeps its last text.
      if (auto* self = reinterpret_cast<SurfController*>(GetPropW(label, kControllerProp)))
        SetWindowTextW(label, Fitting(label, self->callouts_, self->values_).c_str());
    } else if (msg == WM_NCDESTROY) {
      // The last message a window receives, hence the place to take the subclass off; the id has
      // to be the one given to SetWindowSubclass.
      RemoveWindowSubclass(h, &PaneProc, id);
    }
    return r;
  }
  GridCtrlRef grids_[3];
  bool displayed_ = false;
  HWND pane_ = nullptr, label_ = nullptr;
  static constexpr const wchar_t* kControllerProp = L"TarnwellSurfaceCallouts";
  std::wstring callouts_, values_;
};

class XYObject final : public IZNQXYPlotObject {
 public:
  explicit XYObject(boost::weak_ptr<znq_controls::IZNQChartCtrl> chart) : chart_(std::move(chart)) {}
  void SetExporter(const boost::shared_ptr<znq_rpr::IZNQ_XYPlotExporter>& exporter) override {
    auto chart = chart_.lock();
    if (!chart) return;
    std::vector<znq_controls::ChartSeries> series;
    std::wstring x, y;
    // With a null exporter the series and titles stay empty, and passing them on clears the chart.
    if (exporter) exporter->GetSeries(series, x, y);
    chart->SetCharts(series);
    chart->SetTitles(x, y);
  }

 private:
  boost::weak_ptr<znq_controls::IZNQChartCtrl> chart_;
};

// ---- Host objects ----

class PointPlot final : public IZNQPointParametersPlot, public boost::enable_shared_from_this<PointPlot>,
                        public CZNQAPIBaseClass<PointPlot> {
 public:
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUnknown, IZNQPointParametersPlot>(r); }
};

// Serves as the plot and as its own options object; the two constructor values are what the
// options report.
class SurfPlot final : public IZNQSurfVolParametersPlot, public SurfVolPlotOptions,
                       public boost::enable_shared_from_this<SurfPlot>, public CZNQAPIBaseClass<SurfPlot> {
 public:
  SurfPlot(bool callouts, int kind) : callouts_(callouts), kind_(kind) {}
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUnknown, IZNQSurfVolParametersPlot>(r); }
  void CreateController(boost::shared_ptr<SurfVolParametersController>& out, const GridCtrlRef& a, const GridCtrlRef& b,
                        const GridCtrlRef& c) override {
    out = boost::make_shared<SurfController>(a, b, c);
  }
  void GetOptions(boost::shared_ptr<SurfVolPlotOptions>& out) override {
    // Shares ownership of the whole plot while pointing at its options base, so the plot lives as
    // long as someone holds the options. shared_from_this needs the plot to be owned by a
    // shared_ptr already, as MakeSurfacePlot arranges.
    out = boost::shared_ptr<SurfVolPlotOptions>(shared_from_this(), static_cast<SurfVolPlotOptions*>(this));
  }
  bool AreCalloutsEnabled() override { return callouts_; }
  int GetParametersKind() override { return kind_; }

 private:
  bool callouts_;
  int kind_;
};

class GoalsPlot final : public IZNQGoalsPlot, public boost::enable_shared_from_this<GoalsPlot>,
                        public CZNQAPIBaseClass<GoalsPlot> {
 public:
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUnknown, IZNQGoalsPlot>(r); }
  boost::shared_ptr<GoalPlotController> CreateController(const GridCtrlRef& table,
                                                         const boost::weak_ptr<znq_controls::IZNQChartCtrl>& chart) override {
    return boost::make_shared<GoalController>(table, chart);
  }
};

class XYPlot final : public IZNQXYPlot, public boost::enable_shared_from_this<XYPlot>, public CZNQAPIBaseClass<XYPlot> {
 public:
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUnknown, IZNQXYPlot>(r); }
  boost::shared_ptr<IZNQXYPlotObject> AttachChart(const boost::weak_ptr<znq_controls::IZNQChartCtrl>& chart) override {
    return boost::make_shared<XYObject>(chart);
  }
};

// An injection that is also its own description. GetDescription shares ownership in the same way
// as SurfPlot::GetOptions, so a held description keeps the injection alive.
class InjectionDescription final : public ParticleInjection, public ParticleInjectionDescription,
                                   public boost::enable_shared_from_this<InjectionDescription> {
 public:
  InjectionDescription(std::wstring name, std::wstring display) : name_(std::move(name)), display_(std::move(display)) {}
  void GetDescription(boost::shared_ptr<ParticleInjectionDescription>& out) override {
    out = boost::shared_ptr<ParticleInjectionDescription>(shared_from_this(),
                                                          static_cast<ParticleInjectionDescription*>(this));
  }
  CZNQString GetName() override { return name_; }
  CZNQString GetDisplayText() override { return display_; }

 private:
  std::wstring name_, display_;
};

class ParticleStudy final : public IZNQParticleStudy, public boost::enable_shared_from_this<ParticleStudy>,
                            public CZNQAPIBaseClass<ParticleStudy> {
 public:
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUnknown, IZNQParticleStudy>(r); }
  // The list is fixed and not taken from any results; the flag is ignored, and each call makes new
  // objects.
  void GetInjections(znq_shared_array<boost::shared_ptr<ParticleInjection>>& out, bool) override {
    // The study's injections as the heatsink example defines them.
    std::vector<boost::shared_ptr<ParticleInjection>> items{
        boost::make_shared<InjectionDescription>(L"Injection1", L"Inlet air"),
        boost::make_shared<InjectionDescription>(L"Injection2", L"Fin gaps"),
        boost::make_shared<InjectionDescription>(L"Injection3", L"Outlet recirculation")};
    out = znq_shared_array<boost::shared_ptr<ParticleInjection>>(items);
  }
};

class TracerStudy final : public IZNQUITracerStudy, public boost::enable_shared_from_this<TracerStudy>,
                          public CZNQAPIBaseClass<TracerStudy> {
 public:
  long QueryInterface(boost::any& r) override { return AnswerQuery<IZNQUnknown, IZNQUITracerStudy>(r); }
  void GetStudyText(CZNQString& out) override { out = L"Tracer study 1 (heatsink)"; }
  bool HasVariant() override { return false; }
};

}  // namespace

boost::shared_ptr<IZNQUnknown> MakeResultsContext(PanelResults results) {
  return boost::make_shared<ResultsContext>(std::move(results));
}

// Returns null when the folder's results cannot be read, with error as ReadPanelResults left it.
// On success the results move into the context, so the folder is not read again for later tables.
boost::shared_ptr<IZNQUnknown> OpenResultsContext(const std::filesystem::path& folder, std::string& error) {
  auto results = ReadPanelResults(folder, error);
  if (!results) return nullptr;
  return MakeResultsContext(std::move(*results));
}

boost::shared_ptr<IZNQUnknown> MakeSurfacePlot(bool calloutsEnabled, int parametersKind) {
  return boost::make_shared<SurfPlot>(calloutsEnabled, parametersKind);
}

// Makes a new object on each call. The surface panel gets callouts enabled and parameters kind 2;
// MakeSurfacePlot is the way to other settings. The switch has no default label, so a compiler can
// warn about a panel added to the enumeration but not here; such a value gives null.
boost::shared_ptr<IZNQUnknown> MakeResultsHostObject(ResultsPanel panel) {
  switch (panel) {
    case ResultsPanel::kPointParameters: return boost::make_shared<PointPlot>();
    case ResultsPanel::kSurfaceParameters: return MakeSurfacePlot(true, 2);
    case ResultsPanel::kGoals: return boost::make_shared<GoalsPlot>();
    case ResultsPanel::kXYPlot: return boost::make_shared<XYPlot>();
    case ResultsPanel::kParticleStudy: return boost::make_shared<ParticleStudy>();
    case ResultsPanel::kTracerStudy: return boost::make_shared<TracerStudy>();
  }
  return nullptr;
}

}  // namespace standin
