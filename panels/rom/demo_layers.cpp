// A Lintra feature's PCB model in memory.
#include "panels/rom/demo_layers.h"

#include <boost/make_shared.hpp>

namespace rom_panels {

PCBLayerItem MakeDemoLayerItem(const std::wstring& name) { return boost::make_shared<DemoLayerItem>(name); }

boost::shared_ptr<DemoLintraLayers> DemoLintraLayers::MakeBoard() {
  auto board = boost::make_shared<DemoLintraLayers>();
  const wchar_t* items[3][3] = {{L"FR-4", L"Polyimide", L"Aluminium"},
                                {L"Solid", L"Hatched", L"Traces 40 %"},
                                {L"Prepreg 1080", L"Prepreg 2116", L"Core 0.2 mm"}};
  for (int k = 0; k < 3; ++k)
    for (const wchar_t* n : items[k]) board->offered[k].push_back(MakeDemoLayerItem(n));
  for (int k = 0; k < 3; ++k) board->defaults[static_cast<std::size_t>(k)] = board->offered[k][0];
  board->defaults[3] = MakeDemoLayerItem(L"Tin");
  board->names = {L"Top copper", L"Core", L"Inner copper", L"Bottom copper"};
  board->thicknesses = {35e-6, 1.5e-3, 35e-6, 1.5e-3};
  for (std::size_t r = 0; r < board->names.size(); ++r)
    board->choices.push_back({board->offered[0][r % 3], r == 1 ? PCBLayerItem() : board->offered[1][r % 3],
                              board->offered[2][(r + 1) % 3]});
  board->values = {0.25, 1.5, 0.125, std::nullopt};
  return board;
}

long DemoLintraLayers::QueryInterface(boost::any& request) { return AnswerQuery<IZNQUIAdvancedPCBLayersTab>(request); }

void DemoLintraLayers::CommitLayerChange() {
  ++commits;
  choicesChanged();
}

const boost::shared_ptr<IZNQLayerChoiceProvider>& DemoLintraLayers::GetLayerChoiceProvider() {
  if (!provider_)
    provider_ = boost::shared_ptr<IZNQLayerChoiceProvider>(shared_from_this(), static_cast<IZNQLayerChoiceProvider*>(this));
  return provider_;
}

void DemoLintraLayers::GetLayerDefaults(PCBLayerItem& kind0, PCBLayerItem& kind1, PCBLayerItem& kind2,
                                        PCBLayerItem& kind3) {
  kind0 = defaults[0];
  kind1 = defaults[1];
  kind2 = defaults[2];
  kind3 = defaults[3];
}

znq_shared_array<int> DemoLintraLayers::GetLayerValueKinds() {
  znq_shared_array<int> out;
  for (int k : valueKinds) out.push_back(k);
  return out;
}

double DemoLintraLayers::GetLayerValue(const boost::shared_ptr<IZNQGUIProject>&, int layer, bool& notAvailable) {
  const bool known = layer >= 0 && static_cast<std::size_t>(layer) < values.size() && values[static_cast<std::size_t>(layer)];
  notAvailable = !known;
  return known ? *values[static_cast<std::size_t>(layer)] : 0.0;
}

void DemoLintraLayers::GetLayerChoices(int layer, PCBLayerItem& first, PCBLayerItem& second, PCBLayerItem& third) {
  if (layer < 0 || static_cast<std::size_t>(layer) >= choices.size()) {
    first.reset(), second.reset(), third.reset();
    return;
  }
  const auto& c = choices[static_cast<std::size_t>(layer)];
  first = c[0];
  second = c[1];
  third = c[2];
}

void DemoLintraLayers::SetLayerChoices(int layer, const PCBLayerItem& first, const PCBLayerItem& second,
                                       const PCBLayerItem& third) {
  if (layer < 0 || static_cast<std::size_t>(layer) >= choices.size()) return;
  choices[static_cast<std::size_t>(layer)] = {first, second, third};
}

znq_shared_array<double> DemoLintraLayers::GetLayerThicknesses() {
  znq_shared_array<double> out;
  for (double t : thicknesses) out.push_back(t);
  return out;
}

void DemoLintraLayers::GetLayerName(CZNQString& name, int layer) {
  name = layer >= 0 && static_cast<std::size_t>(layer) < names.size() ? CZNQString(names[static_cast<std::size_t>(layer)])
                                                                       : CZNQString();
}

void DemoLintraLayers::GetChoiceNames(znq_shared_array<CZNQString>& out, int kind) {
  out.clear();
  for (const auto& i : offered[kind]) out.push_back(CZNQString(static_cast<DemoLayerItem&>(*i).name));
}

bool DemoLintraLayers::GetChoiceName(const PCBLayerItem& material, int, int&, CZNQString& name) {
  auto* i = dynamic_cast<DemoLayerItem*>(material.get());
  if (i) name = CZNQString(i->name);
  return i != nullptr;
}

void DemoLintraLayers::ApplyChoice(IZNQUILintra*, int index, int kind, const PCBLayerItemGetter&,
                                   const PCBLayerItemSetter& setter) {
  applied.emplace_back(index, kind);
  const auto& list = offered[kind];
  if (index >= 0 && static_cast<std::size_t>(index) < list.size() && setter) setter(list[static_cast<std::size_t>(index)]);
}

}  // namespace rom_panels
