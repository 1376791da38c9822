// The model description writer: children in the schema's order, attributes before children;
// values equal to their defaults are left out. A list element without entries is left out too
// (the schema wants at least one); the "any" texts of Boolean and String types and of tools are
// written when set (the standard does not define them; only a read file carries them). One set of
// Write functions serves two kinds of node: a pugixml element (write) and a text stream that
// gives the same bytes pugixml's indented save would (model_description_text), without a
// document built first.
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "panels/fmu/fmi_xml/fmi_io.h"

namespace fmi_xml {
namespace {

// An element of a pugixml document.
struct DomNode {
  // Mutable because attr and child are const while pugixml's append functions are non-const
  // members of xml_node. The handle refers to a node owned by its document, so copying a DomNode
  // copies no XML.
  mutable pugi::xml_node node;
  explicit operator bool() const { return static_cast<bool>(node); }
  void attr(const char* name, std::string_view value) const {
    // pugixml copies up to the terminator: the views written here always end at one.
    node.append_attribute(name).set_value(value.data());
  }
  // When pugixml cannot append, the returned handle is null and the node tests false, which is why
  // the callers test a new child before filling it.
  DomNode child(const char* name) const { return DomNode{node.append_child(name)}; }
  // pugixml closes elements when it saves, so there is nothing to do here. The function exists
  // because the shared Write code calls end on both kinds of node.
  void end() const {}
};

// The text of an indented document, written as it goes.
struct TextNode {
  // Not owned. All nodes of one document append to this same string, so the order of calls is the
  // order of the bytes: a child has to be ended before its parent gets another child or is ended
  // itself.
  std::string* out;
  // Kept as a bare pointer for the closing tag, so the characters must outlive the node. The
  // writers here pass string literals.
  const char* name;
  int depth;
  // Tells whether the start tag has been finished. It belongs to one TextNode object, so the
  // helpers take the parent by reference; a child added through a copy would leave the original to
  // close itself as an empty element.
  bool children = false;
  explicit operator bool() const { return true; }
  void indent(int n) const { out->append(static_cast<std::size_t>(n), '\t'); }
  // Attribute values escaped as pugixml's saver escapes them with double quotes: &, < and " by
  // name, characters below 32 as two-digit decimal character references, the rest as they are.
  void attr(const char* attribute, std::string_view value) const {
    // The start tag must still be open at this point. Once child has run, an attribute would land
    // between the elements, so each Write function gives its attributes first.
    std::string& o = *out;
    o += ' ';
    o.append(attribute);
    o.append("=\"", 2);
    // Runs of plain bytes go in whole; the value ends at a zero byte, as pugixml's copy would.
    const char* p = value.data();
    const char* const last = p + value.size();
    const char* run = p;
    for (; p < last; ++p) {
      // Unsigned, so that the bytes of multi-byte UTF-8 characters, 128 and above, count as plain.
      // As a signed char they would be negative and fall into the branch for characters below 32.
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 32 && c != '&' && c != '<' && c != '"') continue;
      // Flush the plain bytes before the special one and restart the run after it. For a&b this
      // appends a, then the reference for the ampersand, and the final append after the loop adds
      // b.
      o.append(run, static_cast<std::size_t>(p - run));
      run = p + 1;
      // This leaves the loop with p short of last, so the append after the loop is skipped and
      // nothing behind the zero byte is written.
      if (c == 0) break;
      switch (c) {
        case '&': o.append("&amp;", 5); break;
        case '<': o.append("&lt;", 4); break;
        case '"': o.append("&quot;", 6); break;
        default: {
          // Both digits are always given: a tab (9) has 9 / 10 = 0 and 9 % 10 = 9, so 09, and a
          // line feed (10) gives 10. Only values below 32 get here, so two digits are enough.
          const char ref[5] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
          o.append(ref, 5);
        }
      }
    }
    // True only when the loop ran to the end of the value, which includes an empty value, where
    // nothing is added.
    if (p == last) o.append(run, static_cast<std::size_t>(last - run));
    o += '"';
  }
  // The first child finishes the parent's start tag and later ones do not, so two children cause
  // one closing bracket and line feed. The child's own start tag stays open for its attributes
  // until it gets a child or is ended.
  TextNode child(const char* childName) {
    if (!children) *out += ">\n";
    children = true;
    indent(depth + 1);
    *out += '<';
    *out += childName;
    return TextNode{out, childName, depth + 1};
  }
  // Must be called exactly once, after the last child. Without children the start tag is still
  // open and closes itself; otherwise a closing tag goes on its own line at the element's depth.
  void end() const {
    if (!children) {
      *out += " />\n";
      return;
    }
    indent(depth);
    *out += "</";
    *out += name;
    *out += ">\n";
  }
};

// Decides which attributes are left out, the same way for both kinds of node. It holds a
// reference, so it must not outlive the node, and its const methods still change that node.
template <class N>
struct Out {
  N& node;
  void text(const char* name, const std::string& v, bool required = false) const {
    // A required text is written even when empty, as an attribute with an empty value.
    if (required || !v.empty()) node.attr(name, v);
  }
  void flag(const char* name, bool v) const {
    if (v) node.attr(name, "true");
  }
  template <class I>
  void whole(const char* name, I v) const {
    // The longest 32-bit number, -2147483648, takes 11 characters. One byte is held back from
    // to_chars for the terminator, which DomNode::attr relies on because it reads to the zero byte
    // and ignores the view's length.
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, v);
    *r.ptr = '\0';
    node.attr(name, std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)));
  }
  void integer(const char* name, std::int32_t v, bool required = false) const {
    if (required || v != 0) whole(name, v);
  }
  void unsigned_(const char* name, std::uint32_t v, bool required = false) const {
    if (required || v != 0) whole(name, v);
  }
  void number(const char* name, double v, double absent = 0, bool required = false) const {
    // NaN compares unequal to everything, so it is written and not taken for the default. The
    // temporary string lives until attr returns, which is long enough because both nodes copy the
    // characters.
    if (required || v != absent || v != v) node.attr(name, format_double_narrow(v));
  }
  template <class E>
  void enumeration(const char* name, E v) const {
    // Writes without any test for a default, so callers check for one first where it exists. A
    // value outside the name table gives an empty attribute value.
    node.attr(name, name_of(v));
  }
};
// Out is an aggregate, and C++17 cannot deduce N from Out{n} without this guide.
template <class N>
Out(N&) -> Out<N>;

