// The model description reader: element by element, attributes by exact name.
#include "panels/fmu/fmi_xml/fmi_io.h"

#include <memory>
#include <utility>

namespace fmi_xml {
namespace {

// The text is the literal: compared character by character up to the literal's terminator, so
// the test ends at the first difference (the text's own terminator included) and reads nothing
// past it; no length of either is taken first. The comparisons are spelt out one per character
// (a chain of tests against constants, with no loop to run), as every element and attribute
// name passes through here.
template <std::size_t N, std::size_t... I>
[[gnu::always_inline]] inline bool IsEach(const char* text, const char (&name)[N], std::index_sequence<I...>) {
  return ((text[I] == name[I]) && ...);
}
template <std::size_t N>
[[gnu::always_inline]] inline bool Is(const char* text, const char (&name)[N]) {
  return IsEach(text, name, std::make_index_sequence<N>());
}

// Whether a node handle holds a node, tested in place: a class built on the handle sees its
// pointer, where the library's own test is a call into it (once per child in the long lists).
class NodeHandle : public pugi::xml_node {
 public:
  explicit NodeHandle(pugi::xml_node n) : pugi::xml_node(n) {}
  bool present() const { return _root != nullptr; }
};
bool Present(pugi::xml_node n) { return NodeHandle(n).present(); }

// The place of a type element's name in the fixed order Real, Integer, Boolean, String,
// Enumeration; 5 for any other name.
int TypeIndex(const char* name) {
  switch (name[0]) {
    case 'R': return Is(name, "Real") ? 0 : 5;
    case 'I': return Is(name, "Integer") ? 1 : 5;
    case 'B': return Is(name, "Boolean") ? 2 : 5;
    case 'S': return Is(name, "String") ? 3 : 5;
    case 'E': return Is(name, "Enumeration") ? 4 : 5;
    default: return 5;
  }
}

// The attributes of one element, gathered once. Names are looked up by literals; a look-up
// stops at the first differing character of each name, which keeps the many absent optional
// attributes cheap.
class Attrs {
 public:
  explicit Attrs(pugi::xml_node n) : node(n) {
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      if (count_ == kMax) {
        overflow_ = true;
        break;
      }
      list_[count_++] = {a.name(), a.internal_object()};
    }
  }
  pugi::xml_node node;

  template <std::size_t N>
  pugi::xml_attribute find(const char (&name)[N]) const {
    if (overflow_) return node.attribute(name);
    for (std::size_t i = 0; i < count_; ++i) {
      const Entry& e = list_[i];
      if (Is(e.name, name)) return pugi::xml_attribute(e.attr);
    }
    return {};
  }
  // An absent attribute reads as the empty text.
  template <std::size_t N>
  std::string text(const char (&name)[N]) const {
    return find(name).value();
  }
  template <std::size_t N>
  bool has(const char (&name)[N]) const {
    return !find(name).empty();
  }
  // The parser's text is UTF-8 already, whatever the document's encoding.
  template <std::size_t N>
  void get(const char (&name)[N], std::string& v) const {
    const pugi::xml_attribute a = find(name);
    if (a)
      v.assign(a.value());
    else
      v.clear();
  }
  // Numbers and booleans are read from the parser's own text.
  template <std::size_t N>
  void get(const char (&name)[N], bool& v) const {
    const char* t = find(name).value();
    v = Is(t, "true");
  }
  template <std::size_t N>
  void get(const char (&name)[N], std::int32_t& v) const {
    v = parse_int(find(name).value());
  }
  template <std::size_t N>
  void get(const char (&name)[N], std::uint32_t& v) const {
    v = parse_unsigned(find(name).value());
  }
  template <std::size_t N>
  void get(const char (&name)[N], double& v, double absent = 0) const {
    const pugi::xml_attribute a = find(name);
    v = a ? parse_double(a.value()) : absent;
  }
  template <class E, std::size_t N>
  void get_enum(const char (&name)[N], E& v) const {
    const pugi::xml_attribute a = find(name);
    if (a) from_name(a.value(), v);
  }

