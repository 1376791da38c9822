/*
 * Builds the JSON records the dialogs show from entries of the project model, the preset library
 * and the recent projects. Text such as titles is copied at build time, while values that must
 * follow the project model are written as bindings, small objects that carry the dotted path of
 * their source. The substance, feature and ambient builders throw when a needed member is missing,
 * so their caller must be ready for that. The two list builders catch the error instead and return
 * null with an empty id, so one bad entry does not stop a list.
 */
#include "monitor/panelor/records.h"

#include <cmath>
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace Panelor {

namespace {

std::string Name(const wchar_t* wide) { return ToUtf8(wide); }

Json Binding(const Json::json_pointer& pointer) {
  return Json{{"source", "projectModel"}, {"sourcePath", PointerToDottedPath(pointer)}};
}

}  // namespace

// Has the same three members as the default model of a selection box, which replaces only members
// that exist already.
Json EmptySelectorValue() {
  Json value = Json::object();
  value["activeSelectionInput"] = false;
  value["items"] = Json::array();
  value["expand"] = false;
  return value;
}

std::string GetStringMember(const wchar_t* name, const Json& object) {
  return object.at(Name(name)).get<std::string>();
}

// The result is a key of the feature's parameter collection, not just a label. Type 0 leads to
// entry "108" and type 202 to "7". An unlisted type such as 201 does not fail here but gives 3,
// and MakeFeatureRecord then throws if the collection has no entry "3".
int ParameterCode(std::int64_t type) {
  switch (type) {
    case 0: return 108;
    case 1: return 109;
    case 2:
    case 3:
    case 4:
    case 100:
    case 101:
    case 102:
    case 103:
    case 200: return 4;
    case 202: return 7;
    default: return 3;
  }
}

std::int64_t GetWholeNumber(const Json& value) {
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // The range is tested in negated form so that NaN, which fails every comparison, is refused
    // too. The upper bound is exclusive because 2^63 itself does not fit. So 4.0 gives 4, while
    // 4.5 throws.
    if (!(d >= -0x1p63 && d < 0x1p63) || d != std::floor(d))
      throw Json::type_error::create(302, "type must be a whole number", &value);
    return static_cast<std::int64_t>(d);
  }
  return value.get<std::int64_t>();
}

Json MakeSubstanceRecord(const Json& entry) {
  Json record = Json::object();
  record["title"] = GetStringMember(L"Name", entry);
  record["icon"] = "liquid.svg";
  return record;
}

// With type 0 and `at` = /a/1, the value is bound to
// "a.1.ExcelParameterCollection.108.ExcelParameterValue". Bindings are only formed and not looked
// up, so a missing annotation_visible or ExcelParameterValue goes unnoticed here, whereas a
// missing parameter entry, name or unit throws.
Json MakeFeatureRecord(const Json& entry, const Json::json_pointer& at, const std::string& preset_type) {
  Json record = Json::object();
  record["feature_uuid"] = GetStringMember(L"GUID", entry);
  record["presetType"] = preset_type;
  Json header = Json::object();
  header["title"] = GetStringMember(L"Name", entry);
  header["checked"] = Binding(at / "annotation_visible");
  record["header"] = header;
  record["selector"] = EmptySelectorValue();
  const std::string c = std::to_string(ParameterCode(GetWholeNumber(entry.at(Name(L"FlowConditionsTypes")))));
  const std::string collection = Name(L"ExcelParameterCollection");
  Json param = Json::object();
  param["value"] = Binding(at / collection / c / Name(L"ExcelParameterValue"));
  const Json& e = entry.at(Json::json_pointer("/" + collection + "/" + c));
  const Json& properties = e.at(Name(L"ExcelParameterGuiProperties"));
  param["parameterName"] = properties.at(Name(L"Name"));
  param["unitType"] = properties.at(Name(L"UnitId"));
  record["param"] = param;
  return record;
}

