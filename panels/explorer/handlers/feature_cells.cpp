// Feature cells: which features reach which component with what share, whether one covers it
// whole, what the cell shows and in which colour, and whether it can be edited.
//
// Shares follow volumes. Components of zero volume have no share by volume; there the rule is:
// a feature whose components have no volume at all splits its share equally between them, and
// a component of zero volume hands its share on to its children in equal parts. So no share is
// ever a division by zero.
#include <cmath>

#include "controls/flex_grid.h"
#include "panels/explorer/handlers/feature_handler.h"

namespace {
// Turns the features of one kind into a flat table of cells, one per tree row and own column, and
// then into grid text. Filling clears the table, enters each feature at its components and spreads
// its share to their descendants and ancestors; the texts come last because they read the finished
// entries of other rows too. Coverage compares a component's volume with what its entries account
// for, and both the text and the edit check build on it. All of this shares cells_, which must be
// refilled when features or their component lists change in a way that moves shares. Rows count
// from 1, while the tree's positions count from 0.
constexpr double kEpsilon = 2.220446049250313e-16;
bool Scalable(int unit) { return unit == 8 || unit == 54; }
}  // namespace

Component* ColumnHandlerFeature::RowComponent(int row) const {
  ComponentTree* tree = client_.GetComponents();
  return tree ? tree->GetRow(row - 1) : nullptr;
}

// Finds the cell in a row-by-row layout. With two columns starting at column 3, row 4 and column 4
// give index 3 * 2 + 1 = 7. A foreign column, a row below 1 or an index past the end gives null,
// so callers test the result. The pointer lasts until cells_ is assigned anew in FillCells.
const ColumnHandlerFeature::FeatureCell* ColumnHandlerFeature::Cell(int row, int col) const {
  if (!Owns(col) || row < 1) return nullptr;
  const std::size_t i = static_cast<std::size_t>(row - 1) * GetColumnCountConst() + (col - firstColumn_);
  return i < cells_.size() ? &cells_[i] : nullptr;
}

ColumnHandlerFeature::FeatureCell* ColumnHandlerFeature::MutableCell(int row, int col) {
  return const_cast<FeatureCell*>(Cell(row, col));
}

// Adds the volumes of the listed components that the tree still finds; unknown ids count as
// nothing. A result of 0 is valid and switches the callers to equal shares.
double ColumnHandlerFeature::VolumeOf(const Feature& f) const {
  ComponentTree* tree = client_.GetComponents();
  double total = 0;
  for (const auto& id : f.topolEntities)
    if (Component* c = tree->FindByGuid(id)) total += c->volume;
  return total;
}

bool ColumnHandlerFeature::FillCells() {
  ComponentTree* tree = client_.GetComponents();
  cells_.assign(static_cast<std::size_t>(tree->RowCount()) * GetColumnCountConst(), FeatureCell());
  // The template goes in before the features, so its entry is the first in row 1 and supplies the
  // default that material cells further down look for among their ancestors.
  if (kind_ == SolidMaterialConditions && firstColumn_ >= 0) AssignFeature(firstColumn_, kTemplateId, template_);
  for (const auto& [key, f] : features_)
    for (int c = firstColumn_; c < firstColumn_ + GetColumnCount(); ++c)
      if (!AssignFeature(c, key, f)) return false;
  for (int p = 0; p < tree->RowCount(); ++p)
    for (int c = firstColumn_; c < firstColumn_ + GetColumnCount(); ++c) RefreshCellText(tree->GetRow(p)->row, c);
  client_.UpdateInformationProvider();
  return true;
}

// Hands the unchanged share to each ancestor up to the top row. A parent gets one entry per
// contributing child, so two children with 0.25 and 0.75 of one feature leave two entries with the
// same key there, which add up to 1.
bool ColumnHandlerFeature::SpreadUp(Component& c, int col, const std::wstring& key, double w) {
  ComponentTree* tree = client_.GetComponents();
  Component* parent = tree->GetParent(c);
  if (c.parentRow == -1 || !parent) return true;
  if (FeatureCell* cell = MutableCell(parent->row, col)) cell->entries.push_back({key, w});
  return SpreadUp(*parent, col, key, w);
}

