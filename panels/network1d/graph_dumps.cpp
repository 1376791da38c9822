/*
 * Writes three DOT graphs of the conversion stages to a caller's stream: entities per line,
 * skeletons, and the sampled topology. Each writer function builds its own Dot, which formats
 * statements and edges, and its own Identifiers, which turns object addresses into numbers, so ids
 * agree within one graph and restart in the next. Entities get their labels through EntityWriter,
 * a visitor they accept before the edges between neighbours are written. Numbers are handed out on
 * first request, so the order of the calls decides the ids in the output.
 */
#include "panels/network1d/graph_dumps.h"

#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "panels/cad_abstraction/errors.h"

namespace cad_abstraction::yk {
namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

/// Identifiers by order of first appearance: one per object within one file.
class Identifiers {
 public:
  // The map size is read before the insertion, so numbering starts at 1, and emplace leaves the
  // number of a known address alone. The key is the bare address: an object placed where an
  // earlier one was freed would get the old number.
  std::string Of(const void* object) {
    auto [it, fresh] = numbers_.emplace(object, numbers_.size() + 1);
    std::ostringstream text;
    // std::setw holds for the next insertion only, so it has to stay in front of the number. The
    // tenth object is written as 000000000000000A.
    text << std::uppercase << std::hex << std::setw(16) << std::setfill('0') << it->second;
    return text.str();
  }

 private:
  std::map<const void*, std::size_t> numbers_;
};

std::string Quoted(const std::string& id) { return "\"" + id + "\""; }

class Dot {
 public:
  explicit Dot(std::ostream& out) : out_(out) {}
  void Open(const std::string& head) { out_ << head << " {" << std::endl; }
  void Close() { out_ << "}" << std::endl; }
  // Values go between quotes without escaping, so callers must pass text free of double quotes.
  // Braces and bars pass through too, and the record shape set in Defaults reads them as field
  // layout.
  void Statement(const std::string& head, const Attributes& attributes) {
    out_ << head << " [" << std::endl;
    for (const auto& [name, value] : attributes) out_ << name << " = \"" << value << "\"" << std::endl;
    out_ << "];" << std::endl;
  }
  void Edge(const std::string& a, const std::string& b) { out_ << a << " -- " << b << ";" << std::endl; }
  // DOT applies these defaults to what follows them, so the call belongs right after Open and
  // before the first object.
  void Defaults() {
    Statement("graph", {{"overlap", "false"}});
    Statement("node", {{"shape", "record"}});
  }

 private:
  std::ostream& out_;
};

// Braces and bars make the coordinates nested fields of a record label: the point (1, 2.5, 0)
// becomes {X=1.00|Y=2.50|Z=0.00}.
std::string PointText(const Point3& p) {
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << "{X=" << p[0] << "|Y=" << p[1] << "|Z=" << p[2] << "}";
  return text.str();
}

// Holds references only, so the Dot and the Identifiers must outlive it. The Identifiers must also
// be the one used for the edges, or these would name ids that no statement has labelled.
class EntityWriter : public Visitor {
 public:
  EntityWriter(Dot& dot, Identifiers& ids) : dot_(dot), ids_(ids) {}
  // Junctions get no statement. An edge naming one would still make DOT create a node, labelled
  // with its bare id.
  void Visit(Y_Junction&) override {}
  void Visit(T_Junction&) override {}
  void Visit(Node& e) override { Write(e, "N", e.GetId(), "|" + PointText(e.point())); }
  void Visit(Pipe& e) override {
    Write(e, "Pipe ", e.GetId(), Fields({{"L=", e.length()}, {"D=", e.diameter()}}));
  }
  void Visit(Bend& e) override {
    Write(e, "Bend ", e.GetId(),
          Fields({{"A=", e.angle()}, {"D=", e.diameter()}, {"R/D=", e.radius_over_diameter()}}));
  }
  void Visit(Mitre& e) override {
    Write(e, "Mitre ", e.GetId(), Fields({{"A=", e.angle()}, {"D=", e.diameter()}}));
  }
  void Visit(AbruptTransition& e) override {
    Write(e, "Transition (A)", e.GetId(),
          Fields({{"Dmaj=", e.major_diameter()}, {"Dmin=", e.minor_diameter()}}));
  }
  void Visit(GradualTransition& e) override {
    Write(e, "Transition (G)", e.GetId(),
          Fields({{"Dmaj=", e.major_diameter()}, {"Dmin=", e.minor_diameter()}, {"L=", e.length()}}));
  }

