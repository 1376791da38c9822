// The CAD host's window states as the stand-in host keeps them (UI thread only).
#include "platform/host/check_geometry.h"

namespace ZNQ_UI {
namespace {
bool& PMWindow() {
  static bool visible = false;
  return visible;
}
bool& LeakWindow() {
  static bool visible = false;
  return visible;
}
bool& CheckGeometryWindow() {
  static bool visible = false;
  return visible;
}
}  // namespace

bool IsAnyPMWindowVisible() { return PMWindow(); }
bool IsLeakTrackingWindowVisible() { return LeakWindow(); }
void SetPMWindowVisible(bool visible) { PMWindow() = visible; }
void SetLeakTrackingWindowVisible(bool visible) { LeakWindow() = visible; }
bool IsCheckGeometryWindowVisible() { return CheckGeometryWindow(); }
void SetCheckGeometryWindowVisible(bool visible) { CheckGeometryWindow() = visible; }
}  // namespace ZNQ_UI
