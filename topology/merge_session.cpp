// The kernel merge session and the mark keeper.
#include "topology/merge_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brepsa {

namespace {

// Once the size figures added up in NextMark pass this value, a new mark is started.
constexpr long long kMarkRunLimit = 0x4FFFFF;
// Once the kept marks' sizes together pass this value, RegisterMark folds them and starts again.
constexpr long long kMarksLimit = 0x40000000;
constexpr int kMaxRepairRounds = 16;

// Writes the lowest byte first, whatever the machine's own order: 1000 becomes E8 03 00 00. Get
// reads the same order.
void Put(std::vector<char>& out, std::int32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Moves the position on by four when it succeeds. With fewer than four bytes left it returns false
// and changes neither the position nor the value.
bool Get(const std::vector<char>& in, std::size_t& at, std::int32_t& v) {
  if (at + 4 > in.size()) return false;
  std::uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = (u << 8) | static_cast<unsigned char>(in[at + i]);
  v = static_cast<std::int32_t>(u);
  at += 4;
  return true;
}

// Writes a length followed by that many bytes. A missing body, or one that cannot be saved, is
// written as length 0, so the number of entries still matches the count written before them and
// the reader stays in step.
void PutBody(std::vector<char>& out, const boost::shared_ptr<IZNQTopolBody>& body) {
  znq_shared_array<char> blob;
  if (body && body->SaveToStream(blob) == 0) {
    Put(out, static_cast<std::int32_t>(blob.size()));
    out.insert(out.end(), blob.begin(), blob.end());
  } else {
    Put(out, 0);
  }
}

}  // namespace

// Compares each axis with a strict limit; the negated test makes a NaN coordinate count as
// different. The relation does not carry over: x values 0 and 0.000008 match, as do 0.000008 and
// 0.000016, but 0 and 0.000016 do not. Which points a list keeps can thus depend on the order they
// are added in.
bool SamePoint(const Point3& a, const Point3& b) {
  const double t = 9.999999747378752e-6;
  for (int i = 0; i < 3; ++i)
    if (!(std::abs(a.v[i] - b.v[i]) < t)) return false;
  return true;
}

// Creates the modeler at first use and keeps it. A failure, thrown or returned, gives an empty
// pointer and is not remembered, so the next call tries again. Callers must test the result.
boost::shared_ptr<IJQModeler> MarkManager::Modeler() {
  if (!modeler_) {
    try {
      holder_ = ZNQ_JQTopolObjects::CreateModeler_Embeded();
    } catch (...) {
      holder_.reset();
    }
    if (holder_) {
      // The request carries the address of the member, and QueryInterface fills the pointer
      // through it.
      boost::any request(&modeler_);
      if (holder_->QueryInterface(request) != 0) modeler_.reset();
    }
  }
  return modeler_;
}

// Gives the mark to roll back to for the operation that follows, so it must be called before the
// kernel is changed. It returns the current mark until the running size passes the limit, then a
// new one. With marks already kept and a figure of 0x200000 per call, counting from zero, the
// third call reaches 0x600000 and gets a new mark.
boost::shared_ptr<IJQMark> MarkManager::NextMark() {
  auto m = Modeler();
  if (!m) return {};
  // The first call, and the first after a Reset, puts a mark at the front of the list; Reset later
  // folds the others into that one.
  if (marks_.empty()) {
    running_ += m->SizeFigure();
    marks_.push_back(ZNQ_JQTopolObjects::CreateMark());
  }
  const long long a = m->SizeFigure();
  running_ += a;
  boost::shared_ptr<IJQMark> result;
  bool made = false;
  if (running_ > kMarkRunLimit) {
    running_ = 0;
    result = ZNQ_JQTopolObjects::CreateMark();
    made = true;
  } else {
    result = m->CurrentMark();
  }
  // A missing entry starts at zero, so a mark that stays current over several calls gathers all
  // their figures.
  if (result) sizes_[result.get()] += a;
  // Follows the size entry because RegisterMark adds up those sizes. A current mark is not
  // registered here; its user does that once the operation has succeeded.
  if (made) RegisterMark(result);
  return result;
}

// Adds a mark once, ignoring null and repeats, then checks the total size of all the kept marks.
// Above the limit it folds them and registers a fresh mark, with the sums starting again from the
// emptied tables.
void MarkManager::RegisterMark(const boost::shared_ptr<IJQMark>& mark) {
  if (!mark) return;
  if (std::find(marks_.begin(), marks_.end(), mark) == marks_.end()) marks_.push_back(mark);
  long long sum = 0;
  for (const auto& m : marks_) sum += sizes_[m.get()];
  if (sum > kMarksLimit) {
    Reset();
    RegisterMark(NextMark());
  }
}

// Folds the later marks into the first and then forgets them all. The sizes are keyed by raw
// address, so they must be cleared together with the marks: a later mark could be given the same
// address and would inherit the old figure.
void MarkManager::Reset() {
  if (marks_.size() > 1) marks_.front()->Absorb({marks_.begin() + 1, marks_.end()});
  marks_.clear();
  sizes_.clear();
}

// Tries a single union with no repair. One result body means merged. Two mean that the bodies stay
// separate: the change is rolled back and the answer is still true, with merged left untouched, so
// callers must look at merged as well. Another count is a failure, also rolled back.
bool UniteInKernel(MarkManager& marks, const boost::shared_ptr<IJQBody>& larger,
                   const boost::shared_ptr<IJQBody>& smaller, boost::shared_ptr<IJQBody>& merged) {
  auto mark = marks.NextMark();
  JQBodyList tools{smaller}, results, third;
  znq_shared_array<JQFaultRecord> faults;
  int status = 0;
  larger->Boolean(tools, JQBooleanOptions(), status, results, faults, third);
  if (results.size() == 1) {
    merged = results[0];
    marks.RegisterMark(mark);
    return true;
  }
  if (mark) mark->RollBack();
  return results.size() == 2;
}

MergeSession::MergeSession(MarkManager& marks, boost::shared_ptr<IJQBody> large, IBody2* largeHost,
                           boost::shared_ptr<IJQBody> small, IBody2* smallHost,
                           boost::function<void(const BooleanReport&, bool)> report)
    : marks_(marks),
      large_(std::move(large)),
      small_(std::move(small)),
      largeHost_(largeHost),
      smallHost_(smallHost),
      report_(std::move(report)) {
  // Taken before the session changes anything in the kernel, which makes it the state that Compact
  // returns to.
  mark_ = marks_.NextMark();
}

// Takes over the caller's reference to the host body and releases it after wrapping, so the raw
// pointer must not be used afterwards. Null gives an empty wrapper.
boost::shared_ptr<IZNQTopolBody> MergeSession::WrapHost(IBody2* host) {
  if (!host) return {};
  auto w = CBody::GetOrCreate(host);
  host->Release();
  return w;
}

// The first of several matching points stays; later ones are dropped.
void MergeSession::AddPoint(std::vector<Point3>& list, const Point3& p) {
  for (const auto& q : list)
    if (SamePoint(p, q)) return;
  list.push_back(p);
}

void MergeSession::RemovePoint(const Point3& p) {
  problemPoints_.erase(std::remove_if(problemPoints_.begin(), problemPoints_.end(),
                                      [&](const Point3& q) { return SamePoint(p, q); }),
                       problemPoints_.end());
}

// Tries the union in rounds. One result ends with success; two mean that the bodies do not join,
// which also answers true but leaves result as it was passed. With another count, the faults are
// turned into repair bodies, these are united into one of the pair, and the union is tried again.
bool MergeSession::Merge(boost::shared_ptr<IJQBody>& result) {
  bool answer = false;
  bool repaired = false;
  // Each round unites repair bodies into the pair; a kernel that keeps reporting faults after
  // that many rounds is not going to stop.
  for (int round = 0;; ++round) {
    if (round == kMaxRepairRounds) {
      answer = false;
      break;
    }
    JQBodyList tools{small_}, results, third;
    znq_shared_array<JQFaultRecord> faults;
    int status = 0;
    large_->Boolean(tools, JQBooleanOptions(), status, results, faults, third);
    if (results.size() == 1) {
      result = results[0];
      // Keeps the changes: the mark is handed to the manager and not rolled back.
      marks_.RegisterMark(mark_);
      answer = true;
      break;
    }
    if (results.size() == 2) {
      Compact();
      answer = true;
      break;
    }
    bool addedWires = false;
    // False means that the faults gave no new wire or point to work on, so another round could not
    // get further.
    if (!AnalyseFaults(faults, addedWires)) {
      Compact();
      answer = false;
      break;
    }
    if (addedWires) BuildChains();
    if (!BuildRepairTools()) repairTools_.clear();
    // Must come before Compact, which empties the list of faulty edges that the report's wires are
    // made from.
    if (report_) AddReportGeometry();
    // Undoes the failed union before the repairs are applied. The repair tools and problem wires
    // survive because Compact carries them over the rollback as bytes.
    Compact();
    const int applied = ApplyRepairs();
    if (applied == 0) {
      answer = false;
      break;
    }
    if (applied == 1) repaired = true;
    // Runs even when ApplyRepairs had no tools (2), so that the report still gets its sheet pairs.
    // A result of 0 means there were fault points, and the merge is then given up whether or not a
    // repair took.
    if (SheetPairsAtFaultPoints() == 0) {
      answer = false;
      break;
    }
    // Here the value can be 2: neither body was changed, so a further round would just repeat the
    // same union.
    if (applied != 1) {
      answer = false;
      break;
    }
  }
  // A pair given up after repairs were united into it goes back to what it was before the
  // attempt: the repair bodies must not stay in the caller's body.
  if (!answer && repaired) Compact();
  if (report_) {
    // The callback runs with the critical section released, when other threads may enter the
    // library. It gets a copy so that it does not depend on the session's own data, and the
    // section is taken again when outside ends.
    const BooleanReport copy = reportData_;
    CriticalSectionExit outside(GetGlobalCriticalSection());
    report_(copy, answer);
  }
  return answer;
}

// Turns kernel faces into host sheet bodies for the report. A face's position in its kernel body
// selects the host face at the same position, so both lists must have the same order.
void MergeSession::CollectFaces(const JQFaceList& faces) {
  if (faces.empty()) return;
  JQFaceList largeFaces = large_->Faces(), smallFaces = small_->Faces();
  for (const auto& face : faces) {
    if (!face) continue;
    auto owner = face->Owner();
    // A face that is not tied to the large body is looked up in the small one. If it is in neither
    // list, the search below fails and the face is skipped.
    const bool isLarge = owner && owner->Relation(large_);
    const JQFaceList& list = isLarge ? largeFaces : smallFaces;
    IBody2* host = isLarge ? largeHost_.GetInterfacePtr() : smallHost_.GetInterfacePtr();
    auto it = std::find(list.begin(), list.end(), face);
    if (it == list.end() || !host) continue;
    const long position = static_cast<long>(it - list.begin());
    long count = 0;
    host->GetFaceCount(&count);
    if (position >= count) continue;
    std::vector<IFace2*> hostFaces(static_cast<std::size_t>(count), nullptr);
    host->IGetFaces(count, hostFaces.data());
    IBody2* sheet = nullptr;
    if (hostFaces[static_cast<std::size_t>(position)]) hostFaces[static_cast<std::size_t>(position)]->ICreateSheetBody(&sheet);
    if (auto w = WrapHost(sheet)) reportData_.sheets.push_back(w);
    for (IFace2* f : hostFaces)
      if (f) f->Release();
  }
}

// Sorts the fault records by code into wires, points and faces, and returns true when there is
// something to repair. Code 21605 gives edges and points to repair, 21607 gives fault points and
// faces, and 21608 gives faces alone. Records of that last kind still reach the report through
// CollectFaces but do not make the answer true.
bool MergeSession::AnalyseFaults(const znq_shared_array<JQFaultRecord>& faults, bool& addedWires) {
  bool found = false;
  boost::shared_ptr<IJQBody> reference;
  JQFaceList collected;
  for (const auto& record : faults) {
    if (record.code == 21605) {
      for (const auto& edge : record.edges) {
        if (!edge) continue;
        auto owner = edge->Owner();
        // The owner of the first usable edge becomes the reference for the whole call, across
        // records. Edges and vertices whose owner is not related to it are passed over.
        if (!reference) reference = owner;
        if (!owner || !reference || !owner->Relation(reference)) continue;
        if (std::find(faultyEdges_.begin(), faultyEdges_.end(), edge) != faultyEdges_.end()) continue;
        faultyEdges_.push_back(edge);
        if (auto wire = edge->MakeWire()) {
          problemWires_.push_back(wire);
          addedWires = true;
          found = true;
        }
      }
      for (const auto& vertex : record.vertices) {
        if (!vertex) continue;
        auto owner = vertex->Owner();
        // Without an accepted reference no vertex is taken, so the edges of a record have to be
        // read before its vertices.
        if (!reference || !owner || !owner->Relation(reference)) continue;
        Point3 p;
        vertex->Point(p.v);
        // AddPoint drops repeats silently, so the size before and after shows whether this point
        // was new.
        const std::size_t before = problemPoints_.size();
        AddPoint(problemPoints_, p);
        if (problemPoints_.size() > before) found = true;
      }
    } else if (record.code == 21607) {
      for (const auto& vertex : record.vertices) {
        Point3 p;
        if (vertex) vertex->Point(p.v);
        AddPoint(faultPoints_, p);
      }
      if (!record.vertices.empty()) found = true;
      for (const auto& f : record.faces) collected.push_back(f);
    } else if (record.code == 21608) {
      for (const auto& f : record.faces) collected.push_back(f);
    }
  }
  CollectFaces(collected);
  return found;
}

// Joins problem wires that share end points into longer chains, so that BuildRepairTools can make
// one body for a whole run. Points that coincide with a wire's end are taken off the problem list,
// as the wire already covers them.
void MergeSession::BuildChains() {
  std::vector<Chain> chains;
  for (const auto& wire : problemWires_) {
    JQEdgeList edges = wire->Edges();
    if (edges.empty()) continue;
    Chain c;
    c.edges.push_back(edges[0]);
    edges[0]->Ends(c.start.v, c.end.v);
    RemovePoint(c.start);
    RemovePoint(c.end);
    chains.push_back(c);
  }
  // Repeated until a pass joins nothing, because each join gives a chain a new free end that may
  // match a chain passed over earlier.
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < chains.size(); ++i) {
      if (chains[i].closed || chains[i].edges.empty()) continue;
      for (std::size_t j = i + 1; j < chains.size(); ++j) {
        Chain& a = chains[i];
        Chain& b = chains[j];
        if (b.closed || b.edges.empty()) continue;
        Point3 shared, other;
        bool atEnd;
        // Tries the four ways two ends can meet. For a running from 0 to 1 and b from 2 to 1, the
        // two ends match: the shared point is 1, the other is 2, and a then runs from 0 to 2.
        if (SamePoint(a.end, b.start)) shared = a.end, other = b.end, atEnd = true;
        else if (SamePoint(a.end, b.end)) shared = a.end, other = b.start, atEnd = true;
        else if (SamePoint(a.start, b.start)) shared = a.start, other = b.end, atEnd = false;
        else if (SamePoint(a.start, b.end)) shared = a.start, other = b.start, atEnd = false;
        else continue;
        // Has to be worked out before an end of a is moved below, as it compares the original
        // ends. It is true when the two pieces together form a loop.
        const bool bothEnds = (SamePoint(a.start, b.start) && SamePoint(a.end, b.end)) ||
                              (SamePoint(a.start, b.end) && SamePoint(a.end, b.start));
        a.edges.insert(a.edges.end(), b.edges.begin(), b.edges.end());
        // An emptied chain marks itself as used up. It is not erased, since that would shift the
        // indexes both loops run on.
        b.edges.clear();
        RemovePoint(shared);
        if (atEnd) a.end = other;
        else a.start = other;
        if (bothEnds) {
          a.closed = true;
          RemovePoint(a.start);
          RemovePoint(a.end);
        }
        joined = true;
      }
    }
  }
  // A wire that joined nothing is not kept as a chain; BuildRepairTools handles it on its own.
  for (const auto& c : chains)
    if (c.edges.size() >= 2) chains_.push_back(c.edges);
}

