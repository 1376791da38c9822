// The engineering database's stand-in: JSON documents of items, each value a number with or
// without its unit, read once when a database is opened.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/product_log.h"
#include "platform/base/text.h"
#include "platform/edb/edb.h"

namespace EDB {

// Parses with one converter that is built on the first call and then kept, so later calls pay only
// for the parse. For the temperature kind, "300" and "26.85 °C" both give 300, because 26.85 +
// 273.15 = 300.
bool ReadValue(std::wstring_view text, QJUnitsEnum kind, double& value) {
  // A converter whose display units are the base units, so a bare number reads as base.
  static const boost::shared_ptr<IZNQUIUnitsConverterExt> base = [] {
    auto converter = znq_units::MakeUnitsConverter();
    std::vector<CZNQString> symbols;
    // The first symbol a kind lists is taken as its base unit. A bare number depends on that: if a
    // list began with another unit, "300" would be read in that unit. Kinds that report no symbols
    // keep whatever unit the new converter gave them.
    for (const QJUnitsEnum k : znq_units::KnownKinds())
      if (converter->GetUnits(k, symbols) == znq_units::result_ok && !symbols.empty() && !symbols[0].empty())
        converter->SetUnit(k, symbols[0].c_str(), -1);
    return converter;
  }();
  // A string_view need not end in a null character, and Parse takes a C string, hence the copy.
  const std::wstring owned(text);
  return base->Parse(owned.c_str(), kind, value) == znq_units::result_ok;
}

namespace {

// The shipped databases: the general one and (number 1) the process-plant one.
constexpr const char* general_database = R"json({"items": [
 {"kind": "gas", "name": "Air", "folder": "Gases", "key": "gas-air", "source": "QJ Defined",
  "adiabatic_index": "1.4", "molar_mass": "28.965 g/mol",
  "viscosity": {"constant": "1.81e-5 Pa·s", "table": "250 K\\1.599e-5\\300 K\\1.846e-5\\400 K\\2.286e-5\\600 K\\3.058e-5"},
  "specific_heat": {"constant": "1005", "table": "250\\1003\\300\\1005\\400\\1013\\600\\1051"},
  "conductivity": {"constant": "0.0257", "table": "250\\0.0223\\300\\0.0263\\400\\0.0338\\600\\0.0469"}},
 {"kind": "gas", "name": "Nitrogen", "folder": "Gases", "key": "gas-n2", "source": "QJ Defined",
  "adiabatic_index": "1.4", "molar_mass": "0.0280134", "viscosity": "1.76e-5", "specific_heat": "1.04 kJ/(kg·K)",
  "conductivity": "0.0259"},
 {"kind": "gas", "name": "Test gas", "folder": "Gases\\Mine", "key": "gas-user", "source": "User Defined",
  "adiabatic_index": "1.3", "molar_mass": "44 g/mol", "viscosity": "1.5e-5",
  "specific_heat": "850", "conductivity": "0.017"},
 {"kind": "liquid", "name": "Water", "folder": "Liquids", "key": "liquid-water", "source": "QJ Defined",
  "viscosity": {"constant": "1.0e-3", "table": "275\\1.652e-3\\300\\0.855e-3\\350\\0.365e-3\\370\\0.289e-3"},
  "specific_heat": "4180",
  "conductivity": {"constant": "0.6", "table": "275\\0.574\\300\\0.613\\350\\0.668"},
  "density": {"constant": "998", "table": "275\\999.9\\300\\996.5\\350\\973.7"}},
 {"kind": "solid", "name": "Steel", "folder": "Solids", "key": "solid-steel", "source": "QJ Defined",
  "specific_heat": "477", "conductivity": {"constant": "14.9", "table": "300\\14.9\\400\\16.6\\600\\19.8"},
  "density": "7900"},
 {"kind": "non_newtonian", "name": "Drilling mud", "folder": "Non-Newtonian", "key": "nn-mud",
  "source": "EXTERNAL DATABASE", "specific_heat": "3300", "conductivity": "0.8", "density": "1.4 g/cm³"},
 {"kind": "radiative", "name": "Oxidised steel", "folder": "Surfaces", "key": "rad-steel", "source": "QJ Defined",
  "emissivity": {"constant": "0.79", "table": "300\\0.79\\800\\0.82"}}
]})json";

