// A Lintra feature's PCB model in memory for the layers tab's tests, scenario and demo board:
// layers with names, thicknesses, materials and computed values, a choice provider over named
// materials, and the host's two change signals. A commit fires the choices-changed signal, as the
// host does after applying a changed model.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/host/pcb_layers_interfaces.h"

namespace rom_panels {

/// A named material item.
struct DemoLayerItem : IZNQUnknown {
  explicit DemoLayerItem(std::wstring n) : name(std::move(n)) {}
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  std::wstring name;
};
PCBLayerItem MakeDemoLayerItem(const std::wstring& name);

class DemoLintraLayers : public IZNQUIAdvancedPCBLayersTab,
                         public IZNQUILintra,
                         public IZNQLayerChoiceProvider,
                         public boost::enable_shared_from_this<DemoLintraLayers>,
                         public CZNQAPIBaseClass<DemoLintraLayers> {
 public:
  /// Four layers over three kinds of three named materials, the second layer without its own
  /// material of kind 1; computed values of the layers in watts, none for the last.
  static boost::shared_ptr<DemoLintraLayers> MakeBoard();

  long QueryInterface(boost::any& request) override;
  // IZNQUIAdvancedPCBLayersTab
  IZNQUILintra* GetLintraModel() override { return this; }
  boost::signals2::connection ConnectLayerValuesChanged(boost::function<void()> callback) override {
    return valuesChanged.connect(std::move(callback));
  }
  void CommitLayerChange() override;
  boost::signals2::connection ConnectLayerChoicesChanged(boost::function<void()> callback) override {
    return choicesChanged.connect(std::move(callback));
  }
  const boost::shared_ptr<IZNQLayerChoiceProvider>& GetLayerChoiceProvider() override;
  // IZNQUILintra
  void GetLayerDefaults(PCBLayerItem& kind0, PCBLayerItem& kind1, PCBLayerItem& kind2, PCBLayerItem& kind3) override;
  znq_shared_array<int> GetLayerValueKinds() override;
  double GetLayerValue(const boost::shared_ptr<IZNQGUIProject>& project, int layer, bool& notAvailable) override;
  void GetLayerChoices(int layer, PCBLayerItem& first, PCBLayerItem& second, PCBLayerItem& third) override;
  void SetLayerChoices(int layer, const PCBLayerItem& first, const PCBLayerItem& second,
                       const PCBLayerItem& third) override;
  znq_shared_array<double> GetLayerThicknesses() override;
  void GetLayerName(CZNQString& name, int layer) override;
  // IZNQLayerChoiceProvider
  void GetChoiceNames(znq_shared_array<CZNQString>& names, int kind) override;
  bool GetChoiceName(const PCBLayerItem& material, int kind, int& scratch, CZNQString& name) override;
  void ApplyChoice(IZNQUILintra* model, int index, int kind, const PCBLayerItemGetter& getter,
                   const PCBLayerItemSetter& setter) override;

  std::vector<std::wstring> names;
  std::vector<double> thicknesses;                 ///< metres, one per layer
  std::vector<std::array<PCBLayerItem, 3>> choices;  ///< the layers' own materials
  std::array<PCBLayerItem, 4> defaults{};
  std::map<int, std::vector<PCBLayerItem>> offered;  ///< the provider's materials by kind
  std::vector<int> valueKinds{8};
  std::vector<std::optional<double>> values;  ///< per layer; nothing: not available
  std::vector<std::pair<int, int>> applied;   ///< (index, kind) of every ApplyChoice
  int commits = 0;
  boost::signals2::signal<void()> valuesChanged, choicesChanged;

 private:
  boost::shared_ptr<IZNQLayerChoiceProvider> provider_;
};

}  // namespace rom_panels