// Declared ahead because the functions are mutually recursive: a record's Write calls WriteChild,
// WriteAll or WriteList, which go through WriteRecord back to the Write of the nested type.
template <class T, class N>
void WriteChild(N& parent, const char* name, const std::optional<T>& child);
template <class T, class N>
void WriteChild(N& parent, const char* name, const box<T>& child);
template <class T, class N>
void WriteRecord(N& parent, const char* name, const T& child);
template <class T, class N>
void WriteAll(N& parent, const char* name, const std::vector<T>& children) {
  for (const auto& c : children) WriteRecord(parent, name, c);
}
// A list element is written only with entries (the holder an optional or a box).
template <class Holder, class T, class Member, class N>
void WriteList(N& parent, const char* name, const Holder& holder, Member T::*member,
               const char* childName) {
  // Tested before the child is made, since TextNode::child writes the opening of the tag at once
  // and it could not be taken back. The member pointer names the vector inside the list type, such
  // as File in SourceFiles_t.
  if (!holder || ((*holder).*member).empty()) return;
  auto list = parent.child(name);
  if (!list) return;
  WriteAll(list, childName, (*holder).*member);
  list.end();
}

template <class N>
void Write(const File_t& o, N& n) { Out{n}.text("name", o.name, true); }

template <class N>
void Write(const ModelExchange_t& o, N& n) {
  const Out a{n};
  a.text("modelIdentifier", o.modelIdentifier, true);
  a.flag("needsExecutionTool", o.needsExecutionTool);
  a.flag("completedIntegratorStepNotNeeded", o.completedIntegratorStepNotNeeded);
  a.flag("canBeInstantiatedOnlyOncePerProcess", o.canBeInstantiatedOnlyOncePerProcess);
  a.flag("canNotUseMemoryManagementFunctions", o.canNotUseMemoryManagementFunctions);
  a.flag("canGetAndSetFMUstate", o.canGetAndSetFMUstate);
  a.flag("canSerializeFMUstate", o.canSerializeFMUstate);
  a.flag("providesDirectionalDerivative", o.providesDirectionalDerivative);
  WriteList(n, "SourceFiles", o.SourceFiles, &SourceFiles_t::File, "File");
}

