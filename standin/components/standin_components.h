// The stand-in core's component trees as it hands them to the component explorer: the heatsink
// example and a small assembly, with materials, sources, mesh-export settings and temperatures.
#pragma once

#include <string>

#include <boost/property_tree/ptree.hpp>

namespace standin_components {

/// The models the stand-in core knows.
enum class Model { Heatsink, Assembly };

/// The content tree of a model (the first child is the top component).
boost::property_tree::wptree Content(Model model);
/// The same as XML text, as the core hands it over.
std::wstring ContentXml(Model model);
/// A generated tree of about n components (a top assembly, groups of ten parts), with one
/// material and one volume source spread over it: the load the explorer is measured with.
boost::property_tree::wptree LargeContent(int n);

}  // namespace standin_components
