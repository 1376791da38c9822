// The options dialog's scenarios for ui-snapshot and ui-present: "calculation-options" (the
// dialog over the heatsink example's project: its goals as criteria and default finishing
// conditions), "calculation-options-table" (the table editor with time-averaging intervals),
// "calculation-options-goals", "calculation-options-reset" and "calculation-options-saving" (a
// time-dependent heatsink on the saving page, whose parameter list names the chosen parameters)
// and "calculation-options-solving" (the solving page, whose time step follows an expression
// and whose freezing period is a constant, both in their dependency cells).
#include <fstream>
#include <iterator>
#include <memory>

#include <nlohmann/json.hpp>

#include "options/record/convergence_options.h"
#include "options/stabivo/export.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/core/calculation_control.h"
#include "platform/flexgrid/grid.h"
#include "platform/present/scenarios.h"

namespace {

struct MemoryNotification : platform::core::IZNQNotificationSettings {
  std::wstring address;
  void SetMailAddress(const wchar_t* a) override { address = a ? a : L""; }
  void GetMailAddress(std::wstring& a) override { a = address; }
};

struct MemoryStore : platform::core::IZNQCalculationControlStore {
  std::vector<char> bytes;
  std::shared_ptr<MemoryNotification> mail = std::make_shared<MemoryNotification>();
  bool LoadOptions(std::vector<char>& out) override { return !bytes.empty() && (out = bytes, true); }
  bool SaveOptions(const std::vector<char>& in) override { return bytes = in, true; }
  std::shared_ptr<platform::core::IZNQNotificationSettings> GetNotification() override { return mail; }
};

// A time-dependent analysis: the saving page then lists the parameters to save.
struct TransientAnalysis : platform::core::IZNQAnalysis {
  bool IsTimeDependent() override { return true; }
};

// A project-side value: a constant, or defined by an expression.
struct PresenterDependency : platform::core::IZNQDependency {
  PresenterDependency(double c, std::wstring e) : constant(c), expression(std::move(e)) {}
  double constant;
  std::wstring expression;
  bool UsesDependency() override { return !expression.empty(); }
  double GetConstant() override { return constant; }
  void SetConstant(double v) override { constant = v; }
  std::wstring GetExpression() override { return expression; }
  void SetExpression(const std::wstring& t) override { expression = t; }
  int GetUnit() override { return 22; }
};

// A time-dependent analysis with its time step and freezing period as dependency objects.
struct SolvingAnalysis : platform::core::IZNQAnalysis {
  bool IsTimeDependent() override { return true; }
  std::shared_ptr<platform::core::IZNQDependency> GetDependency(int id) override {
    if (id == 1077) return timeStep;
    if (id == 1138) return freezing;
    return nullptr;
  }
  std::shared_ptr<platform::core::IZNQDependency> timeStep = std::make_shared<PresenterDependency>(0.5, L"{Max Temperature} / 100");
  std::shared_ptr<platform::core::IZNQDependency> freezing = std::make_shared<PresenterDependency>(30, L"");
};

// The names the presenter's project gives the parameters a new project saves.
struct DefaultParameterNames : platform::core::IZNQParameterList {
  std::vector<platform::core::ParameterRecord> Parameters() override {
    static const wchar_t* const names[] = {L"Pressure",     L"Temperature",  L"Velocity", L"Velocity (X)",
                                           L"Velocity (Y)", L"Velocity (Z)", L"Density",  L"Temperature (Solid)"};
    std::vector<platform::core::ParameterRecord> out;
    const auto& ids = stabivo::DefaultSelectedParameterIds();
    for (std::size_t i = 0; i < ids.size() && i < std::size(names); ++i)
      out.push_back({ids[i], names[i], static_cast<int>(i) + 1, false});
    return out;
  }
  bool FindName(const std::wstring& guid, std::wstring& name) override {
    for (const auto& p : Parameters())
      if (p.guid == guid) return name = p.name, true;
    return false;
  }
};

struct PresenterParameters : platform::core::IZNQParameterService {
  void BeginUse(int) override {}
  void EndUse(int) override {}
  long GetParameterDialog(std::shared_ptr<platform::core::IZNQParameterDialog>&) override { return 1; }
  std::shared_ptr<platform::core::IZNQParameterList> BuildParameterList() override {
    return std::make_shared<DefaultParameterNames>();
  }
  void TakeParameterList(const std::shared_ptr<platform::core::IZNQParameterList>&, bool& kept, int& count) override {
    kept = false, count = 0;
  }
};

// The heatsink example's project as the dialog sees it: its goals, steady, not compressible.
struct HeatsinkProject : platform::core::IZNQGUIProject {
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<platform::core::IZNQAnalysis> analysis = std::make_shared<platform::core::IZNQAnalysis>();
  std::shared_ptr<platform::core::IZNQConfiguration> GetConfiguration() override { return nullptr; }
  std::shared_ptr<platform::core::IZNQCalculationSetup> GetSetup() override { return nullptr; }
  std::wstring GetLastError() const override { return {}; }
  std::shared_ptr<platform::core::IZNQPathObject> GetPathObject() override { return nullptr; }
  bool ApplyParameterFile(const std::wstring&, const std::wstring&, int) override { return false; }
  bool WriteDataFile(int, const std::wstring&) override { return false; }
  bool GetModelValue(const std::wstring&, const std::wstring&, double&) override { return false; }
  bool GetDesignTableValue(const std::wstring&, double&) override { return false; }
  std::wstring ScenarioIdentity() const override { return {}; }
  std::shared_ptr<platform::core::IZNQAnalysis> GetAnalysis() override { return analysis; }
  std::shared_ptr<platform::core::IZNQCalculationControlStore> GetCalculationControl() override { return store; }
  std::shared_ptr<platform::core::IZNQParameterService> GetParameterService() override {
    return std::make_shared<PresenterParameters>();
  }
};

std::shared_ptr<HeatsinkProject> Heatsink() {
  auto project = std::make_shared<HeatsinkProject>();
  stabivo::SConvergenceOptions o;
  o.ResetNumerics(false, 3, false, false);
  std::ifstream in(std::string(TARNWELL_SOURCE_DIR) + "/examples/standin/heatsink/standin.json");
  const auto doc =
      platform::ParseJson<nlohmann::json>(std::string(std::istreambuf_iterator<char>(in), {}), false);
  if (doc.is_object() && doc.contains("goals"))
    for (const auto& g : doc["goals"]) {
      stabivo::SGoalNamesInfo row;
      row.checked = true;
      row.valueA = 0.01;
      row.unitKind = g.value("kind", 0);
      o.goals.rows.push_back(row);
      o.goals.names.push_back(CZNQString(platform::FromUtf8(g.value("name", ""))));
      o.goals.ids.push_back(CZNQString(platform::FromUtf8("{" + g.value("uuid", std::string()) + "}")));
    }
  project->store->bytes = stabivo::OptionsToBytes(o);
  return project;
}

present::Scene Open(int which) {
  static DWORD cookie = 0;
  if (!cookie) gridkit::RegisterGridClass(&cookie);  // the grid control's class, as Widgora gives it
  static std::shared_ptr<HeatsinkProject> project;
  project = Heatsink();
  if (which == 4) project->analysis = std::make_shared<TransientAnalysis>();
  if (which == 5) project->analysis = std::make_shared<SolvingAnalysis>();
  present::Scene scene;
  if (HWND h = stabivo::OpenOptionsWindowForPresenter(project, which)) {
    ShowWindow(h, SW_SHOW);
    scene.windows.push_back(h);
  } else {
    scene.notes.push_back("the options window could not be made");
  }
  return scene;
}

const bool kOptionsScenariosAdded = [] {
  present::AddScenario("calculation-options", [] { return Open(0); });
  present::AddScenario("calculation-options-table", [] { return Open(1); });
  present::AddScenario("calculation-options-goals", [] { return Open(2); });
  present::AddScenario("calculation-options-reset", [] { return Open(3); });
  present::AddScenario("calculation-options-saving", [] { return Open(4); });
  present::AddScenario("calculation-options-solving", [] { return Open(5); });
  return true;
}();

}  // namespace