template <class N>
void Write(const CoSimulation_t& o, N& n) {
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
  WriteList(n, "SourceFiles", o.SourceFiles, &SourceFiles_t::File, "File");
}

template <class N>
void Write(const fmi2UnitBaseUnit_t& o, N& n) {
  const Out a{n};
  a.integer("kg", o.kg);
  a.integer("m", o.m);
  a.integer("s", o.s);
  a.integer("A", o.A);
  a.integer("K", o.K);
  a.integer("mol", o.mol);
  a.integer("cd", o.cd);
  a.integer("rad", o.rad);
  // The default passed here is 1, not 0: a factor of 1 is left out and a factor of 0 is written.
  a.number("factor", o.factor, 1.0);
  a.number("offset", o.offset);
}
template <class N>
void Write(const fmi2UnitDisplayUnit_t& o, N& n) {
  const Out a{n};
  a.text("name", o.name, true);
  a.number("factor", o.factor, 1.0);
  a.number("offset", o.offset);
}
template <class N>
void Write(const Unit_t& o, N& n) {
  Out{n}.text("name", o.name, true);
  WriteChild(n, "BaseUnit", o.BaseUnit);
  WriteAll(n, "DisplayUnit", o.DisplayUnit);
}

template <class N>
void Write(const fmi2SimpleTypeReal_t& o, N& n) {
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
template <class N>
void Write(const fmi2SimpleTypeInteger_t& o, N& n) {
  const Out a{n};
  a.text("quantity", o.quantity);
  a.integer("min", o.min);
  a.integer("max", o.max);
}
template <class N>
void Write(const fmi2SimpleTypeBoolean_t& o, N& n) { Out{n}.text("any", o.any); }
template <class N>
void Write(const fmi2SimpleTypeString_t& o, N& n) { Out{n}.text("any", o.any); }
template <class N>
void Write(const Item_t& o, N& n) {
  const Out a{n};
  a.text("name", o.name, true);
  // Required, so an item whose value is 0 still shows it.
  a.integer("value", o.value, true);
  a.text("description", o.description);
}
template <class N>
void Write(const fmi2SimpleTypeEnumeration_t& o, N& n) {
  Out{n}.text("quantity", o.quantity);
  WriteAll(n, "Item", o.Item);
}

template <class Holder, class N>
void WriteTypeElement(const Holder& o, N& n) {
  // Only the member that matches kind is written; others that happen to be set are ignored, and an
  // unset matching member writes no element. Holder is SimpleType_t or ScalarVariable_t, whose
  // members share these names but not all their types.
  switch (o.kind) {
    case TypeKind_t::Real: WriteChild(n, "Real", o.Real); break;
    case TypeKind_t::Integer: WriteChild(n, "Integer", o.Integer); break;
    case TypeKind_t::Boolean: WriteChild(n, "Boolean", o.Boolean); break;
    case TypeKind_t::String: WriteChild(n, "String", o.String); break;
    case TypeKind_t::Enumeration: WriteChild(n, "Enumeration", o.Enumeration); break;
  }
}

template <class N>
void Write(const SimpleType_t& o, N& n) {
  const Out a{n};
  a.text("name", o.name, true);
  a.text("description", o.description);
  WriteTypeElement(o, n);
}
template <class N>
void Write(const Category_t& o, N& n) {
  const Out a{n};
  a.text("name", o.name, true);
  a.text("description", o.description);
}
template <class N>
void Write(const DefaultExperiment_t& o, N& n) {
  const Out a{n};
  a.number("startTime", o.startTime);
  a.number("stopTime", o.stopTime);
  a.number("tolerance", o.tolerance);
  a.number("stepSize", o.stepSize);
}

// The start of a Real variable: always when its initial value is exact or approximate; never
// for a calculated one; otherwise when not 0.
template <class N>
void WriteRealVariable(const fmi2ScalarVariableReal_t& o, N& n, Initial_t initial) {
  const Out a{n};
  a.text("declaredType", o.declaredType);
  a.text("quantity", o.quantity);
  a.text("unit", o.unit);
  a.text("displayUnit", o.displayUnit);
  a.flag("relativeQuantity", o.relativeQuantity);
  // 0 and 0 is no range at all.
  const bool limits = o.min != 0 || o.max != 0;
  // The two limits are written or left out together. A range of 0 to 10 gives min 0 and max 10,
  // where a test of each value alone would drop the min.
  a.number("min", o.min, 0, limits);
  a.number("max", o.max, 0, limits);
  a.number("nominal", o.nominal);
  a.flag("unbounded", o.unbounded);
  // With a start of 0, exact writes 0 and an initial that is not given writes nothing. With 3.5,
  // both write 3.5, and calculated still writes nothing.
  if (initial == exact || initial == approx)
    a.number("start", o.start, 0, true);
  else if (initial != calculated)
    a.number("start", o.start);
  a.unsigned_("derivative", o.derivative);
  a.flag("reinit", o.reinit);
}
// WriteTypeElement is also instantiated for ScalarVariable_t and its switch names Real, so this
// overload has to exist for that to compile, although the variable's own Write handles Real before
// it gets there.
template <class N>
void Write(const fmi2ScalarVariableReal_t& o, N& n) { WriteRealVariable(o, n, initial_not_given); }
template <class N>
void Write(const fmi2ScalarVariableInteger_t& o, N& n) {
  const Out a{n};
  a.text("declaredType", o.declaredType);
  a.text("quantity", o.quantity);
  a.integer("min", o.min);
  a.integer("max", o.max);
  a.integer("start", o.start);
}
template <class N>
void Write(const fmi2ScalarVariableBoolean_t& o, N& n) {
  const Out a{n};
  a.text("declaredType", o.declaredType);
  a.flag("start", o.start);
}
template <class N>
void Write(const fmi2ScalarVariableString_t& o, N& n) {
  const Out a{n};
  a.text("declaredType", o.declaredType);
  a.text("start", o.start);
}
template <class N>
void Write(const fmi2AnnotationTool_t& o, N& n) {
  const Out a{n};
  a.text("name", o.name, true);
  a.text("any", o.any);
}

template <class N>
void Write(const ScalarVariable_t& o, N& n) {
  const Out a{n};
  a.text("name", o.name, true);
  // Required because 0 is an ordinary reference and must not vanish as a default.
  a.unsigned_("valueReference", o.valueReference, true);
  a.text("description", o.description);
  a.enumeration("causality", o.causality);
  if (o.variability != continuous) a.enumeration("variability", o.variability);
  if (o.initial != initial_not_given) a.enumeration("initial", o.initial);
  a.flag("canHandleMultipleSetPerTimeInstant", o.canHandleMultipleSetPerTimeInstant);
  if (o.kind == TypeKind_t::Real) {
    if (o.Real) {
      auto real = n.child("Real");
      if (real) {
        // Real does not go through WriteChild because the start rule needs initial, which is
        // stored in the variable and not in its Real part. Bypassing WriteRecord means the end
        // call must be made here.
        WriteRealVariable(*o.Real, real, o.initial);
        real.end();
      }
    }
  } else if (o.kind == TypeKind_t::Enumeration) {
    // The declared type of an enumeration variable is required.
    if (o.Enumeration) {
      auto e = n.child("Enumeration");
      if (e) {
        const Out ea{e};
        ea.text("declaredType", o.Enumeration->declaredType, true);
        ea.text("quantity", o.Enumeration->quantity);
        ea.integer("min", o.Enumeration->min);
        ea.integer("max", o.Enumeration->max);
        ea.integer("start", o.Enumeration->start);
        e.end();
      }
    }
  } else {
    // Reached for Integer, Boolean and String, which need nothing from the enclosing variable.
    WriteTypeElement(o, n);
  }
  WriteList(n, "Annotations", o.Annotations, &fmi2ScalarVariableAnnotations_t::Tool, "Tool");
}

// Separates with single blanks and none at the ends: 1, 2 and 5 give "1 2 5". The buffer needs no
// terminator because the append takes the end pointer from to_chars.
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

template <class N>
void Write(const fmi2VariableDependencyUnknown_t& o, N& n) {
  const Out a{n};
  a.unsigned_("index", o.index, true);
  if (!o.dependencies.empty()) a.text("dependencies", JoinNumbers(o.dependencies));
  if (!o.dependenciesKind.empty()) a.text("dependenciesKind", JoinKinds(o.dependenciesKind));
}
template <class N>
void Write(const ModelStructure_t& o, N& n) {
  WriteList(n, "Outputs", o.Outputs, &Outputs_t::Unknown, "Unknown");
  WriteList(n, "Derivatives", o.Derivatives, &Derivatives_t::Unknown, "Unknown");
  WriteList(n, "InitialUnknowns", o.InitialUnknowns, &InitialUnknowns_t::Unknown, "Unknown");
}
template <class N>
void Write(const ModelVariables_t& o, N& n) { WriteAll(n, "ScalarVariable", o.ScalarVariable); }

// Pairs child with end, so the Write functions only fill an element and never open or close their
// own. For a file in text form, child writes the tag's opening, Write adds the name attribute and
// end closes the tag.
template <class T, class N>
void WriteRecord(N& parent, const char* name, const T& child) {
  auto node = parent.child(name);
  if (!node) return;
  Write(child, node);
  node.end();
}

template <class T, class N>
void WriteChild(N& parent, const char* name, const std::optional<T>& child) {
  if (child) WriteRecord(parent, name, *child);
}
template <class T, class N>
void WriteChild(N& parent, const char* name, const box<T>& child) {
  if (child) WriteRecord(parent, name, *child);
}

// Fills a root that the caller has already opened, and in text form the caller also ends it. The
// number of event indicators has to stay ahead of the first WriteChild, which finishes the root's
// start tag.
template <class N>
void WriteRoot(const fmiModelDescription_t& o, N& n) {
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
  WriteChild(n, "ModelExchange", o.ModelExchange);
  WriteChild(n, "CoSimulation", o.CoSimulation);
  WriteList(n, "UnitDefinitions", o.UnitDefinitions, &UnitDefinitions_t::Unit, "Unit");
  WriteList(n, "TypeDefinitions", o.TypeDefinitions, &TypeDefinitions_t::SimpleType, "SimpleType");
  WriteList(n, "LogCategories", o.LogCategories, &LogCategories_t::Category, "Category");
  WriteChild(n, "DefaultExperiment", o.DefaultExperiment);
  WriteChild(n, "ModelVariables", o.ModelVariables);
  WriteChild(n, "ModelStructure", o.ModelStructure);
}

}  // namespace

