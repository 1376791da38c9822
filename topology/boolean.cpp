// CBody::Boolean: union, subtraction or intersection with tool bodies. Tools are united with
// each other in the kernel, smallest first (careful merges for pairs that resist); subtraction and
// intersection are then done by the host, a group of tools at a time.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "topology/internal.h"
#include "topology/merge_session.h"

namespace brepsa {

// Unites the tools by repeated pairwise merging, then applies what is left to the target through
// the host. CBody::Boolean drives an Engine: Collect wraps usable bodies as UtilBody records
// sorted by complexity, MergeToolBodies shrinks that list, and HostBoolean works on targets_ group
// by group. For a union the target itself joins the list, so no host step follows. The records
// remember by id which bodies they were tested against or failed with, which keeps settled pairs
// from being tried again. Progress is an estimate in pair costs, so code that changes the list has
// to adjust the totals as well.
constexpr double kApart = 1.0 / 8388608.0;  // 2^-23

// Orders by complexity, then by the box's minimum corner, axis by axis. Corners closer than kApart
// count as equal and pass the choice to the next axis; a full tie gives false, so the stable sort
// in Collect keeps the caller's order.
bool ToolGoesBefore(long long complexityA, const double boxA[3], long long complexityB, const double boxB[3]) {
  if (complexityA != complexityB) return complexityA < complexityB;
  for (int k = 0; k < 3; ++k) {
    if (boxB[k] - boxA[k] > kApart) return true;
    if (boxA[k] - boxB[k] > kApart) return false;
  }
  return false;
}

// Returned by reference, so assigning to it replaces the clock for every Progress in the process.
ProgressClock& ProgressClockSource() {
  static ProgressClock clock = [] { return std::chrono::steady_clock::now(); };
  return clock;
}

namespace {

// Limit on complexity (faces + edges + vertices). Bodies above it are left out of the plain
// pairwise passes and reach only the interaction and careful passes.
constexpr int kLarge = 10000;

// One body, or several already united. box holds the minimum corner in 0..2 and the maximum in
// 3..5; ids names the collected bodies it consists of, while tested and failedIds hold ids of
// other bodies.
struct UtilBody {
  double box[6] = {0, 0, 0, 0, 0, 0};
  _com_ptr_t<IBody2> host;
  long long complexity = 0;
  std::set<int> tested, ids, failedIds;
  boost::shared_ptr<IJQBody> kernel;
};
using UB = std::shared_ptr<UtilBody>;

// Process-wide, so ids stay distinct between engines; the first one handed out is 1.
std::atomic<int> g_utilIds{0};

// Complexity is the entity count: a plain block has 6 + 12 + 8 = 26. Without withKernel the record
// gets neither id nor kernel body, which is enough for results that only go on to further host
// operations.
UB FromHost(IBody2* host, bool withKernel) {
  auto u = std::make_shared<UtilBody>();
  u->host = host;
  host->IGetBodyBox(u->box);
  long f = 0, e = 0, v = 0;
  host->GetFaceCount(&f);
  host->GetEdgeCount(&e);
  host->GetVertexCount(&v);
  u->complexity = f + e + v;
  if (withKernel) {
    u->ids.insert(++g_utilIds);
    u->kernel = FindKernelBody(host, true);
  }
  return u;
}

// A pair counts as tested only when each side has seen every id of the other. With a = {1,2} and b
// = {3}, where b has met only 1, the pair is still untested because of 2.
bool Untested(const UB& a, const UB& b) {
  for (int id : b->ids)
    if (!a->tested.count(id)) return true;
  for (int id : a->ids)
    if (!b->tested.count(id)) return true;
  return false;
}
// One failed id on either side is enough, so a united body inherits the failures of its parts.
bool FailedBefore(const UB& a, const UB& b) {
  for (int id : b->ids)
    if (a->failedIds.count(id)) return true;
  for (int id : a->ids)
    if (b->failedIds.count(id)) return true;
  return false;
}
void MarkTested(const UB& a, const UB& b) {
  a->tested.insert(b->ids.begin(), b->ids.end());
  b->tested.insert(a->ids.begin(), a->ids.end());
}
// A gap above kApart on one axis is enough. Boxes that touch or miss each other by less are not
// apart, so bodies in contact still go to the kernel.
bool BoxesApart(const UB& a, const UB& b) {
  for (int k = 0; k < 3; ++k)
    if (a->box[k] - b->box[k + 3] > kApart || b->box[k] - a->box[k + 3] > kApart) return true;
  return false;
}
// Multiplied as doubles, so large counts cannot overflow. Two bodies of 26 entities cost 676.
double Cost(const UB& a, const UB& b) { return static_cast<double>(a->complexity) * static_cast<double>(b->complexity); }

/// Progress with its throttle: called when the percentage rises or a second has passed.
struct Progress {
  // Held by reference, so the options must outlive the Engine.
  const BooleanOptions& options;
  double total = 0, done = 0;
  int last = -1;
  std::chrono::steady_clock::time_point lastTime{};
  // A false result is the caller's wish to stop; without a callback the answer is always true.
  bool Call(int percent) {
    if (!options.progress) return true;
    lastTime = ProgressClockSource()();
    last = percent;
    // The caller's code runs outside the section: it may wait for another thread that needs it.
    CriticalSectionExit outside(GetGlobalCriticalSection());
    return options.progress(percent, 0.0);
  }
  // A total of zero gives 0, and the result is capped at 100 because total is corrected up and
  // down during the work. With 676 done of 2028 it is 33.
  int Percent() const { return total > 0 ? static_cast<int>(std::min(100.0, done / total * 100)) : 0; }
  bool Report() {
    if (!options.progress) return true;
    const int p = Percent();
    const auto now = ProgressClockSource()();
    if (p > last || now - lastTime > std::chrono::seconds(1)) return Call(p);
    return true;
  }
};

// merged is set on success. failed without attempted means the pair was skipped because of an
// earlier failure; attempted with neither of the others means there was nothing to unite.
struct PairOutcome {
  UB merged;
  bool failed = false, attempted = false;
};

class Engine {
 public:
  Engine(const BooleanOptions& o) : options_(o), progress_{o} {}