// The doubled backslashes are JSON escapes inside a raw string, so a parsed table holds single
// ones: "300\237.0\400\240.0". Constants may carry a unit: the light oil's "30 mPa·s" reads as
// 0.03, which agrees with the 0.03 its table gives at 300.
constexpr const char* process_plant_database = R"json({"items": [
 {"kind": "gas", "name": "Carbon dioxide", "folder": "Gases", "key": "gas-co2", "source": "QJ Defined",
  "adiabatic_index": "1.289", "molar_mass": "44.01 g/mol",
  "viscosity": {"constant": "1.49e-5", "table": "250\\1.26e-5\\300\\1.50e-5\\400\\1.94e-5"},
  "specific_heat": "846", "conductivity": "0.0166"},
 {"kind": "gas", "name": "Helium", "folder": "Gases", "key": "gas-he", "source": "QJ Defined",
  "adiabatic_index": "1.667", "molar_mass": "4.0026 g/mol", "viscosity": "1.99e-5", "specific_heat": "5193",
  "conductivity": "0.1513"},
 {"kind": "liquid", "name": "Light oil", "folder": "Liquids", "key": "liquid-oil", "source": "QJ Defined",
  "viscosity": {"constant": "30 mPa·s", "table": "280\\0.08\\300\\0.03\\350\\0.008"},
  "specific_heat": "1880", "conductivity": "0.145", "density": "870"},
 {"kind": "solid", "name": "Aluminium", "folder": "Solids", "key": "solid-al", "source": "QJ Defined",
  "specific_heat": "897", "conductivity": {"constant": "237", "table": "300\\237.0\\400\\240.0\\600\\231.0"},
  "density": "2700"},
 {"kind": "solid", "name": "Copper", "folder": "Solids", "key": "solid-cu", "source": "QJ Defined",
  "specific_heat": "385", "conductivity": "401", "density": "8960"}
]})json";

// One property of an item in the database's own units. The constant and the table are kept side by
// side, so an item with a table still answers its constant: for Air's viscosity the flag is true
// and the constant is 1.81e-5.
struct Property {
  double constant = 0.0;
  bool table = false;  // the table answers instead of the constant
  // Kept as the document writes it, units included; it is neither split into pairs nor converted.
  // Empty means no table.
  CZNQString table_text;
};

// What one document entry says, for whatever kind of item. ReadItems fills it; after that the
// lists and typed items share it through pointers to const, so it stays unchanged while handles to
// it are out.
struct ItemData {
  int kind = kind_gas;
  CZNQString name, folder, key, source;
  std::map<std::string, Property> properties;

  // Never fails: a property the entry did not give is answered by a shared empty one, so its
  // constant is 0, its table flag false and its text empty. A mistyped name therefore shows up as
  // zeros, not as an error.
  const Property& Get(const char* name) const {
    static const Property none;
    const auto it = properties.find(name);
    return it == properties.end() ? none : it->second;
  }
};

// Implements the part common to the item kinds on top of a given typed interface. The derived
// classes only map each typed getter to a property name, and those names must match the ones
// PropertyKind knows, since ReadItems stores no others.
template <class Interface>
class Item : public Interface {
 public:
  // Shares ownership of the data, so an item a caller still holds stays valid after its database
  // opens another document and drops its lists.
  explicit Item(std::shared_ptr<const ItemData> data) : d_(std::move(data)) {}
  CZNQString GetName() override { return d_->name; }
  // The level is ignored: the whole path is answered for each value of it, for example
  // "Gases\Mine" for the test gas.
  CZNQString GetFolder(int) override { return d_->folder; }
  CZNQString GetKey() override { return d_->key; }
  CZNQString GetSource() override { return d_->source; }

