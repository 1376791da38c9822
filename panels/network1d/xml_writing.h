// What the XML documents of the export share: the notice comment, the point form and the
// writing of a property tree (internal to the network library; keeps the tree out of the
// public headers).
#pragma once

#include <ostream>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "panels/cad_abstraction/sample.h"

namespace cad_abstraction::yk {

/// A point as a tree with the children "X", "Y", "Z" (17 significant digits).
boost::property_tree::ptree PointTree(const Point3& point);

/// Writes the declaration, the notice comment and the document element without indentation.
/// Control characters other than tab, line feed and carriage return are dropped from every
/// text and attribute, so the file stays well-formed whatever the texts held. Throws the
/// writer's "write error" when the stream is failed after writing.
void WriteXmlDocument(std::ostream& out, const std::string& element_name,
                      boost::property_tree::ptree&& element);

/// Appends `child` under `key` by moving it in: a property tree's own add_child copies the
/// whole subtree, which made large documents cost their size many times over.
boost::property_tree::ptree& AppendChild(boost::property_tree::ptree& parent, const std::string& key,
                                         boost::property_tree::ptree&& child);

/// Drops the characters XML 1.0 does not allow in a document (C0 controls but tab, line feed
/// and carriage return, and DEL).
std::string WithoutControlCharacters(const std::string& text);

}  // namespace cad_abstraction::yk
