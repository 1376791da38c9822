// CBody: a host body as the product's topology body; FindKernelBody.
#include <atomic>
#include <vector>

#include "platform/runtime/main_thread.h"
#include "standin/kernel/jq_kernel.h"
#include "topology/adapters.h"
#include "topology/brepsa.h"

namespace brepsa {

namespace {

// Implements the body adapter over the host's COM body, with the kernel as a second source. A host
// call refused by CheckHostCall comes back as 15, a later step that gives nothing usable as 3, and
// TestInteraction uses 11 for a body that is missing or not found in the kernel. The face and edge
// lists are shared state: the list methods fill them, and the count and transform methods empty
// them. Kernel methods start with FindKernelBody, which takes a new number from this counter for
// each look-up.
std::atomic<int> g_lookupCounter{0};

// Gives an empty pointer for an empty k, so callers can pass a look-up result straight in and test
// only the outcome.
boost::shared_ptr<IZNQTopolBody> KernelTopolOf(const boost::shared_ptr<IJQBody>& k) {
  return k ? QueryZNQInterface<IZNQTopolBody>(static_cast<IZNQUnknown&>(*k)) : nullptr;
}

}  // namespace

// A null host gives an empty pointer before any tag is written.
boost::shared_ptr<IJQBody> FindKernelBody(IBody2* host, bool flag) {
  if (!host) return {};
  // The lookup tag lives on the shared host body: two look-ups at once must not remove each
  // other's value, so the whole round trip holds the section.
  SectionLock lock;
  // Incremented before use, so the first look-up carries 1 and never the counter's starting 0.
  const int value = ++g_lookupCounter;
  host->SetTag(State().lookupTag, value);
  boost::shared_ptr<IJQBody> found;
  try {
    found = ZNQ_JQTopolObjects::FindBodyBySpecialAttribute(value, flag);
  } catch (...) {
    // The exception stops here so that the tag below is still removed; the caller sees a failed
    // search as "not found".
    found.reset();
  }
  host->RemoveTag(State().lookupTag);
  return found;
}

long CBody::QueryInterface(boost::any& request) { return Answer<IZNQTopolBody, IZNQUnknown, IZNQTopolObject>(request); }

// The reference received from the host is released once the adapter has been asked for, whether or
// not one was made.
long CBody::Copy(boost::shared_ptr<IZNQTopolBody>& out) {
  SectionLock lock;
  IBody2* copy = nullptr;
  Object()->Copy(&copy);
  if (!copy) return 15;
  out = GetOrCreate(copy);
  copy->Release();
  return out ? 0 : 3;
}

// Reads into a local array first, so box keeps its old contents when the host call fails.
long CBody::GetBox(double box[6]) {
  SectionLock lock;
  double b[6] = {0, 0, 0, 0, 0, 0};
  if (!CheckHostCall(Object()->IGetBodyBox(b), "Object ( )->IGetBodyBox ( pBox )")) return 15;
  for (int i = 0; i < 6; ++i) box[i] = b[i];
  return 0;
}

long CBody::GetMassProperties(double& density, double props[12]) {
  SectionLock lock;
  double p[12] = {};
  if (!CheckHostCall(Object()->IGetMassProperties(density, p), "Object ( )->IGetMassProperties ( density, pMassProp )"))
    return 15;
  for (int i = 0; i < 12; ++i) props[i] = p[i];
  return 0;
}

// Transform calls this with the section already held, so SectionLock has to let the same thread in
// again.
void CBody::DropCaches() {
  SectionLock lock;
  faces_.clear();
  edges_.clear();
}

// The caches go first, so they are empty even if the move then fails. A failed call and a host
// answer of "not done" both give 15.
long CBody::Transform(const CZNQMatrix& matrix) {
  SectionLock lock;
  DropCaches();
  VARIANT_BOOL done = VARIANT_FALSE;
  if (!CheckHostCall(Object()->ISetXform(const_cast<double*>(matrix._data), &done),
                     "Object ( )->ISetXform ( (double*)matrix._data, &retval )"))
    return 15;
  return done ? 0 : 15;
}

void CBody::GetType(int& type) {
  SectionLock lock;
  long t = 0;
  if (!CheckHostCall(Object()->GetType(&t), "Object()->GetType(&type)")) return;
  // Host values 0, 1 and 2 pass unchanged, 4 becomes 3, and everything else becomes 5: a host 3
  // gives 5, not 3. When the call above fails, type keeps the caller's value.
  type = t == 0 ? 0 : t == 1 ? 1 : t == 2 ? 2 : t == 4 ? 3 : 5;
}

// Builds the list in a local array and stores it only when the enumeration has reached its end, so
// the cache never holds part of a body.
long CBody::GetFaces(FaceList& faces) {
  SectionLock lock;
  faces.clear();
  if (faces_.empty()) {
    cadhost::IEnumFaces2* en = nullptr;
    if (!CheckHostCall(Object()->EnumFaces(&en), "Object ( )->EnumFaces ( &spEnum )") || !en) {
      if (en) en->Release();
      return 15;
    }
    FaceList collected;
    bool complete = true;
    for (;;) {
      IFace2* face = nullptr;
      ULONG fetched = 0;
      const HRESULT hr = en->Next(1, &face, &fetched);
      if (FAILED(hr)) {  // the enumeration broke off: not the end of the faces
        CheckHostCall(hr, "hr");
        if (face) face->Release();
        complete = false;
        break;
      }
      // Next reports the end with a success code and no face, which is why the pointer ends the
      // loop and not hr.
      if (!face) break;
      if (!CheckHostCall(hr, "hr")) {
        face->Release();
        complete = false;
        break;
      }
      if (auto wrapped = CFace::GetOrCreate(face)) collected.push_back(wrapped);
      face->Release();
    }
    en->Release();
    // A cut-short enumeration answers with what came but is not kept: the next call asks again.
    if (!complete) {
      faces = collected;
      return 0;
    }
    faces_ = collected;
  }
  faces = faces_;
  // The id is asked for once per adapter; a failed GetSelectionId leaves it empty and counts as
  // having none.
  if (!selectionChecked_) {
    CZNQString id;
    GetSelectionId(id);
    hasSelectionId_ = !id.empty();
    selectionChecked_ = true;
  }
  if (hasSelectionId_) faces_.clear();
  return 0;
}

// Fetches all edges in one call, sized by the host's count. If the host counts 12 and fills 11
// places, the 11 are answered but not cached, and the next call asks again.
long CBody::GetEdges(EdgeList& edges) {
  SectionLock lock;
  if (edges_.empty()) {
    long count = 0;
    if (!CheckHostCall(Object()->GetEdgeCount(&count), "Object ( )->GetEdgeCount ( &count )")) return 15;
    if (count <= 0) return 0;
    // The places start as null so that unfilled ones can be told from real edges, both below and
    // when releasing after a failure.
    std::vector<IEdgeQOV*> vec(static_cast<std::size_t>(count), nullptr);
    if (!CheckHostCall(Object()->IGetEdges(count, &(vec.front())), "Object ( )->IGetEdges ( count, &(EdgesVec.front ( ) ) )")) {
      for (IEdgeQOV* e : vec)
        if (e) e->Release();
      return 15;
    }
    EdgeList collected;
    collected.reserve(static_cast<std::size_t>(count));
    bool complete = true;
    for (IEdgeQOV* e : vec) {
      if (!e) {
        complete = false;  // the host handed fewer edges than it counted
        continue;
      }
      if (auto wrapped = CEdge::GetOrCreate(e)) collected.push_back(wrapped);
      e->Release();
    }
    if (!complete) {
      edges = collected;
      return 0;
    }
    edges_ = collected;
  }
  edges = edges_;
  if (!selectionChecked_) {
    CZNQString id;
    GetSelectionId(id);
    hasSelectionId_ = !id.empty();
    selectionChecked_ = true;
  }
  if (hasSelectionId_) edges_.clear();
  return 0;
}

// The host is asked on the main thread. The captured smart pointer keeps the host body referenced
// during the call, and tess is written through a reference to this frame, so the call must finish
// before this method goes on.
long CBody::CreateTessellation(boost::shared_ptr<IZNQTopolTesselation>& out) {
  ITessellation* tess = nullptr;
  _com_ptr_t<IBody2> host(Object());
  boost::any result;
  try {
    result = CZNQ_Utils::ExecuteMethodInMainThread(
        [host, &tess]() -> boost::any { return static_cast<long>(host->GetTessellation(0, nullptr, &tess)); });
  } catch (...) {
    result = boost::any();
  }
  // Starts as a failure, so an exception or a result that holds no long ends in 15.
  HRESULT hr = E_FAIL;
  if (const long* value = boost::any_cast<long>(&result)) hr = static_cast<HRESULT>(*value);
  if (!CheckHostCall(hr, "hr") || !tess) {
    if (tess) tess->Release();
    return 15;
  }
  auto wrapped = CTesselation::GetOrCreate(tess);
  tess->Release();
  if (!wrapped) return 3;
  // Zeros are set because GetBox writes nothing when it fails.
  double box[6] = {0, 0, 0, 0, 0, 0};
  GetBox(box);
  wrapped->SetBox(box);
  out = wrapped;
  return 0;
}

// The return code tells whether the check ran, valid what it found: only a host result of 0 makes
// it true.
long CBody::Check(bool& valid) {
  SectionLock lock;
  valid = false;
  long ret = 0;
  if (!CheckHostCall(Object()->Check2(&ret), "Object ( )->Check2 ( &ret )")) return 15;
  valid = ret == 0;
  return 0;
}

long CBody::SetTag(int value) {
  Object()->RemoveTag(State().userTag);
  Object()->SetTag(State().userTag, value);
  return 0;
}

long CBody::RemoveTag() {
  Object()->RemoveTag(State().userTag);
  return 0;
}

// The host counts in long and the product in int, so the values pass through a vector of long.
long CBody::GetTags(znq_shared_array<int>& tags) {
  tags.clear();
  long count = 0;
  Object()->GetTagCount(State().userTag, &count);
  if (count <= 0) return 0;
  std::vector<long> values(static_cast<std::size_t>(count), 0);
  if (SUCCEEDED(Object()->IGetTags(State().userTag, count, values.data()))) tags.assign(values.begin(), values.end());
  return 0;
}

long CBody::ForwardedQuery(std::int64_t& value) {
  value = 0;
  auto k = FindKernelBody(Object(), false);
  auto topol = KernelTopolOf(k);
  if (!topol) return 3;
  return topol->ForwardedQuery(value);
}

// A null text is converted as an empty string, and SysFreeString accepts null, so each path can
// free text without a test.
long CBody::GetSelectionId(CZNQString& id) {
  SectionLock lock;
  BSTR text = nullptr;
  if (!CheckHostCall(Object()->GetSelectionId(&text), "Object ( )->GetSelectionId ( &bsz )")) {
    SysFreeString(text);
    return 15;
  }
  const bool ok = Brepsa::ConvertSelectionId(text ? text : L"", id);
  SysFreeString(text);
  return ok ? 0 : 3;
}

// first and second are set to false and true before any test, so they are defined even when 11 is
// returned.
long CBody::TestInteraction(const boost::shared_ptr<IZNQTopolBody>& other, bool& first, bool& second) {
  first = false;
  second = true;
  if (!other) return 11;
  auto a = FindKernelBody(Object(), true);
  auto b = FindKernelBody(HostBodyOf(other), true);
  if (!a || !b) return 11;
  a->Interaction(b, first, second);
  return 0;
}

long CBody::ForwardedCall(std::uintptr_t a, std::uintptr_t b) {
  auto topol = KernelTopolOf(FindKernelBody(Object(), true));
  if (!topol) return 3;
  return topol->ForwardedCall(a, b);
}

// Finds the kernel body, makes a partition and converts into it; if any of the three gives
// nothing, the answer is empty.
boost::shared_ptr<IZNQTopolBody> CBody::ToVRXBody() {
  auto k = FindKernelBody(Object(), true);
  if (!k) return {};
  auto partition = ZNQ_JQTopolObjects::CreateForeignPartition();
  if (!partition) return {};
  boost::shared_ptr<IZNQTopolBody> out;
  if (!ZNQ_JQTopolObjects::ConvertForeign(partition, k, out) || !out) return {};
  return out;
}

int CBody::GetKernelTag() {
  auto k = FindKernelBody(Object(), true);
  return k ? k->Identifier() : 0;
}

// Answers this adapter only when the kernel body names itself as its owner. A body with another
// owner gives an empty pointer, not that owner.
boost::shared_ptr<IZNQTopolBody> CBody::GetOwnerBody() {
  auto topol = KernelTopolOf(FindKernelBody(Object(), false));
  if (!topol) return {};
  if (topol->GetOwnerBody() == topol) return Self();
  return {};
}

bool CBody::TestKernelRelation(const boost::shared_ptr<IZNQTopolBody>& other) {
  if (!other) return false;
  auto a = FindKernelBody(Object(), false);
  auto b = FindKernelBody(HostBodyOf(other), false);
  if (!a || !b) return false;
  return a->Relation(b);
}

// With 6 faces cached and a host count of 7, the list is emptied and the next GetFaces enumerates
// again. An equal count keeps it.
long CBody::GetFaceCount(int& count) {
  count = 0;
  long n = 0;
  if (!CheckHostCall(Object()->GetFaceCount(&n), "Object()->GetFaceCount(&count)")) return 15;
  count = static_cast<int>(n);
  SectionLock lock;
  if (static_cast<std::size_t>(count) != faces_.size()) faces_.clear();
  return 0;
}

long CBody::GetEdgeCount(int& count) {
  count = 0;
  long n = 0;
  if (!CheckHostCall(Object()->GetEdgeCount(&n), "Object()->GetEdgeCount(&count)")) return 15;
  count = static_cast<int>(n);
  SectionLock lock;
  if (static_cast<std::size_t>(count) != edges_.size()) edges_.clear();
  return 0;
}

}  // namespace brepsa
