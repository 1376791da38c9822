// A grid's properties by member number, for callers that hold the grid's interface but have
// no typed accessor for the property (the grid answers them through IDispatch).
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/flexgrid/grid.h"

namespace gridkit {

/// The property as a number (booleans as 0 or 1); fallback when there is no grid or the
/// grid refuses the member.
inline long GetMember(IGridControl* grid, DISPID id, long fallback = 0) {
  if (!grid) return fallback;
  VARIANT v;
  VariantInit(&v);
  if (FAILED(platform::com::InvokeByDispid(grid, id, DISPATCH_PROPERTYGET, nullptr, 0, &v))) return fallback;
  long value = fallback;
  if (v.vt == VT_I4) value = v.lVal;
  else if (v.vt == VT_I2) value = v.iVal;
  else if (v.vt == VT_BOOL) value = v.boolVal ? 1 : 0;
  VariantClear(&v);
  return value;
}

inline void PutMember(IGridControl* grid, DISPID id, long value) {
  if (!grid) return;
  VARIANT v = platform::com::VariantOfI4(value);
  platform::com::InvokeByDispid(grid, id, DISPATCH_PROPERTYPUT, &v, 1, nullptr);
}

}  // namespace gridkit