// Makes the repair bodies in three steps: chains, then wires outside a chain, then single points.
// If one of the required bodies cannot be made it returns false, and Merge throws away those made
// so far.
bool MergeSession::BuildRepairTools() {
  auto modeler = marks_.Modeler();
  if (!modeler) return false;
  std::vector<boost::shared_ptr<IJQEdge>> chainEdges;
  for (auto& chain : chains_) {
    JQEdgeList use;
    for (std::size_t i = 0; i < chain.size(); ++i) {
      // An edge shorter than the threshold is left out at either end of a chain but kept inside
      // it, where leaving it out would break the run. Lengths 0.001, 5 and 0.001 with a threshold
      // of 0.01 leave one edge, too few for a chain, so these wires are treated singly.
      const bool end = i == 0 || i + 1 == chain.size();
      if (!end || chain[i]->Length() >= threshold_) use.push_back(chain[i]);
    }
    if (use.size() < 2) {
      chain.clear();
      continue;
    }
    auto body = modeler->BodyFromEdges(threshold_, use);
    if (!body) return false;
    repairTools_.push_back(body);
    // Records the whole chain, with the short end edges that were left out, so that they do not
    // get bodies of their own below.
    chainEdges.insert(chainEdges.end(), chain.begin(), chain.end());
  }
  chains_.clear();
  for (const auto& wire : problemWires_) {
    JQEdgeList edges = wire->Edges();
    if (edges.empty()) continue;
    const auto& edge = edges[0];
    if (std::find(chainEdges.begin(), chainEdges.end(), edge) != chainEdges.end()) continue;
    Point3 s, e;
    edge->Ends(s.v, e.v);
    const double length = edge->Length();
    Point3 middle;
    for (int i = 0; i < 3; ++i) middle.v[i] = (s.v[i] + e.v[i]) * 0.5;
    bool known = false;
    for (const auto& q : problemPoints_) known = known || SamePoint(q, middle);
    // A very short wire is replaced by its middle point. The point loop runs after this one and
    // makes the body for it.
    if (length < threshold_ && !known) {
      problemPoints_.push_back(middle);
      continue;
    }
    double p[3], d[3];
    // The position and direction at the end of the edge place the body, which is then combined
    // with the wire into one tool.
    edge->Evaluate(edge->EndParameter(), p, d);
    if (auto body = modeler->BodyAlong(threshold_, p, d)) {
      auto combined = modeler->Combine(body, wire);
      if (!combined) return false;
      repairTools_.push_back(combined);
    }
  }
  for (const auto& p : problemPoints_) {
    auto body = modeler->BodyAtPoint(threshold_, p.v);
    if (!body) return false;
    repairTools_.push_back(body);
  }
  return true;
}

