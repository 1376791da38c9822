// Persistence of a characterisation's response surface.
#include "study/rsm/rsm_store.h"

#include <boost/make_shared.hpp>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>

#include "study/model/study_context.h"
#include "study/rsm/text_helpers.h"

namespace fmu::proj {
namespace {

// Widens one byte at a time, which is right only for ASCII. Its callers here pass base64 text, so
// other characters must be encoded before they get this far.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::string Narrow(const std::wstring& text) { return UTF8Encode(text); }

// A stored base64 text: false (text empty) when it is missing or malformed.
bool ReadBase64(const CZNQProjectSettings& node, const wchar_t* key, std::string& text) {
  // Cleared first, so a missing key cannot leave the caller with an earlier value.
  text.clear();
  std::wstring stored;
  if (!node.GetString(key, stored)) return false;
  // A decoder exception becomes false here, so loader.Check sees a malformed text like a missing
  // one and loading goes on with the next key.
  try {
    text = Base64Decode(Narrow(stored));
    return true;
  } catch (...) {
    text.clear();
    return false;
  }
}

// Unsigned decimal texts (leading blanks skipped, parse stops at the first non-digit); throws
// when an element does not start with a number or does not fit into 64 bits.
std::vector<std::uint64_t> ParseIndexes(const std::vector<CZNQString>& texts) {
  std::vector<std::uint64_t> out;
  for (const auto& t : texts) {
    const wchar_t* s = t.c_str();
    while (*s == L' ' || *s == L'\t') ++s;
    // The digit test has to come before wcstoull, which accepts a sign and returns 0 when there is
    // no number: "-1" would otherwise become 18446744073709551615.
    if (*s < L'0' || *s > L'9') throw std::invalid_argument("not an index");
    // wcstoull sets errno on overflow but does not reset it on success, so a stale ERANGE would
    // reject a good index.
    errno = 0;
    wchar_t* end = nullptr;
    const unsigned long long v = std::wcstoull(s, &end, 10);
    if (errno == ERANGE) throw std::out_of_range("index too large");
    out.push_back(v);
  }
  return out;
}

}  // namespace

void SaveEnthalpyRsms(const ResponseSurface& surface, CZNQProjectSettings& node) {
  // One child per error slot, even for an absent error. Errors {0.1, none, 0.3} give three
  // children, the second without a value, so the loader puts each error back at its own index.
  std::vector<CZNQProjectSettings> errors(surface.errors.size());
  for (std::size_t i = 0; i < surface.errors.size(); ++i)
    if (surface.errors[i]) errors[i].SetValue(L"Error", *surface.errors[i]);
  node.SetChildren(L"Errors", errors);
  node.SetStringValue(L"ZorFile", Wide(Base64Encode(surface.pressureDropText)));
  std::vector<CZNQProjectSettings> definitions(surface.enthalpyDefinitions.size());
  for (std::size_t i = 0; i < definitions.size(); ++i) {
    const auto& d = surface.enthalpyDefinitions[i];
    // The name becomes UTF-8 before base64, because Wide cannot carry other characters; the loader
    // undoes the two steps in reverse order.
    definitions[i].SetStringValue(L"EnthalpyRsmBc", Wide(Base64Encode(UTF8Encode(d.name))));
    definitions[i].SetStringValue(L"EnthalpyRsm", Wide(Base64Encode(d.modelText)));
    definitions[i].SetInt64Vector(L"EnthalpyRsmParms", d.inputPositions);
    definitions[i].SetInt64Vector(L"EnthalpyRsmExps", d.scenarioRows);
  }
  node.SetChildren(L"EnthalpyRsms", definitions);
  node.SetStringValue(L"NetHeatFlowRsm", Wide(Base64Encode(surface.netHeatFlowText)));
  std::vector<CZNQProjectSettings> arms(surface.arms.size());
  for (std::size_t i = 0; i < arms.size(); ++i) {
    arms[i].SetStringValue(L"Name", surface.arms[i].name);
    arms[i].SetValue(L"Area", surface.arms[i].area);
  }
  node.SetChildren(L"Arms", arms);
}

boost::shared_ptr<ResponseSurface> LoadEnthalpyRsms(CStudyLoader& loader, const CZNQProjectSettings& node) {
  auto surface = boost::make_shared<ResponseSurface>();
  try {
    std::vector<CZNQProjectSettings> children;
    if (loader.Check(node.GetChildren(L"Errors", children))) {
      for (const auto& child : children) {
        double e = 0;
        // An unreadable error still takes a slot; skipping it would shift the later errors onto
        // wrong fits.
        if (loader.Check(child.GetDouble(L"Error", e)))
          surface->errors.push_back(e);
        else
          surface->errors.push_back(boost::none);
      }
    }
    loader.Check(ReadBase64(node, L"ZorFile", surface->pressureDropText));
    // The three lists share this vector, so nodes of the previous list must not remain in it.
    children.clear();
    if (loader.Check(node.GetChildren(L"EnthalpyRsms", children))) {
      // This inner try keeps a bad index list local: the definitions are dropped, but the net heat
      // flow text and the arms below are still read. The outer handler alone would end the loading
      // here.
      try {
        for (const auto& child : children) {
          rsm::EnthalpyResponseSurfaceDefinition d;
          std::string name;
          std::vector<CZNQString> parms, exps;
          // Definitions are kept all or none: if the third child lacks a key, the two already read
          // are discarded too. The test stops at the first failed key, so later keys of that child
          // are not read.
          if (!loader.Check(ReadBase64(child, L"EnthalpyRsmBc", name)) ||
              !loader.Check(ReadBase64(child, L"EnthalpyRsm", d.modelText)) ||
              !loader.Check(child.GetStringArray(L"EnthalpyRsmParms", parms)) ||
              !loader.Check(child.GetStringArray(L"EnthalpyRsmExps", exps))) {
            surface->enthalpyDefinitions.clear();
            break;
          }
          d.name = UTF8Decode(name);
          d.inputPositions = ParseIndexes(parms);
          d.scenarioRows = ParseIndexes(exps);
          // Appended only after both index lists have parsed, so no half-filled definition is
          // stored.
          surface->enthalpyDefinitions.push_back(std::move(d));
        }
      } catch (const std::exception&) {
        surface->enthalpyDefinitions.clear();
      }
    }
    loader.Check(ReadBase64(node, L"NetHeatFlowRsm", surface->netHeatFlowText));
    children.clear();
    if (loader.Check(node.GetChildren(L"Arms", children))) {
      for (const auto& child : children) {
        CZNQString name;
        double area = 0;
        // Same rule as for the definitions: one arm without a name or area empties the whole list.
        if (!loader.Check(child.GetString(L"Name", name)) || !loader.Check(child.GetDouble(L"Area", area))) {
          surface->arms.clear();
          break;
        }
        surface->AddArm(name, area);
      }
    }
  } catch (...) {
    // Loading never throws: what was read stays.
  }
  return surface;
}

}  // namespace fmu::proj
