// The kernel face seen as a topology face. The kernel keeps a face's tag as an attribute of the
// face itself, not of one face object, so a face that an operation leaves as it was keeps its tag
// in the body the operation makes; that is how tags travel from a kernel body into the host.
#include <TopTools_DataMapOfShapeListOfInteger.hxx>
#include <TopoDS_Face.hxx>

#include <mutex>

#include "platform/cadhost/internal/model.h"
#include "standin/kernel/kernel_internal.h"

namespace jqkernel {

namespace {

using cadhost::model::Session;

/// Tags of kernel faces, by face (a face keeps them while an operation keeps the face).
TopTools_DataMapOfShapeListOfInteger& FaceTags() {
  static TopTools_DataMapOfShapeListOfInteger tags;
  return tags;
}

class KernelTopolFace final : public IZNQTopolFace, public boost::enable_shared_from_this<KernelTopolFace> {
 public:
  KernelTopolFace(boost::shared_ptr<IJQFace> face, TopoDS_Face shape) : face_(std::move(face)), shape_(std::move(shape)) {}

  long QueryInterface(boost::any& request) override {
    if (auto** s = boost::any_cast<boost::shared_ptr<IZNQTopolFace>*>(&request); s && *s) {
      **s = shared_from_this();
      return 0;
    }
    if (auto** s = boost::any_cast<boost::shared_ptr<IJQFace>*>(&request); s && *s) {
      **s = face_;
      return 0;
    }
    return 2;
  }
  long GetHostObject(boost::any& out) override {
    out = face_;
    return 0;
  }
  long GetHostDispatch(boost::any& out) override { return GetHostObject(out); }

  long SetTag(int value) override {
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    TColStd_ListOfInteger one;
    one.Append(value);
    FaceTags().Bind(shape_, one);
    return 0;
  }
  long RemoveTag() override {
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    FaceTags().UnBind(shape_);
    return 0;
  }
  long GetTags(znq_shared_array<int>& tags) override {
    tags.clear();
    std::lock_guard<std::recursive_mutex> lock(Session::Get().Mutex());
    if (const TColStd_ListOfInteger* found = FaceTags().Seek(shape_))
      for (const int v : *found) tags.push_back(v);
    return 0;
  }

  // The rest of a face's questions are the host's to answer; the kernel face does not.
  CVector3 Normal() override { return {}; }
  long GetNormal(double[3]) override { return 2; }
  long GetArea(double&) override { return 2; }
  long GetBox(double[6]) override { return 2; }
  long GetSurface(boost::shared_ptr<IZNQTopolSurface>&) override { return 2; }
  long IsInSurfaceSense(bool&) override { return 2; }
  long CreateSheetBody(boost::shared_ptr<IZNQTopolBody>&) override { return 2; }
  long GetClosestPoint(double&, double&, double&, znq_shared_array<double>&) override { return 2; }
  long GetUVBounds(double[4]) override { return 2; }
  long GetBody(boost::shared_ptr<IZNQTopolBody>& out) override {
    auto owner = boost::dynamic_pointer_cast<KernelBody>(face_->Owner());
    out = NewKernelTopolBody(owner);
    return out ? 0 : 3;
  }
  long GetEdges(znq_shared_array<boost::shared_ptr<IZNQTopolEdge>>&) override { return 2; }
  long NoOp(int, int) override { return 0; }
  long GetTrimCurves(znq_shared_array<ZNQFaceBSplineData>& data) override {
    data.clear();
    data.resize(1);
    const long code = face_->TrimmedSurface(data[0]);
    if (code != 0) data.clear();
    return code;
  }
  long GetBSplineData(znq_shared_array<ZNQSurfaceBSplineData>& data, bool& sense) override {
    data.clear();
    data.resize(1);
    const long code = face_->Surface(data[0], sense);
    if (code != 0) data.clear();
    return code;
  }
  std::int32_t* GetUserValue() override { return nullptr; }
  long GetSheetMassProperties(double[3], bool& done) override {
    done = false;
    return 2;
  }
  long CreateSheetBodies(znq_shared_array<boost::shared_ptr<IZNQTopolBody>>&) override { return 2; }
  long PassThroughCall1(long, long, double*) override { return 2; }
  long PassThroughCall2(long, long, double*) override { return 2; }
  long GetLinkedName(CZNQString&) override { return 2; }
  bool GetColor(std::uint32_t&) override { return false; }
  void OnHostAttached() override {}

 private:
  boost::shared_ptr<IJQFace> face_;
  TopoDS_Face shape_;
};

}  // namespace

boost::shared_ptr<IZNQTopolFace> NewKernelTopolFace(const boost::shared_ptr<IJQFace>& face, const TopoDS_Face& shape) {
  return face ? boost::shared_ptr<IZNQTopolFace>(new KernelTopolFace(face, shape)) : nullptr;
}

}  // namespace jqkernel
