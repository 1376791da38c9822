// Archive code of the calculation-control options record.
#include "options/record/convergence_options.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace stabivo {
namespace {

// Smallest encoded size of one element of each list, so that a count can be bounded by the
// bytes left before anything is allocated.
constexpr std::size_t kMinDouble = 8;
// These sizes must not exceed what an element can really take, or SerializeCount would refuse
// valid data. A list or text inside an element counts with 4 bytes, its size when empty.
constexpr std::size_t kMinText = 4;
constexpr std::size_t kMinInt = 4;
constexpr std::size_t kMinEnum = 8;
constexpr std::size_t kMinBool = 1;
// The terms follow the fields in SerializeGoalRow, 57 bytes in all. A field added there needs its
// size added here.
constexpr std::size_t kMinGoalRow = 8 + 8 + 8 + 8 + 4 + 4 + 1 + 8 + 8;
// In the order of SerializeExcel: flag, number, three enums, two empty lists, five texts, count,
// two empty lists, flag and text, 78 bytes in all.
constexpr std::size_t kMinExcel = 1 + 8 + 3 * 8 + 4 + 4 + 5 * 4 + 4 + 4 + 4 + 1 + 4;
constexpr std::size_t kMinCustom = 4 + 4 + 8 + 8 + 4;

// The count prefix: storing takes the list's size (refused beyond 32 bits); loading refuses a
// negative count and one that more elements than the bytes left could hold.
bool SerializeCount(CZNQBasicArchive& ar, std::size_t size, std::size_t min_element, std::size_t& count) {
  std::int32_t n = 0;
  if (ar.IsStoring()) {
    if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return false;
    n = static_cast<std::int32_t>(size);
    count = size;
    return ar.serialize(n);
  }
  if (!ar.serialize(n) || n < 0) return false;
  // Dividing the bytes left avoids a product that could overflow. With 100 bytes left and goal
  // rows of at least 57 bytes, one row is accepted and a count of 2 is refused before the list is
  // resized.
  if (static_cast<std::size_t>(n) > ar.remaining() / min_element) return false;
  count = static_cast<std::size_t>(n);
  return true;
}

// Storing and loading share this loop, and `element` handles one entry in whichever direction the
// archive runs. The first failure stops it, so a failed load can leave a list that is resized but
// only partly filled.
template <class T, class Fn>
bool SerializeList(CZNQBasicArchive& ar, znq_shared_array<T>& list, std::size_t min_element, Fn element) {
  std::size_t count = 0;
  if (!SerializeCount(ar, list.size(), min_element, count)) return false;
  if (ar.IsLoading()) {
    list.resize(count);
    list.detach();
  }
  for (std::size_t i = 0; i < count; ++i)
    if (!element(ar, list[i])) return false;
  return true;
}

// These three give SerializeList a plain function to call for each element, as ar.serialize is a
// member that takes many types.
bool SerializeText(CZNQBasicArchive& ar, CZNQString& s) { return ar.serialize(s); }
bool SerializeDouble(CZNQBasicArchive& ar, double& d) { return ar.serialize(d); }
bool SerializeInt(CZNQBasicArchive& ar, std::int32_t& v) { return ar.serialize(v); }

// The order of the fields is the stored layout, and the && chain runs strictly from left to right.
// Swapping two fields would make existing records load wrongly.
bool SerializeGoalRow(CZNQBasicArchive& ar, SGoalNamesInfo& r) {
  return serialize_enum_as_u64(ar, r.unitKind) && ar.serialize(r.valueA) && ar.serialize(r.valueB) &&
         serialize_enum_as_u64(ar, r.kindA) && ar.serialize(r.goalType) && ar.serialize(r.extra) &&
         ar.serialize(r.checked) && ar.serialize(r.valueC) && serialize_enum_as_u64(ar, r.kindB);
}

// Enums take eight bytes each, including every entry of itemTypes, for which the enum function
// itself serves as the element function.
bool SerializeExcel(CZNQBasicArchive& ar, ExcelParameter& e) {
  return ar.serialize(e.enabled) && ar.serialize(e.value) && serialize_enum_as_u64(ar, e.indexA) &&
         serialize_enum_as_u64(ar, e.indexB) && serialize_enum_as_u64(ar, e.indexC) &&
         serialize_double_array(ar, e.realsA) && serialize_double_array(ar, e.realsB) && ar.serialize(e.textA) &&
         ar.serialize(e.textB) && ar.serialize(e.textC) && ar.serialize(e.textD) && ar.serialize(e.textE) &&
         ar.serialize(e.count) && SerializeList(ar, e.itemTypes, kMinEnum, serialize_enum_as_u64) &&
         serialize_double_array(ar, e.realsC) && ar.serialize(e.flagB) && ar.serialize(e.textF);
}

bool SerializeCustom(CZNQBasicArchive& ar, SConvergenceOptions::CustomParamInfo& c) {
  return ar.serialize(c.name) && serialize_string_array(ar, c.texts) && serialize_enum_as_u64(ar, c.kindA) &&
         serialize_enum_as_u64(ar, c.kindB) && ar.serialize(c.text);
}

// Bools: the shared array of bool has no element references, so a loaded list is built aside.
bool SerializeBoolList(CZNQBasicArchive& ar, znq_shared_array<bool>& list) {
  std::size_t count = 0;
  if (!SerializeCount(ar, list.size(), kMinBool, count)) return false;
  if (ar.IsStoring()) {
    for (bool b : std::as_const(list))
      if (!ar.serialize(b)) return false;
    return true;
  }
  // Loading starts from the present flags, cut or extended with false to the new count, and then
  // replaces them one by one.
  std::vector<bool> flags(std::as_const(list).begin(), std::as_const(list).end());
  flags.resize(count);
  bool ok = true;
  for (std::size_t i = 0; i < count && ok; ++i) {
    // A std::vector<bool> element cannot be bound to a bool reference, so each flag passes through
    // a local variable.
    bool b = flags[i];
    ok = ar.serialize(b);
    if (ok) flags[i] = b;
  }
  // The list is assigned even when a read failed, so it then holds a mix of new and earlier flags.
  // Callers must go by the result, not by the list.
  list.assign(flags.begin(), flags.end());
  return ok;
}

}  // namespace

