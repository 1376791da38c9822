// Feature columns: construction, reading the kind's section of the content tree, writing the
// features back, and the column names.
#include <algorithm>
#include <locale>
#include <sstream>

#include "controls/flex_grid.h"
#include "panels/explorer/handlers/feature_handler.h"
#include "panels/explorer/handlers/handlers.h"

namespace {
// One row per feature kind: section and item name the content tree nodes, title is the string id
// of the column heading, and materialColumn is the offset, within the kind's own columns, of the
// one that gets the material drop-down.
struct KindInfo {
  const wchar_t* section;
  const wchar_t* item;
  unsigned title;
  int materialColumn;  // -1: no database materials
};
// Indexed directly by FeatureKind, so the rows must stay in the order of that enum.
constexpr KindInfo kKinds[6] = {
    {L"solid_material_conditions", L"solid_material_condition", 41732, 0},
    {L"volume_sources", L"volume_source", 41730, -1},
    {L"surface_sources", L"surface_source", 50242, -1},
    {L"pcbs", L"pcb", 14219, 0},
    {L"two_resistor_features", L"two_resistor_feature", 14216, 1},
    {L"led_features", L"led", 12501, 1}};

bool ReadText(const wptree& n, const wchar_t* key, std::wstring& out) {
  return ComponentReadValue(n, key, std::wstring(), out);
}
}  // namespace

int CanBeLessOrEqualZero(int type) {
  // Conductivities, resistances and thicknesses are positive; powers and flows may be zero
  // (a switched-off source) but not negative; every other number takes any sign.
  switch (type) {
    case 1340:
    case 1342:
    case 1343: return -1;
    case 1341:
    case 1344: return 0;
    default: return 1;
  }
}

ColumnHandlerFeature::ColumnHandlerFeature(ColumnHandlerClient& client, FeatureKind kind)
    : client_(client),
      defaultSuffix_(L" [" + client.LoadString(54) + L"]"),
      partialMarker_(client.LoadString(305)),
      countSuffix_(client.LoadString(5067)),
      ledInsertText_(client.LoadString(12502)),
      twoResistorInsertText_(client.LoadString(12510)),
      kind_(kind) {
  // Placeholder until Initialize reads the real template: one column is counted, but Owns still
  // answers false because firstColumn_ is -1.
  template_.fromTemplate = true;
  template_.visibleParameterCount = 1;
}

ColumnHandlerFeature::~ColumnHandlerFeature() = default;

// The result is never null. On a miss the shared nobody_ is emptied first, so nothing written
// through an earlier miss shows up; a pointer from an earlier miss therefore sees its contents
// reset by the next one.
ColumnHandlerFeature::Feature* ColumnHandlerFeature::FindFeature(const std::wstring& key) {
  if (key == kTemplateId) return &template_;
  auto it = features_.find(key);
  if (it != features_.end()) return &it->second;
  nobody_ = Feature();
  return &nobody_;
}

