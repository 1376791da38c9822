// Feature cells edited by the user: typed and chosen values, paste, clearing, adding and
// removing features, opening them in the host, and undo.
#include <algorithm>
#include <cstdio>

#include "controls/flex_grid.h"
#include "panels/explorer/handlers/feature_handler.h"
#include "platform/base/guid.h"

namespace {
// Changes the stored features on behalf of the user and records how to take each change back.
// Typed or pasted text is checked on a copy and stored only if accepted; an empty cell gets a new
// feature made from the template. Each undo record pairs one of these kinds with one payload type,
// and CanUndo checks that pairing before Undo unpacks it. Many of the changes touch features_
// without rebuilding cells_, so a refill or a redraw must follow, and UndoNeedsRefill tells which
// one an undo needs.
constexpr int kAdded = 0, kParameter = 1, kRemoved = 3, kEntities = 4;
int HostCode(FeatureKind kind) { return kind == LedFeatures ? 136 : kind == TwoResistorFeatures ? 48 : 0; }
}  // namespace

// Prefers the remembered row and falls back to the component whose id is in the feature's first
// name parameter. Without either the result is null, and the feature gets no cell.
Component* ColumnHandlerFeature::SurfaceRow(const std::wstring& key, const Feature& f) const {
  auto it = surfaceRows_.find(key);
  if (it != surfaceRows_.end()) return it->second;
  for (const auto& p : f.parameters)
    if (p.type == param_type::kName) return client_.GetComponents()->FindByGuid(p.text);
  return nullptr;
}

// Joins the row, padded to five digits, and a new GUID, so row 12 gives a key starting with 00012.
// A GUID text of 38 characters is one with braces, which are cut off to leave 36.
std::wstring ColumnHandlerFeature::NewKey(int row) const {
  wchar_t digits[16];
  std::swprintf(digits, 16, L"%05d", row);
  std::wstring guid = platform::GuidToString(platform::NewGuid());
  if (guid.size() == 38) guid = guid.substr(1, 36);
  return digits + guid;
}

// Checks the text by the parameter's type and stores it in the caller's copy; a refusal leaves
// that copy unchanged. For a name it also sets the feature's modified flag, so the caller has to
// take over both.
bool ColumnHandlerFeature::ApplyText(const std::wstring& text, Feature& feature, const std::wstring& key,
                                     Parameter& parameter) {
  if (!parameter.isText) {
    double value = 0;
    if (!client_.ParseValue(text, parameter.unit, value)) return false;
    const int sign = CanBeLessOrEqualZero(parameter.type);
    // The sign rule has three cases: -1 demands a value above 0, 0 also admits 0, and anything
    // else admits negative values. An entry of 0 thus fails under -1 and passes under 0.
    if ((sign == -1 && value <= 0) || (sign == 0 && value < 0)) return false;
    std::wstring shown;
    bool ok = false;
    client_.FormatValue(parameter.unit, value, shown, ok);
    if (!ok) return false;
    parameter.value = value;
    // The text kept is the formatted value, not what was typed, so it agrees with the number.
    parameter.text = shown;
    return true;
  }
  if (parameter.type == param_type::kMaterial) {
    // Whole entries only: the text must equal one choice between the separators.
    std::size_t start = 0;
    while (start <= materialChoices_.size()) {
      std::size_t bar = materialChoices_.find(L'|', start);
      const std::wstring choice = materialChoices_.substr(start, bar == std::wstring::npos ? std::wstring::npos : bar - start);
      // Empty pieces, as a leading or trailing separator yields, never match, so an empty text
      // can't pass as a material.
      if (!choice.empty() && choice == text) {
        parameter.text = text;
        return true;
      }
      if (bar == std::wstring::npos) break;
      start = bar + 1;
    }
    return false;
  }
  if (parameter.type == param_type::kName) {
    if (!client_.CheckText(key, text, 0)) return false;
    parameter.text = text;
    feature.nameModified = true;
    return true;
  }
  return true;
}