bool serialize_enum_as_u64(CZNQBasicArchive& ar, std::int32_t& field) {
  // The value is widened with its sign, so -1 is stored as 64 one bits. Loading keeps the low 32
  // bits, which gives -1 again, and the upper half is ignored.
  std::uint64_t wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(field));
  if (!ar.serialize(wide, true)) return false;
  if (ar.IsLoading()) field = static_cast<std::int32_t>(static_cast<std::uint32_t>(wide & 0xFFFFFFFFu));
  return true;
}

bool serialize_double_array(CZNQBasicArchive& ar, znq_shared_array<double>& list) {
  return SerializeList(ar, list, kMinDouble, SerializeDouble);
}

bool serialize_string_array(CZNQBasicArchive& ar, znq_shared_array<CZNQString>& list) {
  return SerializeList(ar, list, kMinText, SerializeText);
}

void SConvergenceOptions::SelectedParams::Clear() {
  ids.clear();
  names.clear();
}

bool SConvergenceOptions::SelectedParams::serialize(CZNQBasicArchive& ar) {
  return serialize_string_array(ar, ids) && serialize_string_array(ar, names);
}

void SConvergenceOptions::AveragedParams::Clear() {
  SelectedParams::Clear();
  firstValues.clear();
  secondValues.clear();
}

// The inherited lists come first, so the record starts just like a plain SelectedParams.
bool SConvergenceOptions::AveragedParams::serialize(CZNQBasicArchive& ar) {
  return SelectedParams::serialize(ar) && serialize_double_array(ar, firstValues) &&
         serialize_double_array(ar, secondValues);
}