// Adds the large body's faulty edges to the report as host wire bodies, finding each by its
// position in the kernel's edge list, and copies the problem points. Faulty edges of the small
// body are passed over. The edge list is emptied at the end, so this must run after AnalyseFaults
// has filled it.
void MergeSession::AddReportGeometry() {
  JQEdgeList largeEdges = large_->Edges();
  long count = 0;
  largeHost_->GetEdgeCount(&count);
  std::vector<IEdgeQOV*> hostEdges(static_cast<std::size_t>(std::max(0L, count)), nullptr);
  if (count > 0) largeHost_->IGetEdges(count, hostEdges.data());
  for (const auto& edge : faultyEdges_) {
    auto owner = edge->Owner();
    if (!owner || !owner->Relation(large_)) continue;
    auto it = std::find(largeEdges.begin(), largeEdges.end(), edge);
    const std::size_t position = static_cast<std::size_t>(it - largeEdges.begin());
    if (it == largeEdges.end() || position >= hostEdges.size() || !hostEdges[position]) continue;
    IBody2* wire = nullptr;
    hostEdges[position]->CreateWireBody(&wire);
    if (auto w = WrapHost(wire)) reportData_.wires.push_back(w);
  }
  for (IEdgeQOV* e : hostEdges)
    if (e) e->Release();
  faultyEdges_.clear();
  for (const auto& p : problemPoints_) {
    CVector3 v;
    for (int i = 0; i < 3; ++i) v.v[i] = p.v[i];
    reportData_.points.push_back(v);
  }
}

