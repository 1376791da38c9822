/*
 * Turns the "userParameters" list of a JSON project document into records and back. Nothing is
 * kept between calls: an operation on a document parses the file again through ReadJson. A write
 * works on copies in memory: it evaluates the formulas, puts the results into the driven feature
 * parameters, has StandinModel load the whole result, and replaces the file as the last step, so
 * an earlier failure leaves the file alone. Linking a feature parameter builds one more record and
 * goes through that same write.
 */
#include "standin/user_parameters.h"

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "platform/base/guid.h"
#include "platform/base/json_integer.h"
#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/expr/expression_parser.h"
#include "platform/files/atomic_file.h"
#include "standin/solver/standin_model.h"

namespace standin {

namespace {

std::optional<Json> ReadJson(const std::filesystem::path& document, std::string& error) {
  std::ifstream in(document);
  if (!in) {
    error = "cannot read " + document.filename().string();
    return std::nullopt;
  }
  // With false a syntax error comes back as a discarded value instead of an exception. A root that
  // is not an object is refused too, because the callers look up and set keys on it.
  Json doc = platform::ParseJson<Json>(in, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = document.filename().string() + " is no project document";
    return std::nullopt;
  }
  return doc;
}

// A missing key and a value that is not a string both read as empty text, so empty means "not
// there" in the records. It also means that a search for an empty name or uuid would match entries
// that lack one; callers have to rule that out.
std::wstring Text(const Json& j, const char* key) {
  const auto it = j.find(key);
  return it != j.end() && it->is_string() ? platform::FromUtf8(it->get<std::string>()) : std::wstring();
}

std::string Utf8(const std::wstring& text) { return platform::ToUtf8(text); }

UserParameterRecord FromJson(const Json& u) {
  UserParameterRecord r;
  r.uuid = Text(u, "uuid");
  r.name = Text(u, "name");
  // 42, 2 and 3 repeat the defaults of the record's fields; keep them the same.
  r.quantity = platform::JsonInteger<int>(u, "kind", 42).value_or(42);
  r.type = platform::JsonInteger<int>(u, "type", 2).value_or(2);
  r.visible = platform::JsonInteger<int>(u, "visible", 3).value_or(3);
  if (auto v = u.find("value"); v != u.end() && v->is_number()) r.value = v->get<double>();
  r.expression = Text(u, "expression");
  if (auto c = u.find("component"); c != u.end() && c->is_object()) {
    r.component = Text(*c, "name");
    r.componentUuid = Text(*c, "uuid");
  }
  if (auto d = u.find("drives"); d != u.end() && d->is_object()) {
    r.drivesFeature = Text(*d, "feature");
    r.drivesParameter = Text(*d, "parameter");
  }
  return r;
}

// The entry is built from nothing but the record, so a new field has to be added here and in
// FromJson to survive a write. Empty optional parts are left out and read back as empty.
// drivenQuantity is left out because reading takes it from the driven parameter.
Json ToJson(const UserParameterRecord& r) {
  Json u = Json::object();
  u["name"] = Utf8(r.name);
  u["uuid"] = Utf8(r.uuid);
  u["type"] = r.type;
  u["kind"] = r.quantity;
  u["value"] = r.value;
  if (!r.expression.empty()) u["expression"] = Utf8(r.expression);
  u["visible"] = r.visible;
  if (!r.component.empty() || !r.componentUuid.empty())
    u["component"] = Json{{"name", Utf8(r.component)}, {"uuid", Utf8(r.componentUuid)}};
  if (!r.drivesFeature.empty())
    u["drives"] = Json{{"feature", Utf8(r.drivesFeature)}, {"parameter", Utf8(r.drivesParameter)}};
  return u;
}

// The values of the formulas, each over the values known so far, until no more can be had. A
// formula over a user parameter that never gets a value depends on itself (directly or through
// others); one over anything else (a goal, known after a solve only) keeps its last value.
// The project's values a formula may read besides the user parameters: its dimensions and CAD
// variables, by the tokens the host's formulas use for them.
std::map<std::wstring, double> ProjectValues(const Json& doc) {
  std::map<std::wstring, double> values;
  // An entry without a number gets no token, so a formula that names it finds nothing declared. Of
  // two entries with the same token the later one wins.
  auto add = [&](const char* section, const std::function<std::wstring(const Json&)>& token) {
    if (auto list = doc.find(section); list != doc.end() && list->is_array())
      for (const auto& e : *list)
        if (e.is_object())
          if (auto v = e.find("value"); v != e.end() && v->is_number()) values[token(e)] = v->get<double>();
  };
  // These are the tokens ReadUserParameterProject offers, with braces added: FinHeight becomes
  // "{DIMENSION:FinHeight}". Change both places together.
  add("dimensions", [](const Json& e) { return L"{DIMENSION:" + Text(e, "name") + L"}"; });
  add("variables", [](const Json& e) { return L"{CAD_VARIABLE:" + Text(e, "document") + L":" + Text(e, "name") + L"}"; });
  return values;
}

// Works in rounds, so the list order does not matter. With a = 2 * {b}, b = {c} + 1 and c = 3, the
// first round finds b = 4 and the second a = 8. Values are written into `params` as they are
// found, also when the result is false, so the caller passes a copy.
bool EvaluateFormulas(const Json& doc, std::vector<UserParameterRecord>& params, std::string& error) {
  const auto project = ProjectValues(doc);
  // Indices of the formulas still without a value. Another round runs only if the last one removed
  // at least one of them, which bounds the loop.
  std::set<std::size_t> open;
  for (std::size_t i = 0; i < params.size(); ++i)
    if (!params[i].expression.empty()) open.insert(i);
  auto parser = CreateExpressionParser();
  for (bool progress = true; progress && !open.empty();) {
    progress = false;
    parser->Reset();
    for (const auto& [token, value] : project) {
      parser->Declare(token.c_str());
      parser->Set(token.c_str(), value);
    }
    // Open formulas stay undeclared. Otherwise a formula could read the old value of another one
    // and settle on a stale result.
    for (std::size_t i = 0; i < params.size(); ++i)
      if (!open.count(i)) {
        const std::wstring token = L"{" + params[i].uuid + L"}";
        parser->Declare(token.c_str());
        parser->Set(token.c_str(), params[i].value);
      }
    for (auto it = open.begin(); it != open.end();) {
      // Starts each formula without the error of the one before it.
      parser->ResetError();
      const auto compiled = parser->Compile(params[*it].expression.c_str());
      const ExpressionValue v = compiled ? parser->Evaluate(compiled, nullptr) : ExpressionValue{};
      // Covers a formula that does not compile yet as well as one that gives no value; both wait
      // for the next round.
      if (!v.valid) {
        ++it;
        continue;
      }
      params[*it].value = v.value;
      // erase returns the next position, so this path must not advance the iterator itself.
      it = open.erase(it);
      progress = true;
    }
  }
  // What is left: with every user parameter declared, does it compile? Then it waits on one
  // that never got a value.
  parser->Reset();
  // Names without values are enough, since this pass compiles and does not evaluate.
  for (const auto& p : params) parser->Declare((L"{" + p.uuid + L"}").c_str());
  for (std::size_t i : open) {
    parser->ResetError();
    if (parser->Compile(params[i].expression.c_str())) {
      error = "the formula of '" + Utf8(params[i].name) + "' depends on itself";
      return false;
    }
  }
  // Formulas that are still open here did not compile over the user parameters alone. They keep
  // the value they came with, and the write goes on.
  return true;
}

// J is Json or const Json, so one search serves readers and the writer. The pointer leads into
// `doc` and holds only while the arrays around it are unchanged. Null means that no item with this
// uuid has a parameter with this id; entries of an unexpected shape are passed over.
template <class J>
J* FindFeatureParameter(J& doc, const std::wstring& feature, const std::wstring& id) {
  auto features = doc.find("features");
  if (features == doc.end() || !features->is_array()) return nullptr;
  for (auto& group : *features) {
    if (!group.is_object()) continue;
    auto items = group.find("items");
    if (items == group.end() || !items->is_array()) continue;
    for (auto& item : *items) {
      if (!item.is_object() || Text(item, "uuid") != feature) continue;
      auto list = item.find("parameters");
      if (list == item.end() || !list->is_array()) continue;
      for (auto& p : *list)
        if (p.is_object() && Text(p, "id") == id) return &p;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<UserParameterProject> ReadUserParameterProject(const std::filesystem::path& document,
                                                            std::string& error) {
  auto doc = ReadJson(document, error);
  if (!doc) return std::nullopt;
  UserParameterProject project;
  if (auto d = doc->find("document"); d != doc->end() && d->is_object()) project.name = Text(*d, "name");
  if (auto list = doc->find("userParameters"); list != doc->end() && list->is_array())
    for (const auto& u : *list)
      if (u.is_object()) {
        auto r = FromJson(u);
        // An empty feature must not be looked up: it would match an item without a uuid. If the
        // driven parameter is gone, the quantity stays 0 and the record is still listed.
        if (!r.drivesFeature.empty())
          if (const Json* driven = FindFeatureParameter(*doc, r.drivesFeature, r.drivesParameter))
            r.drivenQuantity = platform::JsonInteger<int>(*driven, "kind", 0).value_or(0);
        project.parameters.push_back(std::move(r));
      }
  // Tokens are given without braces here, such as "CAD_VARIABLE:Heatsink.part:FinCount" with the
  // shown name "FinCount".
  auto list = [&](const char* section, std::vector<FormulaReference>& out, bool withDocument) {
    if (auto l = doc->find(section); l != doc->end() && l->is_array())
      for (const auto& e : *l)
        if (e.is_object())
          out.push_back({(withDocument ? L"CAD_VARIABLE:" + Text(e, "document") + L":" : std::wstring(L"DIMENSION:")) +
                             Text(e, "name"),
                         Text(e, "name")});
  };
  list("dimensions", project.dimensions, false);
  list("variables", project.variables, true);
  return project;
}

std::optional<std::vector<UserParameterRecord>> ReadUserParameters(const std::filesystem::path& document,
                                                                   std::string& error) {
  auto project = ReadUserParameterProject(document, error);
  if (!project) return std::nullopt;
  // A member of a local variable is not moved on return by itself; without std::move the vector
  // would be copied.
  return std::move(project->parameters);
}

bool WriteUserParameters(const std::filesystem::path& document, const std::vector<UserParameterRecord>& parameters,
                         std::string& error) {
  auto doc = ReadJson(document, error);
  if (!doc) return false;
  // The copy takes the evaluated values, so the caller's list keeps its own numbers.
  std::vector<UserParameterRecord> params = parameters;
  // Has to come before the loop below, which stores each value in the list and in the feature
  // parameter it drives.
  if (!EvaluateFormulas(*doc, params, error)) return false;
  Json list = Json::array();
  for (const auto& p : params) {
    list.push_back(ToJson(p));
    if (p.drivesFeature.empty()) continue;
    // If two records drive the same parameter, the later one in the list sets its final value.
    Json* target = FindFeatureParameter(*doc, p.drivesFeature, p.drivesParameter);
    if (!target) {
      error = "'" + Utf8(p.name) + "' drives a parameter the project does not have";
      return false;
    }
    (*target)["value"] = p.value;
  }
  (*doc)["userParameters"] = std::move(list);
  // The next solve loads the document: one it would refuse (a goal naming a parameter that
  // was renamed, a name made ambiguous) is not written.
  std::string why;
  // Loads the changed document from memory, with the new list and the driven values in place,
  // while the file is still the old one.
  if (!StandinModel::FromJson(*doc, why)) {
    error = "the project would not load: " + why;
    return false;
  }
  std::error_code ec;
  // The replacement is atomic, so a solve that opens the document meanwhile finds the old text or
  // the new one, not a part of it.
  if (!platform::files::ReplaceFileAtomically(document, platform::DumpJson(*doc, 2) + "\n", {}, &ec)) {
    error = "cannot write " + document.filename().string() + ": " + ec.message();
    return false;
  }
  return true;
}

bool AddDrivingUserParameter(const std::filesystem::path& document, const std::wstring& feature,
                             const std::wstring& parameter, const std::wstring& name, std::string& error) {
  auto doc = ReadJson(document, error);
  if (!doc) return false;
  const Json* driven = FindFeatureParameter(*doc, feature, parameter);
  // The key is checked before operator[], which must not be used on a const object for a missing
  // key. A parameter whose value is text, such as a material, ends here.
  if (!driven || !driven->contains("value") || !(*driven)["value"].is_number()) {
    error = "the project has no number parameter " + Utf8(parameter) + " of that feature";
    return false;
  }
  UserParameterRecord r;
  r.uuid = NewUserParameterUuid();
  r.name = name;
  r.quantity = platform::JsonInteger<int>(*driven, "kind", 42).value_or(42);
  // Starting from the parameter's present value means that the link alone changes no result: a
  // heat power of 10 is written back as 10.
  r.value = (*driven)["value"].get<double>();
  r.drivesFeature = feature;
  r.drivesParameter = parameter;
  // `value` returns a copy of the array, or an empty one if the key is missing, so no check for
  // the key is needed. The component name stays empty if the item has none.
  for (const auto& group : doc->value("features", Json::array()))
    if (group.is_object())
      for (const auto& item : group.value("items", Json::array()))
        if (item.is_object() && Text(item, "uuid") == feature) r.component = Text(item, "name");
  r.componentUuid = feature;
  auto params = ReadUserParameters(document, error);
  if (!params) return false;
  params->push_back(std::move(r));
  // The formulas, the driven value and the loading of the project are checked there, so a name the
  // model refuses fails here too.
  return WriteUserParameters(document, *params, error);
}

bool IsProjectNameTaken(const std::filesystem::path& document, const std::wstring& name) {
  // Entries without a name read as empty text and would otherwise match an empty name.
  if (name.empty()) return false;
  std::string error;
  const auto doc = ReadJson(document, error);
  // An unreadable document gives the same answer as a free name, so false does not prove that the
  // document was there.
  if (!doc) return false;
  auto named = [&](const char* section) {
    if (auto list = doc->find(section); list != doc->end() && list->is_array())
      for (const auto& e : *list)
        if (e.is_object() && Text(e, "name") == name) return true;
    return false;
  };
  if (named("variables") || named("dimensions") || named("designTable")) return true;
  if (auto features = doc->find("features"); features != doc->end() && features->is_array())
    for (const auto& group : *features) {
      // A group that is not an object takes the same end() exit as one without items; the
      // parameters below do likewise.
      const auto items = group.is_object() ? group.find("items") : group.end();
      if (items == group.end() || !items->is_array()) continue;
      for (const auto& item : *items) {
        const auto list = item.is_object() ? item.find("parameters") : item.end();
        if (list == item.end() || !list->is_array()) continue;
        for (const auto& p : *list)
          // A material parameter is bound under the property it stands for.
          if (p.is_object() && (Text(p, "name") == name || Text(p, "prop") == name)) return true;
      }
    }
  return false;
}

std::wstring NewUserParameterUuid() {
  std::wstring text = platform::GuidToString(platform::NewGuid());
  // Formulas add braces of their own around a uuid, so it is stored without them: 38 characters
  // become 36.
  if (text.size() > 2 && text.front() == L'{') text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace standin
