// The product core's PCB layers tab interface, as the layers tab of the engineering panels uses
// it: the PCB model of a Lintra feature (its layers, their names, thicknesses, materials and
// computed values), the choice provider that names the materials and hands a chosen one to a
// layer, and the two change signals.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

class IZNQGUIProject;

/// A host material item of a layer; empty stands for the model's default of the column's kind.
using PCBLayerItem = boost::shared_ptr<IZNQUnknown>;
using PCBLayerItemGetter = boost::function<PCBLayerItem()>;
using PCBLayerItemSetter = boost::function<void(PCBLayerItem)>;

/// The PCB model (the operations the layers tab uses, in the interface's order). Layers count
/// from 0.
class IZNQUILintra {
 public:
  virtual ~IZNQUILintra() = default;
  /// The model's default materials of kinds 0 to 3.
  virtual void GetLayerDefaults(PCBLayerItem& kind0, PCBLayerItem& kind1, PCBLayerItem& kind2, PCBLayerItem& kind3) = 0;
  /// The kinds of the computed per-layer values; the tab uses only whether there are any.
  virtual znq_shared_array<int> GetLayerValueKinds() = 0;
  /// A layer's computed value in base units; `notAvailable` true when the layer has none.
  virtual double GetLayerValue(const boost::shared_ptr<IZNQGUIProject>& project, int layer, bool& notAvailable) = 0;
  /// The layer's own three materials (each may be empty).
  virtual void GetLayerChoices(int layer, PCBLayerItem& first, PCBLayerItem& second, PCBLayerItem& third) = 0;
  virtual void SetLayerChoices(int layer, const PCBLayerItem& first, const PCBLayerItem& second,
                               const PCBLayerItem& third) = 0;
  /// One thickness per layer, metres; its size is the number of layers.
  virtual znq_shared_array<double> GetLayerThicknesses() = 0;
  virtual void GetLayerName(CZNQString& name, int layer) = 0;
};

/// Names the materials and hands a chosen one to a layer.
class IZNQLayerChoiceProvider {
 public:
  virtual ~IZNQLayerChoiceProvider() = default;
  /// The names of the materials offered for the kind, in list order.
  virtual void GetChoiceNames(znq_shared_array<CZNQString>& names, int kind) = 0;
  /// The display name of a material for the kind; false when it has none. `scratch` is the
  /// provider's own.
  virtual bool GetChoiceName(const PCBLayerItem& material, int kind, int& scratch, CZNQString& name) = 0;
  /// Gives the material at `index` of the kind's names to one layer: read through `getter`,
  /// stored through `setter`.
  virtual void ApplyChoice(IZNQUILintra* model, int index, int kind, const PCBLayerItemGetter& getter,
                           const PCBLayerItemSetter& setter) = 0;
};

class IZNQUIAdvancedPCBLayersTab : public virtual IZNQUnknown {
 public:
  /// The feature's PCB model; not null whenever the host answers this interface.
  virtual IZNQUILintra* GetLintraModel() = 0;
  /// Called on the UI thread whenever the computed per-layer values change.
  virtual boost::signals2::connection ConnectLayerValuesChanged(boost::function<void()> callback) = 0;
  /// The host applies the changed model (after every change of a layer material).
  virtual void CommitLayerChange() = 0;
  /// Called whenever the PCB model changes, the panel's own changes included.
  virtual boost::signals2::connection ConnectLayerChoicesChanged(boost::function<void()> callback) = 0;
  virtual const boost::shared_ptr<IZNQLayerChoiceProvider>& GetLayerChoiceProvider() = 0;
};
