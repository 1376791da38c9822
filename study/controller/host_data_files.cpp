// Host data file readers and their private temporary folder.
#include "study/controller/host_data_files.h"
#include "platform/base/text.h"

#include <stdlib.h>
#include <unistd.h>

#include <cwchar>
#include <map>
#include <sstream>

#include "study/controller/study_settings_file.h"
#include "study/model/base64.h"
#include "study/model/feature.h"
#include "study/model/goal.h"
#include "study/model/group.h"
#include "study/model/material.h"
#include "study/model/material_parameter.h"
#include "study/model/module_strings.h"
#include "study/model/numeric_parameter.h"
#include "study/model/parameter.h"

namespace fs = std::filesystem;

namespace {

constexpr int kUserParametersText = 10025;
// Fixed ID of the root feature that holds the user parameters in ReadHostParameterFile.
constexpr wchar_t kUserParametersKey[] = L"0D959255-D948-4BB0-A09E-47F68ADFA05D";

std::wstring Text(const CZNQProjectSettings& node, const wchar_t* key) {
  std::wstring out;
  node.GetString(key, out);
  return out;
}

// The fallback is placed in v first and GetInt's answer is ignored, so it is what remains when
// nothing is read. Real works the same way.
int Int(const CZNQProjectSettings& node, const wchar_t* key, int fallback) {
  int v = fallback;
  node.GetInt(key, v);
  return v;
}

double Real(const CZNQProjectSettings& node, const wchar_t* key, double fallback) {
  double v = fallback;
  node.GetDouble(key, v);
  return v;
}

std::vector<CZNQProjectSettings> Children(const CZNQProjectSettings& node, const wchar_t* key) {
  std::vector<CZNQProjectSettings> out;
  node.GetChildren(key, out);
  return out;
}

// Tells a stored 0 from a missing key, which Int and Real with a fallback of 0 cannot do. The
// limit handling in ReadHostParameterFile depends on this.
bool Present(const CZNQProjectSettings& node, const wchar_t* key) {
  return node.m_values.count(CZNQString(key)) != 0;
}

// A design-table value: commas as points, the whole text one real number.
std::optional<double> ParseDesignValue(std::wstring text) {
  for (wchar_t& c : text)
    if (c == L',') c = L'.';
  std::wistringstream in(text);
  // The classic locale makes the point the decimal sign whatever the process locale is, matching
  // the replacement above: "2,5" becomes "2.5" and reads as 2.5.
  in.imbue(std::locale::classic());
  double v = 0;
  in >> v;
  // Has to be tested before the peek: reading "12" already reaches the end of the text, and
  // peeking at an ended stream sets the fail flag by itself.
  if (in.fail()) return std::nullopt;
  in.peek();
  // Anything left over refuses the value, so "12 mm" and even "12 " with a trailing space give
  // nothing, while leading spaces are skipped by the read.
  if (!in.eof()) return std::nullopt;
  return v;
}

CZNQString UserParametersName() {
  CZNQString text = LoadModuleString(kUserParametersText);
  if (text.IsEmpty()) text = L"User parameters";
  return text;
}

// Ties a material kind to its section name in the host's file and to the request bit that asks for
// it. ImportMaterialsAndParameters walks this table to decide which sections to read.
struct SectionOf {
  int kind;
  const wchar_t* name;
  int bit;
};
constexpr SectionOf kSections[] = {
    {material_kind::kMaterial, L"Materials", host_request::kMaterials},
    {material_kind::kRadiativeSurface, L"RadiativeSurfaces", host_request::kRadiativeSurfaces},
    {material_kind::kContactConductance, L"ContactConductances", host_request::kContactConductances},
    {material_kind::kResistanceMaterial, L"ResistanceMaterials", host_request::kResistanceMaterials},
};

// The second test is a range, so it depends on the numeric order of the kind constants: a constant
// placed between those two would count as a material as well.
bool IsMaterialKind(int kind) {
  return kind == material_kind::kMaterial ||
         (kind >= material_kind::kRadiativeSurface && kind <= material_kind::kResistanceMaterial);
}

// -1 stands for all kinds. A kind without a case of its own is asked for as plain materials.
int RequestCodeOf(int kind) {
  switch (kind) {
    case -1:
      return host_request::kAllMaterials;
    case material_kind::kRadiativeSurface:
      return host_request::kRadiativeSurfaces;
    case material_kind::kContactConductance:
      return host_request::kContactConductances;
    case material_kind::kResistanceMaterial:
      return host_request::kResistanceMaterials;
    default:
      return host_request::kMaterials;
  }
}

// The depth of a material section's folder nesting, without recursion; stops counting past
// the limit.
int MaterialDepth(const CZNQProjectSettings& node) {
  // The pending list holds pointers into the tree, so the tree must stay unchanged during the
  // walk. The starting node has depth 0: a section with a folder that holds another folder gives
  // 2.
  std::vector<std::pair<const CZNQProjectSettings*, int>> pending{{&node, 0}};
  int deepest = 0;
  while (!pending.empty()) {
    const auto [n, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    // A parent is visited before its children, so the first depth past the limit is exactly
    // kMaxMaterialDepth + 1. Callers can only compare the result with the limit, not take it as
    // the full depth.
    if (deepest > kMaxMaterialDepth) return deepest;
    const auto it = n->m_children.find(CZNQString(L"Materials"));
    if (it == n->m_children.end()) continue;
    for (const CZNQProjectSettings& child : it->second) pending.push_back({&child, depth + 1});
  }
  return deepest;
}

// "Materials" children are folders and become subgroups; "Material" children are the materials
// themselves. The node passed in gets no group of its own: its contents go straight into group.
// The method calls itself once per folder, which is why callers measure MaterialDepth first.
void ReadMaterialLevel(const CZNQProjectSettings& node, const boost::shared_ptr<CMaterialGroup>& group,
                       int kind) {
  for (const CZNQProjectSettings& child : Children(node, L"Materials")) {
    auto sub = boost::make_shared<CMaterialGroup>(CZNQString(Text(child, L"Path").c_str()), group, kind);
    group->AddSubGroup(sub, kind);
    ReadMaterialLevel(child, sub, kind);  // depth checked by the caller
  }
  for (const CZNQProjectSettings& child : Children(node, L"Material"))
    group->AddMaterial(boost::make_shared<CMaterial>(CZNQString(Text(child, L"Name").c_str()),
                                                     CZNQString(Text(child, L"UUID").c_str()), group));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Private temporary folder

CHostDataTempFolder::~CHostDataTempFolder() {
  // An empty path means no folder was ever made, so there is nothing to remove.
  if (m_folder.empty()) return;
  std::error_code ec;
  // Removes the folder with whatever files are still in it. The error_code form reports a failure
  // in ec instead of throwing from a destructor.
  fs::remove_all(m_folder, ec);
}

CTempFileRemover::~CTempFileRemover() {
  std::error_code ec;
  fs::remove(m_path, ec);
}

// Makes the folder on first need and keeps it for later calls. m_folder is set only after success,
// so a failed attempt is tried again next time.
bool CHostDataTempFolder::EnsureFolder(std::wstring& why) {
  if (!m_folder.empty()) return true;
  const char* base = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as not set.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarnwell-study-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern holds
  // the real name afterwards. The folder it makes is open to the current user only.
  if (::mkdtemp(pattern.data()) == nullptr) {
    why = L"cannot make a private temporary folder";
    return false;
  }
  m_folder = pattern;
  return true;
}

std::optional<fs::path> CHostDataTempFolder::MakeFile(const std::wstring& prefix, std::wstring& why) {
  if (!EnsureFolder(why)) return std::nullopt;
  std::string pattern = (m_folder / platform::PathFromWide(prefix)).string() + "XXXXXX";
  // mkstemp creates the file as well as choosing its name, so the name is taken from this moment.
  // Only the path is needed later, so the descriptor is closed and the caller gets an existing,
  // empty file.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    why = L"cannot make a temporary file in " + platform::WidePath(m_folder);
    return std::nullopt;
  }
  ::close(fd);
  return fs::path(pattern);
}

// ---------------------------------------------------------------------------------------------
// Readers

znq_shared_array<unsigned char> CHostDataReader::ReadUnitsState(const CZNQProjectSettings& tree) {
  znq_shared_array<unsigned char> bytes;
  CZNQString text;
  if (!tree.GetString(L"Units", text)) return bytes;
  // A failed decode resets the array, so no partly decoded bytes get out. Callers see an empty
  // array for both a missing and an unreadable state.
  if (!DecodeBase64(text, bytes)) bytes = znq_shared_array<unsigned char>();
  return bytes;
}

bool CHostDataReader::Load(const fs::path& file, CZNQProjectSettings& tree) {
  m_error.clear();
  return ReadSettingsTreeFile(tree, file, m_error);
}

// The readers call this before they build any CNumber with the context's converter. Without a
// state or without a handler the units stay as they are.
void CHostDataReader::ApplyUnits(const CZNQProjectSettings& tree) {
  const auto state = ReadUnitsState(tree);
  if (!state.empty() && m_context.applyUnitsState) m_context.applyUnitsState(state);
}

void CHostDataReader::ReadOriginalConfig(const CZNQProjectSettings& tree) {
  CZNQString config;
  // A file without this key leaves the configuration from an earlier read in place.
  if (tree.GetString(L"OriginalConfig", config)) m_context.originalConfig = config;
}

// Shared by the variable and dimension readers. Each row gives one parameter without limits,
// appended to out; a missing unit or value is read as 0.
void CHostDataReader::ReadRealRows(const std::vector<CZNQProjectSettings>& rows, int groupType,
                                   const boost::shared_ptr<CFeature>& feature,
                                   std::vector<boost::shared_ptr<CParameter>>& out) {
  (void)groupType;
  const int variation = GetDefaultVariationKind(m_context.mode);
  for (const CZNQProjectSettings& row : rows) {
    CParameterDefinition def;
    def.Feature = feature;
    def.Parent = feature;
    def.Type = -1;
    def.Name = Text(row, L"Name").c_str();
    const CNumber number(Int(row, L"Units", 0), m_context.converter);
    out.push_back(CNumericParameter::Create(def, number, CNumericParameter::Limits{}, Real(row, L"Value", 0),
                                            variation));
  }
}

bool CHostDataReader::ReadHostVariables(const fs::path& file,
                                        std::vector<boost::shared_ptr<CParameter>>& out) {
  CZNQProjectSettings tree;
  // Loading comes first, so a file that cannot be read leaves both out and the context untouched.
  if (!Load(file, tree)) return false;
  ReadOriginalConfig(tree);
  ApplyUnits(tree);
  const auto group = CGroup::Create(GROUP_MODEL_VALUES, 0, CZNQString());
  for (const CZNQProjectSettings& document : Children(tree, L"Variables")) {
    const CZNQString name = Text(document, L"DocumentName").c_str();
    // Each document gets its own feature, with the document name serving as both ID and name.
    ReadRealRows(Children(document, L"Variables"), 1, CFeature::Create(group, name, name), out);
  }
  return true;
}

bool CHostDataReader::ReadHostDimensions(const fs::path& file,
                                         std::vector<boost::shared_ptr<CParameter>>& out) {
  CZNQProjectSettings tree;
  if (!Load(file, tree)) return false;
  ReadOriginalConfig(tree);
  ApplyUnits(tree);
  const auto group = CGroup::Create(GROUP_MODEL_VALUES, 0, CZNQString());
  // Dimensions are not split by document; they all share one unnamed feature.
  ReadRealRows(Children(tree, L"Dimensions"), 1, CFeature::Create(group, CZNQString(), CZNQString()), out);
  return true;
}

bool CHostDataReader::ReadHostDesignTable(const fs::path& file,
                                          std::vector<boost::shared_ptr<CParameter>>& out) {
  CZNQProjectSettings tree;
  if (!Load(file, tree)) return false;
  ApplyUnits(tree);
  const auto group = CGroup::Create(GROUP_DESIGN_TABLE, 0, CZNQString());
  const auto feature = CFeature::Create(group, CZNQString(), CZNQString());
  const auto rows = Children(tree, L"DesignTable");
  out.reserve(out.size() + rows.size());
  const int variation = GetDefaultVariationKind(m_context.mode);
  for (const CZNQProjectSettings& row : rows) {
    const auto value = ParseDesignValue(Text(row, L"Value"));
    // A row whose value is not a number is skipped without failing the read: "2,5" becomes a
    // parameter of 2.5, "Steel" gives none. The reserve above is therefore an upper bound.
    if (!value) continue;
    CParameterDefinition def;
    def.Feature = feature;
    def.Parent = feature;
    def.Type = -1;
    def.Name = Text(row, L"Name").c_str();
    const CNumber number(Int(row, L"Units", 0), m_context.converter);
    out.push_back(CNumericParameter::Create(def, number, CNumericParameter::Limits{}, *value, variation));
  }
  return true;
}

bool CHostDataReader::ReadHostGoals(const fs::path& file, std::vector<boost::shared_ptr<CGoal>>& out) {
  CZNQProjectSettings tree;
  if (!Load(file, tree)) return false;
  ApplyUnits(tree);
  const auto rows = Children(tree, L"Goals");
  out.reserve(out.size() + rows.size());
  for (const CZNQProjectSettings& row : rows) {
    const int kind = Int(row, L"Units", 0);
    const std::wstring uuid = Text(row, L"UUID"), name = Text(row, L"Name");
    out.push_back(CGoal::Create(CNumber(kind, m_context.converter), uuid.c_str(), name.c_str()));
    // In calibration mode a goal of unit kind 20 passes its name on. With several such goals the
    // handler is called for each in file order.
    if (m_context.mode == modeCalibration && kind == 20 && m_context.setMeasuredGoalName)
      m_context.setMeasuredGoalName(CZNQString(name.c_str()));
  }
  return true;
}

bool CHostDataReader::ReadComputationDomain(const fs::path& file) {
  CZNQProjectSettings tree;
  if (!Load(file, tree)) return false;
  std::vector<double> values;
  if (!tree.GetDoubleVector(L"ComputationDomain", values)) return false;
  auto& domain = m_context.computationDomain;
  // Writes in place only when the size matches and nobody else holds the array. Otherwise a new
  // array is made, so other holders keep the values they had.
  if (domain.size() == values.size() && !domain.is_shared()) {
    for (std::size_t i = 0; i < values.size(); ++i) domain[i] = values[i];
  } else {
    domain = znq_shared_array<double>(values);
  }
  return true;
}

// Reads user parameters first, then the features grouped by type. Parameters are gathered in local
// lists and reach out and mains only at the end, but the context is changed along the way: units,
// calibration parameter and, when needed, the material database.
bool CHostDataReader::ReadHostParameterFile(const fs::path& file,
                                            std::vector<boost::shared_ptr<CParameter>>& out,
                                            std::set<boost::shared_ptr<CParameter>>& mains) {
  CZNQProjectSettings tree;
  if (!Load(file, tree)) return false;
  ApplyUnits(tree);
  const int variation = GetDefaultVariationKind(m_context.mode);
  std::vector<boost::shared_ptr<CParameter>> made;

  // User parameters, grouped by the component they belong to.
  const auto users = Children(tree, L"UserParameterCollection");
  if (!users.empty()) {
    const CZNQString groupName = UserParametersName();
    const auto group = CGroup::Create(GROUP_FEATURES, 175, groupName);
    const auto root = CFeature::Create(group, CZNQString(kUserParametersKey), groupName);
    std::map<std::wstring, boost::shared_ptr<CFeature>> components;
    for (const CZNQProjectSettings& entry : users) {
      // Only the bit of value 2 counts: 3 and 2 are kept, 1 is skipped, and so is an entry without
      // the key, which reads as 0.
      if ((Int(entry, L"IsVisible", 0) & 2) == 0) continue;
      const int type = Int(entry, L"Type", -1);
      // Keeps the cast to CNumericParameter::Type below within 0 to 2; a missing type reads as -1
      // and is skipped.
      if (type < 0 || type > 2) continue;
      CParameterDefinition def;
      // The feature is the root for every user parameter; only Parent changes when the entry
      // belongs to a component.
      def.Feature = root;
      def.Type = 0;
      def.Name = Text(entry, L"UserParameterName").c_str();
      def.ID = Text(entry, L"UserParameterUUID").c_str();
      const std::wstring component = Text(entry, L"ComponentUUID");
      if (component.empty()) {
        def.Parent = root;
      } else {
        // The lookup inserts a null pointer for a new component, which is then filled. Later
        // entries with the same UUID share that feature, so its name comes from the first one.
        auto& feature = components[component];
        if (!feature)
          feature = CFeature::Create(group, component.c_str(), Text(entry, L"ComponentName").c_str());
        def.Parent = feature;
      }
      CNumericParameter::Limits limits;
      limits.valueKind = static_cast<CNumericParameter::Type>(type);
      const CNumber number(Int(entry, L"ExcelParameterUnit", 0), m_context.converter);
      made.push_back(CNumericParameter::Create(def, number, limits, Real(entry, L"Value", 0), variation));
    }
  }

  // Clears the parameter kept from an earlier read, so a file without one does not leave the old
  // one in force.
  if (m_context.setCalibrationParameter) m_context.setCalibrationParameter({});

  std::vector<boost::shared_ptr<CParameter>> mainMade;
  for (const CZNQProjectSettings& type : Children(tree, L"FeaturesType")) {
    const auto group = CGroup::Create(GROUP_FEATURES, Int(type, L"FeatureType", -1),
                                      Text(type, L"FeatureGroupName").c_str());
    for (const CZNQProjectSettings& featureNode : Children(type, L"Features")) {
      const auto feature = CFeature::Create(group, Text(featureNode, L"FeatureUUID").c_str(),
                                            Text(featureNode, L"FeatureNAME").c_str());
      for (const CZNQProjectSettings& entry : Children(featureNode, L"PS_Parameters")) {
        if ((Int(entry, L"IsVisible", 0) & 2) == 0) continue;
        CParameterDefinition def;
        def.Feature = feature;
        def.Parent = feature;
        def.Name = Text(entry, L"Name").c_str();
        def.Type = Int(entry, L"Type", 0);
        def.ID = Text(entry, L"ParameterID").c_str();
        int mainFlag = 0;
        // The mark is GetInt's answer; the number stored in mainFlag is not looked at.
        const bool isMain = entry.GetInt(L"IsMain", mainFlag);
        boost::shared_ptr<CParameter> parameter;
        if (IsMaterialKind(def.Type)) {
          // For a material entry, Value holds the UUID of the chosen material instead of a number.
          const CZNQString uuid = Text(entry, L"Value").c_str();
          boost::shared_ptr<CMaterial> material;
          if (m_context.materials) material = m_context.materials->FindMaterial(uuid, def.Type);
          if (!material) {
            auto database = m_context.materials;
            // Materials are fetched from the host only when the first lookup finds nothing. The
            // result is not checked here, because the second lookup shows whether the material
            // arrived; if not, the entry is skipped and the read goes on.
            ImportMaterialsAndParameters(database, def.Type);
            // Stored back before the second lookup, since the import may just have created the
            // root group.
            m_context.materials = database;
            if (m_context.materials) material = m_context.materials->FindMaterial(uuid, def.Type);
          }
          if (!material) continue;
          parameter = CMaterialParameter::Create(def, material, m_context.materials);
        } else {
          CNumericParameter::Limits limits;
          // Without a ValueType the parameter is taken as real. 0 gives a boolean, which gets no
          // limits, and 1 an integer.
          const int valueType = Int(entry, L"ValueType", 2);
          if (valueType == 0) {
            limits.valueKind = CNumericParameter::BOOLEAN;
          } else {
            limits.valueKind = valueType == 1 ? CNumericParameter::INTEGER : CNumericParameter::REAL;
            // The key's presence decides, so a limit of 0 is a real limit: ValueGreaterEqual = 0
            // gives an inclusive lower bound at 0. When both lower keys are present, the inclusive
            // one wins.
            if (Present(entry, L"ValueGreaterEqual")) {
              limits.lowerBound = CNumericParameter::INCLUSIVE;
              limits.lowerLimit = Real(entry, L"ValueGreaterEqual", 0);
            } else if (Present(entry, L"ValueGreater")) {
              limits.lowerBound = CNumericParameter::EXCLUSIVE;
              limits.lowerLimit = Real(entry, L"ValueGreater", 0);
            }
            if (Present(entry, L"ValueLessEqual")) {
              limits.upperBound = CNumericParameter::INCLUSIVE;
              limits.upperLimit = Real(entry, L"ValueLessEqual", 0);
            }
          }
          const double value = Real(entry, L"Value", 0);
          const CNumber number(Int(entry, L"Units", 0), m_context.converter);
          parameter = CNumericParameter::Create(def, number, limits, value, variation);
          // Runs for each parameter of this type, so with several in the file the handler receives
          // the last one last.
          if (def.Type == 504 && m_context.setCalibrationParameter)
            m_context.setCalibrationParameter(parameter);
          if (def.Type == 400 && m_context.setKind400Value) m_context.setKind400Value(value);
        }
        made.push_back(parameter);
        if (isMain) mainMade.push_back(parameter);
      }
    }
  }
  out.insert(out.end(), made.begin(), made.end());
  // Main parameters are in out too; both containers share the same objects.
  mains.insert(mainMade.begin(), mainMade.end());
  return true;
}

bool CHostDataReader::ReadMaterialTree(const CZNQProjectSettings& node,
                                       const boost::shared_ptr<CMaterialGroup>& group, int kind) {
  // The depth is checked before anything is added, so a refused tree leaves the group as it was
  // and the recursion stays bounded.
  if (!group || MaterialDepth(node) > kMaxMaterialDepth) return false;
  ReadMaterialLevel(node, group, kind);
  return true;
}

// Fills database with one kind of material, or with all kinds for -1. It asks the host for a file,
// reads it, checks it and only then adds the contents. A null database is replaced by a new root
// at once, and the caller keeps that root even if a later step fails.
bool CHostDataReader::ImportMaterialsAndParameters(boost::shared_ptr<CMaterialGroup>& database, int kind) {
  m_error.clear();
  if (!database)
    database = boost::make_shared<CMaterialGroup>(CZNQString(), boost::weak_ptr<CMaterialGroup>(), kind);
  // A kind that is already there is not asked for again, which keeps repeated calls from
  // ReadHostParameterFile from adding it twice. A request for all kinds skips this test.
  if (kind != -1) {
    // The root holds this kind's materials in its folders or directly.
    if (!database->GetSubGroups(kind).empty() ||
        (database->GetKind() == kind && !database->GetMaterials().empty()))
      return true;
  }
  const auto file = m_temp.MakeFile(L"PSIN", m_error);
  if (!file) return false;
  // Declared as soon as the file exists, so it is deleted on every way out below.
  const CTempFileRemover cleanup(*file);
  const int code = RequestCodeOf(kind);
  // A context without a request handler is treated like a host that refused.
  if (!m_context.requestHostDataFile || !m_context.requestHostDataFile(code, *file)) {
    m_error = L"the host did not write the material file (request " + std::to_wstring(code) + L")";
    return false;
  }
  CZNQProjectSettings tree;
  if (!ReadSettingsTreeFile(tree, *file, m_error)) return false;
  // Check every section before adding anything, so a refused file adds nothing.
  std::vector<std::pair<const SectionOf*, CZNQProjectSettings>> sections;
  for (const SectionOf& section : kSections) {
    // The request code is a set of bits, and a section whose bit was not requested is passed over
    // even if the file contains it.
    if ((code & section.bit) == 0) continue;
    CZNQProjectSettings first;
    // Takes the first section of that name; a missing one is no error and simply adds nothing.
    if (!tree.GetChild(section.name, first, 0)) continue;
    if (MaterialDepth(first) > kMaxMaterialDepth) {
      m_error = L"the material folders of section " + std::wstring(section.name) + L" nest too deep";
      return false;
    }
    // The pointer refers to an entry of the constant table, so it stays valid; the node is moved
    // because it is not needed here again.
    sections.emplace_back(&section, std::move(first));
  }
  // Uses the section's own kind, not the requested one, so materials from a request for all kinds
  // still get their proper kind.
  for (const auto& [section, node] : sections) ReadMaterialLevel(node, database, section->kind);
  return true;
}
