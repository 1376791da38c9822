// The calculator's main window: a captioned top-level window whose client area is
// the grid (control 1000), with the view attached and the grid's events routed
// to it. The program and the snapshot scenario both make it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "calculator/view/numaro_view.h"
#include "platform/winapi/winapi.h"

namespace numaro {

struct CalculatorWindow {
  HWND frame = nullptr;
  HWND grid_window = nullptr;
  CNumaroView* view = nullptr;  // owned by the window; gone with it
  gridkit::IGridControl* grid = nullptr;  // the grid's interface, held by the window
};

/// Makes the window for `doc` and `units` (both outlive it); a null frame on failure.
/// File dialogs start in `folder` when it is an existing folder; the material dialog
/// reads the database that `database` (the command line's selector) chooses. The recent-file
/// list lives in the user's profile under the `profile` program name.
CalculatorWindow CreateCalculatorWindow(CNumaroDoc& doc, CUnitMain& units, int width = 900, int height = 420,
                                        const std::string& folder = {}, std::int32_t database = 0,
                                        const std::wstring& profile = L"Numaro");

/// Opens a sheet file into the window as the Open command does, without asking (the command
/// line's file); false with the reason when it cannot be read, the window's sheet unchanged.
bool OpenCalculatorFile(const CalculatorWindow& window, const std::filesystem::path& path, std::string* why = nullptr);

/// Shows a help page by its topic name ("hlp_calculator"); the program installs it.
using HelpHandler = std::function<void(const std::string& topic)>;
void SetHelpHandler(HelpHandler handler);
void ShowHelpTopic(const std::string& topic);

/// A sheet with a few solved formulas, as the snapshot shows it.
void FillSampleSheet(CNumaroView& view);

}  // namespace numaro