  // The first entry sets the type, and bodies of another type are left out without an error. If
  // the first entry yields no type, reference stays -1 and nothing is collected, which Boolean
  // answers with error 1.
  std::vector<UB> Collect(const BodyList& bodies) {
    std::vector<UB> out;
    long reference = -1;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      IBody2* host = HostBodyOf(bodies[i]);
      if (!host) continue;
      long type = -1;
      if (FAILED(host->GetType(&type))) continue;
      if (i == 0) reference = type;
      if (type != reference) continue;
      if (!(type == 1 || type == 2 || type == 4 || (type == 0 && TwoFaceTest(host)))) continue;
      out.push_back(FromHost(host, true));
    }
    std::stable_sort(out.begin(), out.end(), [](const UB& a, const UB& b) {
      return ToolGoesBefore(a->complexity, a->box, b->complexity, b->box);
    });
    return out;
  }

  // Mode 0 tries the plain kernel union and passes over pairs that failed before; mode 1 runs a
  // MergeSession and may retry them. A plain failure goes into failedIds but is not marked tested,
  // and that is what leaves the pair open for mode 1. A failure in mode 1 is marked tested too, so
  // the pair is not tried a third time.
  PairOutcome MergePair(const UB& a, const UB& b, int mode) {
    PairOutcome r;
    r.failed = FailedBefore(a, b);
    if (!((!r.failed || mode == 1) && a != b && Untested(a, b))) return r;
    r.attempted = true;
    if (BoxesApart(a, b)) {
      MarkTested(a, b);
      return r;
    }
    // On equal complexity b counts as the larger. The choice matters, since the larger body's
    // kernel and host live on in the union.
    const UB& larger = a->complexity > b->complexity ? a : b;
    const UB& smaller = larger == a ? b : a;
    r.failed = false;
    boost::shared_ptr<IJQBody> merged;
    bool answer = false;
    if (larger->kernel && smaller->kernel) {
      if (mode == 0) {
        answer = UniteInKernel(marks_, larger->kernel, smaller->kernel, merged);
      } else if (larger->host && smaller->host) {
        MergeSession session(marks_, larger->kernel, larger->host, smaller->kernel, smaller->host, options_.report);
        answer = session.Merge(merged);
      }
    }
    // Success means that the kernel returned the larger body itself, grown by the smaller one. A
    // true answer without that leaves both bodies as they are and marks the pair tested.
    if (merged && merged == larger->kernel) {
      auto m = std::make_shared<UtilBody>();
      m->host = larger->host;
      m->kernel = larger->kernel;
      if (!m->kernel->Box(m->box)) std::copy(larger->box, larger->box + 6, m->box);
      int f = 0, e = 0, v = 0;
      m->kernel->EntityCounts(f, e, v);
      m->complexity = f + e + v;
      m->ids = a->ids;
      m->ids.insert(b->ids.begin(), b->ids.end());
      m->failedIds = a->failedIds;
      m->failedIds.insert(b->failedIds.begin(), b->failedIds.end());
      // Another body is settled for the union only if both parts had met it: tested sets {3,4} and
      // {4,5} leave {4}. A union of the sets would skip pairs that one part never saw.
      std::set_intersection(a->tested.begin(), a->tested.end(), b->tested.begin(), b->tested.end(),
                            std::inserter(m->tested, m->tested.begin()));
      MarkTested(a, b);
      r.merged = m;
      return r;
    }
    if (!answer) {
      r.failed = true;
      a->failedIds.insert(b->ids.begin(), b->ids.end());
      b->failedIds.insert(a->ids.begin(), a->ids.end());
      if (mode == 1) MarkTested(a, b);
    } else {
      MarkTested(a, b);
    }
    return r;
  }

