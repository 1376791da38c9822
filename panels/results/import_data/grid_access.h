// What the import panel's sources share: the grid kit's members by number, and an entry's kind.
#pragma once

#include "controls/flex_grid.h"
#include "platform/flexgrid/members.h"
#include "platform/host/import_data.h"

namespace import_data_panel {

inline constexpr int kOutlineBarSimpleLeaf = 5;

inline long GetMember(FlexGrid::IFlexGrid* grid, DISPID id, long fallback) {
  return gridkit::GetMember(grid ? grid->GetGrid() : nullptr, id, fallback);
}

inline void PutMember(FlexGrid::IFlexGrid* grid, DISPID id, long value) {
  gridkit::PutMember(grid ? grid->GetGrid() : nullptr, id, value);
}

inline int KindOf(const ImportDataEntry& entry) {
  int kind = import_kind::kNone;
  if (entry.item) entry.item->GetKind(kind);
  return kind;
}

}  // namespace import_data_panel
