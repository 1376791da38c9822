// The kernel session stand-in: kernel bodies, faces, edges and vertices over the host's session
// slots, kernel booleans, marks and repair bodies.
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <BRep_Builder.hxx>

#include <atomic>
#include <map>
#include <sstream>

#include "platform/cadhost/internal/model.h"
#include "standin/kernel/kernel_internal.h"

namespace jqkernel {

using cadhost::model::Session;
using cadhost::model::Slot;

namespace {

// Keeps kernel bodies on top of the host's session slots. KernelBody::Of pairs a slot with one
// living body; that body hands out faces and edges, answers measurements and runs booleans that
// put a new shape into its slot. Faces and edges hold their own shape handles and only a weak link
// to the body. The session's mutex guards the slots' shapes and has to be recursive, because these
// methods call one another while holding it. A Mark saves the slots' shapes and can put them back.
std::atomic<int> g_booleans{0};
std::mutex g_hookMutex;
ZNQ_JQTopolObjects::testing::FaultHook g_hook;

// Splits a result into the pieces that Boolean counts. Faces are taken only when there is no
// solid, so a compound of two boxes gives two pieces, not twelve faces, and a sheet gives one
// piece per face.
std::vector<TopoDS_Shape> Solids(const TopoDS_Shape& s) {
  std::vector<TopoDS_Shape> out;
  for (TopExp_Explorer e(s, TopAbs_SOLID); e.More(); e.Next()) out.push_back(e.Current());
  if (out.empty())
    for (TopExp_Explorer e(s, TopAbs_FACE); e.More(); e.Next()) out.push_back(e.Current());
  return out;
}

class Vertex final : public IJQVertex {
 public:
  Vertex(boost::shared_ptr<IJQBody> owner, gp_Pnt p) : owner_(std::move(owner)), p_(p) {}
  void Point(double xyz[3]) override {
    xyz[0] = p_.X();
    xyz[1] = p_.Y();
    xyz[2] = p_.Z();
  }
  boost::shared_ptr<IJQBody> Owner() override { return owner_.lock(); }

 private:
  boost::weak_ptr<IJQBody> owner_;
  gp_Pnt p_;
};

}  // namespace

// The body's face list holds these objects, so a strong owner_ would make a cycle that is never
// freed. face_ stays the face it was listed with, even after the body gets a new shape.
class KernelFace final : public IJQFace, public boost::enable_shared_from_this<KernelFace> {
 public:
  KernelFace(boost::shared_ptr<KernelBody> owner, TopoDS_Face face) : owner_(owner), face_(std::move(face)) {}
  long QueryInterface(boost::any& request) override {
    // The request carries the address of the caller's pointer, and the type of that pointer
    // selects the interface. The cast yields null for another type, and the second test rejects a
    // null address.
    auto** slot = boost::any_cast<boost::shared_ptr<IJQFace>*>(&request);
    if (slot && *slot) {
      **slot = shared_from_this();
      return 0;
    }
    if (auto** topol = boost::any_cast<boost::shared_ptr<IZNQTopolFace>*>(&request); topol && *topol) {
      **topol = NewKernelTopolFace(shared_from_this(), face_);
      return **topol ? 0 : 3;
    }
    return 2;
  }
  boost::shared_ptr<IJQBody> Owner() override { return owner_.lock(); }
  long TrimmedSurface(ZNQFaceBSplineData& data) override { return FaceTrimmedSurface(face_, data); }
  long Surface(ZNQSurfaceBSplineData& data, bool& sense) override { return FaceSurface(face_, data, sense); }