  /// Replaces A and B by M in the list (M before the first body from A's place on whose
  /// complexity is at least M's); adjusts the costs.
  void Replace(std::vector<UB>& list, std::size_t ia, const UB& a, const UB& b, const UB& m) {
    // Open pairs of A and B leave the estimate here and those of M enter it below. With A = 10, B
    // = 20, an open third body of 30 and M = 28, total loses 300 + 600 and gains 840, while done
    // gains 200.
    for (const UB& t : list) {
      if (!t || t == a || t == b) continue;
      if (Untested(a, t)) progress_.total -= Cost(a, t);
      if (Untested(b, t)) progress_.total -= Cost(b, t);
    }
    for (const UB& t : targets_) progress_.total -= Cost(a, t) + Cost(b, t);
    progress_.done += Cost(a, b);
    list.erase(std::remove(list.begin(), list.end(), b), list.end());
    auto pos = std::find(list.begin(), list.end(), a);
    if (pos != list.end()) list.erase(pos);
    std::size_t at = std::min(ia, list.size());
    while (at < list.size() && list[at] && list[at]->complexity < m->complexity) ++at;
    list.insert(list.begin() + static_cast<long>(at), m);
    for (const UB& t : list)
      if (t && t != m && Untested(m, t)) progress_.total += Cost(m, t);
    for (const UB& t : targets_) progress_.total += Cost(m, t);
  }

