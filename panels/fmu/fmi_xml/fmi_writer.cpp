// The model description writer: children in the schema's order, then the attributes; values
// equal to their defaults are left out. A list element without entries is left out too (the
// schema wants at least one), and the non-standard "any" texts are not written.
#include <charconv>
#include <string>
#include <vector>

#include "panels/fmu/fmi_xml/fmi_io.h"

namespace fmi_xml {
namespace {

struct Out {
  mutable pugi::xml_node node;
  void text(const char* name, const std::string& v, bool required = false) const {
    if (required || !v.empty()) node.append_attribute(name).set_value(v.c_str());
  }
  void flag(const char* name, bool v) const {
    if (v) node.append_attribute(name).set_value("true");
  }
  template <class I>
  void whole(const char* name, I v) const {
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, v);
    *r.ptr = '\0';
    node.append_attribute(name).set_value(buffer);
  }
  void integer(const char* name, std::int32_t v, bool required = false) const {
    if (required || v != 0) whole(name, v);
  }
  void unsigned_(const char* name, std::uint32_t v, bool required = false) const {
    if (required || v != 0) whole(name, v);
  }
  void number(const char* name, double v, double absent = 0, bool required = false) const {
    if (required || v != absent || v != v) node.append_attribute(name).set_value(format_double_narrow(v).c_str());
  }
  template <class E>
  void enumeration(const char* name, E v) const {
    node.append_attribute(name).set_value(name_of(v));
  }
};

template <class T>
void WriteChild(pugi::xml_node parent, const char* name, const std::optional<T>& child);
template <class T>
void WriteRecord(pugi::xml_node parent, const char* name, const T& child);
template <class T>
void WriteAll(pugi::xml_node parent, const char* name, const std::vector<T>& children) {
  for (const auto& c : children) WriteRecord(parent, name, c);
}
// A list element is written only with entries.
template <class T, class Member>
void WriteList(pugi::xml_node parent, const char* name, const std::optional<T>& holder, Member T::*member,
               const char* childName) {
  if (holder && !((*holder).*member).empty()) WriteAll(parent.append_child(name), childName, (*holder).*member);
}

void Write(const File_t& o, pugi::xml_node n) { Out{n}.text("name", o.name, true); }

void Write(const ModelExchange_t& o, pugi::xml_node n) {
  WriteList(n, "SourceFiles", o.SourceFiles, &SourceFiles_t::File, "File");
  const Out a{n};
  a.text("modelIdentifier", o.modelIdentifier, true);
  a.flag("needsExecutionTool", o.needsExecutionTool);
  a.flag("completedIntegratorStepNotNeeded", o.completedIntegratorStepNotNeeded);
  a.flag("canBeInstantiatedOnlyOncePerProcess", o.canBeInstantiatedOnlyOncePerProcess);
  a.flag("canNotUseMemoryManagementFunctions", o.canNotUseMemoryManagementFunctions);
  a.flag("canGetAndSetFMUstate", o.canGetAndSetFMUstate);
  a.flag("canSerializeFMUstate", o.canSerializeFMUstate);
  a.flag("providesDirectionalDerivative", o.providesDirectionalDerivative);
}

void Write(const CoSimulation_t& o, pugi::xml_node n) {
  WriteList(n, "SourceFiles", o.SourceFiles, &SourceFiles_t::File, "File");
  const Out a{n};
  a.text("modelIdentifier", o.modelIdentifier, true);
  a.flag("needsExecutionTool", o.needsExecutionTool);
  a.flag("canHandleVariableCommunicationStepSize", o.canHandleVariableCommunicationStepSize);
  a.flag("canInterpolateInputs", o.canInterpolateInputs);
  a.unsigned_("maxOutputDerivativeOrder", o.maxOutputDerivativeOrder);
  a.flag("canRunAsynchronuously", o.canRunAsynchronuously);
  a.flag("canBeInstantiatedOnlyOncePerProcess", o.canBeInstantiatedOnlyOncePerProcess);
  a.flag("canNotUseMemoryManagementFunctions", o.canNotUseMemoryManagementFunctions);
  a.flag("canGetAndSetFMUstate", o.canGetAndSetFMUstate);
  a.flag("canSerializeFMUstate", o.canSerializeFMUstate);
  a.flag("providesDirectionalDerivative", o.providesDirectionalDerivative);
}

void Write(const fmi2UnitBaseUnit_t& o, pugi::xml_node n) {
  const Out a{n};
  a.integer("kg", o.kg);
  a.integer("m", o.m);
  a.integer("s", o.s);
  a.integer("A", o.A);
  a.integer("K", o.K);
  a.integer("mol", o.mol);
  a.integer("cd", o.cd);
  a.integer("rad", o.rad);
  a.number("factor", o.factor, 1.0);
  a.number("offset", o.offset);
}
void Write(const fmi2UnitDisplayUnit_t& o, pugi::xml_node n) {
  const Out a{n};
  a.text("name", o.name, true);
  a.number("factor", o.factor, 1.0);
  a.number("offset", o.offset);
}
void Write(const Unit_t& o, pugi::xml_node n) {
  WriteChild(n, "BaseUnit", o.BaseUnit);
  WriteAll(n, "DisplayUnit", o.DisplayUnit);
  Out{n}.text("name", o.name, true);
}

void Write(const fmi2SimpleTypeReal_t& o, pugi::xml_node n) {
  const Out a{n};
  a.text("quantity", o.quantity);
  a.text("unit", o.unit);
  a.text("displayUnit", o.displayUnit);
  a.flag("relativeQuantity", o.relativeQuantity);
  a.number("min", o.min);
  a.number("max", o.max);
  a.number("nominal", o.nominal);
  a.flag("unbounded", o.unbounded);
}
void Write(const fmi2SimpleTypeInteger_t& o, pugi::xml_node n) {
  const Out a{n};
  a.text("quantity", o.quantity);
  a.integer("min", o.min);
  a.integer("max", o.max);
}
void Write(const fmi2SimpleTypeBoolean_t&, pugi::xml_node) {}
void Write(const fmi2SimpleTypeString_t&, pugi::xml_node) {}
void Write(const Item_t& o, pugi::xml_node n) {
  const Out a{n};
  a.text("name", o.name, true);
  a.integer("value", o.value, true);
  a.text("description", o.description);
}
void Write(const fmi2SimpleTypeEnumeration_t& o, pugi::xml_node n) {
  WriteAll(n, "Item", o.Item);
  Out{n}.text("quantity", o.quantity);
}

template <class Holder>
void WriteTypeElement(const Holder& o, pugi::xml_node n) {
  switch (o.kind) {
    case TypeKind_t::Real: WriteChild(n, "Real", o.Real); break;
    case TypeKind_t::Integer: WriteChild(n, "Integer", o.Integer); break;
    case TypeKind_t::Boolean: WriteChild(n, "Boolean", o.Boolean); break;
    case TypeKind_t::String: WriteChild(n, "String", o.String); break;
    case TypeKind_t::Enumeration: WriteChild(n, "Enumeration", o.Enumeration); break;
  }
}

void Write(const SimpleType_t& o, pugi::xml_node n) {
  WriteTypeElement(o, n);
  const Out a{n};
  a.text("name", o.name, true);
  a.text("description", o.description);
}
void Write(const Category_t& o, pugi::xml_node n) {
  const Out a{n};
  a.text("name", o.name, true);
  a.text("description", o.description);
}
void Write(const DefaultExperiment_t& o, pugi::xml_node n) {
  const Out a{n};
  a.number("startTime", o.startTime);
  a.number("stopTime", o.stopTime);
  a.number("tolerance", o.tolerance);
  a.number("stepSize", o.stepSize);
}

// The start of a Real variable: always when its initial value is exact or approximate; never
// for a calculated one; otherwise when not 0.
void WriteRealVariable(const fmi2ScalarVariableReal_t& o, pugi::xml_node n, Initial_t initial) {
  const Out a{n};
  a.text("declaredType", o.declaredType);
  a.text("quantity", o.quantity);
  a.text("unit", o.unit);
  a.text("displayUnit", o.displayUnit);
  a.flag("relativeQuantity", o.relativeQuantity);
  // 0 and 0 is no range at all.
  const bool limits = o.min != 0 || o.max != 0;
  a.number("min", o.min, 0, limits);
  a.number("max", o.max, 0, limits);
  a.number("nominal", o.nominal);
  a.flag("unbounded", o.unbounded);
  if (initial == exact || initial == approx)
    a.number("start", o.start, 0, true);
  else if (initial != calculated)
    a.number("start", o.start);
  a.unsigned_("derivative", o.derivative);
  a.flag("reinit", o.reinit);
}
void Write(const fmi2ScalarVariableReal_t& o, pugi::xml_node n) { WriteRealVariable(o, n, initial_not_given); }
void Write(const fmi2ScalarVariableInteger_t& o, pugi::xml_node n) {
  const Out a{n};
  a.text("declaredType", o.declaredType);
  a.text("quantity", o.quantity);
  a.integer("min", o.min);
  a.integer("max", o.max);
  a.integer("start", o.start);
}
void Write(const fmi2ScalarVariableBoolean_t& o, pugi::xml_node n) {
  const Out a{n};
  a.text("declaredType", o.declaredType);
  a.flag("start", o.start);
}
void Write(const fmi2ScalarVariableString_t& o, pugi::xml_node n) {
  const Out a{n};
  a.text("declaredType", o.declaredType);
  a.text("start", o.start);
}
void Write(const fmi2AnnotationTool_t& o, pugi::xml_node n) { Out{n}.text("name", o.name, true); }

void Write(const ScalarVariable_t& o, pugi::xml_node n) {
  if (o.kind == TypeKind_t::Real) {
    if (o.Real) WriteRealVariable(*o.Real, n.append_child("Real"), o.initial);
  } else if (o.kind == TypeKind_t::Enumeration) {
    // The declared type of an enumeration variable is required.
    if (o.Enumeration) {
      pugi::xml_node e = n.append_child("Enumeration");
      Out{e}.text("declaredType", o.Enumeration->declaredType, true);
      Out{e}.text("quantity", o.Enumeration->quantity);
      Out{e}.integer("min", o.Enumeration->min);
      Out{e}.integer("max", o.Enumeration->max);
      Out{e}.integer("start", o.Enumeration->start);
    }
  } else {
    WriteTypeElement(o, n);
  }
  WriteList(n, "Annotations", o.Annotations, &fmi2ScalarVariableAnnotations_t::Tool, "Tool");
  const Out a{n};
  a.text("name", o.name, true);
  a.unsigned_("valueReference", o.valueReference, true);
  a.text("description", o.description);
  a.enumeration("causality", o.causality);
  if (o.variability != continuous) a.enumeration("variability", o.variability);
  if (o.initial != initial_not_given) a.enumeration("initial", o.initial);
  a.flag("canHandleMultipleSetPerTimeInstant", o.canHandleMultipleSetPerTimeInstant);
}

std::string JoinNumbers(const std::vector<std::uint32_t>& v) {
  std::string out;
  for (auto x : v) {
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, x);
    if (!out.empty()) out += ' ';
    out.append(buffer, r.ptr);
  }
  return out;
}
std::string JoinKinds(const std::vector<DependenciesKind_t>& v) {
  std::string out;
  for (auto x : v) {
    if (!out.empty()) out += ' ';
    out += name_of(x);
  }
  return out;
}