// Accepts text for a cell with at most one entry; with more it would be unclear which feature is
// meant. All checks run on a copy, so a refused text changes nothing. The cell's display isn't
// redrawn here in general, which is what AfterEdit does.
bool ColumnHandlerFeature::SetCellText(const std::wstring& text, int row, int col) {
  const FeatureCell* cell = Cell(row, col);
  if (!cell || cell->entries.size() >= 2) return false;
  const bool empty = cell->entries.empty();
  const std::wstring key = empty ? std::wstring() : cell->entries.front().featureKey;
  Feature copy = empty ? template_ : *FindFeature(key);
  // Without this the new feature would count as a template: weight 0, no spreading, and shown as a
  // default.
  if (empty) copy.fromTemplate = false;
  if (copy.parameters.empty()) return false;
  // Clearing an already empty cell succeeds without creating a feature.
  if (text.empty() && empty) return true;
  const int index = ColumnParameterIndex(copy, col - firstColumn_);
  if (index < 0) return false;
  Parameter edited = copy.parameters[index];
  if (!ApplyText(text, copy, key, edited)) return false;
  if (empty) {
    copy.parameters[index] = edited;
    return AddFeature(row, std::move(copy));
  }
  Feature* stored = FindFeature(key);
  // The old parameter and flag must be captured before the next two lines overwrite them, as undo
  // puts back exactly these.
  ParameterPayload payload{key, index, stored->parameters[index], stored->nameModified};
  stored->parameters[index] = edited;
  stored->nameModified = copy.nameModified;
  client_.PushUndo(UndoGroup{UndoRecord{kParameter, payload, this}});
  // A material on several components shows in cells far from the edited row, so everything is
  // rebuilt.
  if (kind_ == SolidMaterialConditions && stored->topolEntities.size() >= 2) FillCells();
  return true;
}

bool ColumnHandlerFeature::ValidateEdit(int row, int col) {
  FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
  if (!grid) return false;
  // A pending text takes precedence over the grid's edit text and is cleared at once, so it serves
  // one edit and can't leak into the next.
  const std::wstring text = !pendingText_.empty() ? pendingText_ : std::wstring(grid->GetEditText());
  pendingText_.clear();
  return SetCellText(text, row, col);
}

// Prepares the cell's text for editing and returns true for a material, false otherwise. A
// material cell displays just a name, but ApplyText compares with whole choices, so the stored
// full text is put in first.
bool ColumnHandlerFeature::BeforeEdit(int row, int col) {
  FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
  if (!grid) return false;
  const FeatureCell* cell = Cell(row, col);
  if (cell && cell->entries.size() == 1) {
    Feature* f = FindFeature(cell->entries.front().featureKey);
    if (f->firstVisibleParameter >= 0 && f->parameters[f->firstVisibleParameter].type == param_type::kMaterial) {
      grid->SetTextMatrix(row, col, f->parameters[f->firstVisibleParameter].text.c_str());
      return true;
    }
  }
  std::wstring text = grid->GetText(row, col);
  const std::wstring marker = L"(" + partialMarker_ + L")";
  // Removes the partial marker, which isn't part of the value: with marker M, "5 W (M)" becomes "5
  // W ". The test for an empty marker keeps plain "()" in a text untouched.
  for (std::size_t at; !partialMarker_.empty() && (at = text.find(marker)) != std::wstring::npos;)
    text.erase(at, marker.size());
  grid->SetTextMatrix(row, col, text.c_str());
  return false;
}

// Pasting an empty text into a cell with one entry removes that feature altogether, including from
// other components it lists. Anything else goes the way of typed text. The cells still hold the
// removed key until FillCells runs.
bool ColumnHandlerFeature::PasteCellText(const std::wstring& text, int row, int col) {
  const FeatureCell* cell = Cell(row, col);
  if (!cell || !(cell->entries.size() == 1 && text.empty())) return SetCellText(text, row, col);
  const std::wstring key = cell->entries.front().featureKey;
  Feature removed;
  int r = -1, parentRow = -1;
  UndoGroup group;
  if (RemoveFeature(key, &removed, &r, &parentRow))
    group.push_back(UndoRecord{kRemoved, RemovedPayload{key, std::move(removed), r, parentRow}, this});
  client_.PushUndo(std::move(group));
  return true;
}