 protected:
  // Inside the item classes this lookup hides the free function of the same name further down,
  // which parses JSON values.
  double Constant(const char* name) const { return d_->Get(name).constant; }
  bool IsTable(const char* name) const { return d_->Get(name).table; }
  CZNQString Table(const char* name) const { return d_->Get(name).table_text; }
  std::shared_ptr<const ItemData> d_;
};

// The only item kind with an adiabatic index and a molar mass. It has no density getter, so a
// density in a gas entry is parsed and stored but cannot be reached through this interface.
class Gas final : public Item<IUIGas> {
 public:
  using Item::Item;
  double GetAdiabaticIndex() override { return Constant("adiabatic_index"); }
  double GetMolarMass() override { return Constant("molar_mass"); }
  bool IsViscosityTable() override { return IsTable("viscosity"); }
  double GetViscosity() override { return Constant("viscosity"); }
  CZNQString GetViscosityTable() override { return Table("viscosity"); }
  bool IsSpecificHeatTable() override { return IsTable("specific_heat"); }
  double GetSpecificHeat() override { return Constant("specific_heat"); }
  CZNQString GetSpecificHeatTable() override { return Table("specific_heat"); }
  bool IsConductivityTable() override { return IsTable("conductivity"); }
  double GetConductivity() override { return Constant("conductivity"); }
  CZNQString GetConductivityTable() override { return Table("conductivity"); }
};

// Viscosity, specific heat, conductivity and density can each be a constant or a table. A caller
// asks the Is…Table getter first to know which of the two answers applies.
class Liquid final : public Item<IUILiquid> {
 public:
  using Item::Item;
  bool IsViscosityTable() override { return IsTable("viscosity"); }
  double GetViscosity() override { return Constant("viscosity"); }
  CZNQString GetViscosityTable() override { return Table("viscosity"); }
  bool IsSpecificHeatTable() override { return IsTable("specific_heat"); }
  double GetSpecificHeat() override { return Constant("specific_heat"); }
  CZNQString GetSpecificHeatTable() override { return Table("specific_heat"); }
  bool IsConductivityTable() override { return IsTable("conductivity"); }
  double GetConductivity() override { return Constant("conductivity"); }
  CZNQString GetConductivityTable() override { return Table("conductivity"); }
  bool IsDensityTable() override { return IsTable("density"); }
  double GetDensity() override { return Constant("density"); }
  CZNQString GetDensityTable() override { return Table("density"); }
};

// Offers no viscosity getter, unlike the liquid; a viscosity given in such an entry is still
// checked when the document is read.
class NonNewtonian final : public Item<IUINonNewtonian> {
 public:
  using Item::Item;
  bool IsSpecificHeatTable() override { return IsTable("specific_heat"); }
  double GetSpecificHeat() override { return Constant("specific_heat"); }
  CZNQString GetSpecificHeatTable() override { return Table("specific_heat"); }
  bool IsConductivityTable() override { return IsTable("conductivity"); }
  double GetConductivity() override { return Constant("conductivity"); }
  CZNQString GetConductivityTable() override { return Table("conductivity"); }
  bool IsDensityTable() override { return IsTable("density"); }
  double GetDensity() override { return Constant("density"); }
  CZNQString GetDensityTable() override { return Table("density"); }
};

// Density is a constant only: the interface has no table getters for it, so a density given as an
// object is seen through its constant alone.
class Solid final : public Item<IUISolid> {
 public:
  using Item::Item;
  bool IsSpecificHeatTable() override { return IsTable("specific_heat"); }
  double GetSpecificHeat() override { return Constant("specific_heat"); }
  CZNQString GetSpecificHeatTable() override { return Table("specific_heat"); }
  bool IsConductivityTable() override { return IsTable("conductivity"); }
  double GetConductivity() override { return Constant("conductivity"); }
  CZNQString GetConductivityTable() override { return Table("conductivity"); }
  double GetDensity() override { return Constant("density"); }
};

// There is no flag getter for the emissivity table; an empty table text is how a caller tells that
// only the constant exists.
class Radiative final : public Item<IUIRadiative> {
 public:
  using Item::Item;
  double GetEmissivity() override { return Constant("emissivity"); }
  CZNQString GetEmissivityTable() override { return Table("emissivity"); }
};