void Write(const fmi2VariableDependencyUnknown_t& o, pugi::xml_node n) {
  const Out a{n};
  a.unsigned_("index", o.index, true);
  a.text("dependencies", JoinNumbers(o.dependencies));
  a.text("dependenciesKind", JoinKinds(o.dependenciesKind));
}
void Write(const ModelStructure_t& o, pugi::xml_node n) {
  WriteList(n, "Outputs", o.Outputs, &Outputs_t::Unknown, "Unknown");
  WriteList(n, "Derivatives", o.Derivatives, &Derivatives_t::Unknown, "Unknown");
  WriteList(n, "InitialUnknowns", o.InitialUnknowns, &InitialUnknowns_t::Unknown, "Unknown");
}
void Write(const ModelVariables_t& o, pugi::xml_node n) { WriteAll(n, "ScalarVariable", o.ScalarVariable); }

template <class T>
void WriteRecord(pugi::xml_node parent, const char* name, const T& child) {
  pugi::xml_node node = parent.append_child(name);
  if (node) Write(child, node);
}

template <class T>
void WriteChild(pugi::xml_node parent, const char* name, const std::optional<T>& child) {
  if (child) WriteRecord(parent, name, *child);
}

}  // namespace

void xml_string_writer::write(const void* data, size_t size) {
  result.append(static_cast<const char*>(data), size);
}