 private:
  boost::weak_ptr<KernelBody> owner_;
  TopoDS_Face face_;
};

class KernelEdge final : public IJQEdge, public boost::enable_shared_from_this<KernelEdge> {
 public:
  KernelEdge(boost::shared_ptr<KernelBody> owner, TopoDS_Edge edge) : owner_(owner), edge_(std::move(edge)) {}
  long QueryInterface(boost::any& request) override {
    auto** slot = boost::any_cast<boost::shared_ptr<IJQEdge>*>(&request);
    if (slot && *slot) {
      **slot = shared_from_this();
      return 0;
    }
    return 2;
  }
  boost::shared_ptr<IJQBody> Owner() override { return owner_.lock(); }
  boost::shared_ptr<IJQBody> MakeWire() override {
    try {
      std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
      return KernelBody::Of(Session::Get().NewSlot(BRepBuilderAPI_MakeWire(edge_).Wire()));
    } catch (...) {
      return {};
    }
  }
  bool Ends(double s[3], double e[3]) override {
    try {
      BRepAdaptor_Curve c(edge_);
      // Both points are worked out before an output is written, so a failure leaves s and e as
      // they were. They follow the curve's own parameter, whichever way the edge is oriented.
      const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
      s[0] = a.X(), s[1] = a.Y(), s[2] = a.Z();
      e[0] = b.X(), e[1] = b.Y(), e[2] = b.Z();
      return true;
    } catch (...) {
      return false;
    }
  }
  double Length() override {
    try {
      BRepAdaptor_Curve c(edge_);
      return GCPnts_AbscissaPoint::Length(c);
    } catch (...) {
      return 0.0;
    }
  }
  double EndParameter() override { return BRepAdaptor_Curve(edge_).FirstParameter(); }
  bool Evaluate(double t, double p[3], double d[3]) override {
    try {
      BRepAdaptor_Curve c(edge_);
      gp_Pnt pt;
      gp_Vec v;
      // v is the raw first derivative, not a unit vector: on a circle of radius 5 its length is 5.
      c.D1(t, pt, v);
      p[0] = pt.X(), p[1] = pt.Y(), p[2] = pt.Z();
      d[0] = v.X(), d[1] = v.Y(), d[2] = v.Z();
      return true;
    } catch (...) {
      return false;
    }
  }
  long BSplineData(ZNQCurveBSplineData& data) override { return EdgeBSpline(edge_, data); }
  const TopoDS_Edge& Shape() const { return edge_; }