// The untyped list entry. It builds the one typed item that fits the data's kind and leaves the
// other four handles empty, and Cast relies on that to answer "not of this kind".
class ItemObject final : public IUIItemObject {
 public:
  explicit ItemObject(std::shared_ptr<const ItemData> data) : kind_(data->kind) {
    switch (kind_) {
      case kind_gas:
        gas_ = boost::make_shared<Gas>(data);
        break;
      case kind_liquid:
        liquid_ = boost::make_shared<Liquid>(data);
        break;
      case kind_non_newtonian:
        non_newtonian_ = boost::make_shared<NonNewtonian>(data);
        break;
      case kind_solid:
        solid_ = boost::make_shared<Solid>(data);
        break;
      // ReadItems admits just five kinds, so what arrives here is radiative. A kind added there
      // needs its own case, handle and Set call, or it would be served as a radiative item.
      default:
        radiative_ = boost::make_shared<Radiative>(data);
        break;
    }
  }
  // The target holds one pointer type, so at most one of these calls matches and the others do
  // nothing. Asking a gas for a liquid matches the liquid call and copies its empty handle, which
  // also clears whatever the caller's handle held before.
  void Cast(boost::any& target) override {
    Set(target, gas_);
    Set(target, liquid_);
    Set(target, non_newtonian_);
    Set(target, solid_);
    Set(target, radiative_);
  }

 private:
  template <class I>
  static void Set(boost::any& target, const boost::shared_ptr<I>& mine) {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, which lets
    // Cast try the types in turn. The match is exact: the target must hold a pointer to a handle
    // of the interface itself, not of a derived class. A null pointer inside the target is passed
    // over.
    if (auto* handle = boost::any_cast<boost::shared_ptr<I>*>(&target);
        handle != nullptr && *handle != nullptr)
      **handle = mine;
  }
  int kind_;
  boost::shared_ptr<IUIGas> gas_;
  boost::shared_ptr<IUILiquid> liquid_;
  boost::shared_ptr<IUINonNewtonian> non_newtonian_;
  boost::shared_ptr<IUISolid> solid_;
  boost::shared_ptr<IUIRadiative> radiative_;
};

// Items of one kind in document order. The two vectors run in parallel: position i in one belongs
// to position i in the other, so both must grow together.
class ItemList final : public IUIItemList {
 public:
  void Add(const std::shared_ptr<const ItemData>& data) {
    items_.push_back(boost::make_shared<ItemObject>(data));
    keys_.push_back(data->key);
  }
  int GetCount() override { return static_cast<int>(items_.size()); }
  boost::shared_ptr<IUIItemObject> GetItem(int index) override {
    if (index < 1 || index > GetCount()) return {};
    // Callers count from 1 and the vector from 0: with two items, index 1 gives the first, 2 the
    // second, and 0 or 3 an empty handle.
    return items_[static_cast<std::size_t>(index - 1)];
  }
  boost::shared_ptr<IUIItemObject> FindItem(const wchar_t* key) override {
    // The null test sits in the loop condition, so a null key skips the search and gets an empty
    // handle. When two items share a key, the earlier one is found.
    for (std::size_t i = 0; key != nullptr && i < items_.size(); ++i)
      if (keys_[i].str() == key) return items_[i];
    return {};
  }

 private:
  std::vector<boost::shared_ptr<IUIItemObject>> items_;
  std::vector<CZNQString> keys_;
};

// The unit kind of each property's values.
QJUnitsEnum PropertyKind(const std::string& name) {
  if (name == "adiabatic_index") return znq_units::kind_adiabatic_index;
  if (name == "molar_mass") return znq_units::kind_molar_mass;
  if (name == "viscosity") return znq_units::kind_dynamic_viscosity;
  if (name == "specific_heat") return znq_units::kind_specific_heat;
  if (name == "conductivity") return znq_units::kind_thermal_conductivity;
  if (name == "emissivity") return znq_units::kind_emissivity;
  if (name == "density") return znq_units::kind_density;
  // Also serves as the test for "not a property": ReadItems skips keys that end here, such as
  // "name", "folder" or a misspelt property. A new property needs a line above as well as a getter
  // in its item class.
  return znq_units::kind_none;
}

