// The viewer runner: writes the model text as the viewer's data file "rsmresults.dat" in the
// study's work folder (with the added "Cost Function"), starts the viewer program of our own
// installation on it, places its window inside the host window, and ends a viewer that is still
// open when the runner goes away.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace rsm {

/// A window rectangle in screen pixels.
struct WindowRect {
  int left = 0, top = 0, width = 0, height = 0;
};

/// Answers the host window's rectangle, or nothing when there is no host window to place into.
using HostWindow = std::function<std::optional<WindowRect>()>;

/// Result of Run when the paths, the data file or the start of the viewer fail.
inline constexpr int kViewRunnerFailed = 32;

/// Starts and owns one viewer process.
class ViewRunner {
 public:
  /// Asks a viewer that is still running to quit (SIGTERM, so it saves its settings), waits a
  /// bounded time for it, and kills it if it does not end.
  virtual ~ViewRunner() = default;
  /// Writes the data file and starts the viewer: 0 once it runs; 32 when a path does not check
  /// (the program folder must be the runner's installation folder and hold the viewer), the data
  /// file cannot be written or the model text cannot be adopted (no data file is left), or the
  /// viewer cannot be started. A runner runs one viewer at a time: a second Run ends the first.
  virtual int Run(const wchar_t* programFolder, const wchar_t* workFolder, const wchar_t* modelText) = 0;
  /// The process id of the running viewer, 0 when none runs.
  virtual int RunningPid() const = 0;
};

/// A runner whose viewer is placed inside host (an empty function: not placed) and which starts
/// the viewer only from installationFolder (empty: the folder of the running program).
ViewRunner* CreateViewRunner(HostWindow host, const std::wstring& installationFolder = {});

/// The viewer's file name in the installation folder.
inline constexpr wchar_t kViewerProgram[] = L"Plenaro";

/// Inset of the viewer inside the host: (w + h) * 0.5 * 0.05, truncated; the viewer keeps that
/// margin on every side.
WindowRect ViewerPlacement(const WindowRect& host);

/// The folder of the running program.
std::wstring InstallationFolder();

}  // namespace rsm
