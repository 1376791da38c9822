// Feeds arbitrary bytes to the three 1D results XML readers: they must accept or refuse them
// without crashing, and accepted results must be consistent: what they read, written again by
// the solver that writes these files, reads to the same goals, arms and values.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "platform/base/text.h"
#include "standin/solver/result_files.h"
#include "study/rsm/results_xml.h"

namespace {

using fuzz_support::Check;

// Compares exactly, with no tolerance, so a NaN in any of the nine values makes a point differ
// even from itself.
bool SamePoint(const MorVANT::DataPoint& a, const MorVANT::DataPoint& b) {
  return a.M == b.M && a.P == b.P && a.T == b.T && a.Rho == b.Rho && a.Visc == b.Visc && a.Cp == b.Cp &&
         a.H == b.H && a.Ho == b.Ho && a.K == b.K;
}

// A null results means the arms document was refused: the goals are still written and compared,
// and the arm checks are skipped. The arm and point pointers are dereferenced untested, so the
// caller must rule out nulls first.
void CheckWrittenAgain(const std::map<CZNQString, double>& goals, const MorVANT::Data* results) {
  const ScratchFolder folder("rsm_results_xml_fuzz");
  if (!folder.ok()) return;
  std::vector<standin::GoalResult> goalResults;
  for (const auto& [name, value] : goals) {
    standin::GoalResult g;
    g.name = platform::ToUtf8(name.str());
    g.average = value;
    goalResults.push_back(g);
  }
  standin::ArmNetwork network;
  if (results) {
    for (const auto& [arm, point] : results->arms)
      network.arms.push_back({platform::ToUtf8(arm->Name.str()), arm->ID, arm->Area, point->M, point->P, point->T,
                              point->Rho, point->Visc, point->Cp, point->H, point->Ho, point->K});
    network.contact_area = results->ContactArea;
    network.ave_wall_temp = results->AveWallTemp;
  }
  const standin::ResultWriter writer(folder.path(), GUID{});
  Check(writer.WriteProjectResults(goalResults, false, results ? &network : nullptr));
  const std::string xml = fuzz_support::Read(folder.path() / "project_results.xml");

  std::map<CZNQString, double> goalsAgain;
  // The return value is ignored and the map alone decides, so an empty goal set passes if nothing
  // is read back.
  rsm_internal::ReadGoalsFromText(xml, goalsAgain);
  Check(goalsAgain == goals);
  if (!results) return;
  const auto again = rsm_internal::ReadResultsFromText(xml);
  // Equal arm counts are required first because the loop below advances its second iterator
  // without an end test.
  Check(again && again->arms.size() == results->arms.size() && again->ContactArea == results->ContactArea &&
        again->AveWallTemp == results->AveWallTemp);
  // Arms are paired by position, not looked up by name or ID, so both reads must also yield them
  // in the same order.
  auto a = again->arms.begin();
  for (const auto& [arm, point] : results->arms) {
    Check(a->first->Name == arm->Name && a->first->ID == arm->ID && a->first->Area == arm->Area &&
          SamePoint(*a->second, *point));
    ++a;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  znq_shared_array<fmu::proj::Arm> arms;
  rsm_internal::ReadArmsFromText(xml, arms);
  std::map<CZNQString, double> goals;
  // Drops whatever a refused read left behind, so only accepted goals, or none, are written again.
  if (!rsm_internal::ReadGoalsFromText(xml, goals)) goals.clear();
  const auto results = rsm_internal::ReadResultsFromText(xml);
  if (results) {
    for (const auto& [arm, point] : results->arms)
      if (!arm || !point) std::abort();
  }
  // Runs even when both reads were refused, with an empty map and a null pointer.
  CheckWrittenAgain(goals, results.get());
  return 0;
}
