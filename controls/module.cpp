// Widgora's load and unload: the grid windows' GUI-test hooks are installed when the library
// loads and removed when it unloads.
#include "controls/internal/grid_rot.h"
#include "platform/flexgrid/grid.h"

namespace {
__attribute__((constructor)) void WidgoraLoad() { widgora::InstallGridRotHooks(); }
__attribute__((destructor)) void WidgoraUnload() { gridkit::SetGridWindowHooks(nullptr, nullptr); }
}  // namespace
