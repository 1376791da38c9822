// The product kernel's session stand-in (library ZNQ_JQTopolObjects): kernel bodies over the
// same modelling session as the stand-in CAD host, so that a host body and its kernel twin share
// one slot and a kernel boolean visibly changes the host body. It offers look-up by the host's
// lookup tag, kernel booleans with fault records, interaction tests, export and import, roll-back
// marks (a mark is a copy of the session's shapes), repair bodies, and a hook through which tests
// inject fault records (simple geometry never raises them).
#pragma once

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_unknown.h"

#define ZNQ_KERNEL_API __attribute__((visibility("default")))

class IJQBody;
class IJQFace;
class IJQEdge;
class IJQVertex;
class IJQMark;

using JQBodyList = znq_shared_array<boost::shared_ptr<IJQBody>>;
using JQFaceList = znq_shared_array<boost::shared_ptr<IJQFace>>;
using JQEdgeList = znq_shared_array<boost::shared_ptr<IJQEdge>>;
using JQVertexList = znq_shared_array<boost::shared_ptr<IJQVertex>>;

/// Options of the kernel boolean: kind 0 union, 1 subtraction, 2 intersection.
struct JQBooleanOptions {
  std::int32_t kind = 0;
  znq_shared_array<int> first, second, third;
  bool flag1 = false, flag2 = false, flag3 = false, flag4 = false;
};

/// A fault the kernel met at some entities during a boolean.
struct JQFaultRecord {
  std::int32_t code = 0;
  JQFaceList faces;
  JQEdgeList edges;
  JQVertexList vertices;
};

class IJQVertex {
 public:
  virtual ~IJQVertex() = default;
  virtual void Point(double xyz[3]) = 0;
  virtual boost::shared_ptr<IJQBody> Owner() = 0;
};

class IJQEdge : public IZNQUnknown {
 public:
  virtual boost::shared_ptr<IJQBody> Owner() = 0;
  /// A kernel wire body of this edge; empty when none.
  virtual boost::shared_ptr<IJQBody> MakeWire() = 0;
  /// End points; which end parameter `EndParameter` designates (0 the start, 1 the end).
  virtual bool Ends(double start[3], double end[3]) = 0;
  virtual double Length() = 0;
  virtual double EndParameter() = 0;
  /// Point and first derivative at a parameter.
  virtual bool Evaluate(double t, double point[3], double direction[3]) = 0;
  /// The edge's B-spline description; 0 on success.
  virtual long BSplineData(ZNQCurveBSplineData& data) = 0;
};

class IJQFace : public IZNQUnknown {
 public:
  virtual boost::shared_ptr<IJQBody> Owner() = 0;
  /// The face's B-spline surface with its trims; 0 on success.
  virtual long TrimmedSurface(ZNQFaceBSplineData& data) = 0;
  /// The face's B-spline surface and its sense; 0 on success.
  virtual long Surface(ZNQSurfaceBSplineData& data, bool& sense) = 0;
};

class IJQMark {
 public:
  virtual ~IJQMark() = default;
  /// Puts every body of the session back as it was when the mark was made; bodies made later are
  /// dropped.
  virtual void RollBack() = 0;
  /// Takes over later marks (they may be released afterwards).
  virtual void Absorb(const std::vector<boost::shared_ptr<IJQMark>>& later) = 0;
};

class IJQBody : public IZNQUnknown {
 public:
  /// Boolean with the tools on this body. Unions: one result (this body, now the union) or two
  /// (the bodies stayed apart); other numbers mean failure, with fault records when any.
  virtual void Boolean(const JQBodyList& tools, const JQBooleanOptions& options, int& status, JQBodyList& results,
                       znq_shared_array<JQFaultRecord>& faults, JQBodyList& third) = 0;
  virtual JQFaceList Faces() = 0;  ///< in the host body's face order
  virtual JQEdgeList Edges() = 0;  ///< in the host body's edge order
  virtual bool Box(double box[6]) = 0;
  virtual void EntityCounts(int& faces, int& edges, int& vertices) = 0;
  /// first: the bodies touch or overlap; second: one lies inside the other.
  virtual void Interaction(const boost::shared_ptr<IJQBody>& other, bool& first, bool& second) = 0;
  virtual bool Relation(const boost::shared_ptr<IJQBody>& other) = 0;
  virtual int Identifier() = 0;
  virtual int Type() = 0;
  virtual znq_shared_array<char> Export() = 0;
  virtual JQFaceList FacesThroughPoint(const double point[3]) = 0;
};

