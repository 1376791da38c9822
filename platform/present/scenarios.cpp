/*
 * Keeps a table of named scene makers and runs them on request, and finds or resizes the pane of a
 * window that a scene made. Makers are stored as functions, so no window exists until RunScenario
 * calls one. A second set marks which names show Qt widgets, and the two Add functions keep it in
 * step with the table. Script commands have a table of their own, looked up by verb. All of this
 * is process-wide state without locks.
 */
#include "platform/present/scenarios.h"

#include <map>
#include <set>

#include "platform/host/recording_host.h"

namespace present {
namespace {

void (*g_report_end)(int) = nullptr;

// Built on first use, so a scenario can be added even from another file's static initialiser. The
// map's order is what makes ScenarioNames sorted.
std::map<std::string, std::function<Scene()>>& Registry() {
  static std::map<std::string, std::function<Scene()>> s = {{"grid-demo", GridDemo}, {"host-probe", HostProbe}, {"host-views", HostViews}};
  return s;
}

std::set<std::string>& WidgetScenarios() {
  static std::set<std::string> s;
  return s;
}

}  // namespace

HWND ScenePane(HWND main) {
  if (!main) return nullptr;
  if (host::RecordingContainer* host = host::RecordingContainer::OfHostWindow(main)) return host->TaskPane();
  return GetPropW(main, kPaneSceneProp) ? main : nullptr;
}

bool SetScenePaneWidth(HWND main, int width) {
  if (!main) return false;
  if (host::RecordingContainer* host = host::RecordingContainer::OfHostWindow(main)) {
    host->SetTaskPaneWidth(width);
  } else if (GetPropW(main, kPaneSceneProp)) {
    // The window's frame keeps its own width around the client the pane's width asks for.
    RECT frame{}, client{};
    GetWindowRect(main, &frame);
    GetClientRect(main, &client);
    // A window 676 wide with a client of 660 has 16 extra, so a pane width of 300 asks for a
    // window of 316.
    const int extra = (frame.right - frame.left) - client.right;
    SetWindowPos(main, nullptr, 0, 0, width + extra, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    return false;
  }
  platform::winapi::Pump();
  return true;
}

void AddScenario(const std::string& name, std::function<Scene()> make) {
  Registry()[name] = std::move(make);
  // Without this, a plain scenario replacing a widget one would still be reported as a widget
  // scenario.
  WidgetScenarios().erase(name);
}

void AddWidgetScenario(const std::string& name, std::function<Scene()> make) {
  Registry()[name] = std::move(make);
  WidgetScenarios().insert(name);
}

bool IsWidgetScenario(const std::string& name) { return WidgetScenarios().count(name) != 0; }

Scene RunScenario(const std::string& name) {
  auto it = Registry().find(name);
  // The maker runs anew at each call; no scene is cached.
  return it == Registry().end() ? Scene{} : it->second();
}

std::vector<std::string> ScenarioNames() {
  std::vector<std::string> out;
  for (const auto& [name, fn] : Registry()) out.push_back(name);
  return out;
}

bool HasScenario(const std::string& name) { return Registry().count(name) != 0; }

std::string NoWindowReason(const std::string& name, const Scene& scene) {
  std::string why;
  if (!HasScenario(name)) {
    why = "no scenario is named \"" + name + "\"; known:";
    for (const auto& known : ScenarioNames()) why += " " + known;
    return why;
  }
  why = "scenario \"" + name + "\" made no window: ";
  if (scene.notes.empty()) return why + "it gave no reason";
  for (std::size_t i = 0; i < scene.notes.size(); ++i) why += (i ? "; " : "") + scene.notes[i];
  return why;
}

std::string ScenarioUsage(const std::string& usage) {
  std::string out = usage + "\nScenarios:\n";
  for (const auto& name : ScenarioNames()) out += "  " + name + "\n";
  return out;
}

void SetEndReporter(void (*report)(int code)) { g_report_end = report; }
// Does nothing until a reporter is set, or after it is set to null.
void ReportEnd(int code) {
  if (g_report_end) g_report_end(code);
}

namespace {
std::map<std::string, std::function<bool(const std::string&)>>& PresentScriptCommands() {
  static std::map<std::string, std::function<bool(const std::string&)>> s;
  return s;
}
}  // namespace

void AddScriptCommand(const std::string& verb, std::function<bool(const std::string& arg)> run) {
  PresentScriptCommands()[verb] = std::move(run);
}

std::optional<bool> RunScriptCommand(const std::string& verb, const std::string& arg) {
  auto it = PresentScriptCommands().find(verb);
  // No value means an unknown verb, which callers can tell from a command that ran and returned
  // false.
  if (it == PresentScriptCommands().end()) return std::nullopt;
  return it->second(arg);
}

}  // namespace present