// Fills p from scratch and calls itself for nested parameters. On false, p may be half filled, so
// callers drop the whole parameter.
bool ColumnHandlerFeature::ReadParameter(const wptree& node, Parameter& p) {
  p = Parameter();
  if (!ReadText(node, L"name", p.name)) return false;
  if (!ComponentReadValue(node, L"type", param_type::kDefault, p.type)) return false;
  ComponentReadValue(node, L"is_visible_in_left_grid", true, p.visibleInLeftGrid);
  switch (p.type) {
    case param_type::kMaterial: {
      std::wstring value, path;
      if (!ReadText(node, L"value", value) || !ReadText(node, L"path", path)) return false;
      p.isText = true;
      p.readOnly = false;
      // This is the same "name [path]" form that keys dbMaterials_, so the text can be looked up
      // there directly: value Copper with path Metals gives "Copper [Metals]". Changing one form
      // without the other breaks saving and the information grid.
      p.text = value + L" [" + path + L"]";
      break;
    }
    case param_type::kNumber:
      p.isText = false;
      if (!ComponentReadValue(node, L"value", 0.0, p.value) || !ComponentReadValue(node, L"unit", 0, p.unit))
        return false;
      break;
    case param_type::kText:
      p.isText = true;
      if (!ReadText(node, L"value", p.text)) return false;
      break;
    case param_type::kYesNo: {
      bool v = false;
      p.isText = false;
      if (!ComponentReadValue(node, L"value", false, v)) return false;
      // A yes/no is kept in the numeric value as 1 or 0; the information grid turns it back into a
      // check box by comparing with 0.
      p.value = v ? 1 : 0;
      break;
    }
    case param_type::kTable: {
      p.isText = true;
      if (!ReadText(node, L"value", p.text)) return false;
      auto table = node.get_child_optional(L"table");
      if (!table) return false;
      int column = 0;
      for (const auto& [key, col] : *table) {
        if (key != L"table_col") continue;
        if (column >= 2) return false;  // the record holds two columns: more is refused
        TableColumn& tc = p.table[column++];
        if (!ComponentReadValue(col, L"unit", 0, tc.unit)) return false;
        for (const auto& [vkey, v] : col)
          if (vkey == L"value") {
            double d = 0;
            std::wistringstream in(v.data());
            // The classic locale makes the point the decimal separator whatever the global locale
            // is, so "0.5" reads the same everywhere.
            in.imbue(std::locale::classic());
            in >> d;
            // An unreadable number counts as 0 instead of being dropped, which would shift the
            // later values against the other column.
            if (in.fail()) d = 0;
            tc.values.push_back(d);
          }
      }
      // The two columns are read as pairs, so they must be equally long and not empty. Three
      // values against two are refused, and so is a table with a single column, since the second
      // then has none.
      if (p.table[0].values.empty() || p.table[0].values.size() != p.table[1].values.size()) return false;
      break;
    }
    default: {
      // The dependency type decides two things: 0 is an editable number, 7 a number that is
      // read-only, and any other value a read-only text. Value, unit and display text are read in
      // all three cases.
      int d = 0;
      if (!ComponentReadValue(node, L"dependency_type", 0, d)) return false;
      p.isText = d != 0 && d != 7;
      p.readOnly = d != 0;
      if (!ComponentReadValue(node, L"value", 0.0, p.value) || !ComponentReadValue(node, L"unit", 0, p.unit) ||
          !ReadText(node, L"display_text", p.text))
        return false;
    }
  }
  // Runs for each type that got this far; one bad nested parameter refuses the whole parent.
  for (const auto& [key, child] : node) {
    if (key != L"parameter") continue;
    Parameter sub;
    if (!ReadParameter(child, sub)) return false;
    p.subParameters.push_back(std::move(sub));
  }
  return true;
}

// Appends to f without clearing it, so f must come in empty. The order of the pushes matters: the
// name lands at index 0, and for sources the type at index 1, before any parameter from the tree.
bool ColumnHandlerFeature::ReadFeature(const wptree& node, Feature& f) {
  ComponentTree* tree = client_.GetComponents();
  for (const auto& [key, child] : node) {
    if (key != L"topol_entity") continue;
    // Duplicates are sought after the translation, because two different stored ids may map to the
    // same body. Without a tree the stored id is kept as it is.
    std::wstring id = tree ? tree->TranslateBodyId(child.data()) : child.data();
    if (std::find(f.topolEntities.begin(), f.topolEntities.end(), id) == f.topolEntities.end())
      f.topolEntities.push_back(id);
  }
  bool readOnly = false;
  if (!ComponentReadValue(node, L"read_only", false, readOnly)) return false;
  // The result is ignored on purpose of loading: a picture that can't be read does not refuse the
  // feature.
  ReadText(node, L"picture", f.picture);
  Parameter name;
  name.type = param_type::kName;
  name.isText = true;
  name.readOnly = readOnly;
  name.name = client_.LoadString(12010);
  // Hidden from the left grid, so the name neither counts as a column nor becomes the first
  // visible parameter.
  name.visibleInLeftGrid = false;
  if (!ReadText(node, L"name", name.text)) return false;
  f.parameters.push_back(std::move(name));
  ComponentReadValue(node, L"name_modified", false, f.nameModified);
  if (kind_ == VolumeSources || kind_ == SurfaceSources) {
    Parameter type;
    type.type = param_type::kSourceType;
    type.showInInformation = false;
    type.visibleInLeftGrid = false;
    int t = 0;
    if (!ComponentReadValue(node, L"type", 0, t)) return false;
    type.value = t;
    f.parameters.push_back(std::move(type));
  }
  f.visibleParameterCount = 0;
  for (const auto& [key, child] : node) {
    // The kind numbers 0, 1 and 2 are turned back into these node names by WriteFeature and serve
    // as section numbers in the information grid, so the three places must agree.
    int faceKind = key == L"face" ? 0 : key == L"top_face" ? 1 : key == L"directional_face" ? 2 : -1;
    if (faceKind >= 0) {
      FeatureFace face;
      face.faceKind = faceKind;
      if (!ComponentReadValue(child, L"key", 0, face.key) || !ReadText(child, L"body_id", face.bodyId)) return false;
      f.faces.push_back(std::move(face));
    } else if (key == L"parameter") {
      Parameter p;
      if (!ReadParameter(child, p)) return false;
      // A read-only feature locks its parameters, but an editable one does not unlock a parameter
      // that is read-only by its dependency type.
      if (readOnly) p.readOnly = true;
      const bool visible = p.visibleInLeftGrid;
      f.parameters.push_back(std::move(p));
      if (visible) {
        // The parameter has just been pushed, so its index is size minus one. In a volume source
        // with the name at 0 and the type at 1, a visible first parameter gives 2.
        if (f.firstVisibleParameter < 0) f.firstVisibleParameter = static_cast<int>(f.parameters.size()) - 1;
        ++f.visibleParameterCount;
      }
    }
  }
  return true;
}