class IJQModeler {
 public:
  virtual ~IJQModeler() = default;
  /// A measure of the session's roll-back information.
  virtual int SizeFigure() = 0;
  virtual boost::shared_ptr<IJQMark> CurrentMark() = 0;
  virtual boost::shared_ptr<IJQBody> BodyFromEdges(double size, const JQEdgeList& edges) = 0;
  virtual boost::shared_ptr<IJQBody> BodyAtPoint(double size, const double point[3]) = 0;
  virtual boost::shared_ptr<IJQBody> BodyAlong(double size, const double point[3], const double direction[3]) = 0;
  virtual boost::shared_ptr<IJQBody> Combine(const boost::shared_ptr<IJQBody>& body,
                                             const boost::shared_ptr<IJQBody>& wire) = 0;
  virtual boost::shared_ptr<IJQBody> Import(const znq_shared_array<char>& bytes) = 0;
  /// One body made from several (their union); arguments are the caller's choices.
  virtual boost::shared_ptr<IZNQUnknown> BodiesOperation(const JQBodyList& bodies, int a, int b, int c) = 0;
  /// The edges of the bodies as kernel curves (objects answering IZNQTopolCurve).
  virtual long CurvesOperation(const JQBodyList& bodies, int a, znq_shared_array<boost::shared_ptr<IZNQUnknown>>& out,
                               int b) = 0;
};

/// The foreign conversion of a kernel body into another topology (none unless one is installed).
using JQForeignConverter = boost::function<boost::shared_ptr<IZNQTopolBody>(const boost::shared_ptr<IJQBody>&)>;

namespace ZNQ_JQTopolObjects {

/// The kernel's embedded modeller; asked for IJQModeler through a boost::any holding a pointer to
/// boost::shared_ptr<IJQModeler>.
ZNQ_KERNEL_API boost::shared_ptr<IZNQTopolModeler> CreateModeler_Embeded();
/// The kernel body whose host body carries `value` under the lookup tag definition.
ZNQ_KERNEL_API boost::shared_ptr<IJQBody> FindBodyBySpecialAttribute(int value, bool flag);
ZNQ_KERNEL_API boost::shared_ptr<IJQMark> CreateMark();
/// A partition for a foreign conversion (an object that lives while the conversion runs).
ZNQ_KERNEL_API boost::shared_ptr<void> CreateForeignPartition();
/// Converts through the installed converter; false when none is installed or it gave nothing.
ZNQ_KERNEL_API bool ConvertForeign(const boost::shared_ptr<void>& partition, const boost::shared_ptr<IJQBody>& body,
                                   boost::shared_ptr<IZNQTopolBody>& out);
ZNQ_KERNEL_API void SetForeignConverter(JQForeignConverter converter);

namespace testing {
/// Called at each kernel boolean; fault records it returns make the boolean fail with them.
using FaultHook = boost::function<std::vector<JQFaultRecord>(const boost::shared_ptr<IJQBody>& target,
                                                               const JQBodyList& tools)>;
ZNQ_KERNEL_API void SetFaultHook(FaultHook hook);
/// Called at each look-up by special attribute, with the value, before the session is searched.
ZNQ_KERNEL_API void SetLookupHook(boost::function<void(int)> hook);
/// Kernel booleans run since the process started.
ZNQ_KERNEL_API int BooleanCount();
}  // namespace testing

}  // namespace ZNQ_JQTopolObjects
