// ui-host's "cad1d" command: a sweep-graph model of the CAD-to-1D examples loaded into the host.
#pragma once

#include <filesystem>
#include <string>

#include "platform/winapi/winapi.h"

namespace ui_host {

/// Loads the model's parts as wall bodies of the host (a part named after the file) and shows
/// all walls in a part view made in `viewArea`. `report` says how many parts and flow paths
/// there are and their fluid volume; false with `error` when the file is bad or nothing can be
/// shown.
bool ShowCad1dModel(const std::filesystem::path& file, HWND viewArea, HWND& partView, std::string& report,
                    std::string& error);

}  // namespace ui_host
