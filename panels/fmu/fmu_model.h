// What the FMU panel works on, apart from its windows: the imported FMUs and the product's own
// FMU, the catalogues of linkable FMU variables and project entries, the link table and its
// rules (end resolution, unit compatibility, constants), and the import of an FMU file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/host/fmu_services.h"

class IZNQUIUnitsConverterExt;

namespace fmu_panel {

/// SI base unit: exponents of kg, m, s, A, K, mol, cd, rad, then factor and offset.
struct BaseUnit {
  std::int32_t exponents[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  double factor = 1.0;
  double offset = 0.0;
  bool Dimensionless() const;
};

/// The value type of an FMU variable (that of the model description's type element).
enum class ValueType { Real = 0, Integer = 1, Boolean = 2, String = 3, Enumeration = 4 };

struct FmuVariable {
  std::uint32_t valueReference = 0;
  std::wstring name;
  std::wstring description;
  BaseUnit baseUnit;
  ValueType type = ValueType::Real;
};

/// One FMU as the panel knows it (the product's own FMU too).
struct ImportedFmu {
  std::vector<FmuVariable> targets, sources, others;
  std::wstring linkName, fmuPath, displayName, binaryName, guid;
};

/// The link-end text of a variable: link name, "/", the value reference's signed 32-bit form.
std::wstring GetVariableKey(const std::wstring& linkName, std::uint32_t valueReference);
/// "name [display name]" or "name [display name, description]".
std::wstring GetVariableDisplayText(const ImportedFmu& record, const FmuVariable& variable);

struct fmu_variable_entry {
  std::wstring key;
  std::wstring display_name;
  std::int32_t id = 0;
  BaseUnit base_unit;
  ValueType type = ValueType::Real;
};

struct fmu_link {
  std::wstring target, source, target_name, source_name;
};

namespace mi = boost::multi_index;
struct by_target {};
struct by_source {};
struct by_key {};
struct by_id {};

/// The links: insertion order, unique by target, any number per source.
class fmu_link_table {
 public:
  using container = mi::multi_index_container<
      fmu_link, mi::indexed_by<mi::sequenced<>,
                               mi::ordered_unique<mi::tag<by_target>, mi::member<fmu_link, std::wstring, &fmu_link::target>>,
                               mi::ordered_non_unique<mi::tag<by_source>,
                                                      mi::member<fmu_link, std::wstring, &fmu_link::source>>>>;
  /// Appends a link for a new target, or replaces the source of the present one in place.
  void SetLink(const std::wstring& target, const std::wstring& source);
  /// Adds the link when its target is new; false when it was present.
  bool Add(const fmu_link& link);
  bool HasTarget(const std::wstring& target) const;
  const fmu_link* Find(const std::wstring& target) const;
  void EraseTarget(const std::wstring& target);
  void RemoveTargetsStartingWith(const std::wstring& prefix);
  void ClearSourcesStartingWith(const std::wstring& prefix);
  /// Stores the display texts of a link.
  void SetNames(const std::wstring& target, const std::wstring& targetName, const std::wstring& sourceName);
  std::size_t size() const { return links_.size(); }
  auto begin() const { return links_.begin(); }
  auto end() const { return links_.end(); }
  /// One relation per link with both ends, in insertion order.
  znq_shared_array<fmu_cosimulation::relation> ToRelations() const;

