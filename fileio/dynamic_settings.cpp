/*
 * Moves a solver result's time-step state and physical references between memory, a versioned
 * binary record, the solver's raw arrays and JSON. From version 1 on, a project record is a
 * version word, a base record with a version word of its own, then the run fields, so the base
 * part is handled first in both directions. Writing uses the newest layout; reading also accepts
 * older ones and fills in what they lack. The flags state_only and skip decide how much of what
 * was read is stored.
 */
#include "fileio/dynamic_settings.h"

#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace {

// Marks a start time that the source does not supply. It is finite, so JSON keeps it as a number,
// where nlohmann::json would write an infinity as null.
constexpr double kLargest = std::numeric_limits<double>::max();

// nlohmann::json keeps keys sorted; the ordered form handed to callers keeps that order.
nlohmann::ordered_json Ordered(const nlohmann::json& j) {
  // ordered_json keeps insertion order, so inserting while walking the sorted source, at every
  // depth, carries the sorted order over.
  if (j.is_object()) {
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    for (auto it = j.begin(); it != j.end(); ++it) o[it.key()] = Ordered(it.value());
    return o;
  }
  if (j.is_array()) {
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (const auto& e : j) a.push_back(Ordered(e));
    return a;
  }
  // The unsigned test must come first: is_number_integer is also true for unsigned values, and one
  // above the int64 maximum would turn negative there.
  if (j.is_number_unsigned()) return j.get<std::uint64_t>();
  if (j.is_number_integer()) return j.get<std::int64_t>();
  if (j.is_number_float()) return j.get<double>();
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_string()) return j.get<std::string>();
  return nullptr;
}

// Copies the bytes out because a cast pointer could be misaligned and break aliasing rules. There
// is no bounds check: offset plus sizeof(T) must stay within the buffer.
template <class T>
T At(const std::uint8_t* bytes, std::size_t offset) {
  T v;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}

}  // namespace

// ---- base ----

struct CDynamicCalculationSettingsBase::BaseValues {
  // Holds a record between reading and storing, so that a state_only read can consume all its
  // bytes and still leave the object's base settings alone.
  bool frozen = false;
  double d[8] = {};  // normalized_lma, omega, gravity x y z, p_ref, rho_ref_grav, rho_averaged_at_start
};

CDynamicCalculationSettingsBase::CDynamicCalculationSettingsBase(PRE::CConfigData* config)
    : configuration(config) {}

CDynamicCalculationSettingsBase& CDynamicCalculationSettingsBase::Assign(
    const CDynamicCalculationSettingsBase& other) {
  frozen = other.frozen;
  normalized_lma = other.normalized_lma;
  omega = other.omega;
  std::memcpy(gravity_vector, other.gravity_vector, sizeof gravity_vector);
  p_ref = other.p_ref;
  rho_ref_grav = other.rho_ref_grav;
  rho_averaged_at_start = other.rho_averaged_at_start;
  return *this;
}

void CDynamicCalculationSettingsBase::CheckArrays(const std::vector<std::int32_t>& ints,
                                                  const std::vector<double>& doubles) {
  if (ints.size() < PRE::CConfigData::kIntCount || doubles.size() < PRE::CConfigData::kDoubleCount)
    throw std::invalid_argument(
        "FillFromSolverData: the solver arrays are shorter than 100 ints and 320 doubles");
}

void CDynamicCalculationSettingsBase::FillFromSolverData(int kind, const std::vector<std::int32_t>& ints,
                                                         const std::vector<double>& doubles) {
  // The length check runs before any field changes, so refused arrays leave the object as it was.
  CheckArrays(ints, doubles);
  PRE::CConfigData data;
  if (kind == 0 || kind == 3 || kind == 4) data.ints = ints;
  data.doubles = doubles;
  const PRE::CObsoleteConfig cfg(data);
  if (kind == 0 || kind == 3 || kind == 4) {
    frozen = cfg.n(73) != 0;
    normalized_lma = cfg.d(127);
    omega = cfg.d(125);
    gravity_vector[0] = cfg.d(234);
    gravity_vector[1] = cfg.d(235);
    gravity_vector[2] = cfg.d(236);
    p_ref = cfg.d(171);
  } else if (kind == 2) {
    // Kind 2 takes p_ref from another position and leaves the other base settings alone. No kind
    // sets rho_ref_grav or rho_averaged_at_start, and a kind outside 0, 2, 3 and 4 changes nothing
    // here.
    p_ref = cfg.d(261);
  }
}