// Adds the row's component to the feature, stores it under a new key and enters it into the
// existing cells, which avoids a full refill. The undo record is pushed last, after the cells
// accepted it. A row without a component changes nothing.
bool ColumnHandlerFeature::AddFeature(int row, Feature feature) {
  Component* c = RowComponent(row);
  if (!c) return false;
  feature.topolEntities.push_back(c->guid);
  const std::wstring key = NewKey(row);
  auto [it, inserted] = features_.emplace(key, std::move(feature));
  for (int col = firstColumn_; col < firstColumn_ + GetColumnCount(); ++col)
    if (!AssignFeature(col, key, it->second)) return false;
  client_.PushUndo(UndoGroup{UndoRecord{kAdded, AddedPayload(key), this}});
  return true;
}

// LED and two-resistor features are created by the host, which gets an empty key for a new one.
// For the rest a template copy is added, and the redraw must come after, because it reads the new
// entries.
void ColumnHandlerFeature::AddToCell(int row, int col) {
  if (kind_ == LedFeatures || kind_ == TwoResistorFeatures) {
    client_.EditHostFeature(L"", HostCode(kind_));
    return;
  }
  Feature copy = template_;
  copy.fromTemplate = false;
  AddFeature(row, std::move(copy));
  AfterEdit(row, col, true);
  client_.UpdateInformationProvider();
  client_.EnableRemove(true);
}

void ColumnHandlerFeature::CreateInHost(int, int) {
  if (kind_ == LedFeatures || kind_ == TwoResistorFeatures) client_.EditHostFeature(L"", HostCode(kind_));
}

// Lists each feature of the cell once, in order of entry, so entries A, A, B give A, B. A template
// feature displaces the others and is returned alone.
std::vector<std::wstring> ColumnHandlerFeature::DistinctKeys(int row, int col) {
  std::vector<std::wstring> keys;
  const FeatureCell* cell = Cell(row, col);
  if (!cell) return keys;
  for (const auto& e : cell->entries) {
    if (FindFeature(e.featureKey)->fromTemplate) return {e.featureKey};
    if (std::find(keys.begin(), keys.end(), e.featureKey) == keys.end()) keys.push_back(e.featureKey);
  }
  return keys;
}

void ColumnHandlerFeature::EditInHost(int row, int col) {
  const auto keys = DistinctKeys(row, col);
  if (keys.size() == 1 && (kind_ == LedFeatures || kind_ == TwoResistorFeatures))
    client_.EditHostFeature(keys.front(), HostCode(kind_));
}

// Takes the feature out of the map and hands it to the caller for undo; the output pointers may be
// null. For a surface source its row leaves both the tree and the grid, which have to stay in
// step. row and parentRow are written only when there is such a row, so callers preset them to -1.
bool ColumnHandlerFeature::RemoveFeature(const std::wstring& key, Feature* removed, int* row, int* parentRow) {
  auto it = features_.find(key);
  if (it == features_.end()) return false;
  Feature f = std::move(it->second);
  features_.erase(it);
  if (kind_ == SurfaceSources) {
    // The row is looked up before the remembered entry is erased, and its numbers are read before
    // RemoveRow, after which own isn't used again.
    Component* own = SurfaceRow(key, f);
    surfaceRows_.erase(key);
    if (own) {
      const int r = own->row;
      if (parentRow) *parentRow = own->parentRow;
      client_.GetComponents()->RemoveRow(own);
      if (r > 0) {
        if (FlexGrid::IFlexGrid* grid = client_.GetLeftGrid()) grid->RemoveItem(r);
        if (row) *row = r;
      }
    }
  }
  if (removed) *removed = std::move(f);
  return true;
}