Json MakeAmbientParametersRecord(const Json& ambient) {
  const std::string collection = Name(L"ExcelParameterCollection");
  // The lookups are made only for their exception: if one of the codes is absent, no record is
  // built.
  for (const char* code : {"100", "101", "102"}) static_cast<void>(ambient.at(Json::json_pointer("/" + collection + "/" + code)));
  Json record = Json::object();
  record["parameters"] = Json::array();
  record["visible"] = false;
  return record;
}

Json MakePresetEntryRecord(const Json& entry, std::string& id) {
  id.clear();
  try {
    std::string read = entry.at("id").get<std::string>();
    Json record = Json::object();
    record["title"] = entry.at("name");
    record["description"] = entry.value("description", std::string());
    record["id"] = entry.at("id");
    record["favourite"] = entry.value("favourite", false);
    record["preview_image"] = entry.value("preview_image", std::string());
    // The id is handed out last, after every read has succeeded, so the caller gets an id only
    // together with a complete record.
    id = std::move(read);
    return record;
  } catch (const std::exception&) {
    id.clear();
    return nullptr;
  }
}

Json MakeProjectEntryRecord(const Json& entry, std::string& id) {
  id.clear();
  try {
    std::string read = entry.at("id").get<std::string>();
    Json record = Json::object();
    record["title"] = entry.at("name");
    record["description"] = entry.value("description", std::string());
    record["id"] = entry.at("id");
    const Json& date = entry.at("creation_date");
    // A date of the wrong type refuses the whole entry through the catch below, as a missing one
    // does. Only a numeric date out of range keeps the entry and shows empty.
    if (!date.is_number()) throw std::invalid_argument("creation_date");
    if (date.is_number_float()) {
      // A date beyond the ticks a 64-bit count holds (or not a number) is not known: it shows
      // empty, as one the local-time conversion cannot take.
      const double ticks = date.get<double>();
      record["creation_date"] = ticks >= -0x1p63 && ticks < 0x1p63
                                    ? FormatCreationDate(static_cast<std::int64_t>(ticks))
                                    : std::string();
    } else {
      record["creation_date"] = FormatCreationDate(date.get<std::int64_t>());
    }
    record["favourite"] = false;
    record["preview_image"] = entry.value("preview_image", std::string());
    id = std::move(read);
    return record;
  } catch (const std::exception&) {
    id.clear();
    return nullptr;
  }
}

// The tokens "a.b" and "c/d" have the pointer text "/a.b/c~1d" and give "a~2b.c~1d".
std::string PointerToDottedPath(const Json::json_pointer& pointer) {
  std::string path;
  // The tokens are taken from the pointer's own text, where "~" and "/" are escaped already.
  const std::string text = pointer.to_string();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '/')
      path += '.';
    else if (ch == '.')
      path += "~2";
    else
      path += ch;
  }
  // Each token put a dot in front of itself, so the first one is cut off. The root pointer gives
  // an empty path, on which substr(1) would throw.
  return path.empty() ? path : path.substr(1);
}

Json::json_pointer DottedPathToPointer(const std::string& path) {
  return Json::json_pointer(ui_widgets::DottedPathPointer(path));
}

std::string FormatCreationDate(std::int64_t ticks) {
  const std::time_t seconds = static_cast<std::time_t>(ticks / 10000000);
  std::tm local{};
  // Outside the range the local-time conversion takes, the date is not known: it shows empty.
  if (!localtime_r(&seconds, &local)) return std::string();
  std::ostringstream out;
  out.imbue(std::locale());
  out << std::put_time(&local, "%x - %R");
  return out.str();
}

// A source that is not an object counts as lacking the member, and the target is then left
// untouched. A member that is present but null is copied and overwrites the target's.
bool CopyMemberIfPresent(Json& target, const Json& source, const std::string& name) {
  if (!source.is_object() || !source.contains(name)) return false;
  target[name] = source.at(name);
  return true;
}

}  // namespace Panelor
