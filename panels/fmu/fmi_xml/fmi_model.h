// The object tree of an FMI 2.0 model description: one plain record per element the program
// keeps, fields named after the element's attributes and children; texts are UTF-8. Records are
// stored flat: a
// repeated child is a vector of records in document order, a single child an optional record
// (empty when absent), an absent attribute its field's default. Only the root lives in a shared
// pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fmi_xml {

enum class TypeKind_t : std::int32_t { Real = 0, Integer = 1, Boolean = 2, String = 3, Enumeration = 4 };
enum Causality_t : std::int32_t {
  parameter = 0, calculatedParameter = 1, input = 2, output = 3, local = 4, independent = 5
};
enum Variability_t : std::int32_t { constant = 0, fixed = 1, tunable = 2, discrete = 3, continuous = 4 };
enum Initial_t : std::int32_t { initial_not_given = -1, exact = 0, approx = 1, calculated = 2 };
enum VariableNamingConvention_t : std::int32_t { flat = 0, structured = 1 };
enum DependenciesKind_t : std::int32_t {
  dk_dependent = 0, dk_constant = 1, dk_fixed = 2, dk_tunable = 3, dk_discrete = 4
};

template <class T>
using ptr = std::optional<T>;

/// An optional record kept on the heap, with the same use as ptr (emplace, test, ->, *): a
/// variable uses one of its five type blocks, mostly the Real one, which stays in place; each
/// of the others costs a pointer in the variable rather than its whole size, which halves the
/// memory of a large description. Annotations, which few variables have, are kept the same way.
/// Copies copy the record.
template <class T>
class box {
 public:
  box() = default;
  box(const box& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  box(box&&) noexcept = default;
  box& operator=(const box& other) {
    if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
    return *this;
  }
  box& operator=(box&&) noexcept = default;
  ~box() = default;

  template <class... A>
  T& emplace(A&&... args) {
    p_ = std::make_unique<T>(std::forward<A>(args)...);
    return *p_;
  }
  void reset() { p_.reset(); }
  bool has_value() const { return p_ != nullptr; }
  explicit operator bool() const { return p_ != nullptr; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T& value() {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }
  const T& value() const {
    if (!p_) throw std::bad_optional_access();
    return *p_;
  }

 private:
  std::unique_ptr<T> p_;
};
template <class T>
using list = std::vector<T>;

struct File_t { std::string name; };
struct SourceFiles_t { list<File_t> File; };

struct ModelExchange_t {
  ptr<SourceFiles_t> SourceFiles;
  std::string modelIdentifier;
  bool needsExecutionTool = false, completedIntegratorStepNotNeeded = false,
       canBeInstantiatedOnlyOncePerProcess = false, canNotUseMemoryManagementFunctions = false,
       canGetAndSetFMUstate = false, canSerializeFMUstate = false, providesDirectionalDerivative = false;
};

struct CoSimulation_t {
  ptr<SourceFiles_t> SourceFiles;
  std::string modelIdentifier;
  bool needsExecutionTool = false, canHandleVariableCommunicationStepSize = false, canInterpolateInputs = false;
  std::uint32_t maxOutputDerivativeOrder = 0;
  bool canRunAsynchronuously = false, canBeInstantiatedOnlyOncePerProcess = false,
       canNotUseMemoryManagementFunctions = false, canGetAndSetFMUstate = false, canSerializeFMUstate = false,
       providesDirectionalDerivative = false;
};

struct fmi2UnitBaseUnit_t {
  std::int32_t kg = 0, m = 0, s = 0, A = 0, K = 0, mol = 0, cd = 0, rad = 0;
  double factor = 1.0, offset = 0;
};
struct fmi2UnitDisplayUnit_t {
  std::string name;
  double factor = 1.0, offset = 0;
};
struct Unit_t {
  ptr<fmi2UnitBaseUnit_t> BaseUnit;
  list<fmi2UnitDisplayUnit_t> DisplayUnit;
  std::string name;
};
struct UnitDefinitions_t { list<Unit_t> Unit; };

struct fmi2SimpleTypeReal_t {
  std::string quantity, unit, displayUnit;
  bool relativeQuantity = false;
  double min = 0, max = 0, nominal = 0;
  bool unbounded = false;
};
struct fmi2SimpleTypeInteger_t {
  std::string quantity;
  std::int32_t min = 0, max = 0;
};
struct fmi2SimpleTypeBoolean_t { std::string any; };
struct fmi2SimpleTypeString_t { std::string any; };
struct Item_t {
  std::string name;
  std::int32_t value = 0;
  std::string description;
};
struct fmi2SimpleTypeEnumeration_t {
  list<Item_t> Item;
  std::string quantity;
};
struct SimpleType_t {
  TypeKind_t kind = TypeKind_t::Real;
  ptr<fmi2SimpleTypeReal_t> Real;
  ptr<fmi2SimpleTypeInteger_t> Integer;
  ptr<fmi2SimpleTypeBoolean_t> Boolean;
  ptr<fmi2SimpleTypeString_t> String;
  ptr<fmi2SimpleTypeEnumeration_t> Enumeration;
  std::string name, description;
};
struct TypeDefinitions_t { list<SimpleType_t> SimpleType; };

struct Category_t { std::string name, description; };
struct LogCategories_t { list<Category_t> Category; };

struct DefaultExperiment_t { double startTime = 0, stopTime = 0, tolerance = 0, stepSize = 0; };

// The per-variable records are laid out with their small fields together (a large description
// holds one of each per variable) and have a constructor of their own, so that a new element
// of the variable list is built by its member initialisers alone, without first being cleared.
// The fields most read, a variable's name and description and its Real block's unit, come
// first, so that a walk over a long list meets them in fewer cache lines.
struct fmi2ScalarVariableReal_t {
  fmi2ScalarVariableReal_t() {}
  std::string unit, declaredType, quantity, displayUnit;
  double min = 0, max = 0, nominal = 0;
  double start = 0;
  std::uint32_t derivative = 0;
  bool relativeQuantity = false;
  bool unbounded = false;
  bool reinit = false;
};
struct fmi2ScalarVariableInteger_t {
  std::string declaredType, quantity;
  std::int32_t min = 0, max = 0, start = 0;
};
using fmi2ScalarVariableEnumeration_t = fmi2ScalarVariableInteger_t;
struct fmi2ScalarVariableBoolean_t {
  std::string declaredType;
  bool start = false;
};
struct fmi2ScalarVariableString_t { std::string declaredType, start; };
struct fmi2AnnotationTool_t { std::string name, any; };
struct fmi2ScalarVariableAnnotations_t { list<fmi2AnnotationTool_t> Tool; };

struct ScalarVariable_t {
  ScalarVariable_t() {}
  std::string name;
  std::string description;
  ptr<fmi2ScalarVariableReal_t> Real;
  TypeKind_t kind = TypeKind_t::Real;
  std::uint32_t valueReference = 0;
  Causality_t causality = local;
  Variability_t variability = continuous;
  Initial_t initial = initial_not_given;
  bool canHandleMultipleSetPerTimeInstant = false;
  box<fmi2ScalarVariableInteger_t> Integer;
  box<fmi2ScalarVariableBoolean_t> Boolean;
  box<fmi2ScalarVariableString_t> String;
  box<fmi2ScalarVariableEnumeration_t> Enumeration;
  box<fmi2ScalarVariableAnnotations_t> Annotations;
};
struct ModelVariables_t { list<ScalarVariable_t> ScalarVariable; };

struct fmi2VariableDependencyUnknown_t {
  std::uint32_t index = 0;
  std::vector<std::uint32_t> dependencies;
  std::vector<DependenciesKind_t> dependenciesKind;
};
using Unknown_t = fmi2VariableDependencyUnknown_t;
struct Outputs_t { list<fmi2VariableDependencyUnknown_t> Unknown; };
struct Derivatives_t { list<fmi2VariableDependencyUnknown_t> Unknown; };
struct InitialUnknowns_t { list<Unknown_t> Unknown; };
struct ModelStructure_t {
  ptr<Outputs_t> Outputs;
  ptr<Derivatives_t> Derivatives;
  ptr<InitialUnknowns_t> InitialUnknowns;
};

struct fmiModelDescription_t {
  ptr<UnitDefinitions_t> UnitDefinitions;
  ptr<TypeDefinitions_t> TypeDefinitions;
  ptr<LogCategories_t> LogCategories;
  ptr<DefaultExperiment_t> DefaultExperiment;
  ptr<ModelVariables_t> ModelVariables;
  ptr<ModelStructure_t> ModelStructure;
  ptr<ModelExchange_t> ModelExchange;
  ptr<CoSimulation_t> CoSimulation;
  std::string fmiVersion = "2.0";
  std::string modelName, guid, description, author, version, copyright, license, generationTool,
      generationDateAndTime;
  VariableNamingConvention_t variableNamingConvention = flat;
  std::uint32_t numberOfEventIndicators = 0;
  /// Not part of the schema: the project folder a slave description names.
  std::string modelPath;
};

// Texts of the enumerations and booleans: a value outside its enumeration gives an empty text.
std::wstring to_text(TypeKind_t v);
std::wstring to_text(Causality_t v);
std::wstring to_text(Variability_t v);
std::wstring to_text(Initial_t v);
std::wstring to_text(VariableNamingConvention_t v);
std::wstring to_text(DependenciesKind_t v);
std::wstring to_text(bool v);
// Whole-text, case-sensitive matches; no match leaves the target as it was. A bool is always
// written: true only for "true".
void from_text(const std::wstring& text, Causality_t& v);
void from_text(const std::wstring& text, Variability_t& v);
void from_text(const std::wstring& text, Initial_t& v);
void from_text(const std::wstring& text, VariableNamingConvention_t& v);
void from_text(const std::wstring& text, DependenciesKind_t& v);
void from_text(const std::wstring& text, bool& v);
/// The same names as ASCII texts, without a wide copy (the empty text for a value out of range).
const char* name_of(TypeKind_t v);
const char* name_of(Causality_t v);
const char* name_of(Variability_t v);
const char* name_of(Initial_t v);
const char* name_of(VariableNamingConvention_t v);
const char* name_of(DependenciesKind_t v);
void from_name(std::string_view text, Causality_t& v);
void from_name(std::string_view text, Variability_t& v);
void from_name(std::string_view text, Initial_t& v);
void from_name(std::string_view text, VariableNamingConvention_t& v);
void from_name(std::string_view text, DependenciesKind_t& v);
/// The same for a terminated text (the parser's own), compared in place without its length.
void from_name(const char* text, Causality_t& v);
void from_name(const char* text, Variability_t& v);
void from_name(const char* text, Initial_t& v);
void from_name(const char* text, VariableNamingConvention_t& v);
void from_name(const char* text, DependenciesKind_t& v);

// Number texts, independent of the process locale. Integers: leading blanks, an optional sign,
// digits up to the first other character (none: 0). Signed fields clamp to the 32-bit range;
// unsigned fields take 0..4294967295 and a negative value's 32-bit pattern. Doubles: the longest
// prefix that forms a number (none: 0); written in the shortest form that reads back exactly.
std::int32_t parse_int(const std::wstring& text);
std::int32_t parse_int(const char* text);
std::uint32_t parse_unsigned(const char* text);
double parse_double(const char* text);
std::uint32_t parse_unsigned(const std::wstring& text);
double parse_double(const std::wstring& text);
std::wstring format_int(std::int32_t v);
std::wstring format_unsigned(std::uint32_t v);
std::wstring format_double(double v);
/// The same for narrow texts (constants stored by the link model).
bool parse_double_prefix(std::string_view text, double& value, std::size_t* used = nullptr);
std::string format_double_narrow(double v);

}  // namespace fmi_xml
