/*
 * Turns the provider's names into drop-down text and a picked position back into a stored
 * material. The list built for an edit must also be the one given to ApplyCellChoice, since
 * positions have a meaning only against its entries.
 */
#include "panels/rom/layer_choices.h"

#include "panels/rom/grid_access.h"

namespace rom_panels {

LayerChoiceList BuildCellChoiceList(ILayerItemCatalogue& catalogue, const LayerItem& defaultItem, int kind,
                                    const std::wstring& defaultLabel) {
  LayerChoiceList list;
  auto add = [&list](const std::wstring& entry, int index) {
    if (!list.text.empty()) list.text += L"|";
    list.text += entry;
    list.entries.push_back(index);
  };
  CZNQString name;
  int extra = 0;
  if (catalogue.GetChoiceName(defaultItem, kind, extra, name)) add(name.str() + L" " + defaultLabel, -1);
  znq_shared_array<CZNQString> names;
  catalogue.GetChoiceNames(names, kind);
  // With a default and the names "A", "" and "B", entries becomes -1, 0, 2: the empty name gets no
  // line, and picking position 2 still applies provider index 2.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!names[i].empty()) add(names[i].str(), static_cast<int>(i));
  return list;
}

void SetCellChoiceList(gridkit::IGridControl* grid, const LayerChoiceList& list, bool& cancel) {
  if (grid) GridPutText(grid, gridkit::member::kComboList, list.text);
  cancel = false;
}

void ApplyCellChoice(ILayerItemCatalogue& catalogue, IZNQUILintra* model, const LayerChoiceList& list,
                     int chosen, int kind, const LayerItemGetter& getter, const LayerItemSetter& setter,
                     const boost::function<void()>& changed) {
  if (chosen >= 0 && static_cast<std::size_t>(chosen) < list.entries.size()) {
    const int entry = list.entries[static_cast<std::size_t>(chosen)];
    if (entry < 0)
      setter(LayerItem());
    else
      catalogue.ApplyChoice(model, entry, kind, getter, setter);
  }
  if (changed) changed();
}

}  // namespace rom_panels
