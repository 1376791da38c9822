// The named scenarios the snapshot tool and the presenter run: each makes its top-level
// windows and returns them. The registry holds the scenarios of the platform (the grid demo);
// the tools add their own before running one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi/winapi.h"

class QWidget;

namespace present {

/// What a scenario made: its top-level windows (the first is the main one; the others are
/// popups it owns) and notes on what it could not make. A scenario of Qt widgets (one added by
/// AddWidgetScenario) gives its top-level widgets instead of windows.
struct Scene {
  std::vector<HWND> windows;
  std::vector<std::string> notes;  ///< e.g. template controls whose class is not registered
  std::vector<QWidget*> widgets{};  ///< top-level Qt widgets, the first the main one
  /// Drops what a scene of widgets keeps alive; the tool calls it while its application lives.
  std::function<void()> release{};
};

/// The property a scene's window carries when it holds one panel as a task pane does (the study
/// panel's scenes): the window tools size its client for the width a pane is asked to have.
inline constexpr const wchar_t* kPaneSceneProp = L"TarnwellPaneScene";

/// The window that stands as a scene's task pane, whose width a narrow pane is checked at: the
/// stand-in host's task pane, or the scene's window itself when it holds one panel as a pane
/// does; null when the scene has no pane.
HWND ScenePane(HWND main);
/// Gives a scene's task pane `width` pixels, as a person dragging its edge does: the stand-in
/// host's pane, or the client of a window holding one panel as a pane, its panel laid out again
/// for it. False when the scene has no pane.
bool SetScenePaneWidth(HWND main, int width);

/// Adds or replaces a scenario.
void AddScenario(const std::string& name, std::function<Scene()> make);
/// Adds or replaces a scenario whose windows are Qt widgets: the tool makes a QApplication
/// before running it.
void AddWidgetScenario(const std::string& name, std::function<Scene()> make);
/// Whether the scenario of that name shows Qt widgets.
bool IsWidgetScenario(const std::string& name);
/// Makes the scenario's windows; no window when the name is unknown or nothing could be made.
Scene RunScenario(const std::string& name);
/// The known scenario names, sorted.
std::vector<std::string> ScenarioNames();
/// Whether a scenario of that name is known.
bool HasScenario(const std::string& name);
/// Why a scenario made no window, for a tool to print: that the name is unknown (with the known
/// names), else the scene's notes, else that it gave no reason.
std::string NoWindowReason(const std::string& name, const Scene& scene);
/// The usage text of a scenario tool: its own lines, then the known scenarios one a line.
std::string ScenarioUsage(const std::string& usage);
/// Prints "<what> ended with <code>" when a scenario's dialog ends (the presenter's script
/// reads it); the default prints nothing.
void SetEndReporter(void (*report)(int code));
/// Called by scenarios when their dialog ends.
void ReportEnd(int code);

/// Script commands a scene adds for the presenter, for what a script cannot reach through a
/// window (a frame's own tab selection, say): the verb, and what runs it with the rest of the
/// command, false when it cannot.
void AddScriptCommand(const std::string& verb, std::function<bool(const std::string& arg)> run);
/// Runs a scene's command; no value when no scene added the verb.
std::optional<bool> RunScriptCommand(const std::string& verb, const std::string& arg);

/// The grid demo: a filled grid with fixed rows and columns, an outline, check cells, merged
/// headers, colours and a drop-down column, in a captioned window.
Scene GridDemo();

/// The stand-in CAD host with the probe panel module opened in a site of its task pane.
Scene HostProbe();

/// The stand-in CAD host showing a chart in its view area and a thumbnail list with a progress
/// strip in a site of its task pane.
Scene HostViews();

}  // namespace present
