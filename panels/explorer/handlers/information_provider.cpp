// The information grid of one feature: its parameters, its faces by section, the parameters of
// the database material it uses; editing a parameter there, with undo.
#include "controls/flex_grid.h"
#include "panels/explorer/handlers/feature_handler.h"

namespace {
// Selects ParameterPayload among the undo payloads; the record built in SetValue must carry
// exactly that tuple.
constexpr int kParameterUndo = 1;
}

// Adds one entry to rowParameters_ for each grid row, which keeps the two in step. The -1 marks a
// row without a parameter of the feature, so it can't be edited. Rows added to the grid by other
// means must add their entry too.
int InformationProviderFeature::AppendRow(const std::wstring& caption, int level, bool node) {
  FlexGrid::IFlexGrid* grid = owner_->Client().GetRightGrid();
  const int row = grid->AddItem(caption.c_str());
  if (node) {
    grid->SetIsSubtotal(row, true);
    grid->SetRowOutlineLevel(row, level);
  }
  rowParameters_.push_back(-1);
  return row;
}

// Writes one material parameter with its table and, by recursion, its nested parameters one
// outline level deeper. These rows are display only.
void InformationProviderFeature::AppendDatabaseRow(const ColumnHandlerFeature::Parameter& p, int level) {
  FlexGrid::IFlexGrid* grid = owner_->Client().GetRightGrid();
  ColumnHandlerClient& client = owner_->Client();
  const int row = AppendRow(p.name, level, true);
  std::wstring value = p.text;
  if (p.type == param_type::kNumber) {
    std::wstring formatted;
    bool ok = false;
    client.FormatValue(p.unit, p.value, formatted, ok);
    // If formatting fails, the parameter's text is shown instead.
    if (ok) value = formatted;
  }
  if (p.type == param_type::kYesNo) grid->SetCellChecked(row, 1, p.value != 0);
  else grid->SetTextMatrix(row, 1, value.c_str());
  if (p.type == param_type::kTable) {
    const std::size_t n = std::min(p.table[0].values.size(), p.table[1].values.size());
    for (std::size_t i = 0; i < n; ++i) {
      // Each pair of table values gets its own row with no caption, because the first value goes
      // into column 0, where the caption would stand.
      const int r = AppendRow(L"", level + 1, true);
      for (int c = 0; c < 2; ++c) {
        std::wstring t;
        bool ok = false;
        client.FormatValue(p.table[c].unit, p.table[c].values[i], t, ok);
        if (ok) grid->SetTextMatrix(r, c, t.c_str());
      }
    }
  }
  for (const auto& sub : p.subParameters) AppendDatabaseRow(sub, level + 1);
  // Done last, when the child rows of this node have been added.
  grid->SetIsCollapsed(row, 2);
}

bool InformationProviderFeature::Fill() {
  // The single entry stands for grid row 0, so the grid must hold just its heading row when this
  // runs; otherwise each row would point to the wrong parameter.
  rowParameters_.assign(1, -1);
  FlexGrid::IFlexGrid* grid = owner_->Client().GetRightGrid();
  if (!grid || !feature_) return false;
  const FeatureKind kind = owner_->Kind();
  for (std::size_t i = 0; i < feature_->parameters.size(); ++i) {
    const auto& p = feature_->parameters[i];
    // A skipped parameter gets no row, so row and parameter numbers drift apart. In a volume
    // source the type at index 1 is hidden: row 1 shows parameter 0 and row 2 shows parameter 2.
    if (!p.showInInformation) continue;
    const int row = grid->AddItem(p.name.c_str());
    std::wstring value = p.text;
    if (p.type == param_type::kMaterial) value = owner_->DbMaterialName(p.text);
    if (p.type == param_type::kName && kind == SolidMaterialConditions && templateRow_)
      value = p.text + L" [" + owner_->Client().LoadString(54) + L"]";
    grid->SetTextMatrix(row, 1, value.c_str());
    rowParameters_.push_back(static_cast<int>(i));
  }
  if (kind == TwoResistorFeatures || kind == LedFeatures) {
    constexpr unsigned kCaptions[3] = {10051, 13159, 10070};
    // The section number is also the face kind sought below, so a two-resistor feature lists only
    // faces of kind 0.
    const int sections = kind == LedFeatures ? 3 : 1;
    for (int s = 0; s < sections; ++s) {
      // Asks whether the feature has faces at all, not whether this section has some. An LED with
      // faces of kind 0 only still gets outline nodes for the other two sections, without
      // children.
      const bool faces = !feature_->faces.empty();
      const int row = AppendRow(owner_->Client().LoadString(kCaptions[s]), 0, faces);
      if (!faces) continue;
      for (const auto& face : feature_->faces) {
        if (face.faceKind != s) continue;
        std::wstring key;
        bool ok = false;
        owner_->Client().FormatValue(42, face.key, key, ok);
        const int r = AppendRow(ok ? key : std::wstring(), 1, true);
        grid->SetTextMatrix(r, 1, face.bodyId.c_str());
      }
      grid->SetIsCollapsed(row, 2);
    }
  }
  // The check for a first visible parameter also keeps -1 from becoming a huge unsigned start
  // index in the loop.
  if (kind != VolumeSources && kind != SurfaceSources && feature_->parameters.size() > 1 &&
      feature_->firstVisibleParameter >= 0) {
    const auto& db = owner_->DbMaterials();
    for (std::size_t i = feature_->firstVisibleParameter; i < feature_->parameters.size(); ++i) {
      // The first parameter whose text is a material key decides; the break means that only one
      // material is listed.
      auto m = db.find(feature_->parameters[i].text);
      if (m == db.end()) continue;
      for (const auto& p : m->second.parameters) AppendDatabaseRow(p, 0);
      break;
    }
  }
  return true;
}