 private:
  // Plain pointers: the table is left unset beyond count_, so an element with few attributes
  // costs no construction of the unused slots.
  struct Entry {
    const char* name;
    pugi::xml_attribute_struct* attr;
  };
  static constexpr std::size_t kMax = 24;
  Entry list_[kMax];
  std::size_t count_ = 0;
  bool overflow_ = false;
};

template <class T>
void ReadChild(pugi::xml_node parent, const char* name, std::optional<T>& target);
template <class T>
void ReadInto(pugi::xml_node child, std::optional<T>& target);
template <class T>
void ReadInto(pugi::xml_node child, box<T>& target);
template <class T, std::size_t N>
void ReadAll(pugi::xml_node parent, const char (&name)[N], std::vector<T>& target);

void Read(File_t& o, pugi::xml_node n) { Attrs(n).get("name", o.name); }
void Read(SourceFiles_t& o, pugi::xml_node n) { ReadAll(n, "File", o.File); }

void Read(ModelExchange_t& o, pugi::xml_node n) {
  ReadChild(n, "SourceFiles", o.SourceFiles);
  const Attrs a(n);
  a.get("modelIdentifier", o.modelIdentifier);
  a.get("needsExecutionTool", o.needsExecutionTool);
  a.get("completedIntegratorStepNotNeeded", o.completedIntegratorStepNotNeeded);
  a.get("canBeInstantiatedOnlyOncePerProcess", o.canBeInstantiatedOnlyOncePerProcess);
  a.get("canNotUseMemoryManagementFunctions", o.canNotUseMemoryManagementFunctions);
  a.get("canGetAndSetFMUstate", o.canGetAndSetFMUstate);
  a.get("canSerializeFMUstate", o.canSerializeFMUstate);
  a.get("providesDirectionalDerivative", o.providesDirectionalDerivative);
}

void Read(CoSimulation_t& o, pugi::xml_node n) {
  ReadChild(n, "SourceFiles", o.SourceFiles);
  const Attrs a(n);
  a.get("modelIdentifier", o.modelIdentifier);
  a.get("needsExecutionTool", o.needsExecutionTool);
  a.get("canHandleVariableCommunicationStepSize", o.canHandleVariableCommunicationStepSize);
  a.get("canInterpolateInputs", o.canInterpolateInputs);
  a.get("maxOutputDerivativeOrder", o.maxOutputDerivativeOrder);
  a.get("canRunAsynchronuously", o.canRunAsynchronuously);
  a.get("canBeInstantiatedOnlyOncePerProcess", o.canBeInstantiatedOnlyOncePerProcess);
  a.get("canNotUseMemoryManagementFunctions", o.canNotUseMemoryManagementFunctions);
  a.get("canGetAndSetFMUstate", o.canGetAndSetFMUstate);
  a.get("canSerializeFMUstate", o.canSerializeFMUstate);
  a.get("providesDirectionalDerivative", o.providesDirectionalDerivative);
}

void Read(fmi2UnitBaseUnit_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("kg", o.kg);
  a.get("m", o.m);
  a.get("s", o.s);
  a.get("A", o.A);
  a.get("K", o.K);
  a.get("mol", o.mol);
  a.get("cd", o.cd);
  a.get("rad", o.rad);
  a.get("factor", o.factor, 1.0);
  a.get("offset", o.offset);
}
void Read(fmi2UnitDisplayUnit_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("name", o.name);
  a.get("factor", o.factor, 1.0);
  a.get("offset", o.offset);
}
void Read(Unit_t& o, pugi::xml_node n) {
  ReadChild(n, "BaseUnit", o.BaseUnit);
  ReadAll(n, "DisplayUnit", o.DisplayUnit);
  Attrs(n).get("name", o.name);
}
void Read(UnitDefinitions_t& o, pugi::xml_node n) { ReadAll(n, "Unit", o.Unit); }

void Read(fmi2SimpleTypeReal_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("quantity", o.quantity);
  a.get("unit", o.unit);
  a.get("displayUnit", o.displayUnit);
  a.get("relativeQuantity", o.relativeQuantity);
  a.get("min", o.min);
  a.get("max", o.max);
  a.get("nominal", o.nominal);
  a.get("unbounded", o.unbounded);
}
void Read(fmi2SimpleTypeInteger_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("quantity", o.quantity);
  a.get("min", o.min);
  a.get("max", o.max);
}
void Read(fmi2SimpleTypeBoolean_t& o, pugi::xml_node n) { Attrs(n).get("any", o.any); }
void Read(fmi2SimpleTypeString_t& o, pugi::xml_node n) { Attrs(n).get("any", o.any); }
void Read(Item_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("name", o.name);
  a.get("value", o.value);
  a.get("description", o.description);
}
void Read(fmi2SimpleTypeEnumeration_t& o, pugi::xml_node n) {
  ReadAll(n, "Item", o.Item);
  Attrs(n).get("quantity", o.quantity);
}

// The type element found at place `best` of the fixed order (5: none) read into its block.
template <class Holder>
void ReadChosenType(Holder& o, int best, pugi::xml_node chosen) {
  if (best >= 5) return;
  o.kind = static_cast<TypeKind_t>(best);
  switch (best) {
    case 0: ReadInto(chosen, o.Real); break;
    case 1: ReadInto(chosen, o.Integer); break;
    case 2: ReadInto(chosen, o.Boolean); break;
    case 3: ReadInto(chosen, o.String); break;
    default: ReadInto(chosen, o.Enumeration); break;
  }
}

// The first type name, in the fixed order, that has a child element wins.
template <class Holder>
void ReadTypeElement(Holder& o, pugi::xml_node n) {
  // One pass over the children: the first name of the fixed order that occurs wins.
  int best = 5;
  pugi::xml_node chosen;
  for (pugi::xml_node child = n.first_child(); Present(child) && best > 0; child = child.next_sibling()) {
    const int i = TypeIndex(child.name());
    if (i < best && child.type() == pugi::node_element) {
      best = i;
      chosen = child;
    }
  }
  ReadChosenType(o, best, chosen);
}

void Read(SimpleType_t& o, pugi::xml_node n) {
  ReadTypeElement(o, n);
  const Attrs a(n);
  a.get("name", o.name);
  a.get("description", o.description);
}
void Read(TypeDefinitions_t& o, pugi::xml_node n) { ReadAll(n, "SimpleType", o.SimpleType); }
void Read(Category_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("name", o.name);
  a.get("description", o.description);
}
void Read(LogCategories_t& o, pugi::xml_node n) { ReadAll(n, "Category", o.Category); }
void Read(DefaultExperiment_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("startTime", o.startTime);
  a.get("stopTime", o.stopTime);
  a.get("tolerance", o.tolerance);
  a.get("stepSize", o.stepSize);
}

// The records read most often (a variable and its Real block, once per variable) take their
// attributes in one pass, each name matched once, instead of a look-up per field. The record is
// fresh, so an absent attribute leaves its default; of a repeated attribute the first counts,
// as a look-up by name would find it.
class AttributePass {
 public:
  explicit AttributePass(pugi::xml_node n) : attr_(n.first_attribute()) {}
  bool next() {
    if (started_) attr_ = attr_.next_attribute();
    started_ = true;
    // An absent attribute's name is the empty text, which a parsed one never is: the test of
    // the handle itself is left to that case.
    name_ = attr_.name();
    return name_[0] != '\0' || attr_;
  }
  // The current attribute is the named one, met for the first time (bit: its field's flag).
  template <std::size_t N>
  bool is(const char (&name)[N], unsigned bit) {
    if ((seen_ & bit) || !Is(name_, name)) return false;
    seen_ |= bit;
    return true;
  }
  char first() const { return name_[0]; }
  const char* value() const { return attr_.value(); }

