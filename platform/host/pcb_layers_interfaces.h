// The product core's PCB layers tab interface, as the layers tab of the engineering panels uses
// it: the layer table (three items per layer, one of each kind), the item catalogue that names
// the items and stores a chosen one, and the change notification.
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

/// An item of a layer (a material, a copper pattern, ...); empty stands for its kind's default.
using PCBLayerItem = boost::shared_ptr<IZNQUnknown>;
using PCBLayerItemGetter = boost::function<PCBLayerItem()>;
using PCBLayerItemSetter = boost::function<void(const PCBLayerItem&)>;

/// The layer table: rows of layers, each with a name, a thickness text and three items.
class IZNQPCBLayerTable {
 public:
  virtual ~IZNQPCBLayerTable() = default;
  virtual int GetRowCount() = 0;
  virtual CZNQString GetLayerName(int row) = 0;
  virtual CZNQString GetThicknessText(int row) = 0;
  /// The row's items of kinds 0, 1 and 2; false for a row outside the table.
  virtual bool GetRowItems(int row, PCBLayerItem items[3]) = 0;
  virtual bool SetRowItems(int row, const PCBLayerItem items[3]) = 0;
  /// The default items of the three kinds and the table's fourth default (a layer count).
  virtual void GetDefaultItems(PCBLayerItem items[3], int& fourth) = 0;
};

class IZNQPCBItemCatalogue {
 public:
  virtual ~IZNQPCBItemCatalogue() = default;
  /// The names of the items of a kind, in catalogue order.
  virtual znq_shared_array<CZNQString> GetNames(int kind) = 0;
  /// The name of an item of a kind; false when it gives none. `extra` is the catalogue's own.
  virtual bool GetName(const PCBLayerItem& item, int kind, int& extra, CZNQString& name) = 0;
  /// Stores catalogue entry `entry` of the kind through the row's getter and setter.
  virtual void Apply(IZNQPCBLayerTable* table, int entry, int kind, const PCBLayerItemGetter& getter,
                     const PCBLayerItemSetter& setter) = 0;
};

class IZNQUIAdvancedPCBLayersTab : public virtual IZNQUnknown {
 public:
  virtual IZNQPCBLayerTable* GetLayerTable() = 0;
  virtual const boost::shared_ptr<IZNQPCBItemCatalogue>& GetCatalogue() = 0;
  virtual void NotifyChanged() = 0;
};