 private:
  // The leading bar separates the group from the title written before it. Length 2 and diameter
  // 0.5 give |{L=2.00|D=0.50}.
  static std::string Fields(std::initializer_list<std::pair<const char*, double>> fields) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << "|{";
    bool first = true;
    for (const auto& [name, value] : fields) {
      text << (first ? "" : "|") << name << value;
      first = false;
    }
    text << "}";
    return text.str();
  }
  // The address is taken through the IEntity base, as it is for the edges in WriteEntitiesGraph. A
  // derived pointer can hold a different address when the base sits at an offset, and would then
  // get another id.
  void Write(const IEntity& e, const char* kind, int id, const std::string& rest) {
    std::ostringstream label;
    label << kind << id << rest;
    dot_.Statement(Quoted(ids_.Of(&e)), {{"label", label.str()}});
  }
  Dot& dot_;
  Identifiers& ids_;
};

}  // namespace

void WriteEntitiesGraph(std::ostream& out, const EntityLines& lines) {
  Dot dot(out);
  // One numbering spans all lines, so a node object shared by several lines keeps one id and joins
  // them in the drawing. Its statement is then repeated per line, which DOT merges.
  Identifiers ids;
  dot.Open("graph g");
  dot.Defaults();
  for (const auto& line : lines) {
    EntityWriter writer(dot, ids);
    for (const auto& e : line) e->Accept(writer);
    // Starting at 1 gives n - 1 edges for n entities, and none for a line that is empty or has one
    // entity.
    for (std::size_t i = 1; i < line.size(); ++i) {
      dot.Edge(Quoted(ids.Of(line[i - 1].get())), Quoted(ids.Of(line[i].get())));
    }
  }
  dot.Close();
}

void WriteSkeletonsGraph(std::ostream& out, const SkeletonArray& skeletons,
                         const SegmentSampleMap& samples) {
  Dot dot(out);
  Identifiers ids;
  dot.Open("graph g");
  dot.Defaults();
  for (std::size_t k = 0; k < skeletons.size(); ++k) {
    znq_shared_array<boost::shared_ptr<ISkeletonNode>> nodes;
    znq_shared_array<boost::shared_ptr<ISkeletonSegment>> segments;
    skeletons[k]->GetNodes(nodes);
    skeletons[k]->GetSegments(segments);
    // The edges come first and already fix the ids. The statements further down ask for the same
    // ids again to attach labels, which DOT accepts in either order.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      znq_shared_array<boost::shared_ptr<ISkeletonSegment>> connected;
      nodes[i]->GetConnectedSegments(connected);
      const std::string node_id = Quoted(ids.Of(nodes[i].get()));
      for (std::size_t j = 0; j < connected.size(); ++j) {
        dot.Edge(node_id, Quoted(ids.Of(connected[j].get())));
      }
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      dot.Statement(Quoted(ids.Of(nodes[i].get())), {{"label", "node"}});
    }
    for (std::size_t i = 0; i < segments.size(); ++i) {
      std::string label;
      auto found = samples.find(segments[i]);
      // A segment without samples is logged and still gets its statement, so the dump goes on.
      if (found == samples.end()) {
        cad_abstraction::znqlog(2) << "Unknown segment";
      } else {
        label = PointText(found->second.first.Coord().Value) + "|segment|" +
                PointText(found->second.second.Coord().Value);
      }
      dot.Statement(Quoted(ids.Of(segments[i].get())), {{"label", label}});
    }
  }
  dot.Close();
}

void WriteTopologyGraph(std::ostream& out, const topol::Topology& topology) {
  Dot dot(out);
  Identifiers ids;
  dot.Open("graph g");
  dot.Defaults();
  topology.ForEachJoint([&](const std::shared_ptr<topol::Joint>& joint) {
    dot.Statement(Quoted(ids.Of(joint.get())), {{"label", "joint"}});
  });
  topology.ForEachLine([&](const std::shared_ptr<topol::Line>& line) {
    const std::string line_id = ids.Of(line.get());
    dot.Open("subgraph \"line" + line_id + "\"");
    const auto [a, b] = line->GetJoints();
    std::size_t count = 0;
    // Samples get no number of their own: their id is the line's id plus a running count, ending
    // in _0, _1 and so on. The count left after the walk bounds the edges below.
    line->ForEachSample(a, [&](const Sample& s) {
      std::ostringstream label;
      label << PointText(s.Coord().Value) << "|{L=" << s.L() << "|R=" << s.GetCrossSection().Radius
            << "|S=" << (s.GetCrossSection().IsCircle ? "C" : "U") << "}";
      dot.Statement(Quoted(line_id + "_" + std::to_string(count++)), {{"label", label.str()}});
    });
    auto sample_id = [&](std::size_t i) { return Quoted(line_id + "_" + std::to_string(i)); };
    // The count is unsigned, so count - 1 would wrap around for a line without samples; such a
    // line gets no edges. Three samples give the chain a, 0, 1, 2, b with four edges.
    if (count > 0) {
      dot.Edge(Quoted(ids.Of(a.get())), sample_id(0));
      for (std::size_t i = 1; i < count; ++i) dot.Edge(sample_id(i - 1), sample_id(i));
      dot.Edge(sample_id(count - 1), Quoted(ids.Of(b.get())));
    }
    dot.Close();
  });
  dot.Close();
}

}  // namespace cad_abstraction::yk