// Thrown while a document is read, to abandon it as a whole. StandInDatabase::Open catches it and
// writes the reason to the product log, so it does not reach the callers of Open.
struct Refused {
  std::string why;
};

// Turns a JSON value into a number in the database's own units. A JSON number is taken as it is; a
// string may carry a unit of the property's kind, so a specific heat of "1.04 kJ/(kg·K)" gives
// 1040. Other JSON types, and strings that do not parse, refuse the document.
double Constant(const nlohmann::json& value, const std::string& property) {
  double out = 0.0;
  if (value.is_number()) return value.get<double>();
  if (!value.is_string() ||
      !ReadValue(platform::FromUtf8(value.get<std::string>()), PropertyKind(property), out))
    throw Refused{"the " + property + " \"" + platform::DumpJson(value) + "\" is no value of its kind"};
  return out;
}

// The items of a document by kind; throws Refused for a document it cannot take.
std::map<int, boost::shared_ptr<ItemList>> ReadItems(const std::string& text) {
  // The root must be an object with an array under "items". An empty array passes and gives five
  // empty lists.
  const nlohmann::json doc = platform::ParseJson<nlohmann::json>(text, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("items") || !doc["items"].is_array())
    throw Refused{"no list of items"};
  static const std::map<std::string, int> kinds = {{"gas", kind_gas},
                                                   {"liquid", kind_liquid},
                                                   {"non_newtonian", kind_non_newtonian},
                                                   {"solid", kind_solid},
                                                   {"radiative", kind_radiative}};
  std::map<int, boost::shared_ptr<ItemList>> lists;
  // Creating the five lists up front gives a kind with no entries an empty list and lets the loop
  // below add to its list without a null check.
  for (const int kind : {kind_gas, kind_liquid, kind_non_newtonian, kind_solid, kind_radiative})
    lists[kind] = boost::make_shared<ItemList>();
  for (const nlohmann::json& entry : doc["items"]) {
    // One bad entry refuses the whole document: the lists are local until the return, so nothing
    // of the entries already read gets out.
    if (!entry.is_object()) throw Refused{"an item that is no object"};
    auto data = std::make_shared<ItemData>();
    const auto kind = kinds.find(entry.value("kind", std::string()));
    if (kind == kinds.end()) throw Refused{"an item of no known kind"};
    data->kind = kind->second;
    // A missing text becomes an empty string and is not refused, so an entry may lack a name or
    // even a key.
    auto text_of = [&](const char* name) {
      return CZNQString(platform::FromUtf8(entry.value(name, std::string())));
    };
    data->name = text_of("name");
    data->folder = text_of("folder");
    data->key = text_of("key");
    data->source = text_of("source");
    // Properties are recognised by name alone, whatever the item's kind. A value that cannot be
    // read therefore refuses the document even where the item's class has no getter for it.
    for (const auto& [name, value] : entry.items()) {
      if (PropertyKind(name) == znq_units::kind_none) continue;
      Property p;
      // The object form may give a constant, a table or both. Without "constant" the constant is
      // 0, and the table flag follows from the text: {"table": "300\\14.9"} yields constant 0 with
      // the flag set.
      if (value.is_object()) {
        p.constant = value.contains("constant") ? Constant(value["constant"], name) : 0.0;
        p.table_text = CZNQString(platform::FromUtf8(value.value("table", std::string())));
        p.table = !p.table_text.empty();
      } else {
        p.constant = Constant(value, name);
      }
      data->properties[name] = std::move(p);
    }
    // Added once it is complete, because the typed item is chosen from the kind at this moment and
    // the list copies the key.
    lists[data->kind]->Add(data);
  }
  return lists;
}

// The shipped unit table: the display units the stand-in project shows its values in.
constexpr const char* shipped_unit_table = R"json({"system": "SI", "units": [
 {"kind": 10, "name": "Length", "unit": "m", "digits": 4, "factor": 1, "offset": 0},
 {"kind": 20, "name": "Temperature", "unit": "°C", "digits": 2, "factor": 1, "offset": -273.15},
 {"kind": 8, "name": "Power", "unit": "W", "digits": 3, "factor": 1, "offset": 0},
 {"kind": 51, "name": "Thermal resistance", "unit": "K/W", "digits": 4, "factor": 1, "offset": 0}]})json";

