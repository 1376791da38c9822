/*
 * Serves the ROM panels' requests to the project: it turns values into text with units and back,
 * finds entities by id, names faces and goals, and keeps the view's selection. Values are held in
 * K/W, J/K, W and kelvin; only the text form of a temperature is in degrees Celsius. FormatValue
 * and ParseValue share one unit table, so what the first writes the second can read, to six
 * significant digits. AddPart fills the entity list that the id and face-name lookups search.
 * Objects handed out as shared pointers to themselves require that their owner holds them in a
 * shared_ptr.
 */
#include "standin/rom_objects/answer.h"
#include "standin/rom_objects/project.h"

#include <charconv>
#include <cmath>
#include <cwctype>
#include <string>

#include "standin/rom_objects/rom_objects.h"

namespace standin_rom {

namespace {

// An unknown kind has no unit. FormatValue then ends its text with a blank, which ParseValue trims
// off again.
const wchar_t* UnitText(int kind) {
  switch (kind) {
    case units::kThermalResistance: return L"K/W";
    case units::kHeatCapacity: return L"J/K";
    case units::kPower: return L"W";
    case units::kTemperature: return L"\u00B0C";
    default: return L"";
  }
}
}  // namespace

long Body::QueryInterface(boost::any& request) { return Answer<host_view::IZNQTopolBody>(*this, request); }
long Entity::QueryInterface(boost::any& request) { return Answer<IZNQHostEntity>(*this, request); }
long ViewSelection::QueryInterface(boost::any& request) { return Answer<IZNQViewSelection>(*this, request); }

// The selection is replaced before the signal goes out, so a handler that calls GetSelection sees
// the new one. ClearSelection and Pick come through here too, and the signal is sent even when the
// selection is the same as before.
void ViewSelection::Select(const std::vector<boost::shared_ptr<IZNQHostEntity>>& entities) {
  selection = entities;
  changed();
}

// An empty list of kinds removes the owner's filter instead of storing one that admits nothing. A
// null owner is mapped to a fixed key, because a wstring cannot be built from a null pointer.
void ViewSelection::SetSelectionFilter(const wchar_t* owner, const znq_shared_array<int>& kinds) {
  if (kinds.empty())
    filters.erase(owner ? owner : L"");
  else
    filters[owner ? owner : L""] = std::vector<int>(kinds.begin(), kinds.end());
}

Project::Project() : view(boost::make_shared<ViewSelection>()) {}

long Project::QueryInterface(boost::any& request) {
  // The interfaces are tried in turn; the second answer is also the result when neither fits.
  if (Answer<IZNQGUIProject>(*this, request) == znq_result::ok) return znq_result::ok;
  return Answer<IZNQRomProjectServices>(*this, request);
}

// A temperature of 293.15 K becomes "20 °C", and a power of 1234567 W becomes "1.23457e+06 W".
CZNQString Project::FormatValue(double value, int unitKind) {
  if (unitKind == units::kTemperature) value -= 273.15;
  // Six significant digits in the C form (as "%.6g" gives it) whatever the process's locale.
  char digits[64];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
  std::wstring text(digits, error == std::errc() ? end : digits);
  text += L' ';
  text += UnitText(unitKind);
  return CZNQString(std::move(text));
}

// The reverse of FormatValue: "20 °C" or a bare "20" gives 293.15 for a temperature. value is
// written only on success.
bool Project::ParseValue(const CZNQString& text, int unitKind, double& value) {
  const std::wstring& s = text.str();
  // The number in the C form, as FormatValue writes it, whatever the process's locale.
  std::size_t at = 0;
  while (at < s.size() && std::iswspace(s[at])) ++at;
  // from_chars does not accept a leading plus, so one is skipped. In "+-5" it is left in place, so
  // that the text is refused and not read as -5.
  if (at + 1 < s.size() && s[at] == L'+' && s[at + 1] != L'-') ++at;
  std::string narrow;
  // The copy is one char for one wchar_t, so an offset in narrow is also an offset from at in s;
  // cutting off the rest below depends on this.
  for (std::size_t i = at; i < s.size() && s[i] < 0x80 && !std::iswspace(s[i]); ++i) narrow += static_cast<char>(s[i]);
  double v = 0;
  const auto [stop, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), v);
  // from_chars also reads "inf" and "nan", which the finite test turns away. A number too large
  // for a double comes back as an error.
  if (error != std::errc() || stop == narrow.data() || !std::isfinite(v)) return false;
  // After the number only blanks and the kind's own unit may follow.
  std::wstring rest = s.substr(at + static_cast<std::size_t>(stop - narrow.data()));
  while (!rest.empty() && rest.front() == L' ') rest.erase(rest.begin());
  while (!rest.empty() && rest.back() == L' ') rest.pop_back();
  // The unit must match exactly: for a power "5W" and "5 W" pass, while "5 w" and "5 K/W" do not.
  if (!rest.empty() && rest != UnitText(unitKind)) return false;
  value = unitKind == units::kTemperature ? v + 273.15 : v;
  return true;
}

