// The engineering database as the calculator reaches it: the database object, which opens
// one of the installed databases by number, its item lists by kind, and each item cast to
// the typed interface of its kind, which answers the item's texts and property values.
// Values are in the database's own units (SI, temperatures in kelvin); tables are texts
// "t1\y1\t2\y2…" of temperatures and values.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/units/units_converter.h"
#include "platform/znq/znq_string.h"
#include "platform/znq/znq_unknown.h"

namespace EDB {

/// Item kinds, by the code an item list is asked for with.
inline constexpr int kind_gas = 0;
inline constexpr int kind_liquid = 1;
inline constexpr int kind_non_newtonian = 2;
inline constexpr int kind_solid = 3;
inline constexpr int kind_radiative = 7;

/// The common data of every item.
class IUIItem {
 public:
  virtual ~IUIItem() = default;
  virtual CZNQString GetName() = 0;
  /// The item's folder path; `level` 0 is the whole path.
  virtual CZNQString GetFolder(int level) = 0;
  /// Unique within the item's list.
  virtual CZNQString GetKey() = 0;
  /// "QJ Defined", "User Defined" or "EXTERNAL DATABASE".
  virtual CZNQString GetSource() = 0;
};

class IUIGas : public IUIItem {
 public:
  virtual double GetAdiabaticIndex() = 0;
  virtual double GetMolarMass() = 0;
  virtual bool IsViscosityTable() = 0;
  virtual double GetViscosity() = 0;
  virtual CZNQString GetViscosityTable() = 0;
  virtual bool IsSpecificHeatTable() = 0;
  virtual double GetSpecificHeat() = 0;
  virtual CZNQString GetSpecificHeatTable() = 0;
  virtual bool IsConductivityTable() = 0;
  virtual double GetConductivity() = 0;
  virtual CZNQString GetConductivityTable() = 0;
};

class IUILiquid : public IUIItem {
 public:
  virtual bool IsViscosityTable() = 0;
  virtual double GetViscosity() = 0;
  virtual CZNQString GetViscosityTable() = 0;
  virtual bool IsSpecificHeatTable() = 0;
  virtual double GetSpecificHeat() = 0;
  virtual CZNQString GetSpecificHeatTable() = 0;
  virtual bool IsConductivityTable() = 0;
  virtual double GetConductivity() = 0;
  virtual CZNQString GetConductivityTable() = 0;
  virtual bool IsDensityTable() = 0;
  virtual double GetDensity() = 0;
  virtual CZNQString GetDensityTable() = 0;
};

class IUINonNewtonian : public IUIItem {
 public:
  virtual bool IsSpecificHeatTable() = 0;
  virtual double GetSpecificHeat() = 0;
  virtual CZNQString GetSpecificHeatTable() = 0;
  virtual bool IsConductivityTable() = 0;
  virtual double GetConductivity() = 0;
  virtual CZNQString GetConductivityTable() = 0;
  virtual bool IsDensityTable() = 0;
  virtual double GetDensity() = 0;
  virtual CZNQString GetDensityTable() = 0;
};

class IUISolid : public IUIItem {
 public:
  virtual bool IsSpecificHeatTable() = 0;
  virtual double GetSpecificHeat() = 0;
  virtual CZNQString GetSpecificHeatTable() = 0;
  virtual bool IsConductivityTable() = 0;
  virtual double GetConductivity() = 0;
  virtual CZNQString GetConductivityTable() = 0;
  virtual double GetDensity() = 0;
};

class IUIRadiative : public IUIItem {
 public:
  virtual double GetEmissivity() = 0;
  virtual CZNQString GetEmissivityTable() = 0;
};

/// An item of a list, of any kind.
class IUIItemObject {
 public:
  virtual ~IUIItemObject() = default;
  /// `target` holds a pointer to an empty handle of one typed interface; the handle is set
  /// when the item is of that interface's kind and left empty otherwise.
  virtual void Cast(boost::any& target) = 0;
};

/// The items of one kind.
class IUIItemList {
 public:
  virtual ~IUIItemList() = default;
  virtual int GetCount() = 0;
  /// The item at a 1-based index; empty outside 1 .. GetCount().
  virtual boost::shared_ptr<IUIItemObject> GetItem(int index) = 0;
  /// The item with that key; empty when there is none.
  virtual boost::shared_ptr<IUIItemObject> FindItem(const wchar_t* key) = 0;
};

class IUIEngineeringDatabase {
 public:
  virtual ~IUIEngineeringDatabase() = default;
  /// Opens the installed database of that number; false when it cannot be read, and then
  /// every list is empty.
  virtual bool Open(int number) = 0;
  /// The list of a kind (codes above); an empty list for any other code.
  virtual boost::shared_ptr<IUIItemList> GetItemList(int kindCode) = 0;
};

/// The unit table: the display unit of each unit kind the project shows values in. It is
/// the component with key `unit_table_key` in the list of kind `kind_units`; that component
/// casts to this interface. Every operation answers 0, or 2 for a kind the table lacks.
inline constexpr int kind_units = 8;
inline constexpr wchar_t unit_table_key[] = L"4063F99900CE11D5BBC40050040086B8";

class IUIUnitDB {
 public:
  virtual ~IUIUnitDB() = default;
  /// The symbol of the kind's display unit, as the units converter spells it.
  virtual long GetDisplayUnit(QJUnitsEnum kind, CZNQString& symbol) = 0;
  virtual long GetKindCount(int& count) = 0;
  /// The digits after the point the kind's values are shown with.
  virtual long GetDigits(QJUnitsEnum kind, int& digits) = 0;
  /// The kind at a 1-based index.
  virtual long GetKindAt(int index, QJUnitsEnum& kind) = 0;
  /// Display value = base value · factor + offset.
  virtual long GetFactor(QJUnitsEnum kind, double& factor) = 0;
  virtual long GetUnitSystem(CZNQString& name) = 0;
  virtual long GetOffset(QJUnitsEnum kind, double& offset) = 0;
  virtual long GetKindName(QJUnitsEnum kind, CZNQString& name) = 0;
  /// Every kind of the table, in its order.
  virtual long GetKinds(std::vector<QJUnitsEnum>& kinds) = 0;
};

/// The five operations of a unit table a units converter is set up with.
struct UnitTableOperations {
  std::function<long(QJUnitsEnum, CZNQString&)> displayUnit;
  std::function<long(QJUnitsEnum, int&)> digits;
  std::function<long(std::vector<QJUnitsEnum>&)> kinds;
  std::function<long(QJUnitsEnum, double&)> factor;
  std::function<long(QJUnitsEnum, double&)> offset;
};

/// Gives every kind of the table its display unit and digits in `converter`. 0 on success;
/// otherwise the first failing code (a missing operation, a unit the converter does not have,
/// or a factor or offset that differs from the converter's for that unit), and the converter
/// is left in its state before the call.
long InitialiseUnitsConverter(IZNQUIUnitsConverterExt& converter, const UnitTableOperations& table);

/// The engineering data of a project: the way to its database object. A project that has
/// engineering data answers a query for this interface.
class IUIEngineeringData : public virtual IZNQUnknown {
 public:
  virtual boost::shared_ptr<IUIEngineeringDatabase> GetDataBase() = 0;
};

/// The stand-in's engineering data: a database object of `DataBaseInstance`.
boost::shared_ptr<IUIEngineeringData> EngineeringDataInstance();

/// A new database object, opened on nothing yet. The stand-in reads database `n` from
/// "database<n>.json" in the folder that TARNWELL_EDB_DIR names, when that file exists;
/// otherwise number 1 is the process-plant database it ships and any other number the
/// general one. Its unit table (list `kind_units`, whatever database is open, and before any
/// is) comes from "units.json" in that folder when it exists, otherwise from the table it
/// ships: the display units of the stand-in project (m, °C, W, K/W).
///   {"system": "SI", "units": [{"kind": 20, "name": "Temperature", "unit": "°C",
///    "digits": 2, "factor": 1, "offset": -273.15}, ...]}
boost::shared_ptr<IUIEngineeringDatabase> DataBaseInstance();

/// A value as the database writes it: a number with or without a unit of `kind` ("300 K",
/// "300K", "26.85 °C", "1.5 kJ/(kg·K)"); a bare number is in the database's own units.
/// False, and `value` untouched, for a text that is no value of that kind.
bool ReadValue(std::wstring_view text, QJUnitsEnum kind, double& value);

}  // namespace EDB
