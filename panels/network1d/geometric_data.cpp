#include "panels/network1d/geometric_data.h"

#include <sstream>
#include <utility>
#include <vector>

#include "panels/network1d/xml_writing.h"

namespace cad_abstraction::yk {
namespace {

namespace pt = boost::property_tree;

class YkEntitiesCollection : public EmptyVisitor {
 public:
  pt::ptree components;

  void Visit(AbruptTransition& e) override {
    Add(e, {{"Major Diameter", e.major_diameter(), 6}, {"Minor Diameter", e.minor_diameter(), 6}});
  }
  void Visit(Bend& e) override {
    Add(e, {{"Deflection Angle", e.angle(), 17},
            {"Radius/Diameter", e.radius_over_diameter(), 6},
            {"Diameter", e.diameter(), 6}});
  }
  void Visit(GradualTransition& e) override {
    Add(e, {{"Major Diameter", e.major_diameter(), 6},
            {"Minor Diameter", e.minor_diameter(), 6},
            {"Length", e.length(), 6}});
  }
  void Visit(Mitre& e) override {
    Add(e, {{"Deflection Angle", e.angle(), 17}, {"Diameter", e.diameter(), 6}});
  }
  void Visit(Pipe& e) override { Add(e, {{"Length", e.length(), 6}, {"Diameter", e.diameter(), 6}}); }
  void Visit(T_Junction& e) override {
    Add(e, {{"Through Pipe Diameter", e.through_diameter(), 6},
            {"Branch Pipe Diameter", e.branch_diameter(), 6}});
  }
  void Visit(Y_Junction& e) override {
    Add(e, {{"Minor Leg Diameter", e.minor_leg_diameter(), 6},
            {"Principal Leg Diameter", e.principal_leg_diameter(), 6},
            {"Angle Between Minor Arms", e.minor_arms_angle(), 17}});
  }

 private:
  struct Feature {
    const char* name;
    double value;
    int digits;
  };
  void Add(const Entity& e, std::initializer_list<Feature> features) {
    pt::ptree data;
    for (const auto& f : features) {
      pt::ptree feature;
      feature.put("<xmlattr>.name", f.name);
      feature.put("<xmlattr>.value", FormatNumber(f.value, f.digits));
      AppendChild(data, "Feature", std::move(feature));
    }
    pt::ptree component;
    component.put("<xmlattr>.number", e.GetId());
    AppendChild(component, "GeometricData", std::move(data));
    AppendChild(components, "Component", std::move(component));
  }
};

struct VisuElements {
  std::vector<std::pair<int, std::vector<Point3>>> components;
  std::vector<std::pair<int, Point3>> nodes;
};

class AddVisuElement : public Visitor {
 public:
  explicit AddVisuElement(VisuElements& record) : record_(record) {}
  void Visit(Y_Junction& e) override { Add(e); }
  void Visit(T_Junction& e) override { Add(e); }
  void Visit(GradualTransition& e) override { Add(e); }
  void Visit(AbruptTransition& e) override { Add(e); }
  void Visit(Mitre& e) override { Add(e); }
  void Visit(Bend& e) override { Add(e); }
  void Visit(Pipe& e) override { Add(e); }
  void Visit(Node& n) override { record_.nodes.emplace_back(n.GetId(), n.point()); }

 private:
  void Add(const Component& c) {
    std::vector<Point3> points;
    for (const auto& s : c.samples()) points.push_back(s.Coord().Value);
    record_.components.emplace_back(c.GetId(), std::move(points));
  }
  VisuElements& record_;
};

template <class V>
void VisitNetwork(V& visitor, const EntityLines& lines, const JunctionMap& junctions) {
  for (const auto& line : lines) {
    for (const auto& e : line) e->Accept(visitor);
  }
  for (const auto& [junction, links] : junctions) junction->Accept(visitor);
}

}  // namespace

std::string FormatNumber(double value, int digits) {
  std::ostringstream text;
  text.precision(digits);
  text << value;
  return text.str();
}

void WriteGeometricDataDocument(std::ostream& out, const ExportHeader& info) {
  YkEntitiesCollection collection;
  VisitNetwork(collection, info.Lines, info.Junctions);
  pt::ptree doc;
  doc.put("<xmlattr>.version", info.Version);
  pt::ptree cad;
  cad.put("<xmlattr>.name", info.Name);
  cad.put("<xmlattr>.configuration", info.Configuration);
  cad.put("<xmlattr>.full_path", info.FullPath);
  pt::ptree generated;
  AppendChild(generated, "CadDocument", std::move(cad));
  AppendChild(doc, "GeneratedBy", std::move(generated));
  AppendChild(doc, "Components", std::move(collection.components));
  WriteXmlDocument(out, "Cad2YkConfig", std::move(doc));
}

void WriteVisuElementsDocument(std::ostream& out, const EntityLines& lines,
                               const JunctionMap& junctions) {
  VisuElements record;
  AddVisuElement adder(record);
  VisitNetwork(adder, lines, junctions);
  pt::ptree components, nodes;
  for (const auto& [number, points] : record.components) {
    pt::ptree centerline;
    for (std::size_t i = 0; i < points.size(); ++i) {
      pt::ptree point = PointTree(points[i]);
      pt::ptree tagged;
      tagged.put("<xmlattr>.sequence_number", i);
      for (auto& child : point) AppendChild(tagged, child.first, std::move(child.second));
      AppendChild(centerline, "Point", std::move(tagged));
    }
    pt::ptree component;
    component.put("<xmlattr>.id", number);
    AppendChild(component, "Centerline", std::move(centerline));
    AppendChild(components, "Component", std::move(component));
  }
  for (const auto& [number, point] : record.nodes) {
    pt::ptree node;
    node.put("<xmlattr>.id", number);
    AppendChild(node, "Coord", PointTree(point));
    AppendChild(nodes, "Node", std::move(node));
  }
  pt::ptree doc;
  AppendChild(doc, "Components", std::move(components));
  AppendChild(doc, "Nodes", std::move(nodes));
  WriteXmlDocument(out, "VisuElements", std::move(doc));
}

}  // namespace cad_abstraction::yk