 private:
  boost::weak_ptr<KernelBody> owner_;
  TopoDS_Edge edge_;
};

// Gives one kernel body per slot for as long as somebody holds it, so two calls with the same slot
// return the same object. Lookup and creation share one lock; otherwise two threads could each
// make a body.
boost::shared_ptr<KernelBody> KernelBody::Of(const std::shared_ptr<Slot>& slot) {
  if (!slot) return {};
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  // The slot keeps a weak link; the kernel body itself owns nothing of the host body.
  auto holder = std::static_pointer_cast<boost::weak_ptr<KernelBody>>(slot->twin.lock());
  if (holder)
    if (auto body = holder->lock()) return body;
  boost::shared_ptr<KernelBody> body(new KernelBody(slot));
  auto link = std::make_shared<boost::weak_ptr<KernelBody>>(body);
  // link_ keeps the link alive, because twin is only weak. When the body goes, the link goes with
  // it, and the next call for this slot makes a new body.
  body->link_ = link;
  slot->twin = link;
  return body;
}

long KernelBody::QueryInterface(boost::any& request) {
  if (auto** s = boost::any_cast<boost::shared_ptr<IJQBody>*>(&request); s && *s) {
    **s = shared_from_this();
    return 0;
  }
  if (auto** s = boost::any_cast<boost::shared_ptr<IZNQTopolBody>*>(&request); s && *s) {
    **s = NewKernelTopolBody(shared_from_this());
    return 0;
  }
  return 2;
}

// Combines this body with the tools and stores the outcome in this body's slot; the tools' slots
// are not changed. status is 1 for every refusal or failure, and this body's shape is then left
// alone.
void KernelBody::Boolean(const JQBodyList& tools, const JQBooleanOptions& options, int& status, JQBodyList& results,
                         znq_shared_array<JQFaultRecord>& faults, JQBodyList&) {
  ++g_booleans;
  status = 0;
  results.clear();
  faults.clear();
  ZNQ_JQTopolObjects::testing::FaultHook hook;
  {
    // The hook is copied out and called without the lock, so a hook that calls SetHook does not
    // block itself.
    std::lock_guard<std::mutex> l(g_hookMutex);
    hook = g_hook;
  }
  if (hook) {
    // An empty answer lets the real operation run; one or more records replace it with a reported
    // failure.
    const auto records = hook(shared_from_this(), tools);
    if (!records.empty()) {
      for (const auto& r : records) faults.push_back(r);
      status = 1;
      return;
    }
  }
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  if (slot_->deleted) {
    status = 1;
    return;
  }
  TopTools_ListOfShape args, toolShapes;
  args.Append(slot_->shape);
  for (const auto& t : tools) {
    auto k = boost::dynamic_pointer_cast<KernelBody>(t);
    if (!k || k->slot_->deleted) {
      status = 1;
      return;
    }
    toolShapes.Append(k->slot_->shape);
  }
  try {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (options.kind == 0)
      op = std::make_unique<BRepAlgoAPI_Fuse>();
    else if (options.kind == 1)
      op = std::make_unique<BRepAlgoAPI_Cut>();
    else
      op = std::make_unique<BRepAlgoAPI_Common>();
    op->SetArguments(args);
    op->SetTools(toolShapes);
    op->Build();
    if (!op->IsDone() || op->HasErrors()) {
      status = 1;
      return;
    }
    const std::vector<TopoDS_Shape> pieces = Solids(op->Shape());
    if (pieces.size() == 1) {
      slot_->SetShape(pieces[0]);
      results.push_back(shared_from_this());
    } else if (options.kind == 0 && pieces.size() > 1) {
      // Two boxes that do not touch fuse into two pieces: status stays 0, and the caller tells
      // this from a real union by the number of results.
      results.push_back(shared_from_this());  // apart: nothing changed
      for (const auto& t : tools) results.push_back(t);
    } else {
      // A cut that leaves nothing or several parts ends here: a bar sawn through the middle gives
      // two solids, so status is 1 and the bar stays whole.
      status = 1;
    }
  } catch (...) {
    status = 1;
  }
}

// Rebuilds the face and edge objects only when the slot's version has moved on, so callers get the
// same objects for an unchanged shape. The caller must hold the session mutex.
void KernelBody::List() {
  if (listedVersion_ == slot_->version) return;
  listedVersion_ = slot_->version;
  faces_ = JQFaceList();
  edges_ = JQEdgeList();
  // Map has to come before the reads, as the loops use its results. They index from 1, so faces_[i
  // - 1] belongs to slot_->faces(i).
  slot_->Map();
  for (int i = 1; i <= slot_->faces.Extent(); ++i)
    faces_.push_back(boost::shared_ptr<IJQFace>(new KernelFace(shared_from_this(), TopoDS::Face(slot_->faces(i)))));
  for (int i = 1; i <= slot_->edges.Extent(); ++i)
    edges_.push_back(boost::shared_ptr<IJQEdge>(new KernelEdge(shared_from_this(), TopoDS::Edge(slot_->edges(i)))));
}

JQFaceList KernelBody::Faces() {
  try {
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    if (slot_->deleted) return JQFaceList();
    List();
    return faces_;
  } catch (...) {
    return {};
  }
}

JQEdgeList KernelBody::Edges() {
  try {
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    if (slot_->deleted) return JQEdgeList();
    List();
    return edges_;
  } catch (...) {
    return {};
  }
}

// False leaves box untouched, since Get is the last step. Tolerances are left out, so a cube of
// side 10 at the origin gives 0, 0, 0, 10, 10, 10 without a margin.
bool KernelBody::Box(double box[6]) {
  try {
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    Bnd_Box b;
    if (slot_->deleted || slot_->shape.IsNull()) return false;
    BRepBndLib::AddOptimal(slot_->shape, b, false, false);
    if (b.IsVoid()) return false;
    b.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
    return true;
  } catch (...) {
    return false;
  }
}

void KernelBody::EntityCounts(int& faces, int& edges, int& vertices) {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  slot_->Map();
  faces = slot_->faces.Extent();
  edges = slot_->edges.Extent();
  vertices = slot_->vertices.Extent();
}

// first says that the shapes touch or overlap, second that the other body lies inside this one
// without touching it. A foreign body leaves both as the caller set them.
void KernelBody::Interaction(const boost::shared_ptr<IJQBody>& other, bool& first, bool& second) {
  auto k = boost::dynamic_pointer_cast<KernelBody>(other);
  if (!k) return;
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  try {
    BRepExtrema_DistShapeShape d(slot_->shape, k->slot_->shape);
    first = d.IsDone() && d.Value() < 1e-7;
    second = false;
    if (!first) {
      // Apart surfaces may still mean one body inside the other.
      TopExp_Explorer v(k->slot_->shape, TopAbs_VERTEX);
      // One vertex is enough: with the boundaries apart, a connected body is wholly inside or
      // wholly outside. Only a solid has an inside, hence the type test.
      if (v.More() && BodyType() == 1) {
        BRepClass3d_SolidClassifier c(slot_->shape, BRep_Tool::Pnt(TopoDS::Vertex(v.Current())), 1e-7);
        second = c.State() == TopAbs_IN;
      }
    }
  } catch (...) {
    // A failed measurement reports contact, so the caller does not take the bodies for separate.
    first = second = true;
  }
}

bool KernelBody::Relation(const boost::shared_ptr<IJQBody>& other) {
  auto k = boost::dynamic_pointer_cast<KernelBody>(other);
  return k && k->slot_ == slot_;
}

int KernelBody::Type() { return BodyType(); }

int KernelBody::Identifier() { return slot_->id; }

// The solid test comes first because a solid also has faces. A sheet is 3 here and everything
// else, even an empty shape, is 2; VRX::IBody::GetType numbers a sheet 2 and a wire 3, so the
// codes must not be mixed.
int KernelBody::BodyType() {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  TopExp_Explorer s(slot_->shape, TopAbs_SOLID);
  if (s.More()) return 1;
  TopExp_Explorer f(slot_->shape, TopAbs_FACE);
  return f.More() ? 3 : 2;
}

znq_shared_array<char> KernelBody::Export() {
  try {
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    znq_shared_array<char> out;
    if (slot_->deleted || slot_->shape.IsNull()) return out;
    std::ostringstream bytes;
    BinTools::Write(slot_->shape, bytes);
    const std::string s = bytes.str();
    out.assign(s.begin(), s.end());
    return out;
  } catch (...) {
    return {};
  }
}

JQFaceList KernelBody::FacesThroughPoint(const double p[3]) {
  try {
    // Faces runs first because it refreshes both the list and the slot's maps, which the loop
    // reads side by side.
    JQFaceList all = Faces(), out;
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(gp_Pnt(p[0], p[1], p[2])).Vertex();
    for (int i = 1; i <= slot_->faces.Extent() && i <= static_cast<int>(all.size()); ++i) {
      BRepExtrema_DistShapeShape d(v, slot_->faces(i));
      if (d.IsDone() && d.Value() < 1e-5) out.push_back(all[i - 1]);
    }
    return out;
  } catch (...) {
    return {};
  }
}

// Marks: a copy of every slot's shape and state at the time.
class Mark final : public IJQMark {
 public:
  // Copying a TopoDS_Shape copies a handle, not the geometry, so a mark is cheap. The caller holds
  // the session mutex, as NewMark does.
  Mark() {
    for (auto& s : Session::Get().Slots()) saved_[s] = {s->shape, s->deleted};
  }
  void RollBack() override {
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    for (auto& s : Session::Get().Slots()) {
      auto it = saved_.find(s);
      // A slot made after the mark is flagged deleted rather than removed, so bodies that still
      // hold it stay usable objects.
      if (it == saved_.end()) {
        s->deleted = true;
        continue;
      }
      // IsEqual compares handle, location and orientation, so an untouched slot is not set again.
      if (!s->shape.IsEqual(it->second.first)) s->SetShape(it->second.first);
      s->deleted = it->second.second;
    }
  }
  void Absorb(const std::vector<boost::shared_ptr<IJQMark>>&) override {}