bool ColumnHandlerFeature::SpreadDown(Component& c, int col, const std::wstring& key, double total) {
  // With no volume to share by, each child gets an equal part of what its parent got.
  std::size_t shared = 0;
  for (auto& d : c.children)
    if (!d->isGroup) ++shared;
  // The parent's entry must already be in its cell here, since the equal split starts from its
  // weight. Where a key occurs several times the last entry counts, which is the one just pushed.
  const FeatureCell* own = Cell(c.row, col);
  double parentShare = 0;
  if (own)
    for (const auto& e : own->entries)
      if (e.featureKey == key) parentShare = e.weight;
  for (auto& d : c.children) {
    if (d->isGroup) continue;
    // The divisor is the volume of the whole feature, not of the parent: a child of volume 2 under
    // a feature of total 8 gets 0.25. Without volume, a parent share of 0.5 over two children that
    // aren't groups also gives 0.25 each.
    double w = total > 0 ? d->volume / total : (shared ? parentShare / static_cast<double>(shared) : 0);
    if (FeatureCell* cell = MutableCell(d->row, col)) {
      cell->entries.push_back({key, w});
      cell->ambiguous = cell->entries.size() > 2;
    }
    if (!SpreadDown(*d, col, key, total)) return false;
  }
  return true;
}

// Enters one feature into one column. Template features get weight 0 and aren't spread, which
// keeps them out of coverage; other features start at their own components and go down and up from
// there. Calling it twice for the same feature and column doubles the entries, so it belongs after
// a clear or with a new key.
bool ColumnHandlerFeature::AssignFeature(int col, const std::wstring& key, const Feature& f) {
  ComponentTree* tree = client_.GetComponents();
  if (key == kTemplateId) {
    if (FeatureCell* cell = MutableCell(1, col)) cell->entries.push_back({key, 0});
    return true;
  }
  if (kind_ == SurfaceSources) {
    // A surface source has a tree row of its own, so it takes the full share there and spreads
    // upwards only.
    Component* own = SurfaceRow(key, f);
    if (!own) return true;
    const double w = f.fromTemplate ? 0 : 1;
    FeatureCell* cell = MutableCell(own->row, col);
    if (!cell) return true;
    cell->entries.push_back({key, w});
    if (cell->entries.size() > 2) {
      if (f.fromTemplate) return true;
      cell->ambiguous = true;
    }
    return f.fromTemplate || SpreadUp(*own, col, key, w);
  }
  const double total = VolumeOf(f);
  // Counts only ids the tree finds, so that equal shares still add up to 1: with three ids listed
  // and two found, each gets 1/2. It can't be 0 where it divides, because that branch runs for a
  // found component.
  std::size_t found = 0;
  for (const auto& id : f.topolEntities)
    if (tree->FindByGuid(id)) ++found;
  for (const auto& id : f.topolEntities) {
    Component* c = tree->FindByGuid(id);
    if (!c) continue;
    double w = 0;
    if (!f.fromTemplate) {
      // A single listed component takes the whole share whatever its volume. With several, volumes
      // 1 and 3 give 0.25 and 0.75.
      if (f.topolEntities.size() == 1) w = 1;
      else if (total > 0) w = c->volume / total;
      else w = 1.0 / static_cast<double>(found);  // no volume at all: equal shares
    }
    FeatureCell* cell = MutableCell(c->row, col);
    if (!cell) continue;
    // This entry has to precede SpreadDown, which reads the share back from this cell.
    cell->entries.push_back({key, w});
    if (cell->entries.size() > 2 && !f.fromTemplate) cell->ambiguous = true;
    if (!f.fromTemplate) {
      if (!SpreadDown(*c, col, key, total)) return false;
      if (!SpreadUp(*c, col, key, w)) return false;
    }
  }
  return true;
}

// Tells whether a single feature accounts for the whole component and sets percent to the covered
// part. An assembly of volume 10 with a feature on one child of volume 4 has 6 remaining: percent
// becomes 40 and the result is false. Two different features give false with percent 0. Callers
// use both results, as false with percent above 0 means partly covered.
bool ColumnHandlerFeature::GetCoverage(int row, int col, double& percent) {
  if (!OwnsColumn(col)) return false;
  percent = 0;
  const FeatureCell* cell = Cell(row, col);
  Component* c = RowComponent(row);
  if (!cell || cell->entries.empty() || !c) return false;
  ComponentTree* tree = client_.GetComponents();
  double remaining = c->volume, total = 0;
  std::set<std::wstring> keys;
  for (const auto& e : cell->entries) {
    // Weight 0 marks template entries and shares of nothing; they neither cover volume nor count
    // as a second feature.
    if (e.weight == 0) continue;
    Feature* f = FindFeature(e.featureKey);
    const double fv = VolumeOf(*f);
    if (total == 0) {
      total = fv;
      // The feature is larger than this component and doesn't list it, so the share was inherited
      // from above. An only child then decides for true, and a component with siblings for false;
      // both leave percent at 0.
      if (total > c->volume + kEpsilon &&
          std::find(f->topolEntities.begin(), f->topolEntities.end(), c->guid) == f->topolEntities.end()) {
        if (c->children.size() == 1) return true;
        Component* parent = tree->GetParent(*c);
        if (parent && parent->children.size() > 1) return false;
      }
    }
    keys.insert(e.featureKey);
    if (keys.size() > 1) return false;
    remaining -= fv * e.weight;
  }
  if (remaining < kEpsilon) {
    percent = 100;
    return true;
  }
  percent = c->volume > 0 ? (1 - remaining / c->volume) * 100 : 0;
  return false;
}