// Takes one component off a feature's list. If an ancestor is listed instead, that ancestor gives
// way to the components around the path to the target: with A holding B and C, and B holding D and
// E, removing D from a feature on A leaves E and C. False means it can't be split off, and the
// caller then removes the whole feature. old is filled even then.
bool ColumnHandlerFeature::RemoveComponentFromFeature(const std::wstring& key, const std::wstring& guid,
                                                      std::vector<std::wstring>* old) {
  auto it = features_.find(key);
  if (it == features_.end()) return false;
  auto& list = it->second.topolEntities;
  if (old) *old = list;
  auto at = std::find(list.begin(), list.end(), guid);
  if (at != list.end()) {
    // A feature must not be left with an empty list, so the last component is refused here.
    if (list.size() == 1) return false;
    list.erase(at);
    return true;
  }
  ComponentTree* tree = client_.GetComponents();
  Component* target = tree->FindByGuid(guid);
  if (!target) return false;
  for (const auto& id : list) {
    Component* f = tree->FindByGuid(id);
    if (!f || !tree->IsAncestor(*target, *f)) continue;
    // id refers into the list that the next line reorders, so the comparison needs a copy. The
    // loop is left right after the change for the same reason.
    const std::wstring covering = id;
    list.erase(std::remove(list.begin(), list.end(), covering), list.end());
    for (Component* c = target; c && c != f; c = tree->GetParent(*c))
      for (Component* s : tree->GetSiblings(*c)) list.push_back(s->guid);
    return true;
  }
  return false;
}

bool ColumnHandlerFeature::RemoveFromCell(int row, int col, std::vector<UndoRecord>& undo) {
  const FeatureCell* cell = Cell(row, col);
  Component* c = RowComponent(row);
  if (!cell || !c) return FillCells();
  const std::vector<CellEntry> entries = cell->entries;  // the cells are rebuilt below
  // Copied because removing a surface source can take this very row out of the tree.
  const std::wstring guid = c->guid;
  for (const auto& e : entries) {
    auto it = features_.find(e.featureKey);
    // The same feature may have several entries in the cell; once an earlier pass has removed it,
    // the later ones are skipped.
    if (it == features_.end()) continue;
    const auto& list = it->second.topolEntities;
    bool whole = kind_ == SurfaceSources || (list.size() == 1 && list.front() == guid);
    if (!whole) {
      std::vector<std::wstring> old;
      if (RemoveComponentFromFeature(e.featureKey, guid, &old))
        undo.push_back(UndoRecord{kEntities, EntitiesPayload{e.featureKey, std::move(old)}, this});
      else
        whole = true;
    }
    if (whole) {
      Feature removed;
      int r = -1, parentRow = -1;
      if (RemoveFeature(e.featureKey, &removed, &r, &parentRow))
        undo.push_back(UndoRecord{kRemoved, RemovedPayload{e.featureKey, std::move(removed), r, parentRow}, this});
    }
  }
  return FillCells();
}

// Redraws the row, its descendants and its ancestors, since shares spread both ways. It reads the
// present entries and doesn't rebuild them.
void ColumnHandlerFeature::AfterEdit(int row, int col, bool notifyPartner) {
  RefreshCellText(row, col);
  Component* c = RowComponent(row);
  if (c) {
    std::function<void(Component&)> down = [&](Component& x) {
      for (auto& child : x.children) {
        RefreshCellText(child->row, col);
        down(*child);
      }
    };
    down(*c);
    ComponentTree* tree = client_.GetComponents();
    for (Component* a = tree->GetParent(*c); a; a = tree->GetParent(*a)) RefreshCellText(a->row, col);
  }
  // The partner's cells change their editability with this one. Passing false stops the two from
  // calling each other endlessly.
  if (notifyPartner && partner_) partner_->AfterEdit(row, partner_->GetFirstColumn(), false);
  client_.UpdateInformationProvider();
}

// Undoes the state that OnEnterCell gave to an empty material cell by redrawing it, which brings
// back the look of an inherited default.
void ColumnHandlerFeature::OnLeaveCell(int row, int col) {
  if (kind_ == SolidMaterialConditions && row >= 2 && IsCellEmpty(row, col)) RefreshCellText(row, col);
}