// The template is read first because its visible parameters set the number of columns; the
// materials and features follow. On false, whatever was read so far stays in the members.
bool ColumnHandlerFeature::Initialize(const wptree& content, const LoadProgress& progress) {
  const KindInfo& info = kKinds[kind_];
  auto section = content.get_child_optional(info.section);
  // A missing section is no error: the handler just gets no columns in the grid. A section without
  // a template is refused.
  if (!section) return true;
  auto tmpl = section->get_child_optional(L"template");
  if (!tmpl) return false;
  auto item = tmpl->get_child_optional(info.item);
  if (!item) return false;
  if (progress && !progress()) return false;
  // Clears the constructor's placeholder, since ReadFeature only appends. This also resets
  // fromTemplate, which is why it is set again afterwards.
  template_ = Feature();
  if (!ReadFeature(*item, template_)) return false;
  template_.fromTemplate = true;
  FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
  if (grid) {
    // The columns go to the right end of the grid. With 5 columns there and 2 visible parameters,
    // firstColumn_ becomes 5, the grid grows to 7, and Owns accepts 5 and 6.
    firstColumn_ = grid->GetCols();
    grid->SetCols(firstColumn_ + template_.visibleParameterCount);
    const std::wstring title = client_.LoadString(info.title);
    for (int c = 0; c < template_.visibleParameterCount; ++c) grid->SetTextMatrix(0, firstColumn_ + c, title.c_str());
  }
  if (kind_ != VolumeSources && kind_ != SurfaceSources) {
    auto db = section->get_child_optional(L"db_materials");
    // Kinds other than the two sources need at least one database material.
    if (!db || db->empty()) return false;
    for (const auto& [key, child] : *db) {
      DbMaterial m;
      if (!ReadText(child, L"name", m.name) || !ReadText(child, L"path", m.path)) return false;
      for (const auto& [pkey, pnode] : child) {
        if (pkey != L"parameter") continue;
        Parameter p;
        if (!ReadParameter(pnode, p)) return false;
        m.parameters.push_back(std::move(p));
      }
      // std::move is only a cast here, so the key is built from m before the assignment empties
      // it. Of two materials with the same name and path the later one wins.
      dbMaterials_[m.name + L" [" + m.path + L"]"] = std::move(m);
      if (progress && !progress()) return false;
    }
    materialChoices_.clear();
    for (const auto& [key, m] : dbMaterials_) materialChoices_ += L"|" + key;
    if (info.materialColumn >= 0 && grid)
      grid->SetColComboList(firstColumn_ + info.materialColumn, materialChoices_.c_str());
  }
  for (const auto& [key, child] : *section) {
    if (key != info.item) continue;
    std::wstring guid;
    if (!ReadText(child, L"guid", guid)) return false;
    Feature f;
    if (!ReadFeature(child, f)) return false;
    // emplace keeps the first feature when a guid occurs twice.
    features_.emplace(guid, std::move(f));
    if (progress && !progress()) return false;
  }
  if (kind_ == SolidMaterialConditions) {
    template_.fromTemplate = true;
    // The template id may stand anywhere in the key; the key need not equal it.
    for (auto& [key, f] : features_) f.fromTemplate = key.find(kTemplateId) != std::wstring::npos;
  }
  if (kind_ == SurfaceSources) {
    ComponentTree* tree = client_.GetComponents();
    for (auto& [key, f] : features_) {
      // A surface source with two or more entities gets no row of its own; with none or one it
      // does.
      if (f.topolEntities.size() >= 2) continue;
      std::wstring name = key;
      for (const auto& p : f.parameters)
        if (p.type == param_type::kName) {
          name = p.text;
          break;
        }
      Component* row = tree->AddFeatureRow(name, f.topolEntities, f.picture);
      if (!row) return false;
      // Kept by feature key, because two sources may share a name and the row could not be found
      // again by its text.
      surfaceRows_[key] = row;
    }
  }
  return true;
}