  // Small bodies are united in passes until a pass brings no merge; large ones follow in two
  // sweeps from the end of the list. False means only that the progress callback asked to stop.
  // failedPairs returns the number of pairs that could not be united.
  bool MergeToolBodies(std::vector<UB>& list, int& failedPairs) {
    if (!progress_.Call(progress_.Percent())) return false;
    failedPairs = 0;
    for (bool mergedInPass = true; mergedInPass;) {
      mergedInPass = false;
      for (std::size_t i = 0; i < list.size(); ++i) {
        const UB a = list[i];
        // The list runs from small to large, so the bodies after this one are left to the
        // large-body sweeps as well.
        if (a->complexity > kLarge) break;
        UB candidate, merged, partner;
        for (std::size_t j = i + 1; j < list.size() && !merged; ++j) {
          const UB b = list[j];
          PairOutcome r;
          if (!candidate) {
            if (b->complexity > kLarge) break;
            r = MergePair(a, b, 0);
          } else if (b->complexity > kLarge) {
            // With a failed partner in hand, the scan goes on into the large bodies to see whether
            // a touches one of them. If it does, the careful merge with the small candidate is
            // dropped for this round.
            if (FailedBefore(a, b)) {
              candidate.reset();
              break;
            }
            if (Untested(a, b) && !BoxesApart(a, b)) {
              // The starting values count as interaction, so a pair without kernel bodies is
              // treated as touching, not as apart.
              bool first = false, second = true;
              if (a->kernel && b->kernel) a->kernel->Interaction(b->kernel, first, second);
              if (first || second) {
                candidate.reset();
                break;
              }
              MarkTested(a, b);
            }
            continue;
          } else {
            r = MergePair(a, b, 0);
          }
          if (r.merged) {
            merged = r.merged;
            partner = b;
            break;
          }
          // Only the first partner that fails is kept for the careful merge. The scan continues,
          // because a plain union with a later body is preferred.
          if (r.failed && !candidate) {
            candidate = b;
            ++failedPairs;
          }
          // The pair turned out to need no union, so its cost leaves the total instead of counting
          // as done.
          if (r.attempted && !r.failed) progress_.total -= Cost(a, b);
          if (!progress_.Report()) return false;
        }
        if (!merged && candidate) {
          PairOutcome r = MergePair(a, candidate, 1);
          if (r.merged) {
            merged = r.merged;
            partner = candidate;
          }
        }
        if (merged) {
          Replace(list, i, a, partner, merged);
          mergedInPass = true;
          if (!progress_.Report()) return false;
          // The loop's ++i then returns to the same index, where the merged body or the one that
          // moved up now stands. At 0 the unsigned value wraps: -1 plus 1 is 0 again.
          if (i > 0) --i;
          else i = static_cast<std::size_t>(-1);
        }
      }
    }
    // Interaction pass and careful pass for the large bodies.
    for (std::size_t d = list.size(); d-- > 0;) {
      if (!list[d] || list[d]->complexity < kLarge) continue;
      for (std::size_t f = d; f-- > 0;) {
        // Marking pairs that do not interact here makes MergePair pass over them in the sweep
        // below, so no careful session is spent on them.
        const UB& D = list[d];
        const UB& F = list[f];
        if (!F || FailedBefore(D, F) || !Untested(D, F)) continue;
        bool first = false, second = true;
        bool apart = BoxesApart(D, F);
        if (!apart && D->kernel && F->kernel) {
          D->kernel->Interaction(F->kernel, first, second);
          apart = !first && !second;
        }
        if (apart) {
          MarkTested(D, F);
          progress_.total -= Cost(D, F);
        }
        if (!progress_.Report()) return false;
      }
    }
    for (std::size_t d = list.size(); d-- > 0;) {
      if (!list[d] || list[d]->complexity < kLarge) continue;
      // Bodies that failed with the current large body. They stay in the list, so these raw
      // pointers remain valid.
      std::set<UtilBody*> aside;
      // Repeated after each merge: the grown body has new ids, so one that was settled against the
      // old body may be open again.
      for (bool again = true; again;) {
        again = false;
        for (std::size_t f = d; f-- > 0;) {
          if (!list[f] || aside.count(list[f].get())) continue;
          const UB D = list[d], F = list[f];
          PairOutcome r = MergePair(D, F, 1);
          if (r.merged) {
            progress_.done += Cost(D, F);
            list[d] = r.merged;
            // The slot is emptied, not erased, so d and f keep their meaning during the sweep; the
            // empty slots go afterwards.
            list[f].reset();
            again = true;
          } else if ((!r.attempted && r.failed) || (r.attempted && r.failed)) {
            progress_.done += Cost(D, F);
            aside.insert(F.get());
            ++failedPairs;
          } else if (r.attempted) {
            progress_.total -= Cost(D, F);
          }
          if (!progress_.Report()) return false;
        }
      }
    }
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    // The running count includes pairs that a careful merge united later, so the failures are
    // counted afresh among the bodies that remain.
    if (failedPairs != 0) {
      failedPairs = 0;
      for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
          if (FailedBefore(list[i], list[j])) ++failedPairs;
    }
    return progress_.Call(progress_.Percent());
  }

  // Needs at least one tool, since a single one is read as tools[0]. Returns 0 with the resulting
  // bodies in out, otherwise an error code.
  long HostBoolean(long code, IBody2* target, const std::vector<IBody2*>& tools, std::vector<_com_ptr_t<IBody2>>& out) {
    long type = -1;
    target->GetType(&type);
    const bool many = tools.size() > 1;
    _com_ptr_t<IModelerQOV> modeler;
    if (!many && (type == 2 || type == 4) && State().application) {
      IModelerQOV* m = nullptr;
      State().application->IGetModeler(&m);
      // Attach takes over the reference that IGetModeler gave out. The general topology switch is
      // on only around the host call and is turned off before any return.
      modeler.Attach(m);
      if (modeler) modeler->put_GeneralTopology(1);
    }
    long err = 0;
    cadhost::IEnumBodies2* en = nullptr;
    HRESULT hr = many ? target->IOperationsMany(code, static_cast<long>(tools.size()), const_cast<IBody2**>(tools.data()),
                                                0, nullptr, nullptr, &err, &en)
                      : target->IOperations(code, tools[0], &err, &en);
    if (modeler) modeler->put_GeneralTopology(0);
    _com_ptr_t<cadhost::IEnumBodies2> results(en, false);
    if (!results || err != 0) {
      // Error 6 without an enumerator is an empty outcome, not a failure: out stays empty and the
      // answer is 0. Code 15903 is excepted from this.
      if (code == 15903 || err != 6 || results) return err != 0 ? err : (FAILED(hr) ? 1 : 1);
      return 0;
    }
    for (;;) {
      IBody2* b = nullptr;
      ULONG n = 0;
      const HRESULT h = results->Next(1, &b, &n);
      if (!b) break;
      _com_ptr_t<IBody2> body(b, false);
      if (!CheckHostCall(h, "hr")) break;
      if (many) {
        out.push_back(body);
        continue;
      }
      if (type == 2) {
        long count = 0;
        body->GetEdgeCount(&count);
        // The array receives one reference per edge, each released below. Every edge of such a
        // result becomes a wire body of its own, so one host result can add several bodies to out.
        std::vector<IEdgeQOV*> edges(static_cast<std::size_t>(std::max(0L, count)), nullptr);
        if (count > 0) body->IGetEdges(count, edges.data());
        for (IEdgeQOV* e : edges) {
          if (!e) continue;
          IBody2* w = nullptr;
          e->CreateWireBody(&w);
          if (w) out.push_back(_com_ptr_t<IBody2>(w, false));
          e->Release();
        }
        continue;
      }
      long t = -1;
      body->GetType(&t);
      if (t != 5) out.push_back(body);
    }
    return 0;
  }

