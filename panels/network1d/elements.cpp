/*
 * Turns the entities of each network line into component records with typed features, and supplies
 * the texts and number conversions used around them. A fresh visitor walks each line; before every
 * entity it is told the neighbours on both sides, from which the component's location and
 * coordinates are derived. The enumeration texts come from tables indexed by value, and the JSON
 * conversions go through the same tables. The remaining functions format face matches for the log.
 */
#include "panels/network1d/elements.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "panels/cad_abstraction/errors.h"
#include "panels/network1d/features_json.h"

namespace one_dim_elements {
namespace {

namespace yk = cad_abstraction::yk;

// Both bounds are checked because the records start with values past the last enumerator: a fresh
// component_t has type 13, while the table has rows 0 to 12, so it reads as row 0, "Chain".
template <std::size_t N>
const std::string& Lookup(const std::array<std::string, N>& table, std::int32_t value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? table[value] : table[0];
}

// Collects the components of one line. The caller must set previous and next before each Accept,
// since the visits read them for positions. Entity kinds without an override here add no component
// but still serve as neighbours.
class entities_collector : public yk::EmptyVisitor {
 public:
  explicit entities_collector(const elements_options& options)
      : roughness_(options.default_roughness), thermal_(options.has_thermal_connection) {}
  std::vector<component_t> components;
  std::shared_ptr<yk::IEntity> previous, next;

  void Visit(yk::Pipe& e) override {
    auto& c = Add(e, Pipe, L"Pipe");
    c.features = {make_length(e.length()), make_diameter(e.diameter()), make_roughness(roughness_),
                  make_thermal_connection(thermal_)};
    // The coefficients go in before the coordinates, which keeps the coordinates last in the
    // feature list.
    Coefficients(c.features);
    c.features.push_back(make_cad_coordinates(end_points(previous, next)));
  }
  void Visit(yk::Bend& e) override {
    auto& c = Add(e, Bend, L"Bend");
    c.features = {make_deflection_angle(e.angle()),
                  make_double_feature(RadiusOverDiameter, e.radius_over_diameter()),
                  make_diameter(e.diameter()), make_roughness(roughness_),
                  make_thermal_connection(thermal_)};
    Coefficients(c.features);
    c.features.push_back(make_cad_coordinates(end_points(previous, next)));
  }
  void Visit(yk::Mitre& e) override {
    auto& c = Add(e, Elbow, L"Elbow");
    // A mitre has no length of its own here, so it gets a single midpoint instead of two end
    // points, and no heat transfer coefficients.
    c.features = {make_deflection_angle(e.angle()), make_diameter(e.diameter()),
                  make_roughness(roughness_), make_thermal_connection(thermal_),
                  make_cad_coordinates(midpoint_point(previous, next))};
  }
  void Visit(yk::AbruptTransition& e) override {
    auto& c = Add(e, Abrupt, L"Abrupt Transition");
    // The larger diameter is taken as the head for now, whatever the flow direction;
    // set_transition_diameters later replaces both values from the neighbouring components where
    // it can.
    c.features = {make_head_diameter(e.major_diameter()), make_tail_diameter(e.minor_diameter()),
                  make_cad_coordinates(midpoint_point(previous, next))};
  }
  void Visit(yk::GradualTransition& e) override {
    auto& c = Add(e, Gradual, L"Gradual Transition");
    c.features = {make_head_diameter(e.major_diameter()), make_tail_diameter(e.minor_diameter()),
                  make_length(e.length()), make_thermal_connection(thermal_)};
    Coefficients(c.features);
    c.features.push_back(make_cad_coordinates(end_points(previous, next)));
  }