// Maps a column offset to a parameter index by counting the template's visible parameters. With
// visibility no, yes, yes, offset 1 gives index 2; an offset beyond the visible ones gives -1.
int ColumnHandlerFeature::DisplayParameterIndex(int offset) const {
  int k = 0;
  for (std::size_t i = 0; i < template_.parameters.size(); ++i)
    if (template_.parameters[i].visibleInLeftGrid && k++ == offset) return static_cast<int>(i);
  return -1;
}

std::wstring ColumnHandlerFeature::DbMaterialName(const std::wstring& key) const {
  auto it = dbMaterials_.find(key);
  return it == dbMaterials_.end() ? std::wstring() : it->second.name;
}

// Builds the text in stages: merge the entries into one value, mark partial or multiple content,
// add the default, then write text and state. acc holds the merged value of real features and def
// the template's parameter; keys holds the distinct features, since one feature can have several
// entries here.
void ColumnHandlerFeature::RefreshCellText(int row, int col) {
  const FeatureCell* cell = Cell(row, col);
  Component* component = RowComponent(row);
  if (!cell) return;
  const int idx = DisplayParameterIndex(col - firstColumn_);
  std::optional<Parameter> def, acc;
  bool accScalable = false;
  std::set<std::wstring> keys;
  for (const auto& e : cell->entries) {
    Feature* f = FindFeature(e.featureKey);
    if (f->parameters.empty()) continue;
    if (idx < 0 || idx >= static_cast<int>(f->parameters.size())) continue;
    if (f->fromTemplate && !def) {
      def = f->parameters[idx];
      continue;
    }
    keys.insert(e.featureKey);
    Parameter p = f->parameters[idx];
    const double own = p.value;
    // Values in these units are amounts to be divided, so each entry counts by its share: 20 at
    // weight 0.25 shows as 5. Other values are shown undivided.
    if (!p.isText && Scalable(p.unit)) p.value *= e.weight;
    if (!acc) {
      acc = p;
      accScalable = !p.isText && Scalable(p.unit);
    } else if (!acc->isText && !p.isText && accScalable && acc->unit == p.unit) {
      acc->value += own * e.weight;
    } else if (!p.isText && Scalable(p.unit)) {
      acc = p;
      accScalable = true;
    }
  }
  FlexGrid::IFlexGrid* grid = client_.GetLeftGrid();
  std::wstring text;
  bool countWritten = false;
  if (acc) {
    if (acc->isText) {
      text = acc->type == param_type::kMaterial ? DbMaterialName(acc->text) : acc->text;
    } else {
      bool ok = false;
      client_.FormatValue(acc->unit, acc->value, text, ok);
      if (!ok) return;  // the cell stays as it was
      double p = 0;
      bool covered = false;
      if (keys.size() < 2) covered = GetCoverage(row, col, p);
      // A value stands alone when one feature supplies it and doesn't merely cover a part. Sources
      // on a row with two or more children are marked even when they cover it fully.
      const bool plain = !(keys.size() >= 2 || (!covered && p > 0) ||
                           ((kind_ == VolumeSources || kind_ == SurfaceSources) && component &&
                            component->children.size() >= 2 && p > 0));
      if (!plain) {
        if (kind_ == VolumeSources || kind_ == SurfaceSources) {
          int partial = 0, n = 0;
          for (const auto& k : keys) {
            Feature* f = FindFeature(k);
            const int type = f->parameters.size() > 1 ? static_cast<int>(f->parameters[1].value) : 0;
            if (type == 4) ++partial;
            else ++n;
          }
          // With no feature of type 4 the sum gives way to a count; with such features alone the
          // sum stays and gets the marker. One of type 4 and two others give the sum, the marker
          // and a count of 2.
          if (partial == 0) {
            text = std::to_wstring(n) + countSuffix_;
            countWritten = true;
          } else if (n == 0) {
            text += L" (" + partialMarker_ + L")";
          } else {
            text += L" (" + partialMarker_ + L") + " + std::to_wstring(n) + countSuffix_;
            countWritten = true;
          }
        } else {
          text += L" (" + partialMarker_ + L")";
        }
      }
    }
  }
  if (keys.size() < 2) {
    double p = 0;
    // A text can't be shown in proportion, so a partly covering one becomes two dots.
    if (acc && acc->isText && !GetCoverage(row, col, p) && p > 0) text = L"..";
  } else if (accScalable || countWritten) {
    if (cell->ambiguous) text += L" / " + client_.LoadString(286);
  } else {
    text = cell->ambiguous ? client_.LoadString(286) : L"..";
  }
  // An empty material cell shows the default of its nearest ancestor that has a template entry.
  // The top row is examined too before the walk ends.
  if (kind_ == SolidMaterialConditions && !acc && !def && row != 1 && component &&
      !client_.GetComponents()->IsExcluded(*component)) {
    ComponentTree* tree = client_.GetComponents();
    for (Component* a = tree->GetParent(*component); a && !def; a = tree->GetParent(*a)) {
      if (const FeatureCell* ac = Cell(a->row, firstColumn_))
        for (const auto& e : ac->entries) {
          Feature* f = FindFeature(e.featureKey);
          if (f->fromTemplate && !f->parameters.empty() && idx >= 0 && idx < static_cast<int>(f->parameters.size())) {
            def = f->parameters[idx];
            break;
          }
        }
      if (a->parentRow == -1) break;
    }
  }
  bool defaultShown = false;
  if (def) {
    const std::wstring shown = DbMaterialName(def->text) + defaultSuffix_;
    if (text.empty()) {
      text = shown;
      defaultShown = true;
    } else if (row == 1 || keys.size() >= 2) {
      text += L" / " + shown;
      defaultShown = true;
    }
  }
  if (!grid) return;
  grid->SetTextMatrix(row, col, text.c_str());
  int state;
  // An inherited default gets state 2 even where editing is possible; OnEnterCell raises it to 1
  // while the cell is current.
  if (defaultShown) state = row == 1 ? 1 : 2;
  else if (cell->ambiguous) state = 3;
  else state = CanEditCell(row, col) ? 1 : 2;
  grid->SetCellTextState(row, col, state);
}