  // Decides whether a type 0 body is used. Two planar faces cannot enclose a volume, so a body
  // with exactly two faces needs a curved one; other non-zero counts pass. A failed host call
  // rejects the body.
  bool TwoFaceTest(IBody2* host) {
    long count = 0;
    if (FAILED(host->GetFaceCount(&count)) || count == 0) return false;
    if (count != 2) return true;
    cadhost::IEnumFaces2* en = nullptr;
    if (FAILED(host->EnumFaces(&en)) || !en) return false;
    _com_ptr_t<cadhost::IEnumFaces2> faces(en, false);
    bool anyFalse = false;
    for (int k = 0; k < 2; ++k) {
      IFace2* f = nullptr;
      ULONG n = 0;
      faces->Next(1, &f, &n);
      if (!f) return false;
      _com_ptr_t<IFace2> face(f, false);
      ISurfaceQOV* s = nullptr;
      face->IGetSurface(&s);
      if (!s) return false;
      _com_ptr_t<ISurfaceQOV> surface(s, false);
      VARIANT_BOOL plane = VARIANT_FALSE;
      if (FAILED(surface->IsPlane(&plane))) return false;
      anyFalse = anyFalse || !plane;
    }
    return anyFalse;
  }

  const BooleanOptions& options_;
  Progress progress_;
  MarkManager marks_;
  // The bodies still to be cut or intersected. Empty during a union, so Replace then adjusts only
  // the costs between list members.
  std::vector<UB> targets_;
};

}  // namespace

