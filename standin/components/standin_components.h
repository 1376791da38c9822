// The stand-in core's component trees as it hands them to the component explorer: the heatsink
// example and a small assembly, with materials, sources, mesh-export settings and temperatures.
#pragma once

#include <string>
#include <vector>

#include <boost/property_tree/ptree.hpp>

namespace standin_components {

/// The models the stand-in core knows.
enum class Model { Heatsink, Assembly };

/// The content tree of a model (the first child is the top component).
boost::property_tree::wptree Content(Model model);
/// The same as XML text, as the core hands it over.
std::wstring ContentXml(Model model);
/// The model as the host's view knows it: components with their bodies, each body with the
/// project's entity ids of its faces (numbered from 1 through the model, depth first).
struct GeometryBody {
  std::wstring name;
  std::vector<int> faces;
};
struct GeometryComponent {
  std::wstring name;
  std::vector<GeometryComponent> children;
  std::vector<GeometryBody> bodies;
};
GeometryComponent Geometry(Model model);
/// The project's display name of a face ("Face" and its id); empty for the one face the project
/// gives no name (the last face of the model).
std::wstring FaceDisplayName(Model model, int faceId);

/// A generated tree of about n components (a top assembly, groups of ten parts), with one
/// material and one volume source spread over it: the load the explorer is measured with.
boost::property_tree::wptree LargeContent(int n);

}  // namespace standin_components
