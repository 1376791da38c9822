// The experiment XML writer.
#include "study/rsm/experiment_xml.h"

#include <cmath>
#include <cstdio>

#include "study/rsm/text_helpers.h"

namespace {

// Every name of the document is written as UTF-8.
std::string ToUtf8(const CZNQString& text) { return UTF8Encode(text); }
std::string ToUtf8(const std::wstring& text) { return UTF8Encode(text); }

}  // namespace

// Works byte by byte, which suits UTF-8 because the bytes of a multi-byte character never equal
// one of these ASCII signs. Text must pass through once only: a second call turns &amp; into
// &amp;amp;.
std::string EscapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// NaN and infinity are spelled out here because the C library's own spelling can differ between
// platforms. A NaN with its sign bit set gives "-nan". Seventeen significant digits let a reader
// get the same double back, so 0.1 becomes 0.10000000000000001; the longest result, about 24
// characters, fits the buffer.
std::string NumberText(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return buffer;
}

std::shared_ptr<Tag> MakeTag(const std::string& name) { return std::make_shared<Tag>(name); }

// Only the value is escaped; the name goes out as given and must already be a valid XML name.
void Tag::AddAttribute(const std::string& name, const std::string& value) {
  attributes_.emplace_back(name, EscapeXml(value));
}

// No escaping is needed, since NumberText yields none of the five special characters.
void Tag::AddNumberAttribute(const std::string& name, double value) {
  attributes_.emplace_back(name, NumberText(value));
}

void Tag::SetNumberText(double value) { text_ = EscapeXml(NumberText(value)); }

// Attributes and text are already escaped and go out unchanged. Text takes precedence: an element
// with both text and children writes the text only. The line break comes before the element, so a
// closing tag after text stays on the same line, while one after children gets its own.
void Tag::Write(std::ostream& out, int depth) const {
  const std::string indent(static_cast<std::size_t>(depth), '\t');
  out << "\r\n" << indent << '<' << name_;
  for (const auto& [name, value] : attributes_) out << ' ' << name << "=\"" << value << '"';
  if (!text_.empty()) {
    out << '>' << text_ << "</" << name_ << '>';
  } else if (!children_.empty()) {
    out << '>';
    for (const auto& child : children_) child->Write(out, depth + 1);
    out << "\r\n" << indent << "</" << name_ << '>';
  } else {
    out << "/>";
  }
}

// Arms that the map's ordering treats as equal share one list, and the first such arm stays as the
// key, so its ID, Name and Area are the ones written. The contact area is that of the last run
// added.
void ExperimentData::AddRun(const boost::shared_ptr<MorVANT::Data>& run) {
  if (!run) return;
  for (const auto& [arm, point] : run->arms) arms[arm].push_back(point);
  ContactArea = run->ContactArea;
  AveWallTemps.push_back(run->AveWallTemp);
}

// Compares each arm with the first one. If one of three runs lacks an arm, the counts are 3 and 2
// and the result is false. The number of wall temperatures is not compared.
bool ExperimentData::IsComplete() const {
  if (arms.size() < 2) return false;
  const std::size_t n = arms.begin()->second.size();
  for (const auto& entry : arms)
    if (entry.second.size() != n) return false;
  return true;
}

// Builds the whole tree before writing anything. It does not call IsComplete, so a caller who
// needs equal point counts must check first.
void WriteExperimentXml(const ExperimentData& data, std::ostream& out) {
  auto root = MakeTag("VeyExperiment");
  auto results = MakeTag("ExperimentResults");
  // The child can be attached before it is filled because the tree shares the pointer; elements
  // added to results later still appear under the root.
  root->AddChild(results);
  auto identity = MakeTag("Identity");
  identity->AddAttribute("Name", "Example Variable Load Curve");
  identity->AddNumberAttribute("Arms", static_cast<double>(data.arms.size()));
  results->AddChild(identity);
  auto generated = MakeTag("GeneratedBy");
  generated->AddAttribute("Name", ToUtf8(data.generatorName_));
  generated->AddAttribute("Version", ToUtf8(data.generatorVersion_));
  generated->AddAttribute("Project", ToUtf8(data.project_));
  results->AddChild(generated);
  auto contact = MakeTag("ContactArea");
  contact->SetNumberText(data.ContactArea);
  results->AddChild(contact);
  auto flow = MakeTag("FlowData");
  // Arms come in the map's key order and their points in the order of the AddRun calls. The n-th
  // point of an arm matches the n-th wall temperature only if that arm occurs in every run.
  for (const auto& [arm, points] : data.arms) {
    auto armTag = MakeTag("Arm");
    auto props = MakeTag("ArmProperties");
    props->AddNumberAttribute("ID", static_cast<double>(arm->ID));
    props->AddAttribute("CFDBCName", ToUtf8(arm->Name));
    props->AddNumberAttribute("Area", arm->Area);
    armTag->AddChild(props);
    for (const auto& p : points) {
      auto dp = MakeTag("DataPoint");
      const std::pair<const char*, double> values[] = {{"M", p->M},     {"P", p->P},       {"T", p->T},
                                                       {"Rho", p->Rho}, {"Visc", p->Visc}, {"Cp", p->Cp},
                                                       {"H", p->H},     {"Ho", p->Ho},     {"K", p->K}};
      for (const auto& [n, v] : values) dp->AddNumberAttribute(n, v);
      armTag->AddChild(dp);
    }
    flow->AddChild(armTag);
  }
  results->AddChild(flow);
  auto component = MakeTag("ComponentData");
  for (double t : data.AveWallTemps) {
    auto dp = MakeTag("DataPoint");
    dp->AddNumberAttribute("AveWallTemp", t);
    component->AddChild(dp);
  }
  results->AddChild(component);
  // Has no line break of its own, as the root element starts with one.
  out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>";
  root->Write(out, 0);
}