// One chain both stores and loads, so the two directions cannot drift apart. The order is the
// format: moving, adding or removing a field changes the bytes of each stored record and also what
// SameOptions compares. The first failure stops the chain, leaving the fields before it loaded and
// those after it as they were.
bool SConvergenceOptions::serialize(CZNQBasicArchive& ar) {
  return numerics.Serialize(ar) &&                                                              // 1
         serialize_double_array(ar, realListA) && serialize_double_array(ar, realListB) &&      // 2
         SerializeList(ar, goals.rows, kMinGoalRow, SerializeGoalRow) &&                        // 3
         serialize_string_array(ar, goals.names) && serialize_string_array(ar, goals.ids) &&    // 4
         serialize_string_array(ar, flaggedNames.names) && serialize_string_array(ar, flaggedNames.texts) &&
         SerializeList(ar, longList, kMinInt, SerializeInt) &&                                  // 5
         SerializeBoolList(ar, nameFlags) &&                                                    // 6
         SerializeList(ar, excelParams, kMinExcel, SerializeExcel) &&                           // 7
         averagedParams.serialize(ar) &&                                                        // 8
         selectedParams.serialize(ar) &&                                                        // 9
         ar.serialize(switchA) && ar.serialize(textD) &&                                        // 10
         serialize_string_array(ar, textListA) && serialize_string_array(ar, textListB) &&      // 11
         SerializeList(ar, customParams, kMinCustom, SerializeCustom) &&                        // 12
         ar.serialize(textA) && ar.serialize(textB) && ar.serialize(textC);                     // 13
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<std::wstring>& DefaultSelectedParameterIds() {
  static const std::vector<std::wstring> ids = {
      L"88A4B00C-3C32-4822-94C2-4682145D4F95", L"F29A5B7A-DC60-4d0a-91F3-B3E0A073A6D9",
      L"10D4FAE8-644D-4066-B057-01CB07D22173", L"FCD5C2E4-1ECA-47a3-BC2C-E56DF50A118B",
      L"BBB6B2F8-15C9-4015-B560-EA33C2C9116B", L"12E844D2-B70E-441c-AB35-32B7B56810BD",
      L"65CC5BC2-D735-4a6e-928A-EEB9EF5DD43C", L"3D2F7944-2365-4527-A334-4341721AD3AA"};
  return ids;
}

// The ids and names are parallel lists: each default id gets an empty name at the same index.
// Clearing first keeps a repeated reset from adding the ids twice.
void SConvergenceOptions::ResetSelectedParameters() {
  selectedParams.Clear();
  for (const auto& id : DefaultSelectedParameterIds()) {
    selectedParams.ids.push_back(CZNQString(id));
    selectedParams.names.push_back(CZNQString());
  }
}

// This resets settings but keeps the user's lists: goal rows stay and only get checked and valueA
// back, while the selected parameters return to the default ids. The other lists of the record are
// left alone.
void SConvergenceOptions::ResetNumerics(bool flag, int level, bool compressible, bool value) {
  CZNQGoalUtils::ResetConvNumericals(numerics, flag, level, compressible, value, 0);
  numerics.p013 = level;
  numerics.p020 = CZNQGoalUtils::GetSolverRefLevel(level);
  for (std::size_t i = 0; i < goals.rows.size(); ++i) {
    goals.rows[i].checked = true;
    goals.rows[i].valueA = 1.0;
  }
  // The two lists may differ in length, so only the part they share is reset. With 5 flags and 3
  // names the first three flags become false and the last two keep their values.
  const std::size_t flagged = std::min(nameFlags.size(), flaggedNames.names.size());
  if (flagged > 0) {
    std::vector<bool> flags = nameFlags.to_vector();
    std::fill(flags.begin(), flags.begin() + static_cast<std::ptrdiff_t>(flagged), false);
    nameFlags.assign(flags.begin(), flags.end());
  }
  ResetSelectedParameters();
}

namespace CZNQGoalUtils {

// Levels 0 to 2 give 0, 3 to 5 give 1, and 6 and 7 give 2. Levels outside that range are clamped
// first, so -4 gives 0 and 12 gives 2.
int GetSolverRefLevel(int level) {
  level = std::clamp(level, 0, 7);
  return level < 3 ? 0 : level < 6 ? 1 : 2;
}

void ResetConvNumericals(SNumericalConvOpt& b, bool /*flag*/, int level, bool compressible, bool /*value*/,
                         int /*speedup*/) {
  // This has to come first: it drops all earlier settings, so fields not assigned below end with
  // the initial values of SNumericalConvOpt.
  b = SNumericalConvOpt{};
  b.p002 = 1;  // finish when the goals have converged
  b.p003 = 1;  // ... or at the iteration limit
  b.p004 = 0;
  b.p005 = 0;
  b.p008 = 4000;
  b.p010 = 3600.0;
  b.p011 = 1.0;
  b.p014 = 0;     // automatic analysis interval
  b.p016 = 20.0;  // of 20 iterations
  b.p017 = 1;     // unit: iterations
  b.p098 = 1;     // the monitor's information view offers row 18
  b.p013 = level;
  b.p020 = GetSolverRefLevel(level);
  // Besides the level, this is the one value here that depends on the arguments.
  b.p024 = compressible ? 0.5 : 1.0;
}

}  // namespace CZNQGoalUtils

std::vector<char> OptionsToBytes(const SConvergenceOptions& options) {
  // Serializing takes a modifiable record because the same method also loads, so a const record is
  // copied first.
  SConvergenceOptions copy(options);
  CZNQOArchive ar;
  copy.serialize(ar);
  return ar.bytes();
}

bool LoadConvergenceOptions(const char* data, std::size_t size, SConvergenceOptions& out) {
  SConvergenceOptions copy;
  CZNQIArchive ar(data, size);
  // Bytes left over after the last field refuse the data as much as a failed read does. Loading
  // goes into a local record, so `out` is changed only on full success.
  if (!copy.serialize(ar) || ar.remaining() != 0) return false;
  out = copy;
  return true;
}

// Records are equal when their stored bytes are. A field added to the serialize chain is therefore
// compared without a change here, and one left out of it is not compared at all.
bool SameOptions(const SConvergenceOptions& a, const SConvergenceOptions& b) {
  return OptionsToBytes(a) == OptionsToBytes(b);
}

}  // namespace stabivo
