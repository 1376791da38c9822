// The noise prediction panel in the panel host: the plot made on the chart, the exporter of each
// new context handed over (an empty one when the context has none), help from the toolbar, the
// plot released before the chart.
#include "panels/engineering/noise/noise_frame.h"
#include "panels/engineering/results_sample/panel_fixture.h"
#include "platform/host/product_views.h"
#include "standin/engineering/engineering_results.h"

namespace {

struct PlotLog {
  std::vector<bool> exporters;  ///< per hand-over: whether an exporter came
  bool chartAliveAtRelease = false;
  int released = 0;
};

class LoggingPlot : public IZNQFFTPlotObject {
 public:
  LoggingPlot(std::shared_ptr<PlotLog> log, boost::weak_ptr<znq_controls::IZNQChartCtrl> chart)
      : log_(std::move(log)), chart_(std::move(chart)) {}
  ~LoggingPlot() override {
    log_->chartAliveAtRelease = !chart_.expired();
    ++log_->released;
  }
  void SetExporter(const boost::shared_ptr<znq_rpr::IZNQ_NoisePredictionExporter>& exporter) override {
    log_->exporters.push_back(exporter != nullptr);
  }

 private:
  std::shared_ptr<PlotLog> log_;
  boost::weak_ptr<znq_controls::IZNQChartCtrl> chart_;
};

class LoggingFft : public IZNQFFTPlot, public boost::enable_shared_from_this<LoggingFft>, public CZNQAPIBaseClass<LoggingFft> {
 public:
  std::shared_ptr<PlotLog> log = std::make_shared<PlotLog>();
  int made = 0;
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQFFTPlot>(request); }
  boost::shared_ptr<IZNQFFTPlotObject> CreatePlot(const boost::weak_ptr<znq_controls::IZNQChartCtrl>& chart) override {
    ++made;
    return chart.expired() ? nullptr : boost::make_shared<LoggingPlot>(log, chart);
  }
};

class NoisePanelTest : public engineering_test::PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    noise_prediction::RegisterNoisePredictionTabrixEntry();
  }
  void TearDown() override {
    PanelTest::TearDown();
    noise_prediction::UnregisterNoisePredictionTabrixEntry();
  }
  noise_prediction::CNoisePredictionFrame* Open(const boost::shared_ptr<IZNQUnknown>& host,
                                                const boost::shared_ptr<IZNQUnknown>& context) {
    frame = dynamic_cast<noise_prediction::CNoisePredictionFrame*>(OpenPanel(Record(host, context)));
    return frame;
  }
  noise_prediction::CNoisePredictionFrame* frame = nullptr;
};

TEST_F(NoisePanelTest, TheExporterOfEachContextIsHandedToThePlot) {
  auto fft = boost::make_shared<LoggingFft>();
  ASSERT_NE(Open(fft, standin::MakeEngineeringContext(standin::PanelResults{})), nullptr);
  EXPECT_EQ(fft->made, 1);
  ASSERT_FALSE(fft->log->exporters.empty());
  EXPECT_TRUE(fft->log->exporters.back());
  control->SetObject(services.view_service);  // a context without the exporter
  ui::test::Pump();
  EXPECT_FALSE(fft->log->exporters.back());
  Close();
  EXPECT_EQ(fft->log->released, 1);
  EXPECT_TRUE(fft->log->chartAliveAtRelease);  // the plot went before the chart
}

TEST_F(NoisePanelTest, TheStandInPlotDrawsTheSpectrumAndHelpComesFromTheToolbar) {
  standin::PanelResults results;
  results.surfaceParameters = {{"Heat flow", 8}};
  results.surfaces = {{"Source", {10}}, {"Fins", {-10}}};
  ASSERT_NE(Open(standin::MakeFftPlot(), standin::MakeEngineeringContext(results)), nullptr);
  auto chart = frame->GetControl();
  ASSERT_NE(chart, nullptr);
  auto series = chart->GetCharts();
  ASSERT_EQ(series.size(), 1u);
  ASSERT_EQ(series[0].x.size(), 8u);
  EXPECT_DOUBLE_EQ(series[0].x[4], 1000);
  EXPECT_DOUBLE_EQ(series[0].y[4], 40);  // 30 + 10 log10(10 W) at 1 kHz
  EXPECT_DOUBLE_EQ(series[0].y[0], 28);  // four octaves below: 12 dB less
  control->SetObject(nullptr);
  ui::test::Pump();
  EXPECT_TRUE(chart->GetCharts().empty());
  engineering_test::HelpTopics help;
  Press(5132);
  ASSERT_EQ(help.topics.size(), 1u);
  EXPECT_NE(help.topics[0].find("hlp_fft_plot_table"), std::string::npos);
  ASSERT_NE(Button(16045), nullptr);  // the refresh button first
}

}  // namespace
