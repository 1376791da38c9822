/*
 * Builds the chain document of a network and writes it as JSON. For each line it takes the
 * collected components, matches the free ends to faces of the given face sets, carries
 * neighbouring diameters into transitions, stretches end pipes to their matched faces and closes
 * the chain with a component at either end. Matching reads the original entities, while the
 * adjustments work on a copy of the component list. Ids for the added parts continue above the
 * highest component id.
 */
#include "panels/network1d/elements_document.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "panels/network1d/features_json.h"
#include "panels/network1d/measures.h"
#include "platform/base/json_text.h"

namespace one_dim_elements {
namespace {

namespace yk = cad_abstraction::yk;
using face_list = std::vector<cad_abstraction::cad_to_ode::face>;
constexpr double kInf = std::numeric_limits<double>::infinity();

double distance(const point_t& a, const point_t& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

bool is_transition(const component_t& c) { return c.type == Abrupt || c.type == Gradual; }
bool gives_diameter(const component_t& c) {
  return c.type == Pipe || c.type == Bend || c.type == Elbow || is_transition(c);
}

// The flag tells a missing feature, or one that is not a double, from a stored value of 0.
double get_double(const feature_list& features, feature_type type, bool& found) {
  auto* f = downcast<double_feature>(find_feature(features, type));
  found = f != nullptr;
  return f ? f->value : 0.0;
}

// Gives each transition the diameters of its neighbours, so head and tail follow the line's
// direction. A transition collected with head 20 and tail 10 between a pipe of 10 and a pipe of 20
// becomes head 10 and tail 20. A side without a suitable neighbour keeps its collected value.
void set_transition_diameters(std::vector<component_t>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    component_t& t = list[i];
    if (!is_transition(t)) continue;
    if (i > 0 && gives_diameter(list[i - 1])) {
      const auto& p = list[i - 1];
      bool found = false;
      // A neighbouring transition has no single diameter, so the one on the touching side is used:
      // its tail when it comes before, its head when it comes after.
      const double v = get_double(p.features, is_transition(p) ? TailDiameter : Diameter, found);
      if (found && find_feature(t.features, HeadDiameter)) set_double_feature(t.features, HeadDiameter, v);
    }
    if (i + 1 < list.size() && gives_diameter(list[i + 1])) {
      const auto& q = list[i + 1];
      bool found = false;
      const double v = get_double(q.features, is_transition(q) ? HeadDiameter : Diameter, found);
      if (found && find_feature(t.features, TailDiameter)) set_double_feature(t.features, TailDiameter, v);
    }
  }
}

/// How far an end face may lie from the line's end: one diameter of the component at that end.
double end_cap(const yk::EntityLine& line, bool head) {
  // With a node at each end, the outermost components sit at index 1 and size - 2, which takes at
  // least three entities. A cap of 0 still accepts a face centred exactly on the end point.
  if (line.size() < 3) return 0;
  const auto& component = head ? line[1] : line[line.size() - 2];
  const double d = yk::GetAverageDiameter(*component);
  return std::isfinite(d) && d > 0 ? d : 0;
}

// The point is kept even without a face, because the end component is later placed there. Without
// points it stays at the origin.
face_match_t no_match(const std::vector<point_t>& points) {
  face_match_t match;
  if (!points.empty()) match.point = points.front();
  return match;
}

/// Ranks a record by its head match alone; a head without a face ranks last (an empty match
/// at distance 0 would beat every real one).
double rank(const chain_ends_t& ends) { return has_face(ends.head) ? ends.head.distance : kInf; }

}  // namespace

// The name decides, not the distance: an unmatched record has distance 0, just like a face lying
// exactly on the point.
bool has_face(const face_match_t& match) { return !match.face.name.empty(); }

// Without components the result is 0, so the first id handed out is 1.
std::uint32_t max_component_id(const std::map<int, std::vector<component_t>>& components) {
  std::uint32_t id = 0;
  for (const auto& [line, list] : components) {
    for (const auto& c : list) id = std::max(id, c.id);
  }
  return id;
}

// Returns one point for a node and an empty list for any other entity, so callers need no separate
// null result.
std::vector<point_t> node_position(const std::shared_ptr<yk::IEntity>& entity) {
  if (yk::Node* node = yk::downcast<yk::Node>(entity)) return {node->point()};
  return {};
}

// On equal distances the earlier face wins. An empty list gives distance 0, which looks like a
// perfect hit, so the caller has to rule out an empty list first.
std::pair<cad_abstraction::cad_to_ode::face, double> nearest_face(const point_t& p, const face_list& faces) {
  if (faces.empty()) return {cad_abstraction::cad_to_ode::face{}, 0.0};
  std::size_t best = 0;
  double best_d = distance(p, faces[0].centre);
  for (std::size_t i = 1; i < faces.size(); ++i) {
    const double d = distance(p, faces[i].centre);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return {faces[best], best_d};
}

face_match_t match_end_face(const std::vector<point_t>& points, const face_set_t& set, double cap) {
  // The set's end faces are the candidates; a record without a name stands for a face the
  // host could not describe and has no usable centre, so it is none.
  face_list candidates;
  for (const auto& f : set.end_faces) {
    if (!f.name.empty()) candidates.push_back(f);
  }
  face_match_t best = no_match(points);
  if (candidates.empty()) return best;
  double best_d = kInf;
  for (const auto& p : points) {
    auto [f, d] = nearest_face(p, candidates);
    // The cap is inclusive. With a cap of 10 and faces 4 and 12 away, the one at 4 is taken; with
    // the one at 12 alone, the end stays unmatched. Testing the nearest face is enough, since the
    // others are no closer.
    if (d < best_d && d <= cap) {
      best_d = d;
      best = {f, p, d};
    }
  }
  return best;
}

// Makes one record per face set and returns the best one whole, so the matched ends, start faces
// and heat transfer faces of a chain come from the same set.
chain_ends_t find_chain_ends(const yk::EntityLine& line, const elements_options& options,
                             const line_ends_t& free) {
  const auto head_points = line.empty() ? std::vector<point_t>{} : node_position(line.front());
  const auto tail_points = line.empty() ? std::vector<point_t>{} : node_position(line.back());
  std::vector<chain_ends_t> records;
  for (const auto& set : options.face_sets) {
    chain_ends_t r{set.end_faces, set.start_faces, set.heat_transfer_faces, no_match(head_points),
                   no_match(tail_points)};
    // An end that is not free keeps its unmatched record with the node's position, so a face near
    // an inner connection is not taken for the end of the line.
    if (free.head_free) r.head = match_end_face(head_points, set, end_cap(line, true));
    if (free.tail_free) r.tail = match_end_face(tail_points, set, end_cap(line, false));
    records.push_back(std::move(r));
  }
  // Setting this environment variable, to any value, logs the matches of every set before one is
  // chosen.
  if (std::getenv("QVD_ONED_ELEMENTS_DEBUG")) {
    log_face_match_header();
    for (const auto& r : records) {
      log_face_match_row(r.head, "HEAD");
      log_face_match_row(r.tail, "TAIL");
    }
  }
  if (records.empty()) return {{}, {}, {}, no_match(head_points), no_match(tail_points)};
  std::size_t chosen = 0;
  for (std::size_t i = 1; i < records.size(); ++i) {
    // The strict comparison keeps the earlier set on a tie. When no set matches the head, all
    // ranks are infinite and the first set is used.
    if (rank(records[i]) < rank(records[chosen])) chosen = i;
  }
  return records[chosen];
}

component_t make_none_component(std::uint32_t id, const point_t& point) {
  component_t c;
  c.id = id;
  c.type = None;
  c.name = L"None";
  c.location_x = point[0];
  c.location_y = point[1];
  c.features = {make_cad_coordinates({point})};
  return c;
}

component_t make_cad_face_component(std::uint32_t id, const cad_abstraction::cad_to_ode::face& f) {
  component_t c;
  c.id = id;
  c.type = CadFace;
  c.name = L"CAD Face";
  // The schematic location takes just x and y of the centre; the full point goes into the
  // coordinates feature.
  c.location_x = f.centre[0];
  c.location_y = f.centre[1];
  c.features = {make_face_list_feature(SelectedFaces, {f}), make_cad_coordinates({f.centre})};
  return c;
}

component_t make_end_component(std::uint32_t id, const point_t& point,
                               const cad_abstraction::cad_to_ode::face& f) {
  return is_real_face(f) ? make_cad_face_component(id, f) : make_none_component(id, point);
}

// The inner components are taken by value and moved into place between head and tail, so the order
// along the line is kept. Of the start faces the first one is used, and a default face stands in
// when there is none.
chain_t make_chain(std::uint32_t id, const std::wstring& name, component_t head, component_t tail,
                   std::vector<component_t> inner, bool thermal_connection, const chain_ends_t& ends) {
  chain_t chain;
  chain.id = id;
  chain.type = Chain;
  chain.name = name;
  chain.components.push_back(std::move(head));
  for (auto& c : inner) chain.components.push_back(std::move(c));
  chain.components.push_back(std::move(tail));
  chain.features = {make_thermal_connection(thermal_connection), make_heat_transfer_option(),
                    make_start_face(ends.start_faces.empty() ? cad_abstraction::cad_to_ode::face{}
                                                             : ends.start_faces.front()),
                    make_face_list_feature(HeatTransferFaces, ends.heat_transfer_faces),
                    make_thickness(), make_fluid_subdomain(), make_solid_material()};
  return chain;
}

// Adds the gap between the line's end and the face centre: a length of 100 with a face 2.5 away
// becomes 102.5. A pipe without a length feature is left as it is.
void extend_end_pipe(component_t& pipe, const face_match_t& match) {
  bool found = false;
  const double length = get_double(pipe.features, Length, found);
  if (found) set_double_feature(pipe.features, Length, length + match.distance);
}

// Moves the pipe's end onto the face centre, so its coordinates agree with the length set by
// extend_end_pipe. The end is found as the stored point nearest to the centre.
void snap_end_coordinate(component_t& pipe, const face_match_t& match) {
  auto points = get_cad_points(pipe.features);
  if (points.empty()) return;
  const point_t& c = match.face.centre;
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (distance(points[i], c) < distance(points[nearest], c)) nearest = i;
  }
  // This must be a copy: the loop overwrites points[nearest], and a reference would make later
  // points compare with the face centre instead of the old end.
  const point_t anchor = points[nearest];
  for (auto& p : points) {
    const double d = distance(p, anchor);
    // Points closer than 1e-5 to the anchor count as the same point and move together; the squared
    // distance is compared, hence 1e-10.
    if (d * d < 1e-10) p = c;
  }
  if (auto* f = downcast<string_list_feature>(find_feature(pipe.features, CadCoordinates))) {
    f->value = points_to_texts(points);
  }
}

document_t build_document(const yk::Entities& entities, const elements_options& options) {
  auto components = collect_components(entities, options);
  std::uint32_t next_id = max_component_id(components);
  const auto& lines = entities.lines();
  // A line end is free when no other line ends at its node and no junction links it.
  std::map<int, int> end_uses;
  for (const auto& line : lines) {
    if (line.empty()) continue;
    ++end_uses[line.front()->GetId()];
    // A line of one entity has the same front and back, so it is counted once.
    if (line.size() > 1) ++end_uses[line.back()->GetId()];
  }
  for (const auto& [junction, links] : entities.junctions()) {
    // Adding 2 keeps a linked node from ever counting as 1. A node with one line end and one link
    // counts 3, a node shared by two line ends counts 2, and neither is free.
    for (const auto& link : links) end_uses[link.node_id] += 2;
  }
  auto is_free = [&](const std::shared_ptr<yk::IEntity>& e) {
    return yk::downcast<yk::Node>(e) && end_uses[e->GetId()] == 1;
  };
  document_t doc;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    auto found = components.find(static_cast<int>(i));
    // A copy, because the transitions and end pipes are changed and the list is then moved into
    // the chain.
    std::vector<component_t> list = found == components.end() ? std::vector<component_t>{} : found->second;
    const line_ends_t free{!line.empty() && is_free(line.front()), !line.empty() && is_free(line.back())};
    const chain_ends_t ends = find_chain_ends(line, options, free);
    set_transition_diameters(list);
    // Head and tail are handled separately, so a line with a single pipe is lengthened at both
    // ends: 100 with gaps of 2 and 3 becomes 105.
    if (!list.empty()) {
      // An empty match is no match: only a pipe that really ends at a face reaches it.
      if (list.front().type == Pipe && has_face(ends.head)) {
        extend_end_pipe(list.front(), ends.head);
        snap_end_coordinate(list.front(), ends.head);
      }
      if (list.back().type == Pipe && has_face(ends.tail)) {
        extend_end_pipe(list.back(), ends.tail);
        snap_end_coordinate(list.back(), ends.tail);
      }
    }
    // Without use_cad_faces the end components are built from this default face, though the end
    // pipes above have still been stretched to their matched faces.
    const cad_abstraction::cad_to_ode::face none;
    component_t head = make_end_component(next_id + 1, ends.head.point,
                                          options.use_cad_faces ? ends.head.face : none);
    component_t tail = make_end_component(next_id + 2, ends.tail.point,
                                          options.use_cad_faces ? ends.tail.face : none);
    // Each chain uses three ids. If the highest component id is 7, the first chain has head 8,
    // tail 9 and its own id 10, and the next chain starts at 11. A line without components still
    // gives a chain with its two end components.
    doc.chains.push_back(make_chain(next_id + 3, numbered_name(L"Chain", i + 1), std::move(head),
                                    std::move(tail), std::move(list), options.has_thermal_connection, ends));
    next_id += 3;
  }
  return doc;
}

// The library's default json object sorts its keys, so the order of these assignments does not
// affect the output.
void to_json(nlohmann::json& j, const component_t& c) {
  j = nlohmann::json::object();
  j["Features"] = c.features;
  j["Flip"] = c.flip;
  j["Id"] = c.id;
  j["Location"] = location_text(c.location_x, c.location_y);
  j["Name"] = utf16_units(c.name);
  j["Rotation"] = c.rotation;
  j["Type"] = c.type;
}

void to_json(nlohmann::json& j, const chain_t& c) {
  j = nlohmann::json::object();
  j["Components"] = c.components;
  j["Features"] = c.features;
  j["Id"] = c.id;
  j["Name"] = utf16_units(c.name);
  j["Type"] = c.type;
}

void to_json(nlohmann::json& j, const document_t& d) {
  j = nlohmann::json::object();
  j["Chains"] = d.chains;
  j["Solvable"] = d.solvable;
  j["Style"] = d.style;
}

std::string make_document_text(const yk::Entities& entities, const elements_options& options) {
  // The assignment converts the document through the to_json overloads above, from the document
  // down to chains and components.
  const nlohmann::json j = build_document(entities, options);
  return platform::DumpJson(j, -1);
}

}  // namespace one_dim_elements
