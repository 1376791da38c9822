// Small rules over the shared enumerations.
#include "study/controller/study_types.h"

// Clamps and filters raw numbers at the edge of the enumerations, so later code meets only known
// modes and commands; a saved 9 becomes the what-if mode.
VaristadMode ModeFromSaved(std::int64_t value) {
  if (value < modeWhatIf || value > modeVANTOR) return modeWhatIf;
  return static_cast<VaristadMode>(value);
}

VaristadVariationType GetDefaultVariationKind(VaristadMode mode) {
  if (mode == modeWhatIf) return vtDiscrete;
  if (mode == modeVANTOR) return vtVANTORMinMax;
  return vtMinMax;
}

bool IsControllerCommand(int value) {
  if (value < 0 || value > kLastVaristadButton) return false;
  return value != btnSystemLink && value != btnReserved22 && value != btnSortValues;
}

bool IsToggleButton(int value) { return value == btnSystemLink || value == btnHideNonOptimal; }

int MemoryGiB(std::uint64_t bytes) {
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  // Comparing the remainder avoids adding to bytes, which could overflow; 15.5 GiB gives 15 + 1.
  return static_cast<int>((bytes / kGiB) + ((bytes % kGiB) >= kGiB / 2 ? 1 : 0));
}
