// The picked inlet faces: names, centres and the suggested length scale.
#include "panels/cad_abstraction/face_registry.h"

#include <cmath>
#include <limits>

namespace cad_abstraction {

// Gives picked faces names that stay stable and answers geometric questions about them. AddFace
// resolves an entity to its topology face through GetEntityFace, takes a number from
// NumberFaceInBody and files the entity under a name built from that number and the owning body.
// The centre and diameter queries resolve the stored entities again on each call, so an entity
// that yields no face then is passed over.
boost::shared_ptr<IZNQTopolFace> FaceRegistry::GetEntityFace(const boost::shared_ptr<IZNQEntity>& entity) {
  if (!entity) return nullptr;
  znq_shared_array<boost::shared_ptr<IZNQUnknown>> objects;
  entity->GetTopolObjects(objects);
  if (objects.empty() || !objects[0]) return nullptr;
  return QueryZNQInterface<IZNQTopolFace>(objects[0]);
}

// Numbers start at 1 and follow the order of picking within one body. RemoveFace leaves this list
// alone, so a removed face that is picked again gets its old number back and the other numbers do
// not shift; Clear restarts them.
int FaceRegistry::NumberFaceInBody(const boost::shared_ptr<IZNQTopolBody>& body,
                                   const boost::shared_ptr<IZNQEntity>& entity) {
  auto& list = bodyFaces[body];
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] && list[i]->IsSame(entity)) return static_cast<int>(i) + 1;
  list.push_back(entity);
  return static_cast<int>(list.size());
}

bool FaceRegistry::AddFace(const boost::shared_ptr<IZNQEntity>& entity, CZNQString& name) {
  const boost::shared_ptr<IZNQTopolFace> face = GetEntityFace(entity);
  boost::shared_ptr<IZNQTopolBody> body;
  if (!face || face->GetBody(body) != 0 || !body) return false;
  const int number = NumberFaceInBody(body, entity);
  // The prefix is fetched on first use and then kept, also across Clear.
  if (prefix.empty() && textProvider) prefix = textProvider(kFaceNamePrefixText);
  CZNQString tag, selectionId;
  body->GetSelectionId(selectionId);
  // A body the host gives no selection id (a volume of the kernel's own) names its faces by
  // number alone, without a dangling "@".
  tag.Format(selectionId.str().empty() ? L"<%d>" : L"<%d>@", number);
  // With the prefix "Face", number 3 and selection id "B1" the name is "Face<3>@B1".
  name = prefix + tag + selectionId;
  // A face picked twice gets the same name, so emplace keeps the first entry and the result is
  // false, with `name` filled in all the same.
  return names.emplace(name, entity).second;
}

boost::shared_ptr<IZNQEntity> FaceRegistry::FindFace(const CZNQString& name) const {
  const auto found = names.find(name);
  return found == names.end() ? nullptr : found->second;
}

bool FaceRegistry::RemoveFace(const CZNQString& name) { return names.erase(name) > 0; }

std::vector<std::array<double, 3>> FaceRegistry::CollectFaceCentres() const {
  std::vector<std::array<double, 3>> centres;
  for (const auto& [name, entity] : names) {
    const boost::shared_ptr<IZNQTopolFace> face = GetEntityFace(entity);
    if (!face) continue;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::array<double, 3> point{nan, nan, nan};
    double centre[3];
    bool found = false;
    face->GetCentreOfMass(centre, found);
    if (found) point = {centre[0], centre[1], centre[2]};
    // NaN stands for "no centre", so the result can be shorter than Count() and its positions do
    // not match those in `names`.
    if (!std::isnan(point[0])) centres.push_back(point);
  }
  return centres;
}

double FaceRegistry::GetEquivalentDiameter(double factor) const {
  double smallest = std::numeric_limits<double>::max();
  bool any = false;
  for (const auto& [name, entity] : names) {
    double area = std::numeric_limits<double>::quiet_NaN();
    if (const boost::shared_ptr<IZNQTopolFace> face = GetEntityFace(entity))
      if (face->GetArea(area) != 0) area = std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(area)) continue;
    any = true;
    if (area < smallest) smallest = area;
  }
  // Without any readable area there is no length scale to suggest.
  if (!any) return 0.0;
  // Diameter of the circle with the smallest area: 0.0004 gives about 0.0226, and a factor of 0.5
  // about 0.0113. A factor of 0.01 would give 0.0002, which the lower bound raises to 0.001.
  const double d = 2 * std::sqrt(smallest / 3.141592653589793);
  return std::max(0.001, d * factor);
}

}  // namespace cad_abstraction
