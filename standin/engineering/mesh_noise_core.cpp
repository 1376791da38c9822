/*
 * Computes the cell table of a mesh plot and a noise spectrum from a panel's results, and supplies
 * the objects those plots are driven through. The computing functions keep no state. The plot
 * objects never see the results: the noise plot pulls its spectrum from the exporter it is given,
 * and the mesh plot notes selections in marks shared with the caller.
 */
#include <algorithm>
#include <cmath>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "platform/host/product_views.h"
#include "standin/engineering/engineering_results.h"

namespace standin {

namespace mesh_noise_objects {

class View : public IZNQMeshPlotView {
 public:
  explicit View(std::shared_ptr<MeshPlotMarks> marks) : marks_(std::move(marks)) {}
  void SelectEntries(const znq_shared_array<int>& entries) override {
    if (marks_) marks_->selections.emplace_back(entries.begin(), entries.end());
  }

 private:
  std::shared_ptr<MeshPlotMarks> marks_;
};

class MeshPlot : public IZNQMeshPlot, public boost::enable_shared_from_this<MeshPlot>, public CZNQAPIBaseClass<MeshPlot> {
 public:
  explicit MeshPlot(std::shared_ptr<MeshPlotMarks> marks) : view_(boost::make_shared<View>(std::move(marks))) {}
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQMeshPlot>(request); }
  boost::shared_ptr<IZNQMeshPlotView> GetView() override { return view_; }

 private:
  boost::shared_ptr<View> view_;
};

class Plot : public IZNQFFTPlotObject {
 public:
  explicit Plot(boost::weak_ptr<znq_controls::IZNQChartCtrl> chart) : chart_(std::move(chart)) {}
  void SetExporter(const boost::shared_ptr<znq_rpr::IZNQ_NoisePredictionExporter>& exporter) override {
    const auto chart = chart_.lock();
    if (!chart) return;
    // A null exporter, or one that gives no frequencies, leaves this list empty; the titles and
    // the empty list still go to the chart.
    std::vector<znq_controls::ChartSeries> series;
    if (exporter) {
      znq_controls::ChartSeries s;
      s.name = L"Sound pressure level";
      exporter->GetSpectrum(s.x, s.y);
      if (!s.x.empty()) series.push_back(std::move(s));
    }
    chart->SetTitles(L"Frequency (Hz)", L"Level (dB)");
    chart->SetLineDrawing(true);
    chart->SetCharts(series);
  }

 private:
  boost::weak_ptr<znq_controls::IZNQChartCtrl> chart_;
};

class FftPlot : public IZNQFFTPlot, public boost::enable_shared_from_this<FftPlot>, public CZNQAPIBaseClass<FftPlot> {
 public:
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQFFTPlot>(request); }
  boost::shared_ptr<IZNQFFTPlotObject> CreatePlot(const boost::weak_ptr<znq_controls::IZNQChartCtrl>& chart) override {
    return boost::make_shared<Plot>(chart);
  }
};

}  // namespace mesh_noise_objects

std::vector<znq_rpr::MeshPlotRow> MeshPlotRows(const PanelResults& results) {
  // The base mesh and three refinement levels around the solved surfaces: each level halves
  // the cell size near its surfaces and holds a quarter of the cells of the level below.
  const double base = 8000.0 * static_cast<double>(std::max<std::size_t>(results.surfaces.size(), 1));
  std::vector<znq_rpr::MeshPlotRow> rows;
  for (int level = 0; level < 4; ++level) {
    // Two surfaces give a base of 16000 and levels of 16000, 4000, 1000 and 250 cells; no surfaces
    // count as one. The last value of a row shrinks by a further eighth per level, as a cell's
    // volume does when its edge is halved.
    const double count = base / std::pow(4.0, level);
    rows.push_back({level, static_cast<std::int32_t>(count), count * 1e-9 * std::pow(0.125, level)});
  }
  return rows;
}

boost::shared_ptr<IZNQMeshPlot> MakeMeshPlot(std::shared_ptr<MeshPlotMarks> marks) {
  return boost::make_shared<mesh_noise_objects::MeshPlot>(std::move(marks));
}

void NoiseSpectrum(const PanelResults& results, std::vector<double>& frequencies, std::vector<double>& levels) {
  frequencies.clear();
  levels.clear();
  double heat = 0;
  for (const auto& item : FluxItems(results))
    if (item.heat > 0) heat += item.heat;
  // Heat below 1 counts as 1, which keeps the logarithm from going under zero; a heat of 100 gives
  // 50.
  const double broadband = 30.0 + 10.0 * std::log10(std::max(heat, 1.0));
  // Doubling from 62.5 gives eight bands ending at 8000. The level drops 3 per octave on both
  // sides of 1000, so a broadband level of 50 becomes 38 at 62.5, four octaves down.
  for (double f = 62.5; f < 9000; f *= 2) {
    frequencies.push_back(f);
    levels.push_back(broadband - 3.0 * std::fabs(std::log2(f / 1000.0)));
  }
}

boost::shared_ptr<IZNQFFTPlot> MakeFftPlot() { return boost::make_shared<mesh_noise_objects::FftPlot>(); }

}  // namespace standin
