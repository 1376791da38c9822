// The engineering database's stand-in: JSON documents of items, each value a number with or
// without its unit, read once when a database is opened.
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

bool ReadValue(std::wstring_view text, QJUnitsEnum kind, double& value) {
  // A converter whose display units are the base units, so a bare number reads as base.
  static const boost::shared_ptr<IZNQUIUnitsConverterExt> base = [] {
    auto converter = znq_units::MakeUnitsConverter();
    std::vector<CZNQString> symbols;
    for (const QJUnitsEnum k : znq_units::KnownKinds())
      if (converter->GetUnits(k, symbols) == znq_units::result_ok && !symbols.empty() && !symbols[0].empty())
        converter->SetUnit(k, symbols[0].c_str(), -1);
    return converter;
  }();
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

struct Property {
  double constant = 0.0;
  bool table = false;  // the table answers instead of the constant
  CZNQString table_text;
};

struct ItemData {
  int kind = kind_gas;
  CZNQString name, folder, key, source;
  std::map<std::string, Property> properties;

  const Property& Get(const char* name) const {
    static const Property none;
    const auto it = properties.find(name);
    return it == properties.end() ? none : it->second;
  }
};

template <class Interface>
class Item : public Interface {
 public:
  explicit Item(std::shared_ptr<const ItemData> data) : d_(std::move(data)) {}
  CZNQString GetName() override { return d_->name; }
  CZNQString GetFolder(int) override { return d_->folder; }
  CZNQString GetKey() override { return d_->key; }
  CZNQString GetSource() override { return d_->source; }

 protected:
  double Constant(const char* name) const { return d_->Get(name).constant; }
  bool IsTable(const char* name) const { return d_->Get(name).table; }
  CZNQString Table(const char* name) const { return d_->Get(name).table_text; }
  std::shared_ptr<const ItemData> d_;
};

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

class Radiative final : public Item<IUIRadiative> {
 public:
  using Item::Item;
  double GetEmissivity() override { return Constant("emissivity"); }
  CZNQString GetEmissivityTable() override { return Table("emissivity"); }
};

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
      default:
        radiative_ = boost::make_shared<Radiative>(data);
        break;
    }
  }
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

class ItemList final : public IUIItemList {
 public:
  void Add(const std::shared_ptr<const ItemData>& data) {
    items_.push_back(boost::make_shared<ItemObject>(data));
    keys_.push_back(data->key);
  }
  int GetCount() override { return static_cast<int>(items_.size()); }
  boost::shared_ptr<IUIItemObject> GetItem(int index) override {
    if (index < 1 || index > GetCount()) return {};
    return items_[static_cast<std::size_t>(index - 1)];
  }
  boost::shared_ptr<IUIItemObject> FindItem(const wchar_t* key) override {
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
  return znq_units::kind_none;
}

struct Refused {
  std::string why;
};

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
  const nlohmann::json doc = platform::ParseJson<nlohmann::json>(text, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("items") || !doc["items"].is_array())
    throw Refused{"no list of items"};
  static const std::map<std::string, int> kinds = {{"gas", kind_gas},
                                                   {"liquid", kind_liquid},
                                                   {"non_newtonian", kind_non_newtonian},
                                                   {"solid", kind_solid},
                                                   {"radiative", kind_radiative}};
  std::map<int, boost::shared_ptr<ItemList>> lists;
  for (const int kind : {kind_gas, kind_liquid, kind_non_newtonian, kind_solid, kind_radiative})
    lists[kind] = boost::make_shared<ItemList>();
  for (const nlohmann::json& entry : doc["items"]) {
    if (!entry.is_object()) throw Refused{"an item that is no object"};
    auto data = std::make_shared<ItemData>();
    const auto kind = kinds.find(entry.value("kind", std::string()));
    if (kind == kinds.end()) throw Refused{"an item of no known kind"};
    data->kind = kind->second;
    auto text_of = [&](const char* name) {
      return CZNQString(platform::FromUtf8(entry.value(name, std::string())));
    };
    data->name = text_of("name");
    data->folder = text_of("folder");
    data->key = text_of("key");
    data->source = text_of("source");
    for (const auto& [name, value] : entry.items()) {
      if (PropertyKind(name) == znq_units::kind_none) continue;
      Property p;
      if (value.is_object()) {
        p.constant = value.contains("constant") ? Constant(value["constant"], name) : 0.0;
        p.table_text = CZNQString(platform::FromUtf8(value.value("table", std::string())));
        p.table = !p.table_text.empty();
      } else {
        p.constant = Constant(value, name);
      }
      data->properties[name] = std::move(p);
    }
    lists[data->kind]->Add(data);
  }
  return lists;
}

class StandInDatabase final : public IUIEngineeringDatabase {
 public:
  bool Open(int number) override {
    lists_.clear();
    std::string text = number == 1 ? process_plant_database : general_database;
    if (const char* dir = std::getenv("TARNWELL_EDB_DIR"); dir != nullptr && *dir != '\0') {
      const std::filesystem::path file =
          std::filesystem::path(dir) / ("database" + std::to_string(number) + ".json");
      if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        text = bytes.str();
      }
    }
    try {
      lists_ = ReadItems(text);
    } catch (const Refused& r) {
      platform::WriteProductLog(platform::kLogProblem,
                                "engineering database " + std::to_string(number) + " not opened: " + r.why);
      return false;
    }
    return true;
  }
  boost::shared_ptr<IUIItemList> GetItemList(int kindCode) override {
    const auto it = lists_.find(kindCode);
    return it != lists_.end() ? it->second : boost::make_shared<ItemList>();
  }

 private:
  std::map<int, boost::shared_ptr<ItemList>> lists_;
};

}  // namespace

boost::shared_ptr<IUIEngineeringDatabase> DataBaseInstance() { return boost::make_shared<StandInDatabase>(); }

}  // namespace EDB
