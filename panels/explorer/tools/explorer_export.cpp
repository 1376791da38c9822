// explorer-export: the component explorer over a stand-in model, its table written as a workbook.
//
//   explorer-export [--model heatsink|assembly] [--csv] OUTPUT
//
// Opens the explorer panel's frame over the stand-in core's component-explorer object (no
// screen needed), loads the model's components and writes the table to OUTPUT (a workbook, or
// tab-separated text with --csv), replacing a file there only when the new one is complete.
// Prints the path written. Exit code: 0 written, 1 not written, 2 a bad command line.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include <boost/make_shared.hpp>

#include "panels/explorer/panel/explorer_frame.h"
#include "panels/explorer/panel/standin_explorer_host.h"
#include "platform/base/text.h"
#include "platform/files/atomic_file.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr const char* kUsage =
    "usage: explorer-export [--model heatsink|assembly] [--csv] OUTPUT\n"
    "  Writes the component explorer's table of a stand-in model to OUTPUT (its folder must exist).\n"
    "  --model NAME  the stand-in model: heatsink (default) or assembly\n"
    "  --csv         tab-separated text instead of a workbook\n"
    "  --help        this text\n";

int Usage() {
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string model = "heatsink", output;
  bool csv = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help")) {
      std::cout << kUsage;
      return 0;
    }
    if (!std::strcmp(argv[i], "--model")) {
      if (i + 1 >= argc) return Usage();
      model = argv[++i];
      if (model != "heatsink" && model != "assembly") {
        std::cerr << "explorer-export: --model " << model << ": the model is heatsink or assembly\n";
        return Usage();
      }
    } else if (!std::strcmp(argv[i], "--csv")) {
      csv = true;
    } else if (argv[i][0] != '-' && output.empty()) {
      output = argv[i];
    } else {
      return Usage();
    }
  }
  if (output.empty()) return Usage();
  // Refused before the panel is made, with the reason; nothing is made in its place.
  {
    namespace fs = std::filesystem;
    const fs::path target = fs::absolute(platform::PathFromWide(platform::FromUtf8(output)));
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
      std::cerr << "explorer-export: " << output << " is a folder\n";
      return 1;
    }
    if (!fs::is_directory(target.parent_path(), ec)) {
      std::cerr << "explorer-export: the folder " << target.parent_path().string() << " does not exist\n";
      return 1;
    }
  }
  gdi::EnsureGuiApp();
  AFX_MANAGE_STATE(mfc::AfxGetStaticModuleState());
  HWND parent = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED, 0, 0, 1000, 700, nullptr, nullptr, nullptr, nullptr);
  auto* frame = new component_explorer_panel::CComponentsExplorerFrame;  // deleted with its window
  frame->SetHost(boost::make_shared<component_explorer_panel::StandinExplorerHost>(
      model == "heatsink" ? standin_components::Model::Heatsink : standin_components::Model::Assembly));
  if (!frame->Create(nullptr, nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 1000, 700}, mfc::CWnd::FromHandle(parent),
                     nullptr, 0, nullptr) ||
      !frame->Logic()) {
    std::cerr << "explorer-export: the explorer could not be made\n";
    return 1;
  }
  frame->LoadContent();
  const std::wstring path = platform::FromUtf8(output);
  const bool ok = frame->ExportComponents(path, csv, false);
  frame->DestroyWindow();
  DestroyWindow(parent);
  if (!ok) {
    const std::string why = platform::files::WhyFileCannotBeWritten(output);
    std::cerr << "explorer-export: " << output << " was not written" << (why.empty() ? "" : ": " + why) << "\n";
    return 1;
  }
  std::cout << output << '\n';
  return 0;
}
