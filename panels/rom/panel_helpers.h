// Helpers most panels share: the re-entrancy guard of a handler's flag, the grid's redraw
// switch with its scoped lock, and the texts of the calculation monitor's codes.
#pragma once

#include <boost/shared_ptr.hpp>

#include "platform/host/host_services.h"

#include <filesystem>

#include <string>
#include <vector>

#include "platform/flexgrid/grid.h"
#include "platform/znq/znq_string.h"

/// Sets a flag for the guard's life, then restores the value it found (so guards nest).
class ScopedValueGuard {
 public:
  ScopedValueGuard(bool& flag, const bool& value) : flag_(&flag), saved_(flag) { flag = value; }
  ~ScopedValueGuard() { *flag_ = saved_; }
  ScopedValueGuard(const ScopedValueGuard&) = delete;
  ScopedValueGuard& operator=(const ScopedValueGuard&) = delete;

 private:
  bool* flag_;
  bool saved_;
};

/// The COM failure of a grid property call: the HRESULT and the grid interface's identity.
class GridComError : public std::runtime_error {
 public:
  explicit GridComError(HRESULT hr);
  HRESULT hr;
};

/// Suspends (Redraw 0) or resumes (Redraw 2 unless it already is 2) drawing of a grid; a null
/// grid does nothing. A failing property call raises GridComError.
void SetGridRedraw(gridkit::IGridControl* grid, bool suspend);

/// Suspends a grid's drawing for the lock's life, holding a reference to it.
class CGridRedrawLock {
 public:
  explicit CGridRedrawLock(gridkit::IGridControl* grid);
  ~CGridRedrawLock();
  CGridRedrawLock(const CGridRedrawLock&) = delete;
  CGridRedrawLock& operator=(const CGridRedrawLock&) = delete;

 private:
  gridkit::IGridControl* grid_;
};

/// The resource number of a monitor code's text; 0 for a code without text.
int SolverLogTextId(int code);
int ExportROMLogTextId(int code);
int MonitorStatusTextId(int status);
int ExportROMStatusTextId(int status);
/// The texts of those numbers (empty for a code without text).
CZNQString GetSolverLogText(int code);
CZNQString GetExportROMLogText(int code);
CZNQString GetMonitorStatusText(int status);
CZNQString GetExportROMStatusText(int status);

/// The export-name rule: not empty, not "." or "..", no control character and none of
/// \ / * : ' ? " < > |. Any other character, also outside ASCII, is allowed.
bool IsValidExportName(const std::wstring& name);

/// Clipboard text as rows of cells: lines end at LF (a CR before it goes too); empty lines are dropped;
/// cells are cut at every TAB (a TAB at the end gives a last, empty cell).
std::vector<std::vector<std::wstring>> CutPastedRows(const std::wstring& text);

/// A new feature's name with its pattern expanded: every numbering token "<n>" becomes the
/// smallest number from 1 that gives a name no feature of the project has (all tokens the same
/// number). A name without a token is returned as it is.
std::wstring ConvertPatternName(const std::wstring& name, const boost::shared_ptr<IZNQGUIProject>& project);

/// Shows a folder in the desktop's file manager: the program the TARNWELL_FILE_MANAGER setting
/// names, else xdg-open, started with the folder as its one argument (no shell between) and
/// not waited for. False when the program cannot be started.
bool OpenInFileManager(const std::filesystem::path& folder);

/// The product's message box over the active window, captioned with the product name: the
/// text is shown as it is (never used as a format). flags: the box's icon and mode.
int ShowProductMessage(const std::wstring& text, unsigned flags = 0x40030);
/// An exclamation box, task-modal (and top-most).
inline constexpr unsigned kBoxExclamation = 0x2030, kBoxExclamationTopmost = 0x42030;

/// The widths of panes that share `width` by `shares` (fractions of it), each at least what it
/// needs: a pane whose share is below its need takes the difference from the panes whose shares
/// are above theirs, in proportion to what they have to spare. When the needs together exceed
/// the width, each pane gets its need's share of the width. The widths add up to `width`.
std::vector<int> ShareWidths(int width, const std::vector<double>& shares, const std::vector<int>& needs);
