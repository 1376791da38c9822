// The heatsink example solved by the stand-in solver, then an equation goal written in the
// equation-goal panel (a goal taken from the project's tree, an operator from the buttons, a user
// parameter), applied to the project, and its value after the solve printed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/results/equation_goals/buttons_panel.h"
#include "panels/results/equation_goals/equation_goal_frame.h"
#include "panels/results/equation_goals/equation_goal_toolbar.h"
#include "panels/results/heatsink_results.h"
#include "platform/base/text.h"
#include "platform/files/work_folder.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/runtime/executor.h"
#include "platform/units/units_converter.h"
#include "standin/equation_goals.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: eqgoal-demo [EXAMPLE]\n"
    "  Solves the heatsink example (EXAMPLE: its folder, default examples/standin/heatsink) with the\n"
    "  stand-in solver in a temporary folder, writes an equation goal in the equation-goal panel,\n"
    "  applies it and prints its value after the solve.\n"
    "  --help  this text\n";

}  // namespace

int main(int argc, char** argv) {
  fs::path example = fs::path(TARNWELL_SOURCE_DIR) / "examples/standin/heatsink";
  bool given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if ((arg.size() > 1 && arg[0] == '-') || given) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    example = arg;
    given = true;
  }
  if (std::error_code ec; !fs::is_directory(example, ec)) {
    std::fprintf(stderr, "eqgoal-demo: the example folder %s does not exist\n", example.string().c_str());
    return 1;
  }
  // A work folder with an owner: removed on every way out, and swept by the next run when a
  // kill left it.
  platform::files::RemoveStaleWorkFolders("eqgoal-demo-");
  std::error_code made;
  const auto workFolder = platform::files::WorkFolder::Make("eqgoal-demo-", {}, &made);
  if (!workFolder) {
    std::fprintf(stderr, "eqgoal-demo: cannot make a work folder in %s: %s\n",
                 platform::files::TemporaryFolder().c_str(), made.message().c_str());
    return 1;
  }
  const fs::path work = workFolder->path();
  std::string error;
  const auto solved = results_panel::SolveHeatsink(example, work, error);
  if (!solved) {
    std::fprintf(stderr, "eqgoal-demo: the heatsink was not solved: %s\n", error.c_str());
    return 1;
  }
  const fs::path document = work / "heatsink" / "standin.json";
  auto store = std::make_shared<standin::EquationGoalStore>();
  auto setup = standin::MakeEquationGoalSetup(document, store, L"", error);
  if (!setup) {
    std::fprintf(stderr, "eqgoal-demo: %s\n", error.c_str());
    return 1;
  }
  // The panel in a site of the host's task pane, as the product opens it.
  equation_goal_panel::RegisterEquationGoalTabrixEntry();
  auto services = host::MakeScriptedServices();
  services.view_service->project = setup->project;
  services.view_service->formatter = znq_units::MakeUnitsConverter();
  auto container = host::MakeRecordingContainer();
  ITabrixCtrl::InitializeData data;
  data.hostObject = setup->hostObject;
  data.viewService = services.view_service;
  boost::shared_ptr<IZNQUnknown> exposed;
  Tabrix::CreateTabrix(u"EquationGoal", u"IDB_RESULTS", container, data, exposed);
  auto control = boost::dynamic_pointer_cast<CTabrixCtrl>(Tabrix::FindTabrix(u"EquationGoal", container));
  auto* frame = control && control->Frame() && !control->Frame()->GetPanels().frames.empty()
                    ? dynamic_cast<equation_goal_panel::CEquationGoalFrame*>(control->Frame()->GetPanels().frames[0])
                    : nullptr;
  if (!frame || !frame->Toolbar()) {
    std::fprintf(stderr, "eqgoal-demo: the equation-goal panel was not made\n");
    return 1;
  }
  // The user's steps: the CPU's temperature from the project's tree, minus, the ambient.
  setup->SelectInProject(setup->Goal(L"Max Temperature (CPU)"));
  frame->Buttons().OnButton(41244);  // "-"
  frame->Editor().InsertText(L"{Ambient (Enclosure)}");
  ::SetWindowTextW(frame->Toolbar()->NameEdit(), L"CPU rise over ambient");
  platform::runtime::Executor::Main().run_pending();
  const std::wstring shown = frame->Editor().GetText();
  frame->OnCommand(equation_goal_panel::kCmdApply);
  platform::runtime::Executor::Main().run_pending();
  if (store->goals.empty()) {
    std::fprintf(stderr, "eqgoal-demo: the project refused the goal %s\n", platform::ToUtf8(shown).c_str());
    return 1;
  }
  const auto& goal = store->goals.front();
  std::map<std::wstring, double> finals;
  for (std::size_t i = 0; i < solved->results.goalNames.size() && i < solved->results.goalValues.size(); ++i)
    if (!solved->results.goalValues[i].empty())
      finals[platform::FromUtf8(solved->results.goalNames[i])] = solved->results.goalValues[i].back();
  const auto value = standin::EvaluateEquationGoal(goal.expression, standin::EquationGoalValues(document, finals), error);
  if (!value) {
    std::fprintf(stderr, "eqgoal-demo: the goal has no value: %s\n", error.c_str());
    return 1;
  }
  const auto units = znq_units::MakeUnitsConverter();
  // The value in the core's base units: a difference of temperatures is no temperature to convert.
  std::printf("equation goal \"%s\" = %s (stored as %s) = %.4g (%s, SI) after the solve\n",
              platform::ToUtf8(goal.name).c_str(), platform::ToUtf8(shown).c_str(),
              platform::ToUtf8(goal.expression).c_str(), *value,
              platform::ToUtf8(units->GetUnitsName(goal.units).str()).c_str());
  return 0;
}
