/*
 * Stores a calculation's values and fields as files and finds its way back to the latest readable
 * state. A ResultWriter carries the calculation's id into the binary files it writes, and
 * WriteState adds a fresh id per state, kept in last_state_. WriteFields stamps that id on the
 * field files, so the state a field belongs to has to be written first. LastState goes the other
 * way: it picks files by the step in their name and unpacks the values block that WriteState put
 * there.
 */
#include "standin/solver/result_files.h"

#include <cmath>
#include <cstdio>
#include <pugixml.hpp>
#include <sstream>

#include "fileio/config_data.h"
#include "fileio/dynamic_settings.h"
#include "fileio/results_file_info.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/core/goal_history.h"
#include "standin/solver/safe_files.h"

namespace fs = std::filesystem;

namespace standin {

namespace {

// Seventeen significant digits let a double survive the trip through text unchanged: 0.1 becomes
// 0.10000000000000001. The longest such text has 24 characters, so the buffer has room.
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

void WriteGuid(C_file_io& f, const GUID& g) {
  const auto bytes = platform::GuidToBytes(g);
  f.write(bytes.data(), bytes.size());
}

// Writes a wide block file with its format word through a temporary name.
bool WriteBlockFile(const fs::path& path, std::uint8_t word, const std::function<void(C_file_io&)>& body) {
  // A temporary file that cannot be opened makes the callback return false, and an exception from
  // body counts as a failure too; in both cases the target keeps its old content.
  return WriteViaTemporary(path, [&](const fs::path& tmp) {
    C_file_io f(true);
    if (!f.open(platform::WidePath(tmp), "wb")) return false;
    // The format word takes two bytes, low byte first: 7 goes out as 07 00.
    const std::uint8_t w[2] = {word, 0};
    f.write(w, 2);
    body(f);
    // The file must be complete before the callback returns, because the rename follows directly.
    f.Close();
    return true;
  });
}

// The order matters: the calculation's id comes first, then the id of the state.
void WriteIdentity(C_file_io& f, const GUID& a, const GUID& b) {
  C_file_DFT_scope block(f, 123, false);
  WriteGuid(f, a);
  WriteGuid(f, b);
}

void WriteSettings(C_file_io& f, int step, double time) {
  CProjectDynamicCalculationSettings s(nullptr);
  s.start_t_step = static_cast<std::uint32_t>(step);
  s.t_step = static_cast<std::uint32_t>(step);
  s.time = time;
  C_file_DFT_scope block(f, 508, false);
  // Scopes close in reverse order, so the compressed stream ends before the block around it does.
  C_file_ZIP_scope zip(f, false);
  s.Write(f);
}

void WriteCfldId(C_file_io& f, const GUID& id) {
  C_file_DFT_scope block(f, 435, false);
  const std::int32_t zero = 0;
  f.write(&zero, 1);
  WriteGuid(f, id);
}

}  // namespace

std::optional<int> StateFileStep(std::string_view name) {
  constexpr std::string_view kHead = "r_", kTail = ".cpt";
  constexpr std::size_t kDigits = 5;
  // The length is tested first, so the later substr calls cannot start past the end and throw.
  // "r_00042.cpt" has 2 + 5 + 4 = 11 characters and gives 42; "r_42.cpt" is refused.
  if (name.size() != kHead.size() + kDigits + kTail.size() || name.substr(0, kHead.size()) != kHead ||
      name.substr(kHead.size() + kDigits) != kTail)
    return std::nullopt;
  int step = 0;
  for (const char c : name.substr(kHead.size(), kDigits)) {
    if (c < '0' || c > '9') return std::nullopt;
    step = step * 10 + (c - '0');
  }
  return step;
}

bool ResultWriter::WriteStatus(platform::core::Outcome o) const {
  return WriteFileAtomic(folder_ / "calculation_status.log", std::to_string(platform::core::FinishCode(o)) +
                                                                 " " + std::string(OutcomeName(o)) + "\n");
}

bool ResultWriter::WriteState(int step, double time, const Json& values, bool initial) {
  const GUID state = platform::NewGuid();
  char name[32];
  std::snprintf(name, sizeof name, "r_%05d.cpt", step);
  const std::string json = platform::DumpJson(values);
  const bool ok = WriteBlockFile(folder_ / name, 7, [&](C_file_io& f) {
    WriteIdentity(f, guid_, state);
    if (initial) {
      PRE::CConfigData config;
      // The initial state has no settings object; its step and time sit in two fixed slots of the
      // configuration's doubles, the step converted to a double.
      config.doubles[251] = step;
      config.doubles[264] = time;
      C_file_DFT_scope block(f, 102, false);
      f.write(config.doubles.data(), PRE::CConfigData::kDoubleCount);
    } else {
      WriteSettings(f, step, time);
    }
    C_file_DFT_scope block(f, kValuesBlockId, false);
    C_file_ZIP_scope zip(f, false);
    // The length goes ahead of the text, so that LastState knows how much to read back.
    const std::uint64_t size = json.size();
    f.write(&size, 1);
    f.write(reinterpret_cast<const std::uint8_t*>(json.data()), json.size());
  });
  // The id is kept just for a state that reached the disk; after a failed write, field files go on
  // naming the previous state.
  if (ok) last_state_ = state;
  return ok;
}

bool ResultWriter::WriteFields(const std::string& stem, int step, double time, bool truncated) {
  // Both field files carry this id, which ties the pair together.
  const GUID cfld = platform::NewGuid();
  bool ok = WriteBlockFile(folder_ / (stem + ".cfld"), 8, [&](C_file_io& f) {
    WriteIdentity(f, guid_, last_state_);
    WriteCfldId(f, cfld);
  });
  const fs::path fld = folder_ / (stem + ".fld");
  // The call stands before "&& ok", so the second file is attempted even when the first one
  // failed.
  ok = WriteBlockFile(fld, 8,
                      [&](C_file_io& f) {
                        WriteIdentity(f, guid_, last_state_);
                        WriteCfldId(f, cfld);
                        WriteSettings(f, step, time);
                      }) &&
       ok;
  // The finished file is read back and replaced by its first half, rounded down: 1001 bytes leave
  // 500.
  if (ok && truncated) {
    std::string bytes;
    ok = ReadWholeFile(fld, bytes) &&
         WriteFileAtomic(fld, std::string_view(bytes).substr(0, bytes.size() / 2));
  }
  return ok;
}

bool ResultWriter::WriteProjectResults(const std::vector<GoalResult>& goals, bool malformed,
                                       const ArmNetwork* arms) const {
  if (malformed)
    return WriteFileAtomic(folder_ / "project_results.xml", "<ProjectResults><GoalsData><Goal><Name>");
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto root = doc.append_child("ProjectResults");
  auto data = root.append_child("GoalsData");
  for (const auto& g : goals) {
    auto goal = data.append_child("Goal");
    goal.append_child("Name").text().set(g.name.c_str());
    goal.append_child("AverageValue").text().set(Num(g.average).c_str());
    // The quantity of the value, so that readers show it in the user's units.
    if (g.kind) goal.append_child("Units").text().set(g.kind);
  }
  // Without arms the whole MorvantData element is left out, not written empty.
  if (arms) {
    auto morvant = root.append_child("MorvantData");
    for (const auto& a : arms->arms) {
      auto arm = morvant.append_child("Arm");
      arm.append_child("Name").text().set(a.name.c_str());
      arm.append_child("ID").text().set(a.id);
      const std::pair<const char*, double> fields[] = {
          {"Area", a.area}, {"M", a.m},   {"P", a.p}, {"T", a.t},   {"Rho", a.rho},
          {"Visc", a.visc}, {"Cp", a.cp}, {"H", a.h}, {"Ho", a.ho}, {"K", a.k}};
      for (const auto& [name, value] : fields) arm.append_child(name).text().set(Num(value).c_str());
    }
    morvant.append_child("ContactArea").text().set(Num(arms->contact_area).c_str());
    morvant.append_child("AveWallTemp").text().set(Num(arms->ave_wall_temp).c_str());
  }
  std::ostringstream text;
  doc.save(text, "  ", pugi::format_default, pugi::encoding_utf8);
  return WriteFileAtomic(folder_ / "project_results.xml", text.str());
}

std::string ResultWriter::FileNameOf(const std::string& goal) { return platform::core::GoalHistoryFileStem(goal); }

bool ResultWriter::WriteGoalsDat(const std::vector<GoalResult>& goals) const {
  const fs::path dir = folder_ / "Goals.DAT";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return false;
  bool ok = true;
  for (const auto& g : goals) {
    std::string text = "Iteration\tPhysTime\tValue\n";
    // The number of rows follows values, so steps and phys must hold at least as many entries.
    for (std::size_t i = 0; i < g.values.size(); ++i)
      text += std::to_string(g.steps[i]) + "\t" + Num(g.phys[i]) + "\t" + Num(g.values[i]) + "\n";
    // One goal's failure does not stop the others; it only turns the final result to false.
    ok = WriteFileAtomic(dir / (FileNameOf(g.name) + ".txt"), text) && ok;
  }
  return ok;
}

std::optional<SavedState> ResultWriter::LastState(const fs::path& folder) {
  std::optional<SavedState> best;
  std::error_code ec;
  // Folder entries come in no particular order, so the highest step is tracked along the way. A
  // listing error ends the loop and keeps what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::optional<int> found = StateFileStep(it->path().filename().string());
    if (!found) continue;
    const int step = *found;
    if (best && best->step >= step) continue;
    try {
      C_file_io f(true);
      if (!f.open(platform::WidePath(it->path()), "rb") || !f.dft_begin_r(kValuesBlockId)) continue;
      C_file_ZIP_scope zip(f, true);
      std::uint64_t size = 0;
      f.read(&size, 1);
      // The stored length is checked against 64 MiB before memory is reserved for it.
      if (size > (1u << 26)) continue;
      std::string json(size, '\0');
      f.read(reinterpret_cast<std::uint8_t*>(json.data()), size);
      // best changes only once the text has been read and parsed, so a damaged file with a higher
      // step leaves an earlier good one in place.
      best = SavedState{step, platform::ParseJson<Json>(json, false), it->path()};
    } catch (...) {
    }
  }
  return best;
}

}  // namespace standin
