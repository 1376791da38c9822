/*
 * Turns skeletons and network lines into XML documents and comma-separated tables on a caller's
 * stream. The skeleton writers look up each segment's pair of end samples in the map they are
 * given, while the centre-line writers flatten a line's components into one run of samples. The
 * XML writers build a whole property tree first and write it once at the end; the tables go out
 * row by row. In the tables, the cells written must stay in step with the header text.
 */
#include "panels/network1d/centerline_files.h"

#include <map>

#include "panels/cad_abstraction/errors.h"
#include "panels/network1d/xml_writing.h"

namespace cad_abstraction::yk {
namespace {

namespace pt = boost::property_tree;
using SegmentPtr = boost::shared_ptr<ISkeletonSegment>;

// Numbers start at 1 in each skeleton and follow the order of GetSegments, so they are unique
// within one skeleton but not across the document. Three segments get 1, 2 and 3.
std::map<SegmentPtr, int> NumberSegments(const ISkeleton& skeleton) {
  znq_shared_array<SegmentPtr> segments;
  skeleton.GetSegments(segments);
  std::map<SegmentPtr, int> numbers;
  int position = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) numbers.emplace(segments[i], ++position);
  return numbers;
}

void LogMissingSamples() { cad_abstraction::znqlog(2) << "Samples missing for the segment."; }

// The comma comes before each value, so a row must already have its first cell when this is
// called.
void WriteVector(std::ostream& out, const Point3& v) { out << ',' << v[0] << ',' << v[1] << ',' << v[2]; }

void WriteCrossSection(std::ostream& out, const Sample& s) {
  const auto& cs = s.GetCrossSection();
  if (cs.IsSet()) {
    out << ',' << cs.Radius << ',' << cs.RadiusFirstDerivative << ',' << std::boolalpha << cs.IsCircle;
  } else {
    // Three commas keep the three cross-section columns present but empty, so an unset
    // cross-section leaves the row as wide as the others.
    out << ",,,";
  }
}

}  // namespace

std::vector<Sample> CollectLineSamples(const EntityLine& line) {
  std::vector<Sample> samples;
  for (const auto& e : line) {
    // Entities that are not components, such as nodes, give null here and contribute no samples.
    if (Component* c = downcast<Component>(e)) {
      samples.insert(samples.end(), c->samples().begin(), c->samples().end());
    }
  }
  return samples;
}

void WriteSkeletonsDocument(std::ostream& out, const SkeletonArray& skeletons,
                            const SegmentSampleMap& samples) {
  pt::ptree doc;
  for (std::size_t k = 0; k < skeletons.size(); ++k) {
    const ISkeleton& skeleton = *skeletons[k];
    const auto numbers = NumberSegments(skeleton);
    pt::ptree nodes_tree;
    znq_shared_array<boost::shared_ptr<ISkeletonNode>> nodes;
    skeleton.GetNodes(nodes);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      znq_shared_array<SegmentPtr> connected;
      nodes[i]->GetConnectedSegments(connected);
      pt::ptree ids;
      // The ids tie a node to the id attribute of the Segment elements below. The at() call throws
      // std::out_of_range if a node names a segment that GetSegments did not return.
      for (std::size_t j = 0; j < connected.size(); ++j) ids.add("Id", numbers.at(connected[j]));
      pt::ptree node;
      AppendChild(node, "ConnectedSegments", std::move(ids));
      AppendChild(nodes_tree, "Node", std::move(node));
    }
    pt::ptree segments_tree;
    znq_shared_array<SegmentPtr> segments;
    skeleton.GetSegments(segments);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      pt::ptree segment;
      auto found = samples.find(segments[i]);
      // A segment without samples is logged and still appended below as an empty element without
      // an id; the table skips such a segment instead.
      if (found == samples.end()) {
        LogMissingSamples();
      } else {
        segment.put("<xmlattr>.id", numbers.at(segments[i]));
        AppendChild(segment, "Begin", SampleToPtree(found->second.first));
        AppendChild(segment, "End", SampleToPtree(found->second.second));
      }
      AppendChild(segments_tree, "Segment", std::move(segment));
    }
    pt::ptree skeleton_tree;
    AppendChild(skeleton_tree, "Nodes", std::move(nodes_tree));
    AppendChild(skeleton_tree, "Segments", std::move(segments_tree));
    AppendChild(doc, "Skeleton", std::move(skeleton_tree));
  }
  WriteXmlDocument(out, "Skeletons", std::move(doc));
}

void WriteSkeletonsTable(std::ostream& out, const SkeletonArray& skeletons,
                         const SegmentSampleMap& samples) {
  // A row has 13 cells: the name, three vectors of three values and three cross-section cells. The
  // header starts with a comma because the name column has no title.
  auto row = [&](const char* name, const Sample& s) {
    out << name;
    WriteVector(out, s.Coord().Value);
    WriteVector(out, s.Coord().FirstDer);
    WriteVector(out, s.Coord().SecondDer);
    WriteCrossSection(out, s);
    out << '\n';
  };
  for (std::size_t k = 0; k < skeletons.size(); ++k) {
    out << "Skeleton " << (k + 1) << '\n';
    out << ",X,Y,Z,X1,Y1,Z1,X2,Y2,Z2,Rcs,Rcs1,IsCircle" << '\n';
    znq_shared_array<SegmentPtr> segments;
    skeletons[k]->GetSegments(segments);
    for (std::size_t i = 0; i < segments.size(); ++i) {
      auto found = samples.find(segments[i]);
      if (found == samples.end()) {
        LogMissingSamples();
        continue;
      }
      row("Begin", found->second.first);
      row("End", found->second.second);
    }
    out << '\n';
  }
}

void WriteCenterlineDocument(std::ostream& out, const EntityLines& lines) {
  pt::ptree doc;
  for (const auto& line : lines) {
    pt::ptree line_tree;
    for (const auto& s : CollectLineSamples(line)) AppendChild(line_tree, "Sample", SampleToPtree(s));
    AppendChild(doc, "Line", std::move(line_tree));
  }
  WriteXmlDocument(out, "Centerlines", std::move(doc));
}

void WriteCenterlineTable(std::ostream& out, const EntityLines& lines) {
  for (const auto& line : lines) {
    // The header repeats for every line and names 17 columns: L, nine for the point and its
    // derivatives, four for the curvature and three for the cross-section.
    out << "L,X,Y,Z,X1,Y1,Z1,X2,Y2,Z2,Rcurv,CX,CY,CZ,Rcs,Rcs1,IsCircle" << '\n';
    for (const auto& s : CollectLineSamples(line)) {
      out << s.L();
      WriteVector(out, s.Coord().Value);
      WriteVector(out, s.Coord().FirstDer);
      WriteVector(out, s.Coord().SecondDer);
      if (const auto& c = s.GetCurvature()) {
        out << ',' << c->Radius;
        WriteVector(out, c->Center);
      } else {
        // Four empty cells stand for the radius and the three centre coordinates when a sample has
        // no curvature.
        out << ",,,,";
      }
      WriteCrossSection(out, s);
      out << '\n';
    }
    out << '\n';
  }
}

}  // namespace cad_abstraction::yk