void ColumnHandlerFeature::OnEnterCell(int row, int col) {
  FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
  if (!grid) return;
  int r1, c1, r2, c2;
  grid->GetSelection(r1, c1, r2, c2);
  bool any = false;
  // The selection is cut to this handler's columns and to rows from 1 on; one filled cell is
  // enough to enable removing.
  for (int r = std::max(r1, 1); r <= r2 && !any; ++r)
    for (int c = std::max(c1, firstColumn_); c <= c2 && c < firstColumn_ + GetColumnCount() && !any; ++c)
      any = !IsCellEmpty(r, c);
  client_.EnableRemove(any);
  if (kind_ == SolidMaterialConditions && row >= 2 && IsCellEmpty(row, col) && CanEditCell(row, col))
    grid->SetCellTextState(row, col, 1);
  client_.EnableCopyPaste(true);
}

// Gives the text for copying, with amounts scaled by the share as in the display: 20 at weight
// 0.25 gives the text for 5. If formatting fails, the stored unscaled text is returned.
std::wstring ColumnHandlerFeature::ValueText(const Parameter& p, double weight) {
  if (!p.isText && (p.unit == 8 || p.unit == 54)) {
    std::wstring text;
    bool ok = false;
    client_.FormatValue(p.unit, p.value * weight, text, ok);
    if (ok) return text;
  }
  return p.text;  // a material gives its full choice text, which an import takes back
}

// A cell fully covered by one entry yields the feature's own text rather than the displayed one,
// which for a material is shortened to its name. Other cells yield what the grid shows.
std::wstring ColumnHandlerFeature::GetCellText(int row, int col) {
  const FeatureCell* cell = Cell(row, col);
  double percent = 0;
  if (cell && cell->entries.size() == 1 && GetCoverage(row, col, percent)) {
    Feature* f = FindFeature(cell->entries.front().featureKey);
    if (!f->parameters.empty()) {
      const int i = ColumnParameterIndex(*f, col - firstColumn_);
      return i < 0 ? std::wstring() : ValueText(f->parameters[i], cell->entries.front().weight);
    }
  }
  FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
  return grid ? std::wstring(grid->GetText(row, col)) : std::wstring();
}

std::vector<std::wstring> ColumnHandlerFeature::GetRowTexts(int row) {
  std::vector<std::wstring> out;
  // A negative column count would turn into a huge size in the cast, hence the lower bound of 0.
  out.reserve(static_cast<std::size_t>(std::max(GetColumnCount(), 0)));
  for (int c = firstColumn_; c < firstColumn_ + GetColumnCount(); ++c) out.push_back(GetCellText(row, c));
  return out;
}

// The handler owns the provider and the caller borrows it. Each call destroys the previous one,
// even when it returns null because the cell has no feature or several, so an earlier pointer must
// not be kept.
InformationProvider* ColumnHandlerFeature::CreateInformationProvider(int row, int col) {
  const auto keys = DistinctKeys(row, col);
  informationProvider_.reset();
  if (keys.size() == 1) {
    Feature* f = FindFeature(keys.front());
    informationProvider_ = std::make_unique<InformationProviderFeature>(f, keys.front(), this, row == 1 && f->fromTemplate);
  }
  return informationProvider_.get();
}

// Tests a record without changing anything. The pointer form of any_cast gives null for a wrong
// payload, so Undo, which calls this first, can use the reference form without it throwing.
bool ColumnHandlerFeature::CanUndo(const UndoRecord& record) {
  switch (record.kind) {
    case kAdded: {
      const auto* key = std::any_cast<AddedPayload>(&record.payload);
      return key && features_.count(*key);
    }
    case kParameter: {
      const auto* p = std::any_cast<ParameterPayload>(&record.payload);
      if (!p) return false;
      const auto& [key, index, param, modified] = *p;
      Feature* f = key == kTemplateId ? &template_ : nullptr;
      if (!f) {
        auto it = features_.find(key);
        if (it == features_.end()) return false;
        f = &it->second;
      }
      return index >= 0 && index < static_cast<int>(f->parameters.size());
    }
    case kRemoved: {
      const auto* p = std::any_cast<RemovedPayload>(&record.payload);
      // Bringing back a surface source that had a grid row needs the grid; a negative row means
      // there was none.
      return p && (kind_ != SurfaceSources || std::get<2>(*p) < 0 || client_.GetLeftGrid());
    }
    case kEntities: return std::any_cast<EntitiesPayload>(&record.payload) != nullptr;
    default: return true;
  }
}

