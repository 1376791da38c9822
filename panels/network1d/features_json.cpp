#include "panels/network1d/features_json.h"

#include <locale>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/text.h"

namespace one_dim_elements {
namespace {

namespace yk = cad_abstraction::yk;

template <class F>
std::shared_ptr<F> make(feature_type type, feature_kind kind) {
  auto f = std::make_shared<F>();
  f->type = type;
  f->kind = kind;
  return f;
}

/// The neighbour's node position; a component beside a non-node is a malformed line.
point_t node_point(const std::shared_ptr<yk::IEntity>& e) {
  yk::Node* node = yk::downcast<yk::Node>(e);
  if (!node) throw cad_abstraction::error("A component's neighbour is not a node");
  return node->point();
}

point_t middle(const point_t& a, const point_t& b) {
  return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
}

}  // namespace

const char* const nil_uuid_text = "00000000-0000-0000-0000-000000000000";

bool is_real_face(const face& f) {
  return !f.name.empty() && !(f.uuid == nil_uuid_text && f.key < 0);
}

face_info_t make_face_info(const face& f) {
  face_info_t info;
  info.name = f.name;
  info.uuid = f.uuid.empty() ? nil_uuid_text : f.uuid;
  info.region = nil_uuid_text;
  info.solid = nil_uuid_text;
  info.key = f.key;
  return info;
}

std::shared_ptr<feature_t> make_double_feature(feature_type type, double value) {
  auto f = make<double_feature>(type, DoubleFeature);
  f->value = value;
  return f;
}
std::shared_ptr<feature_t> make_roughness(double v) { return make_double_feature(Roughness, v); }
std::shared_ptr<feature_t> make_length(double v) { return make_double_feature(Length, v); }
std::shared_ptr<feature_t> make_diameter(double v) { return make_double_feature(Diameter, v); }
std::shared_ptr<feature_t> make_head_diameter(double v) { return make_double_feature(HeadDiameter, v); }
std::shared_ptr<feature_t> make_tail_diameter(double v) { return make_double_feature(TailDiameter, v); }
std::shared_ptr<feature_t> make_deflection_angle(double v) { return make_double_feature(DeflectionAngle, v); }
std::shared_ptr<feature_t> make_dittus_boelter_a() { return make_double_feature(DittusBoelterA, 0.023); }
std::shared_ptr<feature_t> make_dittus_boelter_b() { return make_double_feature(DittusBoelterB, 0.8); }
std::shared_ptr<feature_t> make_dittus_boelter_c() { return make_double_feature(DittusBoelterC, 0.4); }
std::shared_ptr<feature_t> make_nusselt_number() { return make_double_feature(NusseltNumber, 3.66); }
std::shared_ptr<feature_t> make_thickness() { return make_double_feature(Thickness, 0.001); }

std::shared_ptr<feature_t> make_thermal_connection(bool value) {
  auto f = make<bool_feature>(HasThermalConnection, BoolFeature);
  f->value = value;
  return f;
}

std::shared_ptr<feature_t> make_heat_transfer_option() {
  auto f = make<string_feature>(HeatTransferOption, StringFeature);
  f->value = L"Internal";
  return f;
}

std::shared_ptr<feature_t> make_fluid_subdomain() {
  auto f = make<fluid_subdomain_feature>(FluidSubdomain, FluidSubdomainFeature);
  f->value = {L"Default", nil_uuid_text};
  return f;
}

std::shared_ptr<feature_t> make_solid_material() {
  auto f = make<solid_material_feature>(SolidMaterial, SolidMaterialFeature);
  f->value = {L"No Default Solid", nil_uuid_text};
  return f;
}

std::shared_ptr<feature_t> make_start_face(const face& face_record) {
  auto f = make<face_info_feature>(StartFace, FaceInfoFeature);
  if (is_real_face(face_record)) f->value = make_face_info(face_record);
  return f;
}

std::vector<face_info_t> make_face_infos(const std::vector<face>& faces) {
  std::vector<face_info_t> infos;
  for (const auto& f : faces) {
    if (is_real_face(f)) infos.push_back(make_face_info(f));
  }
  return infos;
}

std::shared_ptr<feature_t> make_face_list_feature(feature_type type, const std::vector<face>& faces) {
  auto f = make<face_info_list_feature>(type, FaceInfoListFeature);
  f->value = make_face_infos(faces);
  return f;
}

std::shared_ptr<feature_t> make_cad_coordinates(const std::vector<point_t>& points) {
  auto f = make<string_list_feature>(CadCoordinates, StringListFeature);
  f->value = points_to_texts(points);
  return f;
}

std::shared_ptr<feature_t> find_feature(const feature_list& features, feature_type type) {
  for (const auto& f : features) {
    if (f && f->type == type) return f;
  }
  return nullptr;
}

void set_double_feature(const feature_list& features, feature_type type, double value) {
  if (auto* f = downcast<double_feature>(find_feature(features, type))) f->value = value;
}

std::vector<std::string> get_string_list(const feature_list& features, feature_type type) {
  auto* f = downcast<string_list_feature>(find_feature(features, type));
  return f ? f->value : std::vector<std::string>{};
}

std::vector<point_t> get_cad_points(const feature_list& features) {
  std::vector<point_t> points;
  for (const auto& text : get_string_list(features, CadCoordinates)) points.push_back(parse_point(text));
  return points;
}

std::string point_text(const point_t& p) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << double_to_string(p[0]) << "," << double_to_string(p[1]) << "," << double_to_string(p[2]);
  return text.str();
}

