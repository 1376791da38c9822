// The CAD-to-1D panel over an example geometry in the stand-in host: the model loaded as host
// walls, the panel made in a parent window, the fluid bodies found, the inlet face at the
// model's first free end picked and the network built, as a person does it in the panel.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "panels/engineering/cad_to_1d/cad_to_1d_panel.h"

namespace cad1d_convert {

struct PanelSession;
struct PanelSessionDeleter {
  void operator()(PanelSession* session) const;
};
using PanelSessionPtr = std::unique_ptr<PanelSession, PanelSessionDeleter>;

/// Null with `error` set when a step fails. The model is taken to lie in `modelFolder`; the
/// logic's texts come from the resource library in `resourceFolder`.
PanelSessionPtr OpenPanelOnModel(const std::filesystem::path& modelFile, HWND parent,
                                 const std::filesystem::path& modelFolder,
                                 const std::filesystem::path& resourceFolder, std::string& error);

engineering::cad_to_1d::CadTo1DPanel& PanelOf(PanelSession& session);

}  // namespace cad1d_convert