 private:
  std::map<std::shared_ptr<Slot>, std::pair<TopoDS_Shape, bool>> saved_;
};

boost::shared_ptr<IJQMark> NewMark() {
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  return boost::shared_ptr<IJQMark>(new Mark());
}

boost::shared_ptr<IJQBody> NewKernelBody(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return {};
  return KernelBody::Of(Session::Get().NewSlot(shape));
}

TopoDS_Shape ShapeOfKernel(const boost::shared_ptr<IJQBody>& body) {
  auto k = boost::dynamic_pointer_cast<KernelBody>(body);
  std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
  return k && !k->slot()->deleted ? k->slot()->shape : TopoDS_Shape();
}

TopoDS_Shape ShapeOfKernelEdge(const boost::shared_ptr<IJQEdge>& edge) {
  auto k = boost::dynamic_pointer_cast<KernelEdge>(edge);
  return k ? TopoDS_Shape(k->Shape()) : TopoDS_Shape();
}

int BooleanCount() { return g_booleans.load(); }
// An empty function turns the hook off. A Boolean that has already taken its copy still calls the
// old one.
void SetHook(ZNQ_JQTopolObjects::testing::FaultHook hook) {
  std::lock_guard<std::mutex> l(g_hookMutex);
  g_hook = std::move(hook);
}

}  // namespace jqkernel

namespace jqkernel {

// Gives the slot even when it is marked deleted; BodyOfSlot tests that itself. An empty pointer or
// a foreign body gives null.
std::shared_ptr<cadhost::model::Slot> SlotOfKernel(const boost::shared_ptr<IJQBody>& body) {
  auto* kernel = dynamic_cast<KernelBody*>(body.get());
  return kernel ? kernel->slot() : nullptr;
}

}  // namespace jqkernel