void xml_string_writer::write(const void* data, size_t size) {
  // pugixml may hand over a document in several pieces, so each is appended. The size is used
  // because a piece is not a terminated string.
  result.append(static_cast<const char*>(data), size);
}

// Adds to the given element and clears nothing, so a second call on the same node would repeat its
// attributes and children. A null node or model leaves the document unchanged.
void write(const std::shared_ptr<fmiModelDescription_t>& model, pugi::xml_node n) {
  if (!n || !model) return;
  DomNode node{n};
  WriteRoot(*model, node);
}

std::string model_description_text(const std::shared_ptr<fmiModelDescription_t>& model) {
  // The bytes pugixml's save gives for the document write() builds (tab indentation, UTF-8, its
  // declaration), written straight from the tree.
  std::string text;
  // Room for the usual size of a variable's lines, so that the text is seldom copied to grow.
  const std::size_t variables = model && model->ModelVariables ? model->ModelVariables->ScalarVariable.size() : 0;
  // For 1000 variables this reserves 4096 + 256000 = 260096 bytes. It is only an estimate: a
  // longer text still grows the string as usual.
  text.reserve(4096 + variables * 256);
  text += "<?xml version=\"1.0\"?>\n";
  // The root has no parent whose child call would write its opening, so that is appended by hand
  // below, with the same name as here for the closing tag. Depth 0 puts its children behind one
  // tab.
  TextNode root{&text, "fmiModelDescription", 0};
  text += "<fmiModelDescription";
  // A null model still gives a complete document: the declaration and an empty root element, which
  // end closes by itself.
  if (model) WriteRoot(*model, root);
  root.end();
  return text;
}

}  // namespace fmi_xml