bool CDynamicCalculationSettingsBase::Write(C_file_io& file) {
  const std::int32_t version = 0;
  file.write(&version, 1);
  const std::uint8_t f = frozen ? 1 : 0;
  file.write(&f, 1);
  const double d[8] = {normalized_lma,    omega, gravity_vector[0], gravity_vector[1],
                       gravity_vector[2], p_ref, rho_ref_grav,      rho_averaged_at_start};
  file.write(d, 8);
  return true;
}

// The indices follow the order in which Write lays out its eight doubles; a change to one needs
// the same change in the other and in ReadLegacy.
void CDynamicCalculationSettingsBase::StoreBase(const BaseValues& v) {
  frozen = v.frozen;
  normalized_lma = v.d[0];
  omega = v.d[1];
  gravity_vector[0] = v.d[2];
  gravity_vector[1] = v.d[3];
  gravity_vector[2] = v.d[4];
  p_ref = v.d[5];
  rho_ref_grav = v.d[6];
  rho_averaged_at_start = v.d[7];
}

bool CDynamicCalculationSettingsBase::Read(C_file_io& file, bool state_only) {
  std::int32_t version = -1;
  file.read(&version, 1);
  // This is the base record's own version, separate from the project's kVersion. On a mismatch the
  // file stays just past the version word.
  if (version != 0) return false;
  BaseValues v;
  std::uint8_t f = 0;
  file.read(&f, 1);
  v.frozen = f != 0;
  file.read(v.d, 8);
  if (!state_only) StoreBase(v);
  return true;
}

bool CDynamicCalculationSettingsBase::ReadLegacy(C_file_io& file, bool state_only) {
  std::uint8_t b[80];
  file.read(b, sizeof b);
  if (!state_only) {
    BaseValues v;
    v.frozen = b[0] != 0;
    // The fixed layout has the flag in byte 0, seven doubles at offsets 8 to 56 and the eighth at
    // 72. The eight bytes at 64 are passed over, which is why the last value is read apart from
    // the loop.
    for (int i = 0; i < 7; ++i) v.d[i] = At<double>(b, 8 + 8 * i);
    v.d[7] = At<double>(b, 72);
    StoreBase(v);
  }
  return true;
}

nlohmann::json CDynamicCalculationSettingsBase::BaseJson() const {
  nlohmann::json j = nlohmann::json::object();
  j["version"] = 0;
  j["frozen"] = frozen;
  j["normalized_lma"] = normalized_lma;
  j["omega"] = omega;
  j["gravity_vector"] = {gravity_vector[0], gravity_vector[1], gravity_vector[2]};
  j["p_ref"] = p_ref;
  j["rho_ref_grav"] = rho_ref_grav;
  j["rho_averaged_at_start"] = rho_averaged_at_start;
  return j;
}

void CDynamicCalculationSettingsBase::ToJson(nlohmann::ordered_json& parent) const {
  parent["base_settings"] = Ordered(BaseJson());
}

// ---- project ----

CProjectDynamicCalculationSettings::CProjectDynamicCalculationSettings(PRE::CConfigData* config)
    : CDynamicCalculationSettingsBase(config) {}

bool CProjectDynamicCalculationSettings::ReadFromFile(C_file_io& file, bool state_only, bool skip) {
  C_file_DFT_scope block(file, 508, true);
  if (!block.opened()) return false;
  // Declared after the block scope, so it is destroyed first: the compressed region ends before
  // the block that contains it.
  C_file_ZIP_scope zip(file, true);
  return Read(file, state_only, skip);
}

// Chosen when the argument is typed as the base class. Even if it refers to a project object, the
// run fields are not copied.
CDynamicCalculationSettingsBase& CProjectDynamicCalculationSettings::Assign(
    const CDynamicCalculationSettingsBase& other) {
  return CDynamicCalculationSettingsBase::Assign(other);
}

