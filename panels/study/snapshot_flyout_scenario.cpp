// The study panel's input page with a flyout open: the parameter list on the left and, in the
// splitter's right pane, the flyout to pick parameters from. Filled through the operations the
// controller uses.
#include <memory>

#include <boost/shared_ptr.hpp>

#include "panels/study/snapshot_study.h"
#include "panels/study/study_frame.h"
#include "platform/present/scenarios.h"
#include "platform/winapi/winapi.h"

namespace {

present::Scene StudyPanelFlyoutScene() {
  HWND top = ParametricStudy::snapshot::SceneWindow(900, 520);
  if (!top) return {};
  // The panel and the flyout's control live as long as the process: the windows refer to them.
  // The control is never let go: at exit its grid's apartment is gone before any static.
  static std::unique_ptr<ParametricStudy::Frame> frame;
  static auto* kept = new boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector>;
  boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector>& selector = *kept;
  frame = std::make_unique<ParametricStudy::Frame>(nullptr);
  RECT client{};
  GetClientRect(top, &client);
  if (!frame->Create(top, client.right, client.bottom)) return {};
  ParametricStudy::snapshot::SetScenePanel(top, frame.get());
  frame->SetStudyType(modeWhatIf);
  const struct {
    const wchar_t *name, *value, *values;
  } rows[] = {{L"Fin height", L"20 mm", L"10 mm; 20 mm; 30 mm"}, {L"Power", L"10 W", L"5 W; 10 W; 15 W"}};
  for (const auto& r : rows) {
    VaristadParameterRow row;
    row.name = CZNQString(r.name);
    row.value = CZNQString(r.value);
    row.valueCount = 3;
    row.values = CZNQString(r.values);
    frame->GetParamList()->AddParameter(row);
  }
  IZNQParametricStudyFlyout* flyout = frame->GetInputFlyout();
  flyout->ShowPane(true);
  flyout->SetTitle(L"Add parameters");
  flyout->SetBackgroundColor(1);
  if (flyout->AddParamSelector(selector, 0) == 0 && selector) {
    std::uint32_t group = 0, feature = 0, item = 0;
    selector->AddItem(L"Features", 0, group);
    selector->AddItem(L"Heat sink", group, feature);
    for (const wchar_t* name : {L"Fin count", L"Fin thickness", L"Base thickness"}) {
      selector->AddItem(name, feature, item);
      if (name[4] == L't') selector->SetCheck(item, true);
    }
    selector->RequestLayout();
  }
  flyout->AddButton(1, nullptr, L"OK", 1);
  flyout->AddButton(2, nullptr, L"Cancel", 1);
  return {{top}, {}};
}

const bool kStudyPanelFlyoutScenarioRegistered = [] {
  present::AddScenario("study-panel-flyout", StudyPanelFlyoutScene);
  return true;
}();

}  // namespace
