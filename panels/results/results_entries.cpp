/*
 * Fills the panel factory with one builder per results interface; each builder makes a new toolbar
 * and its frames when it is run. The builders share one helper that hands both over to the build
 * record. Registering and unregistering go through the same eight entry numbers, so an entry added
 * to one function belongs in the other as well.
 */
#include "panels/results/results_entries.h"

#include "panels/host/tabrix_ctrl.h"
#include "panels/results/goal_plot_toolbar.h"
#include "panels/results/particle_study.h"
#include "panels/results/point_params.h"
#include "panels/results/save_image_toolbar.h"
#include "panels/results/surf_vol_params.h"
#include "panels/results/tracer_monitor.h"
#include "panels/results/xy_plot.h"

namespace results_panel {
namespace {

// The factory's entry numbers of the results interfaces (its probe order).
constexpr int kSurfVolEntry = 1, kPointEntry = 2, kParticleEntry = 3, kTracerEntry = 4, kSceneEntry = 5,
              kImageEntry = 7, kGoalsEntry = 10, kXYEntry = 11;

// Frames enter the record in list order, and the save toolbars look for their gallery in
// `frames[0]`, so the order given here matters.
void Build(tabrix::PanelBuild& b, CMVToolBarEx* toolbar, std::initializer_list<CMVFrame*> frames) {
  b.record.toolbar.reset(toolbar);
  for (CMVFrame* f : frames) b.record.frames.push_back(f);
  b.fraction = 0.25;
}

}  // namespace

void RegisterResultsTabrixEntries() {
  tabrix::RegisterPanelEntry(kSurfVolEntry, [](tabrix::PanelBuild& b) {
    // The time frame is appended after the helper has run, so the parameters frame stays first
    // whether or not extra frames are wanted.
    Build(b, new CSVParamsToolBar, {new CSVParamsFrame2});
    if (b.extraFrames) b.record.frames.push_back(new CSVParamsTimeFrame2);
  });
  tabrix::RegisterPanelEntry(kPointEntry, [](tabrix::PanelBuild& b) {
    Build(b, new CPointParamsToolBar, {new CPointParamsFrame2});
    if (b.extraFrames) b.record.frames.push_back(new CPointParamsTimeFrame2);
  });
  tabrix::RegisterPanelEntry(kParticleEntry,
                             [](tabrix::PanelBuild& b) { Build(b, new CParticleStudyToolBar, {new CParticleStudyFrame}); });
  tabrix::RegisterPanelEntry(kTracerEntry, [](tabrix::PanelBuild& b) {
    // Kept in a local because both the record and the proxy need the same frame.
    auto* frame = new CTracerMonitorFrame;
    Build(b, new CTracerMonitorToolBar, {frame});
    // The creator gets the proxy of the frame's monitor sink.
    b.exposedObject = CreateMonitorProxy(frame);
  });
  tabrix::RegisterPanelEntry(kSceneEntry,
                             [](tabrix::PanelBuild& b) { Build(b, new CSaveImageToolBar, {new CThumbnailFrame}); });
  tabrix::RegisterPanelEntry(kImageEntry,
                             [](tabrix::PanelBuild& b) { Build(b, new CSavePlotAsToolBar, {new CThumbnailFrame}); });
  tabrix::RegisterPanelEntry(kGoalsEntry,
                             [](tabrix::PanelBuild& b) { Build(b, new CGoalPlotToolBar, {new CGridFrame, new CChartFrame}); });
  tabrix::RegisterPanelEntry(kXYEntry, [](tabrix::PanelBuild& b) { Build(b, new CXYPlotToolbar, {new CXYPlotFrame}); });
}

// Clears each entry by registering an empty builder under its number.
void UnregisterResultsTabrixEntries() {
  for (int entry : {kSurfVolEntry, kPointEntry, kParticleEntry, kTracerEntry, kSceneEntry, kImageEntry, kGoalsEntry,
                    kXYEntry})
    tabrix::RegisterPanelEntry(entry, {});
}

}  // namespace results_panel
