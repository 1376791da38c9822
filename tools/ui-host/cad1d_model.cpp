// ui-host's "cad1d" command.
#include "tools/ui-host/cad1d_model.h"

#include <sstream>

#include "platform/base/text.h"
#include "platform/cadhost/part_view.h"
#include "standin/skeleton/sweep_model.h"

namespace ui_host {

// Reads a sweep-graph file, adds its parts to the host as bodies, then builds one more body for
// display and opens a part view on it. The report is written only after the view exists, so on
// failure it keeps its earlier content.
bool ShowCad1dModel(const std::filesystem::path& file, HWND viewArea, HWND& partView, std::string& report,
                    std::string& error) {
  std::vector<sweep::Graph> parts;
  try {
    parts = sweep::LoadModel(file.string());
  } catch (const sweep::format_error& e) {
    error = e.what();
    return false;
  }
  const std::string name = file.stem().string();
  // The returned references are given up at once; entries may be null.
  for (cadhost::IBody2* body : sweep::AddModelToHost(parts, platform::FromUtf8(name)))
    if (body) body->Release();
  int paths = 0;
  double volume = 0;
  sweep::FlowPaths(parts, paths, volume);
  cadhost::IBody2* view = sweep::AddModelViewBody(parts);
  if (!view) {
    error = "the walls cannot be swept";
    return false;
  }
  partView = cadhost::ShowPartView(viewArea, view, platform::FromUtf8(name));
  // Released before the check, so the failure path drops this reference too.
  view->Release();
  if (!partView) {
    error = "the model cannot be shown";
    return false;
  }
  std::ostringstream out;
  out << "cad1d " << name << ": " << parts.size() << " parts, " << paths << " flow paths, fluid volume " << volume;
  report = out.str();
  return true;
}

}  // namespace ui_host
