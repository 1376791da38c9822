// The link table, the catalogues and the link rules of the FMU panel.
#include "panels/fmu/fmu_model.h"

#include <algorithm>
#include <optional>
#include <set>

#include "panels/fmu/export/fmu_export.h"
#include "panels/fmu/fmi_xml/fmi_model.h"
#include "platform/units/units_converter.h"

namespace fmu_panel {
namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::wstring& text, const std::wstring& prefix) { return text.rfind(prefix, 0) == 0; }

// Meant for number texts: a character outside ASCII, or a null, becomes a question mark, which
// cannot be read as part of a number.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c > 0 && c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

// Factor and offset play no part, so a pure ratio scaled by 0.01 is still dimensionless. The
// radian is one of the eight exponents, so an angle given in rad is not.
bool BaseUnit::Dimensionless() const {
  return std::all_of(std::begin(exponents), std::end(exponents), [](std::int32_t e) { return e == 0; });
}

// Links and catalogues find each other by this exact text, so keys must be built here. Link name
// "fmu:Pump" with reference 7 gives "fmu:Pump/7". The reference is written as a signed number:
// 4294967295 becomes "-1", and distinct references still give distinct keys.
std::wstring GetVariableKey(const std::wstring& linkName, std::uint32_t valueReference) {
  return linkName + L"/" + std::to_wstring(static_cast<std::int32_t>(valueReference));
}

std::wstring GetVariableDisplayText(const ImportedFmu& record, const FmuVariable& variable) {
  if (variable.description.empty()) return variable.name + L" [" + record.displayName + L"]";
  return variable.name + L" [" + record.displayName + L", " + variable.description + L"]";
}

// ---- the link table

void fmu_link_table::SetLink(const std::wstring& target, const std::wstring& source) {
  // A target has one link: a known target gets the new source in place, keeping its position and
  // its saved names, and an unknown one is appended with empty names.
  auto& byTarget = links_.get<by_target>();
  const auto found = byTarget.find(target);
  if (found == byTarget.end()) {
    links_.push_back(fmu_link{target, source, L"", L""});
    return;
  }
  byTarget.modify(found, [&](fmu_link& l) { l.source = source; });
}

// Unlike SetLink, this never changes a link already held; it returns false when the table refuses
// the new one.
bool fmu_link_table::Add(const fmu_link& link) { return links_.push_back(link).second; }
bool fmu_link_table::HasTarget(const std::wstring& target) const { return links_.get<by_target>().count(target) > 0; }

// The pointer leads into the table itself and holds until that link is erased; it is null for an
// unknown target.
const fmu_link* fmu_link_table::Find(const std::wstring& target) const {
  const auto& byTarget = links_.get<by_target>();
  const auto found = byTarget.find(target);
  return found == byTarget.end() ? nullptr : &*found;
}

void fmu_link_table::EraseTarget(const std::wstring& target) { links_.get<by_target>().erase(target); }

void fmu_link_table::RemoveTargetsStartingWith(const std::wstring& prefix) {
  // erase returns the following element, which lets the walk go on after a removal.
  for (auto it = links_.begin(); it != links_.end();) it = StartsWith(it->target, prefix) ? links_.erase(it) : std::next(it);
}

// The links stay and only lose their source, so their targets remain in the grid waiting for a new
// one.
void fmu_link_table::ClearSourcesStartingWith(const std::wstring& prefix) {
  for (auto it = links_.begin(); it != links_.end(); ++it)
    if (StartsWith(it->source, prefix)) links_.modify(it, [](fmu_link& l) { l.source.clear(); });
}

// Changes the display names only; an unknown target is ignored.
void fmu_link_table::SetNames(const std::wstring& target, const std::wstring& targetName, const std::wstring& sourceName) {
  auto& byTarget = links_.get<by_target>();
  const auto found = byTarget.find(target);
  if (found != byTarget.end())
    byTarget.modify(found, [&](fmu_link& l) {
      l.target_name = targetName;
      l.source_name = sourceName;
    });
}

// A link with an empty end is left out, so targets still waiting for a source are not handed over.
znq_shared_array<fmu_cosimulation::relation> fmu_link_table::ToRelations() const {
  znq_shared_array<fmu_cosimulation::relation> out;
  for (const auto& l : links_)
    if (!l.target.empty() && !l.source.empty()) out.push_back({l.target, l.source, l.target_name, l.source_name});
  return out;
}

