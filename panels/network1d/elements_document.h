// The one-dimensional elements document (one_dim_elements.json): one chain per network line,
// from an end component at the line's head through the line's components to an end component
// at its tail, with the end faces matched to the line's free ends.
#pragma once

#include <string>
#include <vector>

#include "panels/network1d/elements.h"

namespace one_dim_elements {

struct chain_t {
  std::uint32_t id = 0;
  element_type type = Chain;
  std::wstring name;
  std::vector<component_t> components;
  feature_list features;
};

struct document_t {
  bool solvable = false;
  schematic_style style = NotSet;
  std::vector<chain_t> chains;
};

struct chain_ends_t {
  std::vector<cad_abstraction::cad_to_ode::face> end_faces;
  std::vector<cad_abstraction::cad_to_ode::face> start_faces;
  std::vector<cad_abstraction::cad_to_ode::face> heat_transfer_faces;
  face_match_t head;
  face_match_t tail;
};

/// Which ends of a line are free (no other line and no junction meets them); only free ends
/// are matched to faces.
struct line_ends_t {
  bool head_free = true;
  bool tail_free = true;
};

document_t build_document(const cad_abstraction::yk::Entities& entities, const elements_options& options);
/// The compact JSON text of the document (all ASCII).
std::string make_document_text(const cad_abstraction::yk::Entities& entities,
                               const elements_options& options);

std::uint32_t max_component_id(const std::map<int, std::vector<component_t>>& components);
chain_ends_t find_chain_ends(const cad_abstraction::yk::EntityLine& line, const elements_options& options,
                             const line_ends_t& ends = {});
/// The nearest of the set's named end faces to any of the points, within `cap`; a match without
/// a face when none is near enough.
face_match_t match_end_face(const std::vector<point_t>& points, const face_set_t& set, double cap);
std::pair<cad_abstraction::cad_to_ode::face, double> nearest_face(
    const point_t& p, const std::vector<cad_abstraction::cad_to_ode::face>& faces);
std::vector<point_t> node_position(const std::shared_ptr<cad_abstraction::yk::IEntity>& entity);
bool has_face(const face_match_t& match);

component_t make_end_component(std::uint32_t id, const point_t& point,
                               const cad_abstraction::cad_to_ode::face& face);
component_t make_none_component(std::uint32_t id, const point_t& point);
component_t make_cad_face_component(std::uint32_t id, const cad_abstraction::cad_to_ode::face& face);
chain_t make_chain(std::uint32_t id, const std::wstring& name, component_t head, component_t tail,
                   std::vector<component_t> inner, bool thermal_connection, const chain_ends_t& ends);
void extend_end_pipe(component_t& pipe, const face_match_t& match);
void snap_end_coordinate(component_t& pipe, const face_match_t& match);

}  // namespace one_dim_elements
