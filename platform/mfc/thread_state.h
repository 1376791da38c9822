// Per-thread state of the layer, in one thread-local record so the message path reaches it
// once: the selected module state, the window being created, the message being handled, and
// the last hit of the handle map. Internal to the layer.
#pragma once

#include <array>
#include <cstdint>

#include "platform/winapi/winapi.h"

namespace mfc {
class CWnd;
struct ModuleState;
struct AFX_MSGMAP;
struct AFX_MSGMAP_ENTRY;
}  // namespace mfc

namespace mfc::internal {

struct CurrentMessage {
  CWnd* wnd = nullptr;
  UINT msg = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
};

struct ThreadState {
  ModuleState* module = nullptr;
  CWnd* pending_create = nullptr;
  CurrentMessage* current = nullptr;  ///< the innermost message being handled (on the stack)
  // The last permanent handle-map hit, valid while the map's generation is unchanged.
  HWND last_h = nullptr;
  CWnd* last_w = nullptr;
  std::uint64_t last_gen = 0;
};

// Small and trivial (constant-initialised, no destructor), so reaching it needs no guard.
extern thread_local constinit ThreadState t_state;

}  // namespace mfc::internal