// Invalid arguments give 11; otherwise the answer is 0 and error tells the outcome. results is
// cleared first, so it stays empty on every early return. A stop during merging or host work
// leaves error at 0.
long CBody::Boolean(const BooleanOptions& options, const BodyList& tools, int& error, BodyList& results) {
  SectionLock lock;
  results.clear();
  if (options.unsupportedMode) {
    error = 3;
    return 11;
  }
  if (tools.empty()) {
    LogWrite(2, L"Zero number of tool bodies provided for boolean operation", nullptr);
    return 11;
  }
  for (const auto& t : tools)
    if (!t) {
      LogWrite(2, L"Null pointer provided as input argument", nullptr);
      return 11;
    }
  if (options.kind < 0 || options.kind > 2) return 11;
  error = 0;
  Engine engine(options);
  if (!engine.progress_.Call(0)) {
    error = 1;
    return 0;
  }
  std::vector<UB> list = engine.Collect(tools);
  if (list.empty()) {
    error = 1;
    return 0;
  }
  BodyList self;
  self.push_back(Self());
  engine.targets_ = engine.Collect(self);
  if (engine.targets_.empty()) {
    error = 1;
    return 0;
  }
  bool independent = options.independentTools;
  if (options.kind == 0) {
    for (const UB& t : engine.targets_) {
      // The target goes in front of the first tool at least as complex, which keeps the order that
      // the merge passes rely on.
      auto at = std::find_if(list.begin(), list.end(), [&](const UB& x) { return x->complexity >= t->complexity; });
      list.insert(at, t);
    }
    engine.targets_.clear();
    independent = false;
  }
  // Starting estimate: every tool pair plus every target with every tool. Tools of 10 and 20 with
  // a target of 30 give 200 + 300 + 600 = 1100.
  if (!independent)
    for (std::size_t i = 0; i < list.size(); ++i)
      for (std::size_t j = i + 1; j < list.size(); ++j) engine.progress_.total += Cost(list[i], list[j]);
  for (const UB& t : engine.targets_)
    for (const UB& l : list) engine.progress_.total += Cost(t, l);
  if (list.size() >= 2 && !independent) {
    // Every return from here on calls marks_.Reset() first; a new exit has to do the same.
    engine.marks_.RegisterMark(engine.marks_.NextMark());
    for (const UB& u : list) u->tested.clear();
    int failedPairs = 0;
    if (!engine.MergeToolBodies(list, failedPairs)) {
      engine.marks_.Reset();
      return 0;
    }
    // A union must end without failed pairs. For the other kinds the bodies that would not unite
    // simply go to the host as one group.
    if (options.kind == 0 && failedPairs != 0) {
      error = 1;
      engine.marks_.Reset();
      engine.progress_.Call(100);
      return 0;
    }
  }
  std::vector<UB> final;
  if (options.kind == 0) {
    final = list;
    engine.progress_.Call(100);
  } else {
    const long code = options.kind == 1 ? 15902 : 15901;
    while (!list.empty()) {
      std::vector<UB> group{list.back()};
      list.pop_back();
      // An intersection takes all tools at once, because each round works on the previous round's
      // results and separate groups would narrow the target again and again. A subtraction gathers
      // only those that failed with the first. Counting down keeps erase from shifting entries not
      // yet visited.
      for (std::size_t k = list.size(); k-- > 0;)
        if (options.kind == 2 || FailedBefore(group[0], list[k])) {
          group.push_back(list[k]);
          list.erase(list.begin() + static_cast<long>(k));
        }
      std::vector<UB> next;
      for (std::size_t vi = 0; vi < engine.targets_.size(); ++vi) {
        const UB v = engine.targets_[vi];
        std::vector<UB> selected;
        for (const UB& t : group)
          if (!BoxesApart(v, t)) selected.push_back(t);
        if (selected.empty()) {
          // A target clear of the tools survives a subtraction unchanged but leaves nothing of an
          // intersection.
          if (options.kind == 1) next.push_back(v);
        } else {
          // Earlier targets work with copies, so the original tools are intact for the targets
          // after them; the last one can use the originals. held owns the copies while hosts lists
          // them as plain pointers.
          const bool last = vi + 1 == engine.targets_.size();
          std::vector<_com_ptr_t<IBody2>> held;
          std::vector<IBody2*> hosts;
          for (const UB& t : selected) {
            if (last) {
              hosts.push_back(t->host);
            } else {
              IBody2* c = nullptr;
              t->host->Copy(&c);
              if (!c) continue;
              held.emplace_back(c, false);
              hosts.push_back(c);
            }
          }
          std::vector<_com_ptr_t<IBody2>> made;
          const long err = hosts.empty() ? 1 : engine.HostBoolean(code, v->host, hosts, made);
          if (err != 0 && err != 6) {
            error = 1;
            engine.marks_.Reset();
            engine.progress_.Call(100);
            return 0;
          }
          for (auto& m : made) {
            IBody2* body = m;
            _com_ptr_t<IBody2> copy;
            if (hosts.size() > 1) {
              IBody2* c = nullptr;
              m->Copy(&c);
              copy.Attach(c);
              if (copy) body = copy;
            }
            UB nt = FromHost(body, false);
            next.push_back(nt);
            // The new body will meet the tools of the later groups, so those costs join the
            // estimate.
            for (const UB& t : list) engine.progress_.total += Cost(nt, t);
          }
        }
        // Tools skipped because their boxes lay apart count as done too.
        for (const UB& t : group) engine.progress_.done += Cost(v, t);
        for (const UB& t : list) engine.progress_.total -= Cost(v, t);
        if (!engine.progress_.Report()) {
          engine.marks_.Reset();
          return 0;
        }
      }
      engine.targets_ = next;
    }
    final = engine.targets_;
  }
  for (const UB& u : final) {
    auto wrapped = GetOrCreate(u->host);
    if (!wrapped) continue;
    // A merged body keeps the host body of its larger part, so an existing wrapper may hold data
    // from before the operation.
    wrapped->DropCaches();
    results.push_back(wrapped);
  }
  error = 0;
  engine.marks_.Reset();
  engine.progress_.Call(100);
  return 0;
}

}  // namespace brepsa
