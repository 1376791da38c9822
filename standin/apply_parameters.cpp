/*
 * Copies the values of a parameter tree into a JSON project definition. The parameter, dimension
 * and design-table rows are handled in turn, then the computation domain, and each row must find
 * an existing entry to change. All of this happens on a copy, so the first row without a match or
 * with a bad value can simply return. The copy replaces the caller's document only after
 * StandinModel has accepted it as a whole.
 */
#include "standin/apply_parameters.h"

#include <charconv>

#include "platform/base/json_integer.h"
#include "platform/base/text.h"
#include "fileio/project_settings.h"

namespace standin {

namespace {

// The result of GetString is not checked: an entry it leaves unset reads as empty text, which
// Number refuses.
std::string Text(const CZNQProjectSettings& node, const wchar_t* key) {
  std::wstring w;
  node.GetString(key, w);
  return platform::ToUtf8(w);
}

// The whole text must be one number: "1.5mm" stops before its end and is refused. from_chars
// ignores the locale and takes neither leading blanks nor a plus sign.
bool Number(const std::string& text, double& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return !text.empty() && r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

bool ApplyParameterTree(const CZNQProjectSettings& tree, Json& doc, std::string& error) {
  Json next = doc;
  auto unknown = [&](const std::string& name) {
    error = "unknown parameter '" + name + "'";
    return false;
  };
  auto bad = [&](const std::string& value, const std::string& name) {
    error = "bad value '" + value + "' for '" + name + "'";
    return false;
  };
  std::vector<CZNQProjectSettings> rows;
  if (tree.GetChildren(L"PS_Parameters", rows)) {
    for (const auto& row : rows) {
      const std::string feature = Text(row, L"FeatureUUID"), name = Text(row, L"Name"),
                        id = Text(row, L"ParameterID");
      const std::string value = Text(row, L"ParameterNewValue");
      Json* target = nullptr;
      int type = 0;
      // The feature is matched by uuid, the parameter by id or, when the row has no id, by name.
      // The loops run to the end, so of several matches the last one counts.
      if (next.contains("features"))
        for (auto& group : next["features"])
          for (auto& item : group["items"])
            if (item.value("uuid", std::string()) == feature)
              for (auto& p : item["parameters"])
                if (id.empty() ? p.value("name", std::string()) == name
                               : p.value("id", std::string()) == id) {
                  target = &p;
                  type = platform::JsonInteger<int>(p, "type", 0).value_or(0);
                }
      // User parameters are tried only when no feature parameter matched, and by id alone.
      if (target == nullptr && next.contains("userParameters"))
        for (auto& u : next["userParameters"])
          if (!id.empty() && u.value("uuid", std::string()) == id) target = &u;
      if (target == nullptr) return unknown(name.empty() ? id : name);
      double v = 0;
      if (IsMaterialKind(type)) {
        // A material is stored as text, and must be one that the document itself defines for this
        // type.
        if (FindMaterial(next, type, value) == nullptr) return bad(value, name);
        (*target)["value"] = value;
      } else {
        if (!Number(value, v)) return bad(value, name);
        (*target)["value"] = v;
      }
    }
  }
  // Without this, rows of the previous list could be taken for dimensions.
  rows.clear();
  if (tree.GetChildren(L"Dimensions", rows)) {
    for (const auto& row : rows) {
      const std::string docname = Text(row, L"DocumentName"), name = Text(row, L"Name"),
                        value = Text(row, L"Value");
      Json* target = nullptr;
      // Name and document must both match, so equal names in two documents stay apart.
      if (next.contains("dimensions"))
        for (auto& d : next["dimensions"])
          if (d.value("name", std::string()) == name && d.value("document", std::string()) == docname)
            target = &d;
      if (target == nullptr) return unknown(name);
      double v = 0;
      if (!Number(value, v)) return bad(value, name);
      (*target)["value"] = v;
    }
  }
  rows.clear();
  if (tree.GetChildren(L"DesignTable", rows)) {
    for (const auto& row : rows) {
      const std::string name = Text(row, L"Name"), value = Text(row, L"ParameterNewValue");
      Json* target = nullptr;
      if (next.contains("designTable"))
        for (auto& d : next["designTable"])
          if (d.value("name", std::string()) == name) target = &d;
      if (target == nullptr) return unknown(name);
      double v = 0;
      // The number is only checked here; the table keeps the text, so "1.50" stays "1.50", where a
      // dimension would become 1.5.
      if (!Number(value, v)) return bad(value, name);
      (*target)["value"] = value;
    }
  }
  std::vector<double> domain;
  if (tree.GetDoubleVector(L"ComputationDomain", domain)) {
    if (domain.size() != 6) return bad(std::to_string(domain.size()) + " values", "ComputationDomain");
    next["computationDomain"] = domain;
  }
  // The result must still be a document the solver accepts.
  std::string model_error;
  if (!StandinModel::FromJson(next, model_error)) {
    error = model_error;
    return false;
  }
  doc = std::move(next);
  return true;
}

}  // namespace standin