// Goes by parameter type, not by index, so the name and source type become plain nodes of the
// feature and the rest become parameter nodes.
wptree ColumnHandlerFeature::WriteFeature(const std::wstring& key, const Feature& f) const {
  wptree node;
  node.put(L"guid", key);
  // add appends a sibling for each entity; put would overwrite the previous one.
  for (const auto& e : f.topolEntities) node.add(L"topol_entity", e);
  for (const auto& p : f.parameters) {
    if (p.type == param_type::kName) {
      node.add(L"name", p.text);
      node.add(L"read_only", p.readOnly);
      node.add(L"name_modified", f.nameModified);
    } else if (p.type == param_type::kSourceType) {
      node.add(L"type", static_cast<int>(p.value));
    } else {
      wptree pn;
      pn.put(L"type", p.type);
      if (p.type == param_type::kMaterial) {
        // Splits the "name [path]" text back into its two parts through the map. A text that is no
        // key there writes neither value nor path.
        auto m = dbMaterials_.find(p.text);
        if (m != dbMaterials_.end()) {
          pn.put(L"value", m->second.name);
          pn.put(L"path", m->second.path);
        }
      } else {
        pn.put(L"value", p.value);
      }
      node.add_child(L"parameter", pn);
    }
  }
  for (const auto& face : f.faces) {
    const wchar_t* name = face.faceKind == 0 ? L"face" : face.faceKind == 1 ? L"top_face" : face.faceKind == 2 ? L"directional_face" : nullptr;
    // A face of a kind without a node name is left out.
    if (!name) continue;
    wptree fn;
    fn.put(L"key", face.key);
    fn.put(L"body_id", face.bodyId);
    node.add_child(name, fn);
  }
  return node;
}

void ColumnHandlerFeature::SaveContent(wptree& out) {
  const KindInfo& info = kKinds[kind_];
  wptree section;
  for (const auto& [key, f] : features_) section.add_child(info.item, WriteFeature(key, f));
  // Only solid material conditions store their template, under the fixed template id as guid.
  if (kind_ == SolidMaterialConditions) {
    wptree t;
    t.add_child(L"solid_material_condition", WriteFeature(kTemplateId, template_));
    section.add_child(L"template", t);
  }
  out.add_child(info.section, section);
}

// Maps a column offset to an index in f.parameters. With the first visible parameter at 1, offset
// 1 gives 2 for a two-resistor feature and 3 for an LED, which skips one parameter between. For
// the other kinds it gives the first visible one again. Index 0 is the name and is never a column.
int ColumnHandlerFeature::ColumnParameterIndex(const Feature& f, int offset) const {
  int index = f.firstVisibleParameter;
  if (offset == 1) index += kind_ == TwoResistorFeatures ? 1 : kind_ == LedFeatures ? 2 : 0;
  if (index <= 0 || index >= static_cast<int>(f.parameters.size())) return -1;
  return index;
}

std::vector<std::wstring> ColumnHandlerFeature::GetColumnNames() {
  std::vector<std::wstring> out;
  if (template_.parameters.empty()) return out;
  const std::wstring title = client_.LoadString(kKinds[kind_].title);
  for (int k = 0; k < GetColumnCount(); ++k) {
    const int i = ColumnParameterIndex(template_, k);
    // Gives "title (parameter)", with empty brackets when the offset has no parameter.
    out.push_back(title + L" (" + (i < 0 ? std::wstring() : template_.parameters[i].name) + L")");
  }
  return out;
}

void ColumnHandlerFeature::CollectColumnIndices(std::unordered_map<std::wstring, int>& out) {
  const auto names = GetColumnNames();
  // The position in the name list equals the column offset, so GetColumnNames must keep the column
  // order. If two columns share a name, the later index replaces the earlier.
  for (std::size_t k = 0; k < names.size(); ++k) out[names[k]] = firstColumn_ + static_cast<int>(k);
}

std::wstring ColumnHandlerFeature::GetInsertCommandText(int, int) {
  return kind_ == LedFeatures ? ledInsertText_ : kind_ == TwoResistorFeatures ? twoResistorInsertText_ : std::wstring();
}

// The number is cast unchecked and later indexes kKinds, so it must lie between 0 and 5.
std::unique_ptr<ColumnHandler> MakeFeatureHandler(ColumnHandlerClient& client, int kind) {
  return std::make_unique<ColumnHandlerFeature>(client, static_cast<FeatureKind>(kind));
}