 private:
  pugi::xml_attribute attr_;
  const char* name_ = "";
  unsigned seen_ = 0;
  bool started_ = false;
};

bool IsTrue(const char* t) { return Is(t, "true"); }
// A fresh record's text: the empty field is ended and built anew from the parser's text, which
// costs neither the temporary nor the move of an assignment (one field per name, description
// and unit of every variable). A failed allocation leaves the field empty, as it was.
void Take(std::string& field, const char* text) {
  std::destroy_at(&field);
  try {
    std::construct_at(&field, text);
  } catch (...) {
    std::construct_at(&field);
    throw;
  }
}

void Read(fmi2ScalarVariableReal_t& o, pugi::xml_node n) {
  for (AttributePass a(n); a.next();) {
    switch (a.first()) {
      case 'd':
        if (a.is("declaredType", 1)) Take(o.declaredType, a.value());
        else if (a.is("displayUnit", 2)) Take(o.displayUnit, a.value());
        else if (a.is("derivative", 4)) o.derivative = parse_unsigned(a.value());
        break;
      case 'q':
        if (a.is("quantity", 8)) Take(o.quantity, a.value());
        break;
      case 'u':
        if (a.is("unit", 16)) Take(o.unit, a.value());
        else if (a.is("unbounded", 32)) o.unbounded = IsTrue(a.value());
        break;
      case 'r':
        if (a.is("relativeQuantity", 64)) o.relativeQuantity = IsTrue(a.value());
        else if (a.is("reinit", 128)) o.reinit = IsTrue(a.value());
        break;
      case 'm':
        if (a.is("min", 256)) o.min = parse_double(a.value());
        else if (a.is("max", 512)) o.max = parse_double(a.value());
        break;
      case 'n':
        if (a.is("nominal", 1024)) o.nominal = parse_double(a.value());
        break;
      case 's':
        if (a.is("start", 2048)) o.start = parse_double(a.value());
        break;
      default: break;
    }
  }
}
void Read(fmi2ScalarVariableInteger_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("declaredType", o.declaredType);
  a.get("quantity", o.quantity);
  a.get("min", o.min);
  a.get("max", o.max);
  a.get("start", o.start);
}
void Read(fmi2ScalarVariableBoolean_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("declaredType", o.declaredType);
  a.get("start", o.start);
}
void Read(fmi2ScalarVariableString_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("declaredType", o.declaredType);
  a.get("start", o.start);
}
void Read(fmi2AnnotationTool_t& o, pugi::xml_node n) {
  const Attrs a(n);
  a.get("name", o.name);
  a.get("any", o.any);
}
void Read(fmi2ScalarVariableAnnotations_t& o, pugi::xml_node n) { ReadAll(n, "Tool", o.Tool); }

void Read(ScalarVariable_t& o, pugi::xml_node n) {
  // The element's own attributes first, then its children: the order in which the parser
  // laid out both its nodes and the text, so that the reads run forward through memory.
  for (AttributePass a(n); a.next();) {
    switch (a.first()) {
      case 'n':
        if (a.is("name", 1)) Take(o.name, a.value());
        break;
      case 'v':
        if (a.is("valueReference", 2)) o.valueReference = parse_unsigned(a.value());
        else if (a.is("variability", 4)) from_name(a.value(), o.variability);
        break;
      case 'd':
        if (a.is("description", 8)) Take(o.description, a.value());
        break;
      case 'c':
        if (a.is("causality", 16)) from_name(a.value(), o.causality);
        else if (a.is("canHandleMultipleSetPerTimeInstant", 32)) o.canHandleMultipleSetPerTimeInstant = IsTrue(a.value());
        break;
      case 'i':
        if (a.is("initial", 64)) from_name(a.value(), o.initial);
        break;
      default: break;
    }
  }
  // One pass over the children: the type element (the first name of the fixed order that
  // occurs wins) and the first "Annotations".
  int best = 5;
  // Copies of a handle, with flags of their own: an empty handle would be made by a call.
  pugi::xml_node chosen = n, annotations = n;
  bool annotated = false;
  // The names are looked at before the node kinds: only a node of a wanted name costs the
  // call that tells whether it is an element.
  for (pugi::xml_node child = n.first_child(); Present(child); child = child.next_sibling()) {
    const char* name = child.name();
    if (name[0] == 'A') {
      if (!annotated && Is(name, "Annotations") && child.type() == pugi::node_element) {
        annotations = child;
        annotated = true;
      }
      continue;
    }
    const int i = TypeIndex(name);
    if (i < best && child.type() == pugi::node_element) {
      best = i;
      chosen = child;
    }
  }
  ReadChosenType(o, best, chosen);
  if (annotated) ReadInto(annotations, o.Annotations);
}
void Read(ModelVariables_t& o, pugi::xml_node n) { ReadAll(n, "ScalarVariable", o.ScalarVariable); }

// Calls f with each token of the parser's text, split at spaces.
template <class F>
void ForEachToken(std::string_view text, F f) {
  std::size_t i = 0;
  std::string token;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) {
      token.assign(text.substr(start, i - start));
      f(token);
    }
  }
}