// The display units as rows in document order. Questions about a kind go through With, which scans
// the rows; positions are 1-based, as in the item lists. The table does not change after
// construction.
class UnitTable final : public IUIUnitDB {
 public:
  // The defaults describe a unit equal to the base unit: display value = base value · 1 + 0.
  struct Row {
    QJUnitsEnum kind = 0;
    CZNQString name, unit;
    int digits = 0;
    double factor = 1.0, offset = 0.0;
  };
  UnitTable(CZNQString system, std::vector<Row> rows) : system_(std::move(system)), rows_(std::move(rows)) {}
  long GetDisplayUnit(QJUnitsEnum kind, CZNQString& symbol) override {
    return With(kind, [&](const Row& r) { symbol = r.unit; });
  }
  long GetKindCount(int& count) override {
    count = static_cast<int>(rows_.size());
    return znq_result::ok;
  }
  long GetDigits(QJUnitsEnum kind, int& digits) override {
    return With(kind, [&](const Row& r) { digits = r.digits; });
  }
  long GetKindAt(int index, QJUnitsEnum& kind) override {
    // Outside the range the caller's variable is left as it was, so the code has to be checked
    // before the kind is used.
    if (index < 1 || index > static_cast<int>(rows_.size())) return znq_result::not_supported;
    kind = rows_[static_cast<std::size_t>(index - 1)].kind;
    return znq_result::ok;
  }
  long GetFactor(QJUnitsEnum kind, double& factor) override {
    return With(kind, [&](const Row& r) { factor = r.factor; });
  }
  long GetUnitSystem(CZNQString& name) override {
    name = system_;
    return znq_result::ok;
  }
  long GetOffset(QJUnitsEnum kind, double& offset) override {
    return With(kind, [&](const Row& r) { offset = r.offset; });
  }
  long GetKindName(QJUnitsEnum kind, CZNQString& name) override {
    return With(kind, [&](const Row& r) { name = r.name; });
  }
  long GetKinds(std::vector<QJUnitsEnum>& kinds) override {
    // Replaces what the caller's vector held. A kind that has two rows is listed twice.
    kinds.clear();
    for (const Row& r : rows_) kinds.push_back(r.kind);
    return znq_result::ok;
  }

 private:
  // Runs the answer on the first row of the kind. Without such a row the answer is not run, so the
  // getter's output keeps its earlier value and only the returned code tells.
  template <class F>
  long With(QJUnitsEnum kind, F&& answer) const {
    for (const Row& r : rows_)
      if (r.kind == kind) {
        answer(r);
        return znq_result::ok;
      }
    return znq_result::not_supported;
  }
  CZNQString system_;
  std::vector<Row> rows_;
};

// Lets the unit table travel through the same list and Cast path as the items. Only a handle of
// IUIUnitDB is set; a target of another type is left untouched.
class UnitTableObject final : public IUIItemObject {
 public:
  explicit UnitTableObject(boost::shared_ptr<IUIUnitDB> table) : table_(std::move(table)) {}
  void Cast(boost::any& target) override {
    if (auto* handle = boost::any_cast<boost::shared_ptr<IUIUnitDB>*>(&target); handle != nullptr && *handle != nullptr)
      **handle = table_;
  }

 private:
  boost::shared_ptr<IUIUnitDB> table_;
};

// A list of one entry, or of none when the table could not be read. In the latter case both
// lookups give an empty handle even for the right index or key.
class UnitTableList final : public IUIItemList {
 public:
  explicit UnitTableList(boost::shared_ptr<IUIItemObject> table) : table_(std::move(table)) {}
  int GetCount() override { return table_ ? 1 : 0; }
  boost::shared_ptr<IUIItemObject> GetItem(int index) override { return index == 1 ? table_ : nullptr; }
  boost::shared_ptr<IUIItemObject> FindItem(const wchar_t* key) override {
    // The view makes this a comparison of the characters, exact and case-sensitive, not of the two
    // pointers.
    return key != nullptr && std::wstring_view(key) == unit_table_key ? table_ : nullptr;
  }

