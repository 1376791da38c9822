// The kernel merge session: roll-back marks kept bounded (MarkManager) and the careful union of
// one pair of bodies with fault analysis, repair bodies and a report (MergeSession).
#pragma once

#include <map>
#include <set>
#include <vector>

#include "standin/kernel/jq_kernel.h"
#include "topology/adapters.h"

namespace brepsa {

class MarkManager {
 public:
  boost::shared_ptr<IJQMark> NextMark();
  void RegisterMark(const boost::shared_ptr<IJQMark>& mark);
  void Reset();
  /// The kernel's modeller, obtained on first need; empty when there is none.
  boost::shared_ptr<IJQModeler> Modeler();

 private:
  boost::shared_ptr<IZNQTopolModeler> holder_;
  boost::shared_ptr<IJQModeler> modeler_;
  std::vector<boost::shared_ptr<IJQMark>> marks_;
  std::map<IJQMark*, long long> sizes_;
  long long running_ = 0;
};

struct Point3 {
  double v[3] = {0, 0, 0};
};
/// Same point: every coordinate closer than the single-precision 1e-5.
bool SamePoint(const Point3& a, const Point3& b);

class MergeSession {
 public:
  MergeSession(MarkManager& marks, boost::shared_ptr<IJQBody> large, IBody2* largeHost, boost::shared_ptr<IJQBody> small,
               IBody2* smallHost, boost::function<void(const BooleanReport&, bool)> report);
  /// True when the pair is dealt with; result receives the merged body when the union made one.
  bool Merge(boost::shared_ptr<IJQBody>& result);

 private:
  struct Chain {
    std::vector<boost::shared_ptr<IJQEdge>> edges;
    Point3 start, end;
    bool closed = false;
  };
  bool AnalyseFaults(const znq_shared_array<JQFaultRecord>& faults, bool& addedWires);
  void CollectFaces(const JQFaceList& faces);
  void BuildChains();
  bool BuildRepairTools();
  void AddReportGeometry();
  void Compact();
  int ApplyRepairs();
  int SheetPairsAtFaultPoints();
  void AddPoint(std::vector<Point3>& list, const Point3& p);
  void RemovePoint(const Point3& p);
  static boost::shared_ptr<IZNQTopolBody> WrapHost(IBody2* host);

  MarkManager& marks_;
  boost::shared_ptr<IJQBody> large_, small_;
  _com_ptr_t<IBody2> largeHost_, smallHost_;
  boost::function<void(const BooleanReport&, bool)> report_;
  boost::shared_ptr<IJQMark> mark_;
  const double threshold_ = 0.00005;
  JQBodyList repairTools_;
  JQBodyList problemWires_;
  std::vector<boost::shared_ptr<IJQEdge>> faultyEdges_;
  std::vector<std::vector<boost::shared_ptr<IJQEdge>>> chains_;
  std::vector<Point3> problemPoints_, faultPoints_;
  BooleanReport reportData_;
};

/// The kernel union of two bodies under a mark: merged (one result), apart (two, rolled back)
/// or failed (rolled back).
bool UniteInKernel(MarkManager& marks, const boost::shared_ptr<IJQBody>& larger,
                   const boost::shared_ptr<IJQBody>& smaller, boost::shared_ptr<IJQBody>& merged);

}  // namespace brepsa