 private:
  static void Coefficients(feature_list& f) {
    f.push_back(make_dittus_boelter_a());
    f.push_back(make_dittus_boelter_b());
    f.push_back(make_dittus_boelter_c());
    f.push_back(make_nusselt_number());
  }
  // The counter runs over all kinds together, so a pipe, a bend and a pipe are numbered 1, 2 and
  // 3. The returned reference points into the vector and is valid only until the next Add, which
  // may reallocate it.
  component_t& Add(const yk::Entity& e, element_type type, const wchar_t* name) {
    ++counter_;
    component_t c;
    c.id = static_cast<std::uint32_t>(e.GetId());
    c.type = type;
    c.name = numbered_name(name, counter_);
    const auto location = midpoint_location(previous, next);
    c.location_x = location[0];
    c.location_y = location[1];
    components.push_back(std::move(c));
    return components.back();
  }
  double roughness_;
  bool thermal_;
  std::uint64_t counter_ = 0;
};

}  // namespace

const std::string& text_of(element_type value) {
  // The rows must stay in the order of the enumerators, because the value itself is the index; the
  // same holds for the tables below.
  static const std::array<std::string, 13> kTexts{"Chain", "None", "Flow", "Pressure", "CadFace",
                                                  "JunctionArm", "Pipe", "Bend", "Elbow",
                                                  "Abrupt", "Gradual", "T", "Y"};
  return Lookup(kTexts, value);
}

const std::string& text_of(feature_kind value) {
  static const std::array<std::string, 9> kTexts{
      "StringFeature", "IntFeature", "DoubleFeature", "BoolFeature", "FaceInfoFeature",
      "FaceInfoListFeature", "FluidSubdomainFeature", "SolidMaterialFeature", "StringListFeature"};
  return Lookup(kTexts, value);
}

const std::string& text_of(feature_type value) {
  static const std::array<std::string, 34> kTexts{
      "VolumetricFlow", "Temperature", "Roughness", "Length", "Diameter", "HeadDiameter",
      "TailDiameter", "MajorDiameter", "MinorDiameter", "DeflectionAngle", "RadiusOverDiameter",
      "MassFlow", "TotalPressure", "HasThermalConnection", "HeatTransferOption", "StartFace",
      "SelectedFaces", "HeatTransferFaces", "Thickness", "Name", "FluidSubdomain",
      "SolidMaterial", "DittusBoelterA", "DittusBoelterB", "DittusBoelterC", "NusseltNumber",
      "ChainEndType", "SchematicStyle", "ExternalHtc", "Level", "StartLevel", "EndLevel",
      "OverallHtc", "CadCoordinates"};
  return Lookup(kTexts, value);
}

const std::string& text_of(schematic_style value) {
  static const std::array<std::string, 4> kTexts{"NotSet", "Straight", "Serpentine", "Stairstep"};
  return Lookup(kTexts, value);
}

// The JSON library finds these overloads by argument-dependent lookup, so an enumeration is stored
// as its text. Without them its built-in conversion would store the number.
void to_json(nlohmann::json& j, const element_type& value) { j = text_of(value); }
void to_json(nlohmann::json& j, const feature_kind& value) { j = text_of(value); }
void to_json(nlohmann::json& j, const feature_type& value) { j = text_of(value); }
void to_json(nlohmann::json& j, const schematic_style& value) { j = text_of(value); }

std::map<int, std::vector<component_t>> collect_components(const yk::Entities& entities,
                                                            const elements_options& options) {
  std::map<int, std::vector<component_t>> result;
  const auto& lines = entities.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const yk::EntityLine line = lines[i];
    // A new collector for each line restarts the component numbering at 1.
    entities_collector collector(options);
    for (std::size_t j = 0; j < line.size(); ++j) {
      collector.previous = j > 0 ? line[j - 1] : nullptr;
      collector.next = j + 1 < line.size() ? line[j + 1] : nullptr;
      line[j]->Accept(collector);
    }
    // A line that yields no components still gets an entry, so the keys match the line indices.
    result.emplace(static_cast<int>(i), std::move(collector.components));
  }
  return result;
}

// Seventeen significant digits are enough to read the same double back; 0.1 gives
// "0.10000000000000001". The C locale setting may make snprintf write a decimal comma, hence the
// replacement afterwards.
std::string double_to_string(double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*g", 17, value);
  if (n <= 0 || n >= static_cast<int>(sizeof buffer)) return {};
  std::string text(buffer, static_cast<std::size_t>(n));
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return text;
}

double string_to_double(const std::string& input) {
  std::string text = input;
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  if (text.empty()) return 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars does not accept a leading plus, so one is skipped; a second one makes the text
  // invalid.
  if (*first == '+') ++first;
  if (first == last || *first == '+') return 0;
  const char end = text.back();
  if (end == '+' || end == '-' || end == 'e' || end == 'E') return 0;
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // Text left over after the number rejects the whole input. "1,5" becomes 1.5, but "1,234.5"
  // turns into "1.234.5", where parsing stops at the second point, and gives 0. A value out of
  // range, such as "1e999", also gives 0.
  if (ec != std::errc() || ptr != last) return 0;
  return value;
}

void write_line(std::ostream& out, const std::string& text) { out << text << std::endl; }

void log_face_match_header() {
  cad_abstraction::znqlog(0) << "Header | Line end point | Face center point | Distance | Face name | Face key | ";
}

// The cells follow the columns of log_face_match_header, including the trailing separator, so the
// two must change together. The distance has the stream's default six significant digits.
std::string face_match_row(const face_match_t& match, const std::string& label) {
  std::ostringstream row;
  row << label << " | " << point_text(match.point) << " | " << point_text(match.face.centre) << " | "
      << match.distance << " | " << cad_abstraction::ToUtf8(match.face.name) << " | "
      << match.face.key << " | ";
  return row.str();
}

void log_face_match_row(const face_match_t& match, const std::string& label) {
  cad_abstraction::znqlog(0) << face_match_row(match, label);
}

}  // namespace one_dim_elements
