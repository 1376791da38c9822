// The one-dimensional elements model: the network as chains of components with typed features
// (a pipe's length, a bend's deflection angle, ...), the way the 1D system simulator's
// schematic takes it. This header holds the vocabulary: enumerations with their texts, the
// feature classes with their visitor, the component record and the collector that turns the
// entities of each line into components.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "panels/cad_abstraction/face_record.h"
#include "panels/network1d/entities.h"

namespace one_dim_elements {

enum element_type : std::int32_t {
  Chain = 0, None = 1, Flow = 2, Pressure = 3, CadFace = 4, JunctionArm = 5, Pipe = 6,
  Bend = 7, Elbow = 8, Abrupt = 9, Gradual = 10, T = 11, Y = 12
};

enum feature_kind : std::int32_t {
  StringFeature = 0, IntFeature = 1, DoubleFeature = 2, BoolFeature = 3, FaceInfoFeature = 4,
  FaceInfoListFeature = 5, FluidSubdomainFeature = 6, SolidMaterialFeature = 7,
  StringListFeature = 8
};

enum feature_type : std::int32_t {
  VolumetricFlow = 0, Temperature = 1, Roughness = 2, Length = 3, Diameter = 4,
  HeadDiameter = 5, TailDiameter = 6, MajorDiameter = 7, MinorDiameter = 8,
  DeflectionAngle = 9, RadiusOverDiameter = 10, MassFlow = 11, TotalPressure = 12,
  HasThermalConnection = 13, HeatTransferOption = 14, StartFace = 15, SelectedFaces = 16,
  HeatTransferFaces = 17, Thickness = 18, Name = 19, FluidSubdomain = 20, SolidMaterial = 21,
  DittusBoelterA = 22, DittusBoelterB = 23, DittusBoelterC = 24, NusseltNumber = 25,
  ChainEndType = 26, SchematicStyle = 27, ExternalHtc = 28, Level = 29, StartLevel = 30,
  EndLevel = 31, OverallHtc = 32, CadCoordinates = 33
};

enum schematic_style : std::int32_t { NotSet = 0, Straight = 1, Serpentine = 2, Stairstep = 3 };

/// The value's text; a value without a row gives the first row's text.
const std::string& text_of(element_type value);
const std::string& text_of(feature_kind value);
const std::string& text_of(feature_type value);
const std::string& text_of(schematic_style value);

void to_json(nlohmann::json& j, const element_type& value);
void to_json(nlohmann::json& j, const feature_kind& value);
void to_json(nlohmann::json& j, const feature_type& value);
void to_json(nlohmann::json& j, const schematic_style& value);

struct face_info_t {
  std::wstring name;
  std::string uuid;
  std::string region;
  std::string solid;
  std::int32_t key = -1;
};
struct fluid_subdomain_t {
  std::wstring name;
  std::string uuid;
};
struct solid_material_t {
  std::wstring name;
  std::string uuid;
};

class feature_visitor;

/// Base of all features; made with make_shared of its concrete class, whose owner destroys it.
struct feature_t {
  feature_type type = static_cast<feature_type>(34);
  feature_kind kind = static_cast<feature_kind>(9);
  virtual void accept(feature_visitor& visitor) = 0;
  // Virtual: a feature may be owned, and destroyed, through a pointer to this base.
  virtual ~feature_t() = default;
};

struct string_feature;
struct int_feature;
struct double_feature;
struct bool_feature;
struct face_info_feature;
struct face_info_list_feature;
struct fluid_subdomain_feature;
struct solid_material_feature;
struct string_list_feature;

class feature_visitor {
 public:
  virtual void visit(string_list_feature& f) = 0;
  virtual void visit(solid_material_feature& f) = 0;
  virtual void visit(fluid_subdomain_feature& f) = 0;
  virtual void visit(face_info_list_feature& f) = 0;
  virtual void visit(face_info_feature& f) = 0;
  virtual void visit(bool_feature& f) = 0;
  virtual void visit(double_feature& f) = 0;
  virtual void visit(int_feature& f) = 0;
  virtual void visit(string_feature& f) = 0;