 private:
  boost::shared_ptr<IUIItemObject> table_;
};

// The unit table of "units.json" in the stand-in's folder, or the shipped one; an empty list
// for a document it cannot take.
boost::shared_ptr<IUIItemList> ReadUnitTable() {
  std::string text = shipped_unit_table;
  if (const char* dir = std::getenv("TARNWELL_EDB_DIR"); dir != nullptr && *dir != '\0') {
    const std::filesystem::path file = std::filesystem::path(dir) / "units.json";
    // The shipped text stays in place when the folder is named but has no such file. A file that
    // exists replaces it entirely, even when its content is then refused.
    if (std::filesystem::exists(file)) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      text = bytes.str();
    }
  }
  const nlohmann::json doc = platform::ParseJson<nlohmann::json>(text, false);
  std::vector<UnitTable::Row> rows;
  bool whole = doc.is_object() && doc.contains("units") && doc["units"].is_array();
  // A document of the wrong shape is walked as an empty array, so the loop is skipped and the test
  // after it reports the problem.
  for (const auto& u : whole ? doc["units"] : nlohmann::json::array()) {
    if (!u.is_object() || !u.contains("kind") || !u["kind"].is_number_integer() || !u.contains("unit") ||
        !u["unit"].is_string()) {
      // A row needs an integer kind and a text unit. One row without them rejects the table as a
      // whole, and the rows gathered so far are dropped.
      whole = false;
      break;
    }
    UnitTable::Row r;
    r.kind = u["kind"].get<QJUnitsEnum>();
    r.unit = CZNQString(platform::FromUtf8(u["unit"].get<std::string>()));
    r.name = CZNQString(platform::FromUtf8(u.value("name", std::string())));
    // Optional fields fall back here: 3 digits, factor 1, offset 0. The zero offset matters for a
    // row in °C, which must state -273.15 to pass the comparison in InitialiseUnitsConverter.
    r.digits = u.value("digits", 3);
    r.factor = u.value("factor", 1.0);
    r.offset = u.value("offset", 0.0);
    rows.push_back(std::move(r));
  }
  if (!whole) {
    platform::WriteProductLog(platform::kLogProblem, "the unit table is not read: it is no table of units");
    // Callers get a list they can question, with a count of 0, not a null handle.
    return boost::make_shared<UnitTableList>(nullptr);
  }
  auto table = boost::make_shared<UnitTable>(
      CZNQString(platform::FromUtf8(doc.is_object() ? doc.value("system", std::string()) : std::string())),
      std::move(rows));
  return boost::make_shared<UnitTableList>(boost::make_shared<UnitTableObject>(table));
}

// Holds the item lists of the database opened last and, apart from them, the unit table. Open
// replaces the former and leaves the latter alone.
class StandInDatabase final : public IUIEngineeringDatabase {
 public:
  bool Open(int number) override {
    // Emptied before reading, so a failed Open leaves no items of the previous database behind.
    // Lists a caller already holds live on through their own handles.
    lists_.clear();
    std::string text = number == 1 ? process_plant_database : general_database;
    if (const char* dir = std::getenv("TARNWELL_EDB_DIR"); dir != nullptr && *dir != '\0') {
      const std::filesystem::path file =
          std::filesystem::path(dir) / ("database" + std::to_string(number) + ".json");
      // The file is looked for at each Open, so a changed or added file takes effect the next time
      // its number is opened. It takes precedence over the shipped text for number 1 too.
      if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
      }
    }
    try {
      // The assignment happens only when the whole document was read; if ReadItems throws, the map
      // stays empty.
      lists_ = ReadItems(text);
    } catch (const Refused& r) {
      platform::WriteProductLog(platform::kLogProblem,
                                "engineering database " + std::to_string(number) + " not opened: " + r.why);
      return false;
    }
    return true;
  }
  boost::shared_ptr<IUIItemList> GetItemList(int kindCode) override {
    if (kindCode == kind_units) {
      // Read on the first request and kept for the life of this object, including the empty list
      // of a refused table. A later change to "units.json" is seen only by a new database object.
      if (!units_) units_ = ReadUnitTable();
      return units_;
    }
    const auto it = lists_.find(kindCode);
    // An unknown code, or a request before a successful Open, gets a new empty list, so the result
    // can be used without a null check.
    return it != lists_.end() ? it->second : boost::make_shared<ItemList>();
  }

 private:
  std::map<int, boost::shared_ptr<ItemList>> lists_;
  boost::shared_ptr<IUIItemList> units_;
};

