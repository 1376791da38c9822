// The faces the user picked as inlets: a stable name per face, their centres, and the length
// scale they suggest.
#pragma once

#include <boost/shared_ptr.hpp>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "panels/cad_abstraction/product_model.h"
#include "platform/cadhost/znq_topology.h"
#include "platform/znq/znq_string.h"

namespace cad_abstraction {

/// Resource text of the face-name prefix.
inline constexpr unsigned kFaceNamePrefixText = 13603;

class FaceRegistry {
 public:
  using TextProvider = std::function<CZNQString(unsigned)>;
  explicit FaceRegistry(TextProvider textProvider) : textProvider(std::move(textProvider)) {}

  /// Registers a picked face; `name` gets its name whenever the entity is a face with a body.
  /// True when the name was new.
  bool AddFace(const boost::shared_ptr<IZNQEntity>& entity, CZNQString& name);
  boost::shared_ptr<IZNQEntity> FindFace(const CZNQString& name) const;
  bool RemoveFace(const CZNQString& name);
  /// The centres of the registered faces that have one, in name order.
  std::vector<std::array<double, 3>> CollectFaceCentres() const;
  /// factor x the diameter of the circle with the smallest registered face's area, at least
  /// 0.001; 0 when no registered face gives an area.
  double GetEquivalentDiameter(double factor) const;
  bool IsEmpty() const { return names.empty(); }
  /// Forgets every registered face (their numbering starts again).
  void Clear() {
    names.clear();
    bodyFaces.clear();
  }
  std::size_t Count() const { return names.size(); }

  /// The face of a product entity (its first topology object), empty when it is none.
  static boost::shared_ptr<IZNQTopolFace> GetEntityFace(const boost::shared_ptr<IZNQEntity>& entity);

 private:
  struct OwnerLess {
    bool operator()(const boost::shared_ptr<IZNQTopolBody>& a, const boost::shared_ptr<IZNQTopolBody>& b) const {
      return a.owner_before(b);
    }
  };
  int NumberFaceInBody(const boost::shared_ptr<IZNQTopolBody>& body, const boost::shared_ptr<IZNQEntity>& entity);

  std::map<CZNQString, boost::shared_ptr<IZNQEntity>> names;
  std::map<boost::shared_ptr<IZNQTopolBody>, std::vector<boost::shared_ptr<IZNQEntity>>, OwnerLess> bodyFaces;
  CZNQString prefix;
  TextProvider textProvider;
};

}  // namespace cad_abstraction