// A changed parameter leaves all shares as they were, so redrawing texts is enough. A partner, a
// surface source, a material or a name reaches further and asks for the full rebuild, as does any
// other kind of record.
bool ColumnHandlerFeature::UndoNeedsRefill(const UndoRecord& record) {
  if (record.kind != kParameter || partner_ || kind_ == SurfaceSources || kind_ == SolidMaterialConditions) return true;
  const auto* payload = std::any_cast<ParameterPayload>(&record.payload);
  return !payload || std::get<2>(*payload).type == param_type::kName;
}

bool ColumnHandlerFeature::RefillStaysOwn(const UndoRecord&) {
  // Surface sources own rows of the tree, and partners decide about each other's cells; the
  // other kinds change only the shares and texts of their own columns.
  return !partner_ && kind_ != SurfaceSources;
}

void ColumnHandlerFeature::RefreshFor(const UndoRecord& record) {
  if (const auto* payload = std::any_cast<ParameterPayload>(&record.payload); payload && record.kind == kParameter)
    RefreshFeatureTexts(std::get<0>(*payload));
}

// Redraws just the cells that hold this feature, each once even if the key occurs in it
// repeatedly. This is enough as long as the shares haven't changed.
void ColumnHandlerFeature::RefreshFeatureTexts(const std::wstring& key) {
  ComponentTree* tree = client_.GetComponents();
  const int cols = GetColumnCount();
  if (!tree || cols <= 0 || firstColumn_ < 0) return;
  for (int p = 0; p < tree->RowCount(); ++p) {
    const int row = tree->GetRow(p)->row;
    for (int c = firstColumn_; c < firstColumn_ + cols; ++c) {
      const FeatureCell* cell = Cell(row, c);
      if (!cell) continue;
      for (const auto& e : cell->entries)
        if (e.featureKey == key) {
          RefreshCellText(row, c);
          break;
        }
    }
  }
  client_.UpdateInformationProvider();
}

// Restores the stored data and leaves cells_ as it is; the refill or redraw is a separate step.
bool ColumnHandlerFeature::Undo(const UndoRecord& record) {
  if (!CanUndo(record)) return false;
  switch (record.kind) {
    case kAdded: return RemoveFeature(std::any_cast<const AddedPayload&>(record.payload), nullptr, nullptr, nullptr);
    case kParameter: {
      const auto& [key, index, param, modified] = std::any_cast<const ParameterPayload&>(record.payload);
      Feature* f = FindFeature(key);
      f->parameters[index] = param;
      if (key != kTemplateId) f->nameModified = modified;
      return true;
    }
    case kRemoved: {
      const auto& [key, feature, row, parentRow] = std::any_cast<const RemovedPayload&>(record.payload);
      auto [it, inserted] = features_.emplace(key, feature);
      if (kind_ == SurfaceSources && row > 0) {
        FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
        if (!grid) return false;
        // The key serves as the row's name if the feature has no name parameter.
        std::wstring name = key;
        for (const auto& p : it->second.parameters)
          if (p.type == param_type::kName) {
            name = p.text;
            break;
          }
        ComponentTree* tree = client_.GetComponents();
        Component* c = tree->InsertFeatureRow(name, it->second.picture, row, parentRow - 1);
        if (!c) return false;
        // Remembered again so that SurfaceRow finds the new row directly. The grid then gets its
        // row at the same number, which keeps grid and tree aligned.
        surfaceRows_[key] = c;
        grid->AddItemAt(name.c_str(), row);
        grid->SetIsSubtotal(row, true);
        grid->SetRowOutlineLevel(row, c->depth);
        client_.UpdateComponentRow(c);
      }
      return true;
    }
    case kEntities: {
      const auto& [key, list] = std::any_cast<const EntitiesPayload&>(record.payload);
      auto it = features_.find(key);
      // The complete former list is put back, which also reverses the replacement of an ancestor
      // by siblings. If the feature no longer exists, nothing happens and the undo still counts as
      // done.
      if (it != features_.end()) it->second.topolEntities = list;
      return true;
    }
    default: return true;
  }
}