// rowParameters_ dates from the last Fill, so the stored index is checked again against the
// parameters the feature has now.
const ColumnHandlerFeature::Parameter* InformationProviderFeature::RowParameter(int row) const {
  if (!feature_ || row < 0 || row >= static_cast<int>(rowParameters_.size())) return nullptr;
  const int index = rowParameters_[row];
  if (index < 0 || index >= static_cast<int>(feature_->parameters.size())) return nullptr;
  return &feature_->parameters[index];
}

bool InformationProviderFeature::BeforeEdit(int row, int col) {
  const auto* p = RowParameter(row);
  if (col == 0 || !p) return false;
  if (FlexGrid::IFlexGrid* grid = owner_->Client().GetRightGrid())
    grid->SetComboList(row, col, p->type == param_type::kMaterial ? owner_->MaterialChoices().c_str() : L"");
  return !p->readOnly;
}

bool InformationProviderFeature::SetValue(const std::wstring& text, int row, int col) {
  const auto* p = RowParameter(row);
  if (col == 0 || !p) return false;
  const int index = rowParameters_[row];
  // ApplyText works on this copy, and the feature's own parameter stays untouched until the text
  // has been accepted.
  ColumnHandlerFeature::Parameter copy = *p;
  const bool modified = feature_->nameModified;
  const ColumnHandlerFeature::Parameter before = *p;
  if (!owner_->ApplyText(text, *feature_, key_, copy)) {
    // ApplyText receives the feature itself and not a copy, so the flag is put back when the text
    // is refused.
    feature_->nameModified = modified;
    return false;
  }
  // The record holds the parameter and the name flag as they were before the edit, so undo can
  // restore both. The parameter is addressed by feature key and index, not by pointer.
  owner_->Client().PushUndo(UndoGroup{UndoRecord{
      kParameterUndo, ColumnHandlerFeature::ParameterPayload{key_, index, before, modified}, owner_}});
  feature_->parameters[index] = copy;
  return true;
}

// An edit here can change the texts in the left grid, so all cells of the handler are filled
// again, whatever the row.
bool InformationProviderFeature::Refresh(int, int) { return owner_->FillCells(); }

// For a material this gives the full "name [path]" key, while the grid shows the text that
// DbMaterialName returned. The name is taken from the grid, where it may carry the suffix of the
// template row.
std::wstring InformationProviderFeature::GetCellText(int row, int col) {
  // A parameter row past the name (index 0) gives its value; the name row and other rows the
  // grid's text.
  if (const auto* p = RowParameter(row); p && rowParameters_[static_cast<std::size_t>(row)] > 0) return p->text;
  FlexGrid::IFlexGrid* grid = owner_->Client().GetRightGrid();
  return grid ? std::wstring(grid->GetText(row, col)) : std::wstring();
}

bool InformationProviderFeature::CanEditInHost() {
  const FeatureKind k = owner_->Kind();
  return k == SolidMaterialConditions || k == Pcbs || k == TwoResistorFeatures || k == LedFeatures;
}

// The kinds accepted by CanEditInHost pass the feature's key; the two sources fall to the default,
// which passes an empty one.
void InformationProviderFeature::EditInHost() {
  switch (owner_->Kind()) {
    case SolidMaterialConditions: owner_->Client().RunHostCommand(key_, 21); break;
    case Pcbs: owner_->Client().RunHostCommand(key_, 53); break;
    case TwoResistorFeatures: owner_->Client().RunHostCommand(key_, 48); break;
    case LedFeatures: owner_->Client().RunHostCommand(key_, 136); break;
    default: owner_->Client().RunHostCommand(L"", 244);
  }
}