 private:
  container links_;
};

using VariableCatalogue = mi::multi_index_container<
    fmu_variable_entry,
    mi::indexed_by<mi::ordered_unique<mi::tag<by_key>, mi::member<fmu_variable_entry, std::wstring, &fmu_variable_entry::key>>,
                   mi::ordered_non_unique<mi::tag<by_id>, mi::member<fmu_variable_entry, std::int32_t, &fmu_variable_entry::id>>>>;

/// A project entry of a catalogue with its selector item id.
struct CatalogueEntry {
  ProjectEntry entry;
  std::wstring key;
  std::int32_t item_id = 0;
};
using ProjectCatalogue = mi::multi_index_container<
    CatalogueEntry,
    mi::indexed_by<mi::ordered_unique<mi::tag<by_key>, mi::member<CatalogueEntry, std::wstring, &CatalogueEntry::key>>,
                   mi::ordered_non_unique<mi::tag<by_id>, mi::member<CatalogueEntry, std::int32_t, &CatalogueEntry::item_id>>>>;

/// The FMU records in insertion order, unique by link name.
using FmuRecords = mi::multi_index_container<
    ImportedFmu, mi::indexed_by<mi::sequenced<>, mi::ordered_unique<mi::tag<by_key>, mi::member<ImportedFmu, std::wstring,
                                                                                              &ImportedFmu::linkName>>>>;

/// A resolved link end.
struct Resolved {
  std::wstring text;
  bool resolved = true;
  std::int32_t unitsKind = 0;
};

/// The largest number of product-FMU variables of each direction.
inline constexpr int kMaxProductVariables = 999;
inline constexpr wchar_t kProductLinkName[] = L"fmu:slave";

/// The panel's state without windows.
class FmuPanelModel {
 public:
  FmuPanelModel();

  FmuRecords importedFmus;
  VariableCatalogue targetVariables, sourceVariables;
  ProjectCatalogue projectParameters, projectGoals;
  fmu_link_table links;
  ImportedFmu productFmu;
  std::wstring currentLinkName;
  boost::shared_ptr<IZNQUIFMUImport> fmuImport;
  boost::shared_ptr<IZNQUIUnitsConverterExt> unitsConverter;
  /// Shows a message by text id (the frame's message box); tests record the ids.
  std::function<void(int textId)> showMessage;

  /// Drops a record with its links: links that feed it go, links it feeds lose their source.
  void RemoveImportedFmu(const std::wstring& linkName);
  /// Brings the product FMU to the counts (each capped at kMaxProductVariables) and stores it.
  void ResizeProductFmu(int targets, int sources);
  void AddProductTarget();
  void AddProductSource();
  /// Stores the product record in the list of records (replacing it in place).
  void StoreProductFmu();
  /// Adds links from the core's relations (a present target stays).
  void LoadLinks(const znq_shared_array<fmu_cosimulation::relation>& relations);
  /// Rebuilds both variable catalogues from the records (numbers from 1, targets before sources).
  void RebuildVariableCatalogues();
  /// Fills a project catalogue from entries; selectable ones take the running number as item id.
  void FillProjectCatalogue(ProjectCatalogue& catalogue, const znq_shared_array<ProjectEntry>& entries, int& number);

  Resolved ResolveTarget(const fmu_link& link) const;
  Resolved ResolveSource(const fmu_link& link, std::int32_t targetKind) const;
  /// Whether the two ends may be linked: equal SI exponents (or one end without unit) and, for
  /// two FMU variables, the same value type.
  bool AreUnitsCompatible(const std::wstring& target, const std::wstring& source) const;
  /// The stored value text of a typed constant; empty when unreadable for a kind with units.
  std::wstring ParseConstant(std::int32_t kind, const std::wstring& typed) const;
  /// The display text of a stored constant.
  std::wstring FormatConstant(std::int32_t kind, const std::wstring& stored) const;
  /// Counts of the distinct product-FMU targets and sources in use by links.
  std::pair<int, int> ProductEndsInUse() const;
  /// One bit per entry: parameters not yet link targets, with the groups above them.
  std::vector<bool> MarkUnlinkedEntries(const znq_shared_array<ProjectEntry>& entries) const;
  /// The record handed to the host for the current FMU.
  FmuHostData HostData() const;

 private:
  BaseUnit KindBaseUnit(std::int32_t kind) const;
};

/// Imports an FMU file into the model: its variables as a record, catalogue entries and, when
/// addLinks, an empty link per input. hostImport gives the names when not empty. Returns the
/// link name, or an empty text (with the message shown) when the FMU was not imported.
std::wstring ImportFmu(FmuPanelModel& model, const std::wstring& path, bool addLinks,
                       const boost::shared_ptr<IZNQUIFMUImport>& hostImport);

}  // namespace fmu_panel