CProjectDynamicCalculationSettings& CProjectDynamicCalculationSettings::Assign(
    const CProjectDynamicCalculationSettings& other) {
  CDynamicCalculationSettingsBase::Assign(other);
  start_t_step = other.start_t_step;
  start_time = other.start_time;
  t_step = other.t_step;
  time = other.time;
  time_step = other.time_step;
  time_step_auto = other.time_step_auto;
  user_time_step = other.user_time_step;
  end_time = other.end_time;
  outp_time = other.outp_time;
  outp_time_start = other.outp_time_start;
  t_mesh_ref_step = other.t_mesh_ref_step;
  stab_control = other.stab_control;
  t_step_stab_control = other.t_step_stab_control;
  out_control = other.out_control;
  hd_out_control = other.hd_out_control;
  hd_backup_control = other.hd_backup_control;
  total_outer_iter_number = other.total_outer_iter_number;
  vcurrent = other.vcurrent;
  cpu_time = other.cpu_time;
  comb_clacl_stage = other.comb_clacl_stage;
  return *this;
}

void CProjectDynamicCalculationSettings::FillFromSolverData(int kind, const std::vector<std::int32_t>& ints,
                                                            const std::vector<double>& doubles) {
  // Checks the array lengths as well, so it must precede the changes below.
  CDynamicCalculationSettingsBase::FillFromSolverData(kind, ints, doubles);
  PRE::CConfigData data;
  data.ints = ints;
  data.doubles = doubles;
  const PRE::CObsoleteConfig cfg(data);
  // Goes through int32 first, so -3.7 becomes -3 and then 4294967293, while a value above
  // 2147483647 stops at that number.
  auto trunc_u32 = [](double v) { return static_cast<std::uint32_t>(PRE::TruncToInt32(v)); };
  // Set for every kind, even one that matches neither branch below.
  start_time = kLargest;
  if (kind == 0 || kind == 3) {
    start_t_step = trunc_u32(cfg.d(251));
    time = cfg.d(264);
    time_step = cfg.d(267);
    user_time_step = cfg.d(247);
    t_mesh_ref_step = cfg.n(33);
    stab_control = cfg.n(48);
    out_control = cfg.n(49);
    hd_out_control = cfg.n(65);
    hd_backup_control = cfg.n(66);
    total_outer_iter_number = PRE::TruncToInt32(cfg.d(268));
    // Kind 0 leaves t_step as it was; kind 3 starts it at the step just read.
    if (kind == 3) t_step = start_t_step;
  } else if (kind == 2) {
    start_t_step = trunc_u32(cfg.d(251));
    t_step = start_t_step;
    time = cfg.d(264);
    time_step = cfg.d(267);
    total_outer_iter_number = PRE::TruncToInt32(cfg.d(268));
  }
}

bool CProjectDynamicCalculationSettings::Write(C_file_io& file) {
  file.write(&kVersion, 1);
  // The class name is needed here: an unqualified call would dispatch back to this override and
  // recurse. The same holds for the base calls in Read and FillFromSolverData.
  CDynamicCalculationSettingsBase::Write(file);
  const std::uint32_t steps[2] = {start_t_step, t_step};
  file.write(steps, 2);
  const double d[7] = {time, time_step, time_step_auto, user_time_step, end_time, outp_time, outp_time_start};
  file.write(d, 7);
  const std::int32_t n[7] = {t_mesh_ref_step, stab_control,      t_step_stab_control,    out_control,
                             hd_out_control,  hd_backup_control, total_outer_iter_number};
  file.write(n, 7);
  file.write(&vcurrent, 1);
  file.write(&cpu_time, 1);
  file.write(&comb_clacl_stage, 1);
  file.write(&start_time, 1);
  return true;
}

bool CProjectDynamicCalculationSettings::Read(C_file_io& file, bool state_only, bool skip) {
  std::int32_t version = -1;
  file.read(&version, 1);
  // Compared as unsigned so that one test refuses both newer and negative versions: -1 becomes
  // 4294967295, which is above 6.
  if (static_cast<std::uint32_t>(version) > static_cast<std::uint32_t>(kVersion)) return false;
  if (version == 0) return ReadLegacy(file, state_only, skip);
  if (!CDynamicCalculationSettingsBase::Read(file, state_only)) return false;

  std::uint32_t steps[2];
  file.read(steps, 2);
  double d[7];
  file.read(d, 7);
  std::int32_t controls[6];
  file.read(controls, 6);
  // Versions 1 to 3 have one extra byte between the controls and the iteration total. It must be
  // consumed or every later field would be read one byte off.
  if (version < 4) {
    std::uint8_t unused;
    file.read(&unused, 1);
  }
  std::int32_t total = 0;
  file.read(&total, 1);
  // Fields added by later versions get a default that stands when the record is older. A version 2
  // record supplies vcurrent, but leaves cpu and stage at 0 and start at kLargest.
  double v_current = 0;
  if (version >= 2) file.read(&v_current, 1);
  std::int32_t cpu = 0;
  if (version >= 3) file.read(&cpu, 1);
  std::int32_t stage = 0;
  if (version >= 5) file.read(&stage, 1);
  double start = kLargest;
  if (version >= 6) file.read(&start, 1);

  // Checked only now so that the whole record has been consumed. With both flags set nothing is
  // stored; with state_only alone, the step, time and counter fields are.
  if (state_only && skip) return true;
  start_t_step = steps[0];
  t_step = steps[1];
  total_outer_iter_number = total;
  time = d[0];
  cpu_time = cpu;
  comb_clacl_stage = stage;
  time_step = d[1];
  vcurrent = v_current;
  start_time = start;
  if (state_only) return true;
  StoreControls(controls, d);
  return true;
}