void write(const std::shared_ptr<fmiModelDescription_t>& model, pugi::xml_node n) {
  if (!n || !model) return;
  const fmiModelDescription_t& o = *model;
  WriteChild(n, "ModelExchange", o.ModelExchange);
  WriteChild(n, "CoSimulation", o.CoSimulation);
  WriteList(n, "UnitDefinitions", o.UnitDefinitions, &UnitDefinitions_t::Unit, "Unit");
  WriteList(n, "TypeDefinitions", o.TypeDefinitions, &TypeDefinitions_t::SimpleType, "SimpleType");
  WriteList(n, "LogCategories", o.LogCategories, &LogCategories_t::Category, "Category");
  WriteChild(n, "DefaultExperiment", o.DefaultExperiment);
  WriteChild(n, "ModelVariables", o.ModelVariables);
  WriteChild(n, "ModelStructure", o.ModelStructure);
  const Out a{n};
  a.text("fmiVersion", o.fmiVersion, true);
  a.text("modelName", o.modelName, true);
  a.text("guid", o.guid, true);
  a.text("description", o.description);
  a.text("author", o.author);
  a.text("version", o.version);
  a.text("copyright", o.copyright);
  a.text("license", o.license);
  a.text("generationTool", o.generationTool);
  a.text("generationDateAndTime", o.generationDateAndTime);
  if (o.variableNamingConvention != flat) a.enumeration("variableNamingConvention", o.variableNamingConvention);
  a.unsigned_("numberOfEventIndicators", o.numberOfEventIndicators);
}

std::string model_description_text(const std::shared_ptr<fmiModelDescription_t>& model) {
  pugi::xml_document doc;
  write(model, doc.append_child("fmiModelDescription"));
  // The saver's pieces are kept apart and joined once at the end: growing one string through a
  // megabyte-sized document copies it again at every doubling.
  struct PieceWriter : pugi::xml_writer {
    std::vector<std::string> pieces;
    std::size_t total = 0;
    void write(const void* data, size_t size) override {
      pieces.emplace_back(static_cast<const char*>(data), size);
      total += size;
    }
  } out;
  doc.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
  std::string text;
  text.reserve(out.total);
  for (const auto& piece : out.pieces) text += piece;
  return text;
}

}  // namespace fmi_xml
