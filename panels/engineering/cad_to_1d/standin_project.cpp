// The stand-in hosts' project for the CAD-to-1D panel.
#include <boost/make_shared.hpp>

#include "panels/cad_abstraction/product_model.h"
#include "panels/engineering/cad_to_1d/project_queries.h"
#include "platform/cadhost/znq_topology.h"

namespace engineering::cad_to_1d {
namespace {

// A face id's component: it knows only the id.
class Component : public IZNQUnknown {
 public:
  explicit Component(int id) : id(id) {}
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  const int id;
};

class StandInProject : public ICadTo1DProject {
 public:
  // Only test 1 says yes, which lets body kind 1 take part and keeps kinds 2 and 4 out.
  bool TestBodyKind(int test, int part) override { return test == 1 && part == 0; }
  bool IsOfBodyKind(const boost::shared_ptr<IZNQEntity>& entity, int kind) override { return entity && kind == 1; }
  std::optional<double> GetModelNumber(int) override { return std::nullopt; }
  bool GetModelFlag() override { return false; }
  std::vector<int> LookUpHostObject(const boost::shared_ptr<IZNQUnknown>& hostObject) override {
    const auto face = boost::dynamic_pointer_cast<IZNQTopolFace>(hostObject);
    // A null object or one that is not a face gets an empty list and uses up no ids.
    if (!face) return {};
    // The body's faces take the next ids, so no two bodies share one.
    boost::shared_ptr<IZNQTopolBody> body;
    int faces = 0;
    // A missing body, a failed count or a count below 1 still reserves one id, so next_ moves on
    // with each face looked up.
    if (face->GetBody(body) != 0 || !body || body->GetFaceCount(faces) != 0 || faces < 1) faces = 1;
    const int first = next_;
    next_ += faces;
    // Only the first id of the reserved range is returned. With next_ at 1, a six-face body yields
    // 1 and the next body 7; asking again for the same body takes a fresh range.
    return {first};
  }
  boost::shared_ptr<IZNQUnknown> FindComponent(int faceId) override { return boost::make_shared<Component>(faceId); }
  bool GetComponentText(const boost::shared_ptr<IZNQUnknown>& component, int which, CZNQString& text) override {
    // Null or a foreign component fails the cast and leaves text untouched.
    const auto* c = dynamic_cast<const Component*>(component.get());
    if (!c) return false;
    // Any which other than 0 succeeds with an empty text.
    text = which == 0 ? CZNQString(L"face-" + std::to_wstring(c->id)) : CZNQString();
    return true;
  }
  bool LookUpEntity(const boost::shared_ptr<IZNQEntity>&, std::vector<int>&) override { return false; }
  boost::shared_ptr<IZNQEntity> GetObject(int) override { return {}; }

 private:
  int next_ = 1;
};

}  // namespace

std::shared_ptr<ICadTo1DProject> MakeStandInProject() { return std::make_shared<StandInProject>(); }

}  // namespace engineering::cad_to_1d
