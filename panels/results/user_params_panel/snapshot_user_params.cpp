// The snapshot tool's "user-parameters-panel" scenario: the panel in the stand-in host with
// parameters of three groups, asking about inconsistent units in its flyout column.
#include <boost/make_shared.hpp>

#include "panels/host/tabrix.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/user_params_panel/sample_manager.h"
#include "panels/results/user_params_panel/user_params_frame.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/present/scenarios.h"

namespace user_params_panel {
namespace {

present::Scene UserParamsPanelScene() {
  present::Scene scene;
  static auto manager = boost::shared_ptr<sample::Manager>(new sample::Manager);
  static auto services = host::MakeScriptedServices();
  manager->params.clear();
  auto add = [](const wchar_t* id, const wchar_t* name, double value, const wchar_t* origin) {
    auto p = boost::make_shared<sample::Param>(id, name, value, origin);
    manager->params.push_back(p);
    return p;
  };
  add(L"P-AMB", L"Ambient", 20, L"Enclosure")->derived = true;
  add(L"P-POW", L"Heat power", 10, L"Heatsink");
  auto twice = add(L"P-TWICE", L"Twice the power", 0, L"Heatsink");
  twice->kind = 7;
  twice->expression = L"2 * {P-POW}";
  add(L"P-FAN", L"Fan speed", 3000, L"Fan");
  RegisterUserParamsTabrixEntry();
  auto container = host::MakeRecordingContainer();
  container->LiveWithHostWindow();
  ITabrixCtrl::InitializeData data;
  data.hostObject = manager;
  data.viewService = services.view_service;
  boost::shared_ptr<IZNQUnknown> exposed;
  const std::u16string site = u"Parameters";
  Tabrix::CreateTabrix(site.c_str(), u"IDB_DB_USER_PARAMS", container, data, exposed);
  auto* control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(site.c_str(), container).get());
  if (!control || !control->Frame() || control->Frame()->GetPanels().frames.empty()) {
    scene.notes.push_back("the user-parameters panel was not made");
    return scene;
  }
  // A host window large enough for the whole toolbar, the table and the question beside it.
  MoveWindow(container->HostWindow(), 20, 20, 1200, 520, TRUE);
  {
    RECT c{};
    GetClientRect(container->HostWindow(), &c);
    container->SetTaskPaneWidth(std::min<int>(1000, c.right - 40));
  }
  // OK with a quantity that differs from its derived one: the units question opens.
  if (auto* frame = dynamic_cast<CUserParamsFrame*>(control->Frame()->GetPanels().frames[0])) frame->OnCommand(kCmdOk);
  scene.windows.push_back(container->HostWindow());
  return scene;
}

const bool kUserParamsScenarioAdded = [] {
  present::AddScenario("user-parameters-panel", [] { return UserParamsPanelScene(); });
  return true;
}();

}  // namespace
}  // namespace user_params_panel
