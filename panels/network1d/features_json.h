// The features of the one-dimensional elements document: their factories, the conversion of
// face records, the operations on feature lists, the text forms of points, and their JSON.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panels/network1d/elements.h"

namespace one_dim_elements {

using face = cad_abstraction::cad_to_ode::face;

/// "00000000-0000-0000-0000-000000000000".
extern const char* const nil_uuid_text;

/// A face with a name that is not (nil uuid and negative key).
bool is_real_face(const face& f);
face_info_t make_face_info(const face& f);

std::shared_ptr<feature_t> make_double_feature(feature_type type, double value);
std::shared_ptr<feature_t> make_roughness(double value);
std::shared_ptr<feature_t> make_length(double value);
std::shared_ptr<feature_t> make_diameter(double value);
std::shared_ptr<feature_t> make_head_diameter(double value);
std::shared_ptr<feature_t> make_tail_diameter(double value);
std::shared_ptr<feature_t> make_deflection_angle(double value);
std::shared_ptr<feature_t> make_dittus_boelter_a();
std::shared_ptr<feature_t> make_dittus_boelter_b();
std::shared_ptr<feature_t> make_dittus_boelter_c();
std::shared_ptr<feature_t> make_nusselt_number();
std::shared_ptr<feature_t> make_thickness();
std::shared_ptr<feature_t> make_thermal_connection(bool value);
std::shared_ptr<feature_t> make_heat_transfer_option();
std::shared_ptr<feature_t> make_fluid_subdomain();
std::shared_ptr<feature_t> make_solid_material();
std::shared_ptr<feature_t> make_start_face(const face& f);
std::shared_ptr<feature_t> make_face_list_feature(feature_type type, const std::vector<face>& faces);
std::vector<face_info_t> make_face_infos(const std::vector<face>& faces);
std::shared_ptr<feature_t> make_cad_coordinates(const std::vector<point_t>& points);

std::shared_ptr<feature_t> find_feature(const feature_list& features, feature_type type);
void set_double_feature(const feature_list& features, feature_type type, double value);
std::vector<std::string> get_string_list(const feature_list& features, feature_type type);
std::vector<point_t> get_cad_points(const feature_list& features);

std::string point_text(const point_t& p);
std::vector<std::string> points_to_texts(const std::vector<point_t>& points);
std::string location_text(double x, double y);
point_t parse_point(const std::string& text);

// Geometry of a component between its two neighbour nodes.
std::vector<point_t> end_points(const std::shared_ptr<cad_abstraction::yk::IEntity>& previous,
                                const std::shared_ptr<cad_abstraction::yk::IEntity>& next);
std::vector<point_t> midpoint_point(const std::shared_ptr<cad_abstraction::yk::IEntity>& previous,
                                    const std::shared_ptr<cad_abstraction::yk::IEntity>& next);
std::array<double, 2> midpoint_location(const std::shared_ptr<cad_abstraction::yk::IEntity>& previous,
                                        const std::shared_ptr<cad_abstraction::yk::IEntity>& next);

/// The text, a blank and n ("Chain", 1 gives "Chain 1").
std::wstring numbered_name(const std::wstring& text, std::uint64_t n);

void to_json(nlohmann::json& j, const face_info_t& value);
void to_json(nlohmann::json& j, const std::shared_ptr<feature_t>& feature);
/// A wide text as the array of its UTF-16 code units.
nlohmann::json utf16_units(const std::wstring& text);

}  // namespace one_dim_elements
