// The calculation-control options record of a project and its archive format. The options
// dialog edits it, the stand-in core stores it in the project, the solver honours its finishing
// conditions and the solver monitor reads it from the same bytes: the member order, types and
// count prefixes are a fixed format. No UI here: every deliverable that reads the record links
// this library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "options/record/numerical_block.h"
#include "platform/znq/znq_archive.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"

namespace stabivo {

/// One goal row used as a finishing criterion.
struct SGoalNamesInfo {
  std::int32_t unitKind = 0;  ///< E: unit kind of values A and B
  double valueA = 0.0;        ///< first criterion value (the convergence spread)
  double valueB = 0.0;        ///< second criterion value
  std::int32_t kindA = 0;     ///< E
  std::int32_t goalType = 0;  ///< L
  std::int32_t extra = 0;     ///< L: not shown in the goal table
  bool checked = false;       ///< B: the goal is a finishing criterion
  double valueC = 0.0;        ///< D: in unit kind 112
  std::int32_t kindB = 0;     ///< E
  bool operator==(const SGoalNamesInfo&) const = default;
};

/// One design-table parameter.
struct ExcelParameter {
  bool enabled = false;
  double value = 0.0;
  std::int32_t indexA = -1;
  std::int32_t indexB = -1;
  std::int32_t indexC = -1;
  znq_shared_array<double> realsA;
  znq_shared_array<double> realsB;
  znq_shared_array<std::int32_t> itemTypes;  ///< DesignTableItemType, carried as E
  znq_shared_array<double> realsC;
  CZNQString textF;
  CZNQString textA, textB, textC, textD, textE;
  std::int32_t count = 0;
  bool flagB = false;
  bool operator==(const ExcelParameter&) const = default;
};

struct SConvergenceOptions {
  /// One custom parameter.
  struct CustomParamInfo {
    CZNQString name;
    znq_shared_array<CZNQString> texts{CZNQString(), CZNQString(), CZNQString()};
    std::int32_t kindA = 42;
    std::int32_t kindB = 4;
    CZNQString text;
    bool operator==(const CustomParamInfo&) const = default;
  };
  /// Parameter identifiers with their names.
  struct SelectedParams {
    virtual ~SelectedParams() = default;
    /// Empties both lists.
    virtual void Clear();
    /// ids then names, each a counted list of text.
    virtual bool serialize(CZNQBasicArchive& ar);
    znq_shared_array<CZNQString> ids;
    znq_shared_array<CZNQString> names;
  };
  /// Selected parameters with two values each.
  struct AveragedParams : SelectedParams {
    void Clear() override;
    bool serialize(CZNQBasicArchive& ar) override;
    znq_shared_array<double> firstValues;
    znq_shared_array<double> secondValues;
  };
  struct GoalGroup {
    znq_shared_array<SGoalNamesInfo> rows;
    znq_shared_array<CZNQString> names;
    znq_shared_array<CZNQString> ids;
  };
  struct FlaggedNames {
    znq_shared_array<CZNQString> names;
    znq_shared_array<CZNQString> texts;
  };

  /// Empty lists and strings; the numerical block is zero until a store or a reset fills it.
  SConvergenceOptions() = default;
  /// Shares every list with the source (copy-on-write); copies the block and the strings.
  SConvergenceOptions(const SConvergenceOptions&) = default;
  SConvergenceOptions& operator=(const SConvergenceOptions&) = default;
  virtual ~SConvergenceOptions() = default;

  /// Stores or loads the whole record; true when every field went through. A failed load
  /// leaves the fields read so far with their new values (use LoadConvergenceOptions to read
  /// all or nothing).
  virtual bool serialize(CZNQBasicArchive& ar);

  /// The reset of the numerical part to defaults for a result resolution level (0..7):
  /// block defaults, levels, every goal checked with criterion 1.0, name flags cleared, the
  /// default selected parameters.
  void ResetNumerics(bool flag, int level, bool compressible, bool value);
  /// The eight default selected parameters, each with an empty name.
  void ResetSelectedParameters();

  SNumericalConvOpt numerics;
  znq_shared_array<double> realListA;
  znq_shared_array<double> realListB;
  znq_shared_array<CustomParamInfo> customParams;
  znq_shared_array<ExcelParameter> excelParams;
  znq_shared_array<CZNQString> textListA;
  znq_shared_array<CZNQString> textListB;
  GoalGroup goals;
  FlaggedNames flaggedNames;
  znq_shared_array<std::int32_t> longList;
  znq_shared_array<bool> nameFlags;
  SelectedParams selectedParams;
  AveragedParams averagedParams;
  CZNQString textA;
  CZNQString textB;
  CZNQString textC;
  bool switchA = false;
  CZNQString textD;
};

/// Field-wise equality of two records (lists by their elements).
bool SameOptions(const SConvergenceOptions& a, const SConvergenceOptions& b);

/// The record's bytes as the archive writes them.
std::vector<char> OptionsToBytes(const SConvergenceOptions& options);

/// Reads a whole record from `size` bytes into `out`, all or nothing: the read goes into a copy
/// that replaces `out` only when every field was read and no byte is left over. False leaves
/// `out` as it was.
bool LoadConvergenceOptions(const char* data, std::size_t size, SConvergenceOptions& out);

/// A counted list of double (D) or text (S), resized on loading to the count read.
bool serialize_double_array(CZNQBasicArchive& ar, znq_shared_array<double>& list);
bool serialize_string_array(CZNQBasicArchive& ar, znq_shared_array<CZNQString>& list);

/// The eight default selected-parameter identifiers, in order.
const std::vector<std::wstring>& DefaultSelectedParameterIds();

/// Named positions of the numerical block that this system gives a role.
namespace numerics_role {
inline constexpr int kResultResolutionLevel = 13;
inline constexpr int kIntervalManual = 14;
inline constexpr int kIntervalSize = 16;
inline constexpr int kIntervalUnit = 17;
inline constexpr int kSolverRefinementLevel = 20;
inline constexpr int kFinishOnGoals = 2;
inline constexpr int kFinishOnIterations = 3;
inline constexpr int kFinishOnWallClock = 4;
inline constexpr int kFinishOnPhysicalTime = 5;
inline constexpr int kIterationLimit = 8;
inline constexpr int kWallClockLimit = 10;
inline constexpr int kPhysicalTimeLimit = 11;
inline constexpr int kMonitorInfoRow18 = 98;
}  // namespace numerics_role

/// The stand-in for the product's goal utilities: the block's defaults for a resolution level
/// (finish on goals and at 4000 iterations, analysis interval of 20 iterations, ...).
namespace CZNQGoalUtils {
void ResetConvNumericals(SNumericalConvOpt& block, bool flag, int level, bool compressible, bool value,
                         int speedup);
/// The solver refinement level used for a result resolution level (0..7).
int GetSolverRefLevel(int level);
}  // namespace CZNQGoalUtils

}  // namespace stabivo
