// Inside the kernel stand-in: the kernel body class and the helpers its sources share.
#pragma once

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <boost/enable_shared_from_this.hpp>

#include <cstdint>
#include <memory>

#include "standin/kernel/jq_kernel.h"

namespace cadhost::model {
struct Slot;
}

namespace jqkernel {

/// A kernel body: the kernel's view of one session slot (shared with the host body).
class KernelBody final : public IJQBody, public boost::enable_shared_from_this<KernelBody> {
 public:
  /// The kernel body of a slot (the same object while someone holds it).
  static boost::shared_ptr<KernelBody> Of(const std::shared_ptr<cadhost::model::Slot>& slot);
  const std::shared_ptr<cadhost::model::Slot>& slot() const { return slot_; }

  long QueryInterface(boost::any& request) override;
  void Boolean(const JQBodyList& tools, const JQBooleanOptions& options, int& status, JQBodyList& results,
               znq_shared_array<JQFaultRecord>& faults, JQBodyList& third) override;
  JQFaceList Faces() override;
  JQEdgeList Edges() override;
  bool Box(double box[6]) override;
  void EntityCounts(int& faces, int& edges, int& vertices) override;
  void Interaction(const boost::shared_ptr<IJQBody>& other, bool& first, bool& second) override;
  bool Relation(const boost::shared_ptr<IJQBody>& other) override;
  int Identifier() override;
  int Type() override;
  znq_shared_array<char> Export() override;
  JQFaceList FacesThroughPoint(const double point[3]) override;

 private:
  explicit KernelBody(std::shared_ptr<cadhost::model::Slot> slot) : slot_(std::move(slot)) {}
  int BodyType();

  std::shared_ptr<cadhost::model::Slot> slot_;
  std::shared_ptr<boost::weak_ptr<KernelBody>> link_;
  // The face and edge objects of the slot's current shape: the same objects on every call.
  std::uint64_t listedVersion_ = ~std::uint64_t(0);
  JQFaceList faces_;
  JQEdgeList edges_;
  void List();
};

/// The session slot of a kernel body of this session; null for any other body.
ZNQ_KERNEL_API std::shared_ptr<cadhost::model::Slot> SlotOfKernel(const boost::shared_ptr<IJQBody>& body);
boost::shared_ptr<IZNQTopolBody> NewKernelTopolBody(const boost::shared_ptr<KernelBody>& body);
/// The kernel face as a topology face (it carries the face's tags).
boost::shared_ptr<IZNQTopolFace> NewKernelTopolFace(const boost::shared_ptr<IJQFace>& face, const TopoDS_Face& shape);
boost::shared_ptr<IJQMark> NewMark();
boost::shared_ptr<IJQBody> NewKernelBody(const TopoDS_Shape& shape);
TopoDS_Shape ShapeOfKernel(const boost::shared_ptr<IJQBody>& body);
TopoDS_Shape ShapeOfKernelEdge(const boost::shared_ptr<IJQEdge>& edge);
long FaceTrimmedSurface(const TopoDS_Face& face, ZNQFaceBSplineData& data);
long FaceSurface(const TopoDS_Face& face, ZNQSurfaceBSplineData& data, bool& sense);
long EdgeBSpline(const TopoDS_Edge& edge, ZNQCurveBSplineData& data);
int BooleanCount();
void SetHook(ZNQ_JQTopolObjects::testing::FaultHook hook);

}  // namespace jqkernel