// Each test rules out one reason against editing, and an empty cell that passes is editable
// because typing creates a feature there. A filled cell must also be fully covered by its feature,
// since an edit changes the stored feature and not just this component's part.
bool ColumnHandlerFeature::CanEditCell(int row, int col) {
  if (row <= 1 || !OwnsColumn(col)) return false;
  Component* c = RowComponent(row);
  if (!c) return false;
  if (kind_ == SurfaceSources) return c->isGroup;
  if (c->isGroup) return false;
  if (kind_ != VolumeSources && client_.GetComponents()->IsExcluded(*c)) return false;
  // Two partnered columns exclude each other: content in the partner's cell blocks this one until
  // it is cleared.
  if (partner_) {
    const int pc = partner_->GetFirstColumn();
    if (partner_->IsCellAmbiguous(row, pc) || !partner_->IsCellEmpty(row, pc)) return false;
  }
  const FeatureCell* cell = Cell(row, col);
  if (!cell || cell->ambiguous) return false;
  if (cell->entries.empty()) return true;
  Feature* f = FindFeature(cell->entries.front().featureKey);
  double p = 0;
  if (!GetCoverage(row, col, p)) return false;
  if (f->firstVisibleParameter < 0 || f->parameters[f->firstVisibleParameter].readOnly) return false;
  if (f->topolEntities.size() == 1) return true;
  return kind_ == SolidMaterialConditions || kind_ == SurfaceSources || kind_ == Pcbs;
}

bool ColumnHandlerFeature::CanCollapseRow(int row, int col) {
  double p = 0;
  return IsCellEmpty(row, col) || GetCoverage(row, col, p);
}

bool ColumnHandlerFeature::IsCellEmpty(int row, int col) {
  const FeatureCell* cell = Cell(row, col);
  return !cell || cell->entries.empty();
}

bool ColumnHandlerFeature::IsCellAmbiguous(int row, int col) {
  const FeatureCell* cell = Cell(row, col);
  return cell && cell->ambiguous;
}
