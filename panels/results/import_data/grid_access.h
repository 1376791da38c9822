// What the import panel's sources share: the grid kit's members by number, and an entry's kind.
#pragma once

#include "controls/flex_grid.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"
#include "platform/host/import_data.h"

namespace import_data_panel {

inline constexpr int kOutlineBarSimpleLeaf = 5;

inline long GetMember(FlexGrid::IFlexGrid* grid, DISPID id, long fallback) {
  gridkit::IGridControl* kit = grid ? grid->GetGrid() : nullptr;
  if (!kit) return fallback;
  VARIANT result;
  VariantInit(&result);
  if (FAILED(platform::com::InvokeByDispid(kit, id, DISPATCH_PROPERTYGET, nullptr, 0, &result))) return fallback;
  const long value = result.vt == VT_BOOL ? (result.boolVal ? 1 : 0) : result.lVal;
  VariantClear(&result);
  return value;
}

inline void PutMember(FlexGrid::IFlexGrid* grid, DISPID id, long value) {
  gridkit::IGridControl* kit = grid ? grid->GetGrid() : nullptr;
  if (!kit) return;
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I4;
  arg.lVal = value;
  platform::com::InvokeByDispid(kit, id, DISPATCH_PROPERTYPUT, &arg, 1, nullptr);
}

inline int KindOf(const ImportDataEntry& entry) {
  int kind = import_kind::kNone;
  if (entry.item) entry.item->GetKind(kind);
  return kind;
}

}  // namespace import_data_panel