// ---- the model

FmuPanelModel::FmuPanelModel() {
  // The product's own record is prepared here but is not among importedFmus until StoreProductFmu
  // puts it there.
  productFmu.linkName = kProductLinkName;
  productFmu.fmuPath = L"oxu_slave";
  productFmu.displayName = L"Driven";
  productFmu.binaryName = L"slave_dll.dll";
  productFmu.guid = L"slave";
}

// Links that feed this FMU are removed, while links fed by it keep their target and lose their
// source. The variable catalogues are not touched; RebuildVariableCatalogues brings them back in
// line with the records.
void FmuPanelModel::RemoveImportedFmu(const std::wstring& linkName) {
  auto& byName = importedFmus.get<by_key>();
  const auto found = byName.find(linkName);
  if (linkName.empty() || found == byName.end()) return;
  // The prefix ends with "/" so that "fmu:Pump" does not take "fmu:Pump2"'s links.
  const std::wstring prefix = linkName + L"/";
  links.RemoveTargetsStartingWith(prefix);
  links.ClearSourcesStartingWith(prefix);
  // Erased last: linkName may refer to the text inside this very record and must not be read
  // afterwards.
  byName.erase(found);
}

void FmuPanelModel::AddProductTarget() {
  FmuVariable v;
  // The number follows from the count before the append: the first target gets 1001, the third
  // 1003. Targets and sources share one key space, so their ranges stay apart only up to 1000
  // targets. The limit is not checked here; callers do that.
  v.valueReference = 1001 + static_cast<std::uint32_t>(productFmu.targets.size());
  v.name = fmu_export::variable_name(static_cast<std::int32_t>(v.valueReference));
  productFmu.targets.push_back(v);
}

void FmuPanelModel::AddProductSource() {
  FmuVariable v;
  // Sources are numbered in the same way from 2001, so the second one gets 2002.
  v.valueReference = 2001 + static_cast<std::uint32_t>(productFmu.sources.size());
  v.name = fmu_export::variable_name(static_cast<std::int32_t>(v.valueReference));
  productFmu.sources.push_back(v);
}

// Copies the working record over the stored one with the same link name, or appends it the first
// time. Later changes to productFmu need another call to show up in importedFmus.
void FmuPanelModel::StoreProductFmu() {
  auto& byName = importedFmus.get<by_key>();
  const auto found = byName.find(productFmu.linkName);
  if (found == byName.end())
    importedFmus.push_back(productFmu);
  else
    byName.replace(found, productFmu);
}

// Variables are added and dropped only at the end, so the remaining ones keep their numbers and
// the links that use them. Growing from 2 to 4 targets adds 1003 and 1004; shrinking back drops
// those two. A negative count is taken as 0. Links to dropped variables are not changed here.
void FmuPanelModel::ResizeProductFmu(int targets, int sources) {
  const auto t = static_cast<std::size_t>(std::clamp(targets, 0, kMaxProductVariables));
  const auto s = static_cast<std::size_t>(std::clamp(sources, 0, kMaxProductVariables));
  if (productFmu.targets.size() >= t)
    productFmu.targets.resize(t);
  else
    while (productFmu.targets.size() < t) AddProductTarget();
  if (productFmu.sources.size() >= s)
    productFmu.sources.resize(s);
  else
    while (productFmu.sources.size() < s) AddProductSource();
  StoreProductFmu();
}

// Adds to the links already held and does not clear them first.
void FmuPanelModel::LoadLinks(const znq_shared_array<fmu_cosimulation::relation>& relations) {
  for (const auto& r : relations) {
    fmu_link l{r.target, r.source, r.target_name, r.source_name};
    // A missing name falls back to the key, so a link that cannot be resolved later still has a
    // text to show.
    if (l.target_name.empty()) l.target_name = l.target;
    if (l.source_name.empty()) l.source_name = l.source;
    links.Add(l);
  }
}