void Read(fmi2VariableDependencyUnknown_t& o, pugi::xml_node n) {
  const char* dependencies = "";
  const char* kinds = "";
  for (AttributePass a(n); a.next();) {
    if (a.is("index", 1)) o.index = parse_unsigned(a.value());
    else if (a.is("dependencies", 2)) dependencies = a.value();
    else if (a.is("dependenciesKind", 4)) kinds = a.value();
  }
  o.dependencies.clear();
  ForEachToken(dependencies, [&](const std::string& t) { o.dependencies.push_back(parse_unsigned(t.c_str())); });
  o.dependenciesKind.clear();
  DependenciesKind_t running = dk_dependent;
  ForEachToken(kinds, [&](const std::string& t) {
    from_name(t, running);
    o.dependenciesKind.push_back(running);
  });
}
void Read(Outputs_t& o, pugi::xml_node n) { ReadAll(n, "Unknown", o.Unknown); }
void Read(Derivatives_t& o, pugi::xml_node n) { ReadAll(n, "Unknown", o.Unknown); }
void Read(InitialUnknowns_t& o, pugi::xml_node n) { ReadAll(n, "Unknown", o.Unknown); }
void Read(ModelStructure_t& o, pugi::xml_node n) {
  ReadChild(n, "Outputs", o.Outputs);
  ReadChild(n, "Derivatives", o.Derivatives);
  ReadChild(n, "InitialUnknowns", o.InitialUnknowns);
}

