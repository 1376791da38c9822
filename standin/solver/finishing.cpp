// Finishing conditions from the calculation-control options record.
#include "standin/solver/finishing.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "options/record/convergence_options.h"
#include "platform/base/text.h"

namespace standin {
namespace {

std::string Trimmed(std::wstring id) {
  // Identifiers may come braced; the model's are bare.
  if (id.size() >= 2 && id.front() == L'{' && id.back() == L'}') id = id.substr(1, id.size() - 2);
  std::string s = platform::ToUtf8(id);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

std::filesystem::path OptionsRecordFile(const std::filesystem::path& folder, const std::string& stem) {
  return folder / (stem + ".cco");
}

FinishingConditions FinishingConditions::FromRecord(const stabivo::SConvergenceOptions& record,
                                                    const std::vector<std::string>& goal_uuids, double dt) {
  FinishingConditions c;
  const auto& n = record.numerics;
  if (n.p003 != 0 && n.p008 >= 1) c.iteration_limit_ = n.p008;
  if (n.p005 != 0 && n.p011 > 0) c.phys_limit_ = n.p011;
  if (n.p004 != 0 && n.p010 >= 0) c.wall_limit_ = n.p010;
  c.goals_ = n.p002 != 0;
  // The analysis interval: its size in iterations, or in physical time (unit code 2).
  double size = n.p016 > 0 ? n.p016 : 20.0;
  if (n.p017 == 2 && dt > 0) size = std::ceil(size / dt);
  c.interval_ = static_cast<int>(std::clamp(size, 2.0, 1e6));
  const auto& rows = record.goals.rows;
  const auto& ids = record.goals.ids;
  for (std::size_t i = 0; i < rows.size() && i < ids.size(); ++i) {
    if (!rows[i].checked) continue;
    const std::string id = Trimmed(ids[i].str());
    for (std::size_t g = 0; g < goal_uuids.size(); ++g) {
      std::string model = goal_uuids[g];
      std::transform(model.begin(), model.end(), model.begin(),
                     [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
      if (model == id) c.criteria_.push_back({g, std::max(0.0, rows[i].valueA)});
    }
  }
  return c;
}

std::optional<FinishingConditions> FinishingConditions::FromFile(const std::filesystem::path& file,
                                                                 const std::vector<std::string>& goal_uuids,
                                                                 double dt, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  stabivo::SConvergenceOptions record;
  if (!stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), record)) {
    error = "the calculation-control options cannot be read; the run uses none";
    return std::nullopt;
  }
  return FromRecord(record, goal_uuids, dt);
}

std::optional<std::string> FinishingConditions::Check(int iterations, double phys, double elapsed,
                                                      const std::vector<std::vector<double>>& history) const {
  if (goals_ && !criteria_.empty()) {
    bool all = true;
    for (const auto& c : criteria_) {
      const auto& h = c.goal < history.size() ? history[c.goal] : std::vector<double>{};
      if (h.size() < static_cast<std::size_t>(interval_)) {
        all = false;
        break;
      }
      const auto [lo, hi] = std::minmax_element(h.end() - interval_, h.end());
      if (!(*hi - *lo <= c.spread)) {
        all = false;
        break;
      }
    }
    if (all)
      return "goals converged at iteration " + std::to_string(iterations) + " (spread within criteria over " +
             std::to_string(interval_) + " iterations)";
  }
  if (iteration_limit_ && iterations >= *iteration_limit_)
    return "iteration limit " + std::to_string(*iteration_limit_) + " reached";
  if (phys_limit_ && phys >= *phys_limit_) return "physical time limit " + Number(*phys_limit_) + " s reached";
  if (wall_limit_ && elapsed >= *wall_limit_) return "wall-clock limit " + Number(*wall_limit_) + " s reached";
  return std::nullopt;
}

}  // namespace standin
