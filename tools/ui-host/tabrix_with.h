// What the host's panel openers share: a private folder for the solved example, and the panel
// host (Tabrix.dll) asked for a panel with the whole record a host passes.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/host/tabrix.h"
#include "platform/host/recording_host.h"

namespace ui_host {

/// A new private folder "<temp>/<prefix>-XXXXXX"; empty, with the error, when none can be made.
std::filesystem::path MakeWorkFolder(const std::string& prefix, std::string& error);

/// Loads Tabrix.dll (kept in `modules`) and asks it for the panel of `record` at `site`; the
/// panel's exposed object goes to `exposed`. False, with the error, when no panel was made.
bool OpenTabrixWith(host::RecordingContainer& container, std::vector<HMODULE>& modules, const std::wstring& site,
                    const ITabrixCtrl::InitializeData& record, boost::shared_ptr<IZNQUnknown>* exposed, HWND& panel,
                    std::string& error);

}  // namespace ui_host