template <class T>
void ReadInto(pugi::xml_node child, std::optional<T>& target) {
  Read(target.emplace(), child);
}
template <class T>
void ReadInto(pugi::xml_node child, box<T>& target) {
  Read(target.emplace(), child);
}

template <class T>
void ReadChild(pugi::xml_node parent, const char* name, std::optional<T>& target) {
  const pugi::xml_node child = parent.child(name);
  if (child) ReadInto(child, target);
}

// The element children of the name.
template <std::size_t N, class F>
void ForEachNamed(pugi::xml_node parent, const char (&name)[N], F&& f) {
  for (pugi::xml_node child = parent.first_child(); Present(child); child = child.next_sibling()) {
    if (Is(child.name(), name) && child.type() == pugi::node_element) f(child);
  }
}

template <class T, std::size_t N>
void ReadAll(pugi::xml_node parent, const char (&name)[N], std::vector<T>& target) {
  // One walk of the children (each step is a call into the library) keeps the handles of the
  // named elements; the list then has room for all of them before any record is built.
  std::vector<pugi::xml_node> children;
  ForEachNamed(parent, name, [&](pugi::xml_node child) { children.push_back(child); });
  target.reserve(target.size() + children.size());
  for (const pugi::xml_node child : children) Read(target.emplace_back(), child);
}

}  // namespace

void read(const std::shared_ptr<fmiModelDescription_t>& model, pugi::xml_node n) {
  if (!n || !model) return;
  fmiModelDescription_t& o = *model;
  ReadChild(n, "ModelExchange", o.ModelExchange);
  ReadChild(n, "CoSimulation", o.CoSimulation);
  ReadChild(n, "UnitDefinitions", o.UnitDefinitions);
  ReadChild(n, "TypeDefinitions", o.TypeDefinitions);
  ReadChild(n, "LogCategories", o.LogCategories);
  ReadChild(n, "DefaultExperiment", o.DefaultExperiment);
  ReadChild(n, "ModelVariables", o.ModelVariables);
  ReadChild(n, "ModelStructure", o.ModelStructure);
  const Attrs a(n);
  o.fmiVersion = a.has("fmiVersion") ? a.text("fmiVersion") : "2.0";
  a.get("modelName", o.modelName);
  a.get("guid", o.guid);
  a.get("description", o.description);
  a.get("author", o.author);
  a.get("version", o.version);
  a.get("copyright", o.copyright);
  a.get("license", o.license);
  a.get("generationTool", o.generationTool);
  a.get("generationDateAndTime", o.generationDateAndTime);
  a.get_enum("variableNamingConvention", o.variableNamingConvention);
  a.get("numberOfEventIndicators", o.numberOfEventIndicators);
}

LoadResult parse_model_description(const void* data, std::size_t size) {
  LoadResult result;
  result.model = std::make_shared<fmiModelDescription_t>();
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      size ? doc.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto) : pugi::xml_parse_result();
  result.complete = size && parsed;
  if (!result.complete) result.error = size ? parsed.description() : "the file is empty";
  const pugi::xml_node root = doc.child("fmiModelDescription");
  read(result.model, root);
  if (root) {
    if (const pugi::xml_node path = root.child("ModelPath"))
      result.model->modelPath = path.attribute("absolute_path").value();
  }
  return result;
}

}  // namespace fmi_xml