std::vector<std::string> points_to_texts(const std::vector<point_t>& points) {
  std::vector<std::string> texts;
  for (const auto& p : points) texts.push_back(point_text(p));
  return texts;
}

std::string location_text(double x, double y) { return double_to_string(x) + "," + double_to_string(y); }

point_t parse_point(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == ',') {
      pieces.push_back(piece);
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  pieces.push_back(piece);
  point_t p{0, 0, 0};
  for (std::size_t i = 0; i < 3 && i < pieces.size(); ++i) p[i] = string_to_double(pieces[i]);
  return p;
}

std::vector<point_t> end_points(const std::shared_ptr<yk::IEntity>& previous,
                                const std::shared_ptr<yk::IEntity>& next) {
  return {node_point(previous), node_point(next)};
}

std::vector<point_t> midpoint_point(const std::shared_ptr<yk::IEntity>& previous,
                                    const std::shared_ptr<yk::IEntity>& next) {
  return {middle(node_point(previous), node_point(next))};
}

std::array<double, 2> midpoint_location(const std::shared_ptr<yk::IEntity>& previous,
                                        const std::shared_ptr<yk::IEntity>& next) {
  const point_t a = node_point(previous), b = node_point(next);
  return {(a[0] + b[0]) * 0.5, (a[1] + b[1]) * 0.5};
}

std::wstring numbered_name(const std::wstring& text, std::uint64_t n) {
  return text + L" " + std::to_wstring(n);
}

nlohmann::json utf16_units(const std::wstring& text) {
  nlohmann::json units = nlohmann::json::array();
  for (char16_t unit : platform::ToUtf16(text)) units.push_back(static_cast<unsigned>(unit));
  return units;
}

void to_json(nlohmann::json& j, const face_info_t& v) {
  j = nlohmann::json::object();
  j["Key"] = v.key;
  j["Name"] = utf16_units(v.name);
  j["Region"] = v.region;
  j["Solid"] = v.solid;
  j["Uuid"] = v.uuid;
}

namespace {

template <class R>
void named_record(nlohmann::json& j, const R& record) {
  if (record.name.empty() || record.uuid.empty()) return;
  j["Value"] = {{"Name", utf16_units(record.name)}, {"Uuid", record.uuid}};
}

class json_writer : public feature_visitor {
 public:
  explicit json_writer(nlohmann::json& j) : j_(j) {}
  void visit(string_list_feature& f) override { j_["Value"] = f.value; }
  void visit(solid_material_feature& f) override { named_record(j_, f.value); }
  void visit(fluid_subdomain_feature& f) override { named_record(j_, f.value); }
  void visit(face_info_list_feature& f) override {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& info : f.value) {
      if (info.name.empty() || info.uuid.empty()) {
        list.push_back(nullptr);
      } else {
        list.push_back(info);
      }
    }
    j_["Value"] = list;
  }
  void visit(face_info_feature& f) override {
    if (!f.value.name.empty() && !f.value.uuid.empty()) j_["Value"] = f.value;
  }
  void visit(bool_feature& f) override { j_["Value"] = f.value; }
  void visit(double_feature& f) override { j_["Value"] = f.value; }
  void visit(int_feature& f) override { j_["Value"] = f.value; }
  void visit(string_feature& f) override { j_["Value"] = utf16_units(f.value); }

 private:
  nlohmann::json& j_;
};

}  // namespace

void to_json(nlohmann::json& j, const std::shared_ptr<feature_t>& feature) {
  if (!feature || feature->kind < StringFeature || feature->kind > StringListFeature) {
    j = nullptr;
    return;
  }
  j = nlohmann::json::object();
  j["InstanceOf"] = feature->kind;
  j["Type"] = feature->type;
  json_writer writer(j);
  feature->accept(writer);
}

}  // namespace one_dim_elements