// Rolls the kernel back to the session's mark without losing the work in hand. Tools and wires are
// exported and the report's host bodies saved to a byte stream; all references are then dropped,
// the mark is rolled back, and everything is read into a new modeler. Objects obtained before the
// call must not be used after it, except the session's two bodies.
void MergeSession::Compact() {
  std::vector<znq_shared_array<char>> tools, wires;
  for (const auto& t : repairTools_)
    if (auto bytes = t->Export(); !bytes.empty()) tools.push_back(bytes);
  for (const auto& w : problemWires_)
    if (auto bytes = w->Export(); !bytes.empty()) wires.push_back(bytes);
  std::vector<char> stream;
  // The report's points are plain numbers, not bodies, so they stay in place and need no saving.
  const bool any = !reportData_.wires.empty() || !reportData_.sheetPairs.empty() || !reportData_.sheets.empty();
  if (any) {
    Put(stream, static_cast<std::int32_t>(reportData_.wires.size()));
    for (const auto& w : reportData_.wires) PutBody(stream, w);
    Put(stream, static_cast<std::int32_t>(reportData_.sheetPairs.size()));
    for (const auto& p : reportData_.sheetPairs) {
      PutBody(stream, p.first);
      PutBody(stream, p.second);
    }
    Put(stream, static_cast<std::int32_t>(reportData_.sheets.size()));
    for (const auto& s : reportData_.sheets) PutBody(stream, s);
  }
  reportData_.wires.clear();
  reportData_.sheetPairs.clear();
  reportData_.sheets.clear();
  faultyEdges_.clear();
  problemWires_.clear();
  chains_.clear();
  repairTools_.clear();
  // Comes after the exports, since rolling back undoes what was made after the mark, and after the
  // lists are cleared, so that they hold no body from the undone state.
  if (mark_) mark_->RollBack();
  boost::shared_ptr<IJQModeler> fresh;
  try {
    if (auto m = ZNQ_JQTopolObjects::CreateModeler_Embeded()) {
      boost::any request(&fresh);
      if (m->QueryInterface(request) != 0) fresh.reset();
    }
  } catch (...) {
    fresh.reset();
  }
  // Without a new modeler the tool list stays empty. ApplyRepairs then returns 2 and Merge gives
  // up.
  if (!fresh) return;
  for (const auto& bytes : tools)
    if (auto b = fresh->Import(bytes)) repairTools_.push_back(b);
  for (const auto& bytes : wires)
    if (auto b = fresh->Import(bytes)) problemWires_.push_back(b);
  if (stream.empty() || !State().application) return;
  IModelerQOV* raw = nullptr;
  State().application->IGetModeler(&raw);
  _com_ptr_t<IModelerQOV> modeler(raw, false);
  if (!modeler) return;
  std::size_t at = 0;
  auto readBody = [&](boost::shared_ptr<IZNQTopolBody>& out) {
    std::int32_t n = 0;
    // Checks the length before it is used: a negative one, or one reaching past the end of the
    // stream, stops the reading. With 10 bytes left after the length, a length of 11 is refused.
    if (!Get(stream, at, n) || n < 0 || at + static_cast<std::size_t>(n) > stream.size()) return false;
    // A length of 0 is the entry of a body that could not be saved. The output stays empty and
    // reading goes on with the next entry.
    if (n > 0) {
      znq_shared_array<char> blob(stream.begin() + static_cast<long>(at), stream.begin() + static_cast<long>(at + n));
      modeler->AddRef();
      RestoreBody(modeler, blob, out);
    }
    at += static_cast<std::size_t>(n);
    return true;
  };
  std::int32_t count = 0;
  if (!Get(stream, at, count)) return;
  for (std::int32_t i = 0; i < count; ++i) {
    boost::shared_ptr<IZNQTopolBody> b;
    if (!readBody(b)) return;
    if (b) reportData_.wires.push_back(b);
  }
  if (!Get(stream, at, count)) return;
  for (std::int32_t i = 0; i < count; ++i) {
    boost::shared_ptr<IZNQTopolBody> a, b;
    if (!readBody(a) || !readBody(b)) return;
    // Both bodies are read before this test, so a pair with one missing half is dropped without
    // losing the place in the stream.
    if (a && b) reportData_.sheetPairs.push_back({a, b});
  }
  if (!Get(stream, at, count)) return;
  for (std::int32_t i = 0; i < count; ++i) {
    boost::shared_ptr<IZNQTopolBody> b;
    if (!readBody(b)) return;
    if (b) reportData_.sheets.push_back(b);
  }
}