 protected:
  ~feature_visitor() = default;
};

class empty_feature_visitor : public feature_visitor {
 public:
  void visit(string_list_feature&) override {}
  void visit(solid_material_feature&) override {}
  void visit(fluid_subdomain_feature&) override {}
  void visit(face_info_list_feature&) override {}
  void visit(face_info_feature&) override {}
  void visit(bool_feature&) override {}
  void visit(double_feature&) override {}
  void visit(int_feature&) override {}
  void visit(string_feature&) override {}
};

struct string_feature : feature_t {
  std::wstring value;
  void accept(feature_visitor& v) override { v.visit(*this); }
};
struct int_feature : feature_t {
  std::int32_t value = 0;
  void accept(feature_visitor& v) override { v.visit(*this); }
};
struct double_feature : feature_t {
  double value = std::numeric_limits<double>::quiet_NaN();
  void accept(feature_visitor& v) override { v.visit(*this); }
};
struct bool_feature : feature_t {
  bool value = false;
  void accept(feature_visitor& v) override { v.visit(*this); }
};
struct face_info_feature : feature_t {
  face_info_t value;
  void accept(feature_visitor& v) override { v.visit(*this); }
};
struct face_info_list_feature : feature_t {
  std::vector<face_info_t> value;
  void accept(feature_visitor& v) override { v.visit(*this); }
};
struct fluid_subdomain_feature : feature_t {
  fluid_subdomain_t value;
  void accept(feature_visitor& v) override { v.visit(*this); }
};
struct solid_material_feature : feature_t {
  solid_material_t value;
  void accept(feature_visitor& v) override { v.visit(*this); }
};
struct string_list_feature : feature_t {
  std::vector<std::string> value;
  void accept(feature_visitor& v) override { v.visit(*this); }
};

/// The feature as T, or null for null or another class.
template <class T>
T* downcast(feature_t* feature) {
  struct catcher : empty_feature_visitor {
    T* found = nullptr;
    void visit(T& f) override { found = &f; }
  } c;
  if (feature) feature->accept(c);
  return c.found;
}
template <class T>
T* downcast(const std::shared_ptr<feature_t>& feature) {
  return downcast<T>(feature.get());
}

using feature_list = std::vector<std::shared_ptr<feature_t>>;

struct component_t {
  std::uint32_t id = 0;
  element_type type = static_cast<element_type>(13);
  std::wstring name;
  double location_x = 0;
  double location_y = 0;
  std::uint32_t rotation = 0;
  bool flip = false;
  feature_list features;
};

struct face_set_t {
  std::vector<cad_abstraction::cad_to_ode::face> end_faces;
  std::vector<cad_abstraction::cad_to_ode::face> start_faces;
  std::vector<cad_abstraction::cad_to_ode::face> heat_transfer_faces;
};

struct elements_options {
  double default_roughness = 0;
  bool has_thermal_connection = false;
  bool use_cad_faces = false;
  std::vector<face_set_t> face_sets;
};

using point_t = std::array<double, 3>;

struct face_match_t {
  cad_abstraction::cad_to_ode::face face;
  point_t point{0, 0, 0};
  double distance = 0;
};

/// The components of every line, keyed by the line's index from 0.
std::map<int, std::vector<component_t>> collect_components(const cad_abstraction::yk::Entities& entities,
                                                            const elements_options& options);

/// "%.17g" with "." as decimal separator; "nan"/"inf" with their sign; never throws.
std::string double_to_string(double value);
/// The whole text as a double ("," read as "."); 0 when it is not a number.
double string_to_double(const std::string& text);
/// The text and a line end, flushed.
void write_line(std::ostream& out, const std::string& text);

void log_face_match_header();
void log_face_match_row(const face_match_t& match, const std::string& label);
/// The row's text (without the log).
std::string face_match_row(const face_match_t& match, const std::string& label);

}  // namespace one_dim_elements
