// Model bodies: the solids of the host model, collected once, and their working copies.
#include "panels/cad_abstraction/model_bodies.h"

#include <vector>

namespace cad_abstraction {

namespace {

// Appends a component's own bodies before those of its children, so the order follows the tree. A
// null component adds nothing.
void CollectComponentBodies(const boost::shared_ptr<IZNQComponent>& component, ModelBodyArray& bodies) {
  if (!component || component->GetState() != 2) return;  // hides everything below it too
  for (const auto& body : component->GetBodies(0)) bodies.push_back(body);
  for (const auto& child : component->GetChildren()) CollectComponentBodies(child, bodies);
}

class ModelBodiesImpl final : public ModelBodies, public Raii {
 public:
  explicit ModelBodiesImpl(ModelBodyArray bodies) : bodies_(std::move(bodies)) {}

  // The reference lasts only as long as this object; the array itself is const and does not change
  // after construction.
  const ModelBodyArray& GetBodies() const override { return bodies_; }

  // Prepares all bodies in one call, then copies, numbers and places them one at a time.
  ModelBodyArray PrepareBodies(const ToEntity& toEntity, const Prepare& prepare, const FaceIdStart& faceIdStart,
                               const IsExcluded& isExcluded) const override {
    ModelBodyArray result;
    if (bodies_.empty()) return result;
    const ModelBodyArray prepared = prepare(bodies_);
    // The loop pairs `prepared[i]` with `bodies_[i]`, so a differing count would match bodies to
    // the wrong entities. This and the null test run first, so such a preparation gives an empty
    // result, not a partial one.
    if (prepared.size() != bodies_.size()) return result;
    for (const auto& p : prepared)
      if (!p) return result;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      const boost::shared_ptr<IZNQEntity> entity = toEntity(bodies_[i]);
      // A skipped body leaves no gap: with the second of three excluded, the third lands at index
      // 1. Result indices therefore need not match those of GetBodies.
      if (!entity || isExcluded(entity)) continue;
      boost::shared_ptr<IZNQTopolBody> copy;
      if (prepared[i]->Copy(copy) != 0 || !copy) continue;
      int id = 0;
      // Faces get consecutive ids in the copy's order: a start of 100 and three faces give 100,
      // 101, 102. A null face uses up no number, and without a start no ids are set here.
      if (faceIdStart(bodies_[i], id)) {
        znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
        copy->GetFaces(faces);
        for (const auto& face : faces)
          if (face) face->SetFaceId(id++);
      }
      // The placement goes onto the copy; an entity without a transform leaves the copy where it
      // is.
      if (const boost::shared_ptr<IZNQTransform> transform = entity->GetTransform()) {
        CZNQMatrix matrix;  // the identity until the transform fills it
        transform->GetArrayData(matrix._data);
        copy->Transform(matrix);
      }
      result.push_back(copy);
    }
    return result;
  }

 private:
  const ModelBodyArray bodies_;
};

}  // namespace

ModelBodyArray CollectModelBodies(const boost::shared_ptr<IZNQModel>& model) {
  ModelBodyArray bodies;
  if (!model) return bodies;
  const boost::shared_ptr<IZNQConfiguration> configuration = model->GetActiveConfiguration();
  if (!configuration) return bodies;
  // A root component settles the route: the body entries are not consulted even if the tree yields
  // no bodies.
  if (const boost::shared_ptr<IZNQComponent> root = configuration->GetRootComponent()) {
    CollectComponentBodies(root, bodies);
    return bodies;
  }
  for (const auto& entry : model->GetBodyEntries())
    if (entry)
      if (auto body = entry->GetTopolBody()) bodies.push_back(body);
  return bodies;
}

std::unique_ptr<ModelBodies> CreateModelBodies(const boost::shared_ptr<IZNQModel>& model) {
  ModelBodyArray bodies = CollectModelBodies(model);
  // No bodies means a null pointer, so callers must test the result before use.
  if (bodies.empty()) return nullptr;
  return std::make_unique<ModelBodiesImpl>(std::move(bodies));
}

}  // namespace cad_abstraction