// Unites the repair tools into the large body or, if that fails, into the small one, and stops at
// the first that gives a single result. Returns 1 when one took them, 0 when neither did, and 2
// when there were no tools. The tools are used up in either case.
int MergeSession::ApplyRepairs() {
  if (repairTools_.empty()) return 2;
  // A mark of its own, so that a failed attempt on the large body is undone before the small one
  // is tried, without going back to the session's mark.
  auto mark = ZNQ_JQTopolObjects::CreateMark();
  int outcome = 0;
  for (const auto& target : {large_, small_}) {
    JQBodyList results, third;
    znq_shared_array<JQFaultRecord> faults;
    int status = 0;
    target->Boolean(repairTools_, JQBooleanOptions(), status, results, faults, third);
    if (results.size() == 1) {
      outcome = 1;
      break;
    }
    if (mark) mark->RollBack();
  }
  repairTools_.clear();
  return outcome;
}

// For each fault point, pairs the faces of the large body through it with those of the small body
// and adds both as sheet bodies to the report. Returns 2 when there are no fault points and 0
// otherwise, even if no pair could be made.
int MergeSession::SheetPairsAtFaultPoints() {
  if (faultPoints_.empty()) return 2;
  JQFaceList largeFaces = large_->Faces(), smallFaces = small_->Faces();
  auto hostFaces = [](IBody2* body) {
    long count = 0;
    body->GetFaceCount(&count);
    std::vector<IFace2*> faces(static_cast<std::size_t>(std::max(0L, count)), nullptr);
    if (count > 0) body->IGetFaces(count, faces.data());
    return faces;
  };
  std::vector<IFace2*> lh = hostFaces(largeHost_), sh = hostFaces(smallHost_);
  // Two faces can meet at several fault points; this set lets each pair into the report once. The
  // host pointers serve as keys, so the faces must stay referenced until the loops have ended.
  std::set<std::pair<IFace2*, IFace2*>> made;
  for (const auto& p : faultPoints_) {
    JQFaceList a = large_->FacesThroughPoint(p.v), b = small_->FacesThroughPoint(p.v);
    for (const auto& fa : a)
      for (const auto& fb : b) {
        auto ia = std::find(largeFaces.begin(), largeFaces.end(), fa);
        auto ib = std::find(smallFaces.begin(), smallFaces.end(), fb);
        if (ia == largeFaces.end() || ib == smallFaces.end()) continue;
        const std::size_t pa = static_cast<std::size_t>(ia - largeFaces.begin());
        const std::size_t pb = static_cast<std::size_t>(ib - smallFaces.begin());
        // The host may list fewer faces than the kernel, or leave an entry null; such a pair is
        // skipped.
        if (pa >= lh.size() || pb >= sh.size() || !lh[pa] || !sh[pb]) continue;
        if (!made.insert({lh[pa], sh[pb]}).second) continue;
        IBody2* s1 = nullptr;
        IBody2* s2 = nullptr;
        lh[pa]->ICreateSheetBody(&s1);
        sh[pb]->ICreateSheetBody(&s2);
        auto w1 = WrapHost(s1);
        auto w2 = WrapHost(s2);
        if (w1 && w2) reportData_.sheetPairs.push_back({w1, w2});
      }
  }
  // Released here and not inside the loops, because one face can take part in several pairs.
  for (IFace2* f : lh)
    if (f) f->Release();
  for (IFace2* f : sh)
    if (f) f->Release();
  return 0;
}

}  // namespace brepsa