void FmuPanelModel::RebuildVariableCatalogues() {
  targetVariables.clear();
  sourceVariables.clear();
  // One count runs through both catalogues and all records, so an id belongs to a single variable.
  // A first FMU with two inputs and one output takes 1, 2 and 3, and the next FMU starts at 4.
  int number = 0;
  for (const auto& record : importedFmus) {
    for (const auto& v : record.targets)
      targetVariables.insert({GetVariableKey(record.linkName, v.valueReference), GetVariableDisplayText(record, v),
                              ++number, v.baseUnit, v.type});
    for (const auto& v : record.sources)
      sourceVariables.insert({GetVariableKey(record.linkName, v.valueReference), GetVariableDisplayText(record, v),
                              ++number, v.baseUnit, v.type});
  }
}

// The count belongs to the caller and runs on from one call to the next. Entries that cannot be
// selected use no number: with the count at 5, a selectable, an unselectable and a selectable
// entry give the ids 6 and 7.
void FmuPanelModel::FillProjectCatalogue(ProjectCatalogue& catalogue, const znq_shared_array<ProjectEntry>& entries,
                                         int& number) {
  for (const auto& e : entries) {
    if (!e.selectable) continue;
    ++number;
    catalogue.insert(CatalogueEntry{e, e.key, number});
  }
}

// Falls back to a default BaseUnit when there is no converter, the kind is 0 or the converter
// returns non-zero.
BaseUnit FmuPanelModel::KindBaseUnit(std::int32_t kind) const {
  BaseUnit out;
  if (!unitsConverter || kind == 0) return out;
  SZNQBaseUnit record;
  if (unitsConverter->GetBaseUnit(record, kind) != 0) return out;
  std::copy(std::begin(record.exponents), std::end(record.exponents), out.exponents);
  out.factor = record.factor;
  out.offset = record.offset;
  return out;
}

// Gives the text, the state and the units kind of a link's target. A key missing from its
// catalogue is unresolved and shown by its saved name; a key with neither prefix counts as
// resolved under its saved name. Only project parameters supply a units kind.
Resolved FmuPanelModel::ResolveTarget(const fmu_link& link) const {
  Resolved r{link.target_name, true, 0};
  if (StartsWith(link.target, L"param:")) {
    const auto& byKey = projectParameters.get<by_key>();
    const auto found = byKey.find(link.target);
    if (found == byKey.end()) return {link.target_name, false, 0};
    return {found->entry.display_text, true, found->entry.units_kind};
  }
  if (StartsWith(link.target, L"fmu:")) {
    const auto found = targetVariables.get<by_key>().find(link.target);
    if (found == targetVariables.get<by_key>().end()) return {link.target_name, false, 0};
    r.text = found->display_name;
  }
  return r;
}

Resolved FmuPanelModel::ResolveSource(const fmu_link& link, std::int32_t targetKind) const {
  if (StartsWith(link.source, L"goal:")) {
    const auto found = projectGoals.get<by_key>().find(link.source);
    if (found == projectGoals.get<by_key>().end()) return {link.source_name, false, 0};
    return {found->entry.display_text, true, 0};
  }
  if (StartsWith(link.source, L"fmu:")) {
    const auto found = sourceVariables.get<by_key>().find(link.source);
    if (found == sourceVariables.get<by_key>().end()) return {link.source_name, false, 0};
    return {found->display_name, true, 0};
  }
  // Six is the length of "const:", so "const:300" passes "300" on to be formatted in the units of
  // the target.
  if (StartsWith(link.source, L"const:")) return {FormatConstant(targetKind, link.source.substr(6)), true, 0};
  // An empty source also ends here and counts as resolved, so a target still waiting for its
  // source is not reported as missing.
  return {link.source_name, true, 0};
}

bool FmuPanelModel::AreUnitsCompatible(const std::wstring& target, const std::wstring& source) const {
  // Only the eight exponents count: factor and offset are not compared (°C fits K, bar fits Pa).
  BaseUnit t, s;
  if (StartsWith(target, L"param:")) {
    const auto found = projectParameters.get<by_key>().find(target);
    if (found != projectParameters.get<by_key>().end()) t = KindBaseUnit(found->entry.units_kind);
  } else if (StartsWith(target, L"fmu:")) {
    const auto found = targetVariables.get<by_key>().find(target);
    if (found != targetVariables.get<by_key>().end()) t = found->base_unit;
  }
  // A target without a dimension accepts any source; the same holds below for a source without
  // one, so only two dimensioned ends can be refused.
  if (t.Dimensionless()) return true;
  if (StartsWith(source, L"goal:")) {
    const auto found = projectGoals.get<by_key>().find(source);
    if (found != projectGoals.get<by_key>().end()) s = KindBaseUnit(found->entry.units_kind);
  } else if (StartsWith(source, L"fmu:")) {
    const auto found = sourceVariables.get<by_key>().find(source);
    if (found != sourceVariables.get<by_key>().end()) s = found->base_unit;
  }
  if (s.Dimensionless()) return true;
  // In the order kg, m, s and so on, a pressure is 1, -1, -2 and a force 1, 1, -2; they differ in
  // the metre, so the link is refused.
  return std::equal(std::begin(t.exponents), std::end(t.exponents), std::begin(s.exponents));
}