// Entities are compared by address, so only an object from this project's own list has an id. id
// is left alone when none matches.
bool Project::GetPersistentId(const boost::shared_ptr<IZNQHostEntity>& entity, CZNQString& id) {
  for (const auto& e : entities)
    if (e.get() == entity.get()) {
      id = e->Id();
      return true;
    }
  return false;
}

boost::shared_ptr<IZNQHostEntity> Project::FindEntity(const CZNQString& id) {
  for (const auto& e : entities)
    if (e->Id() == id.str()) return e;
  return {};
}

znq_shared_array<CZNQString> Project::GetFaceNames(const boost::shared_ptr<IZNQHostEntity>& face) {
  CZNQString id;
  if (!face || face->GetKind() != selection_kinds::kFace || !GetPersistentId(face, id)) return {};
  // The face "Box/3" is named "F3". Searching for the last slash keeps this right for a part whose
  // own name contains one.
  return {CZNQString(L"F" + id.str().substr(id.str().rfind(L'/') + 1))};
}

CZNQString Project::GetGoalTypeName(int type) {
  switch (type) {
    case 0: return CZNQString(L"Maximum temperature");
    case 1: return CZNQString(L"Mean temperature");
    case 2: return CZNQString(L"Heat flow");
    default: return CZNQString(L"Goal " + std::to_wstring(type));
  }
}

// AddPart(L"Box", 2) enters "Box", "Box/1" and "Box/2", all sharing the body "Box-Body". Faces own
// their part but the part does not point back, so no reference cycle arises.
boost::shared_ptr<Entity> Project::AddPart(const std::wstring& name, int faces) {
  auto body = boost::make_shared<Body>(name + L"-Body");
  auto part = boost::make_shared<Entity>(selection_kinds::kPart, name, body, name);
  entities.push_back(part);
  for (int f = 1; f <= faces; ++f) {
    auto face = boost::make_shared<Entity>(selection_kinds::kFace, name + L"/" + std::to_wstring(f), body);
    face->owner = part;
    entities.push_back(face);
  }
  return part;
}

namespace {
// The project's features by name: what a found name answers is only that it is taken.
class FeatureList : public IZNQFeatureList, public boost::enable_shared_from_this<FeatureList> {
 public:
  explicit FeatureList(boost::shared_ptr<Project> project) : project_(std::move(project)) {}
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  boost::shared_ptr<IZNQUnknown> FindFeature(const CZNQString& name) override {
    // The names are read from the project at each call, so features added after the list was
    // handed out are found too.
    for (const auto& n : project_->featureNames)
      if (n == name.str()) return shared_from_this();
    return {};
  }

 private:
  boost::shared_ptr<Project> project_;
};
}  // namespace

boost::shared_ptr<IZNQFeatureList> Project::GetFeatureList() {
  return boost::make_shared<FeatureList>(shared_from_this());
}

}  // namespace standin_rom