class StandInEngineeringData final : public IUIEngineeringData,
                                     public boost::enable_shared_from_this<StandInEngineeringData>,
                                     public CZNQAPIBaseClass<StandInEngineeringData> {
 public:
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IUIEngineeringData, IZNQUnknown>(request);
  }
  // Each call makes a separate database object, so opening a number on one does not affect
  // another. A caller must keep the handle it opened to read its lists.
  boost::shared_ptr<IUIEngineeringDatabase> GetDataBase() override { return DataBaseInstance(); }
};

}  // namespace

// Creating the object reads nothing; documents are read by Open, and the unit table when it is
// first asked for.
boost::shared_ptr<IUIEngineeringDatabase> DataBaseInstance() { return boost::make_shared<StandInDatabase>(); }

boost::shared_ptr<IUIEngineeringData> EngineeringDataInstance() {
  return boost::make_shared<StandInEngineeringData>();
}

// Works in three stages: check the operations and fetch the kinds, save the converter's state,
// then set and verify kind by kind. The state is taken before the first SetUnit because a failure
// at, say, the third kind must also undo the first two.
long InitialiseUnitsConverter(IZNQUIUnitsConverterExt& converter, const UnitTableOperations& table) {
  // Calling an empty std::function throws, so all five are tested before the first is used.
  if (!table.displayUnit || !table.digits || !table.kinds || !table.factor || !table.offset)
    return znq_units::result_bad_argument;
  std::vector<QJUnitsEnum> kinds;
  if (const long r = table.kinds(kinds); r != znq_result::ok) return r;
  znq_shared_array<unsigned char> before;
  if (const long r = converter.GetState(before); r != znq_result::ok) return r;
  // Each failure past this point returns through here. The two returns above do without it, as no
  // unit has been set by then.
  auto fail = [&](long code) {
    converter.SetState(before);
    return code;
  };
  for (const QJUnitsEnum kind : kinds) {
    CZNQString unit;
    int digits = 0;
    double factor = 1.0, offset = 0.0;
    if (const long r = table.displayUnit(kind, unit); r != znq_result::ok) return fail(r);
    if (const long r = table.digits(kind, digits); r != znq_result::ok) return fail(r);
    if (const long r = table.factor(kind, factor); r != znq_result::ok) return fail(r);
    if (const long r = table.offset(kind, offset); r != znq_result::ok) return fail(r);
    if (const long r = converter.SetUnit(kind, unit.c_str(), digits); r != znq_result::ok) return fail(r);
    // The table and the converter must mean the same unit by the symbol.
    double zero = 0.0, one = 1.0;
    // ToDisplay converts in place, so zero and one become the display values of base 0 and 1. For
    // °C they are -273.15 and -272.15: the first is the offset, and their difference, 1, is the
    // factor.
    bool converted = false;
    if (converter.ToDisplay(kind, zero, converted) != znq_result::ok ||
        converter.ToDisplay(kind, one, converted) != znq_result::ok)
      return fail(znq_units::result_unknown_kind);
    // The tolerance is relative for magnitudes above 1 and absolute below: about 2.7e-7 for an
    // offset of -273.15, and 1e-9 for an offset of 0. An exact comparison would fail on rounding
    // in the subtraction.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); };
    if (!near(zero, offset) || !near(one - zero, factor)) return fail(znq_units::result_unknown_unit);
  }
  return znq_result::ok;
}

}  // namespace EDB