// Turns typed text into the form kept in the table. Kind 0 has no unit and passes unchanged; for
// other kinds an empty result means the text could not be read, which OnLinksGridAfterEdit relies
// on.
std::wstring FmuPanelModel::ParseConstant(std::int32_t kind, const std::wstring& typed) const {
  if (kind == 0) return typed;
  double value = 0;
  if (!unitsConverter || !unitsConverter->ParseValue(typed.c_str(), kind, value)) return {};
  // The shortest text that reads back as the same number, whatever the locale.
  return fmi_xml::format_double(value);
}

// The reverse of ParseConstant, from the stored number to the text shown in the units of the kind.
std::wstring FmuPanelModel::FormatConstant(std::int32_t kind, const std::wstring& stored) const {
  if (kind == 0) return stored;
  if (!unitsConverter) return {};
  double value = 0;
  // A stored text that yields no number is shown as zero.
  if (!fmi_xml::parse_double_prefix(Narrow(stored), value)) value = 0;
  CZNQString text;
  bool produced = false;
  unitsConverter->FormatValue(kind, value, text, produced);
  return produced ? text.str() : std::wstring();
}

std::pair<int, int> FmuPanelModel::ProductEndsInUse() const {
  const std::wstring prefix = std::wstring(kProductLinkName) + L"/";
  // Sets, because one product source may feed several targets: three links from the same source
  // count as one. The results are counts of distinct keys, not the highest numbers in use.
  std::set<std::wstring> targets, sources;
  for (const auto& l : links) {
    if (StartsWith(l.target, prefix)) targets.insert(l.target);
    if (StartsWith(l.source, prefix)) sources.insert(l.source);
  }
  return {static_cast<int>(targets.size()), static_cast<int>(sources.size())};
}

// Returns one flag per entry, set for a selectable entry without a link and for the entries above
// it in the tree. A branch with nothing left to link stays unmarked.
std::vector<bool> FmuPanelModel::MarkUnlinkedEntries(const znq_shared_array<ProjectEntry>& entries) const {
  std::vector<bool> bits(entries.size(), false);
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ProjectEntry& e = entries[i];
    // The stack holds the path from the root to the current entry. With depths 0, 1, 2, 1 the
    // fourth entry cuts it back to the first before it is pushed. A negative depth counts as 0.
    stack.resize(std::min<std::size_t>(stack.size(), static_cast<std::size_t>(std::max(0, e.depth))));
    stack.push_back(i);
    if (!e.selectable || links.HasTarget(e.key)) continue;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
      // Whatever marked this entry went on to mark those above it, so the walk can stop here.
      if (bits[*it]) break;
      bits[*it] = true;
    }
  }
  return bits;
}

// Collects what the host needs of the current FMU; the result stays at its defaults when none is
// chosen or its record is gone.
FmuHostData FmuPanelModel::HostData() const {
  FmuHostData data;
  const auto found = importedFmus.get<by_key>().find(currentLinkName);
  if (currentLinkName.empty() || found == importedFmus.get<by_key>().end()) return data;
  data.linkName = found->linkName;
  data.fmuPath = found->fmuPath;
  data.binaryName = found->binaryName;
  data.guid = found->guid;
  // Only the name and the value reference of a variable are handed over; units, types and
  // descriptions stay in the model.
  auto fill = [](znq_shared_array<fmu_cosimulation::parameter>& out, const std::vector<FmuVariable>& vars) {
    out.reserve(vars.size());
    for (const auto& v : vars) out.push_back({v.name, v.valueReference});
  };
  fill(data.targets, found->targets);
  fill(data.sources, found->sources);
  fill(data.others, found->others);
  return data;
}

}  // namespace fmu_panel
