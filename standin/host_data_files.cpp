#include "standin/host_data_files.h"

#include <map>

#include "fileio/project_settings.h"
#include "platform/base/json_integer.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"

namespace standin {

namespace {

constexpr int kKnownBits = kFeatureParameters | kDimensions | kDesignTable | kGoals | kMaterials |
                           kUnitsOnly | kRadiativeSurfaces | kContactConductances | kResistanceMaterials |
                           kDocumentsWithVariables | kVariables | kUserParameters | kHiddenItems;

// The array under key, or an empty one.
const Json& Arr(const Json& node, const char* key) {
  static const Json empty = Json::array();
  auto it = node.find(key);
  return it != node.end() && it->is_array() ? *it : empty;
}

const Json& Obj(const Json& node, const char* key) {
  static const Json empty = Json::object();
  auto it = node.find(key);
  return it != node.end() && it->is_object() ? *it : empty;
}

std::wstring W(const Json& node, const char* key) {
  auto it = node.find(key);
  if (it == node.end()) return {};
  if (it->is_string()) return platform::FromUtf8(it->get<std::string>());
  return platform::FromUtf8(platform::DumpJson(*it));
}

double D(const Json& node, const char* key) {
  auto it = node.find(key);
  if (it == node.end()) return 0;
  if (it->is_number()) return it->get<double>();
  if (it->is_string()) {
    try {
      return std::stod(it->get<std::string>());
    } catch (...) {
    }
  }
  return 0;
}

int I(const Json& node, const char* key, int dflt = 0) {
  return platform::JsonInteger<int>(node, key, dflt).value_or(dflt);
}

void MaterialTree(const Json& tree, CZNQProjectSettings& node) {
  std::vector<CZNQProjectSettings> groups;
  for (const auto& g : Arr(tree, "groups")) {
    CZNQProjectSettings child;
    child.SetStringValue(L"Path", W(g, "path").c_str());
    MaterialTree(g, child);
    groups.push_back(std::move(child));
  }
  if (!groups.empty()) node.SetChildren(L"Materials", groups);
  std::vector<CZNQProjectSettings> materials;
  for (const auto& m : Arr(tree, "materials")) {
    CZNQProjectSettings child;
    child.SetStringValue(L"Name", W(m, "name").c_str());
    child.SetStringValue(L"UUID", W(m, "uuid").c_str());
    if (m.contains("path")) child.SetStringValue(L"File", W(m, "path").c_str());
    materials.push_back(std::move(child));
  }
  if (!materials.empty()) node.SetChildren(L"Material", materials);
}

void FeatureParameters(const Json& doc, CZNQProjectSettings& root) {
  std::vector<CZNQProjectSettings> types;
  for (const auto& group : Arr(doc, "features")) {
    CZNQProjectSettings t;
    t.SetInt(L"FeatureType", I(group, "type", -1));
    t.SetStringValue(L"FeatureGroupName", W(group, "group").c_str());
    std::vector<CZNQProjectSettings> features;
    for (const auto& item : Arr(group, "items")) {
      CZNQProjectSettings f;
      f.SetStringValue(L"FeatureUUID", W(item, "uuid").c_str());
      f.SetStringValue(L"FeatureNAME", W(item, "name").c_str());
      std::vector<CZNQProjectSettings> params;
      for (const auto& p : Arr(item, "parameters")) {
        CZNQProjectSettings e;
        const int type = I(p, "type");
        e.SetInt(L"IsVisible", I(p, "visible", 3));
        e.SetStringValue(L"Name", W(p, "name").c_str());
        e.SetInt(L"Type", type);
        e.SetStringValue(L"ParameterID", W(p, "id").c_str());
        if (p.value("main", false)) e.SetInt(L"IsMain", 1);
        if (IsMaterialKind(type))
          e.SetStringValue(L"Value", W(p, "value").c_str());
        else
          e.SetDoubleValue(L"Value", D(p, "value"));
        e.SetInt(L"Units", I(p, "kind"));
        e.SetInt(L"ValueType", I(p, "valueType", 2));
        const Json limits = Obj(p, "limits");
        if (limits.contains("greaterEqual"))
          e.SetDoubleValue(L"ValueGreaterEqual", D(limits, "greaterEqual"));
        else if (limits.contains("greater"))
          e.SetDoubleValue(L"ValueGreater", D(limits, "greater"));
        if (limits.contains("lessEqual")) e.SetDoubleValue(L"ValueLessEqual", D(limits, "lessEqual"));
        params.push_back(std::move(e));
      }
      if (!params.empty()) f.SetChildren(L"PS_Parameters", params);
      features.push_back(std::move(f));
    }
    if (!features.empty()) t.SetChildren(L"Features", features);
    types.push_back(std::move(t));
  }
  if (!types.empty()) root.SetChildren(L"FeaturesType", types);
}

void NamedValues(const Json& doc, const char* section, bool selected_only, CZNQProjectSettings& root,
                 const wchar_t* list) {
  std::vector<CZNQProjectSettings> rows;
  for (const auto& d : Arr(doc, section)) {
    if (selected_only && !d.value("selected", false)) continue;
    CZNQProjectSettings e;
    e.SetStringValue(L"Name", W(d, "name").c_str());
    if (d.contains("document")) e.SetStringValue(L"DocumentName", W(d, "document").c_str());
    if (d["value"].is_string())
      e.SetStringValue(L"Value", W(d, "value").c_str());
    else
      e.SetDoubleValue(L"Value", D(d, "value"));
    e.SetInt(L"Units", I(d, "kind"));
    rows.push_back(std::move(e));
  }
  if (!rows.empty()) root.SetChildren(list, rows);
}

void Variables(const Json& doc, CZNQProjectSettings& root) {
  std::vector<std::string> order;
  std::map<std::string, std::vector<CZNQProjectSettings>> by_document;
  for (const auto& v : Arr(doc, "variables")) {
    const std::string d = v.value("document", std::string());
    if (!by_document.count(d)) order.push_back(d);
    CZNQProjectSettings e;
    e.SetStringValue(L"Name", W(v, "name").c_str());
    e.SetDoubleValue(L"Value", D(v, "value"));
    e.SetInt(L"Units", I(v, "kind"));
    by_document[d].push_back(std::move(e));
  }
  std::vector<CZNQProjectSettings> docs;
  for (const auto& d : order) {
    CZNQProjectSettings e;
    e.SetStringValue(L"DocumentName", platform::FromUtf8(d).c_str());
    e.SetChildren(L"Variables", by_document[d]);
    docs.push_back(std::move(e));
  }
  if (!docs.empty()) root.SetChildren(L"Variables", docs);
}

void UserParameters(const Json& doc, CZNQProjectSettings& root) {
  std::vector<CZNQProjectSettings> rows;
  for (const auto& u : Arr(doc, "userParameters")) {
    CZNQProjectSettings e;
    e.SetInt(L"IsVisible", I(u, "visible", 3));
    e.SetStringValue(L"UserParameterName", W(u, "name").c_str());
    e.SetStringValue(L"UserParameterUUID", W(u, "uuid").c_str());
    e.SetInt(L"Type", I(u, "type", 2));
    e.SetDoubleValue(L"Value", D(u, "value"));
    e.SetInt(L"ExcelParameterUnit", I(u, "kind"));
    const Json c = Obj(u, "component");
    e.SetStringValue(L"ComponentName", W(c, "name").c_str());
    e.SetStringValue(L"ComponentUUID", W(c, "uuid").c_str());
    rows.push_back(std::move(e));
  }
  if (!rows.empty()) root.SetChildren(L"UserParameterCollection", rows);
  std::vector<double> domain;
  for (const auto& v : Arr(doc, "computationDomain"))
    if (v.is_number()) domain.push_back(v.get<double>());
  if (!domain.empty()) root.SetDoubleVector(L"ComputationDomain", domain);
}

}  // namespace

std::string Base64(std::string_view bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {abc[v >> 18], abc[(v >> 12) & 63], abc[(v >> 6) & 63], abc[v & 63]};
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += abc[v >> 18];
    out += abc[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string UnitsState(const Json& doc) {
  const Json u = Obj(doc, "units");
  nlohmann::json state;  // sorted keys: equal states are equal bytes
  state["v"] = 1;
  state["s"] = u.value("system", std::string("SI"));
  state["u"] = nlohmann::json::object();
  state["d"] = nlohmann::json::object();
  for (const auto& [k, v] : Obj(u, "display").items()) state["u"][k] = v;
  for (const auto& [k, v] : Obj(u, "digits").items()) state["d"][k] = v;
  return platform::DumpJson(state);
}

bool WriteHostDataFile(const Json& doc, const std::string& configuration, int code,
                       const std::filesystem::path& path) {
  if (code <= 0 || (code & ~kKnownBits) != 0) return false;
  CZNQProjectSettings root;
  root.SetStringValue(L"Units", platform::FromUtf8(Base64(UnitsState(doc))).c_str());
  root.SetStringValue(L"OriginalConfig", platform::FromUtf8(configuration).c_str());
  if (code & kFeatureParameters) FeatureParameters(doc, root);
  if (code & kDimensions) NamedValues(doc, "dimensions", true, root, L"Dimensions");
  if (code & kDesignTable) NamedValues(doc, "designTable", false, root, L"DesignTable");
  if (code & kGoals) {
    std::vector<CZNQProjectSettings> goals;
    for (const auto& g : Arr(doc, "goals")) {
      CZNQProjectSettings e;
      e.SetStringValue(L"UUID", W(g, "uuid").c_str());
      e.SetStringValue(L"Name", W(g, "name").c_str());
      e.SetInt(L"Units", I(g, "kind"));
      goals.push_back(std::move(e));
    }
    if (!goals.empty()) root.SetChildren(L"Goals", goals);
  }
  static const std::pair<int, std::pair<int, const wchar_t*>> sections[] = {
      {kMaterials, {1209, L"Materials"}},
      {kRadiativeSurfaces, {1224, L"RadiativeSurfaces"}},
      {kContactConductances, {1225, L"ContactConductances"}},
      {kResistanceMaterials, {1226, L"ResistanceMaterials"}}};
  for (const auto& [bit, section] : sections) {
    if (!(code & bit)) continue;
    const Json materials = Obj(doc, "materials");
    auto it = materials.find(std::to_string(section.first));
    if (it == materials.end()) continue;
    CZNQProjectSettings top;
    top.SetStringValue(L"Path", W(*it, "path").c_str());
    MaterialTree(*it, top);
    root.SetChildren(section.second, {top});
  }
  if (code & kVariables) Variables(doc, root);
  if (code & kUserParameters) UserParameters(doc, root);
  return root.SaveToFile(platform::WidePath(path));
}

}  // namespace standin