// Takes only d[2] to d[6], since the callers store d[0] and d[1] themselves as part of the state.
void CProjectDynamicCalculationSettings::StoreControls(const std::int32_t (&controls)[6],
                                                       const double (&d)[7]) {
  t_mesh_ref_step = controls[0];
  stab_control = controls[1];
  t_step_stab_control = controls[2];
  out_control = controls[3];
  hd_out_control = controls[4];
  hd_backup_control = controls[5];
  time_step_auto = d[2];
  user_time_step = d[3];
  end_time = d[4];
  outp_time = d[5];
  outp_time_start = d[6];
}

bool CProjectDynamicCalculationSettings::ReadLegacy(C_file_io& file, bool state_only, bool skip) {
  CDynamicCalculationSettingsBase::ReadLegacy(file, state_only);
  std::uint8_t b[96];
  file.read(b, sizeof b);
  comb_clacl_stage = 0;
  start_time = kLargest;
  const std::uint32_t s0 = At<std::uint32_t>(b, 0);
  const std::uint32_t s1 = At<std::uint32_t>(b, 4);
  // The 96 bytes hold two steps at 0 and 4, seven doubles at 8 to 56, six controls at 64 to 84 and
  // the total at 92. Bytes 88 to 91 are passed over, in the place where versions 1 to 3 have their
  // extra byte.
  double d[7];
  for (int i = 0; i < 7; ++i) d[i] = At<double>(b, 8 + 8 * i);
  std::int32_t controls[6];
  for (int i = 0; i < 6; ++i) controls[i] = At<std::int32_t>(b, 64 + 4 * i);
  const std::int32_t total = At<std::int32_t>(b, 92);
  if (!state_only) {
    start_t_step = s0;
    t_step = s1;
    time = d[0];
    time_step = d[1];
    total_outer_iter_number = total;
    StoreControls(controls, d);
  } else if (!skip) {
    start_t_step = s0;
    time = d[0];
    time_step = d[1];
    t_step = s1;
    total_outer_iter_number = total;
  }
  return true;
}

// Built as a plain json object first, because that sorts the keys; the order of the assignments
// below does not affect the output.
void CProjectDynamicCalculationSettings::ToJson(nlohmann::ordered_json& parent) const {
  nlohmann::json j = nlohmann::json::object();
  j["base_settings"] = BaseJson();
  j["version"] = kVersion;
  j["start_t_step"] = start_t_step;
  j["t_step"] = t_step;
  j["start_time"] = start_time;
  j["time"] = time;
  j["time_step"] = time_step;
  j["time_step_auto"] = time_step_auto;
  j["user_time_step"] = user_time_step;
  j["end_time"] = end_time;
  j["outp_time"] = outp_time;
  j["outp_time_start"] = outp_time_start;
  j["vcurrent"] = vcurrent;
  j["t_mesh_ref_step"] = t_mesh_ref_step;
  j["stab_control"] = stab_control;
  j["t_step_stab_control"] = t_step_stab_control;
  j["out_control"] = out_control;
  j["hd_out_control"] = hd_out_control;
  j["hd_backup_control"] = hd_backup_control;
  j["total_outer_iter_number"] = total_outer_iter_number;
  j["cpu_time"] = cpu_time;
  j["comb_clacl_stage"] = comb_clacl_stage;
  parent["project_dynamic_settings"] = Ordered(j);
}
