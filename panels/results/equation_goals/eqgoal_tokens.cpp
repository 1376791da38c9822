/*
 * Translates goal expressions between the names a user reads and the identifiers that are stored.
 * Pairs enter through Add into two maps that mirror each other, and the first pair to claim either
 * side wins, so the order of registration matters. ToInternal and ToDisplay cut the text with
 * SplitTokens, rewrite the braced tokens and copy the rest as it is. They look for a whole token
 * or its tail from the first colon, with separate rules for areas, CAD variables and dimensions.
 * The display tails kept in used_ serve ReportedReferences and FindActivated.
 */
#include "panels/results/equation_goals/eqgoal_tokens.h"

#include <cwchar>

#include "panels/results/equation_goals/eqgoal_texts.h"

namespace equation_goal_panel {

// "Inlet" becomes ":Inlet}". Tails begin with a colon and wrapped tokens with a brace, so both
// kinds can share the maps without colliding.
std::wstring MakeTokenTail(const std::wstring& text) { return L":" + text + L"}"; }
std::wstring StripTokenEnds(const std::wstring& text) {
  return text.size() < 2 ? std::wstring() : text.substr(1, text.size() - 2);
}
std::wstring WrapInBraces(const std::wstring& text) { return L"{" + text + L"}"; }

bool IsUUID(const std::wstring& text) {
  std::wstring t = text;
  // Braces are removed only as a pair; with just one of them the text has 37 characters and fails
  // the length test.
  if (t.size() == 38 && t.front() == L'{' && t.back() == L'}') t = t.substr(1, 36);
  if (t.size() != 36) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // The dashes sit at these offsets because the groups are 8, 4, 4, 4 and 12 digits long, 36
    // characters with the four dashes.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (t[i] != L'-') return false;
    } else if (!std::iswxdigit(t[i])) {
      return false;
    }
  }
  return true;
}

std::wstring FormatParameterValue(double value) {
  wchar_t buffer[64];
  // Gives three decimals and an exponent: 0.0125 becomes "1.250e-02". The width of 8 is a minimum,
  // not a limit.
  std::swprintf(buffer, 64, L"%8.3e", value);
  return buffer;
}

bool IsGoalNameWellFormed(const std::wstring& name) {
  return !name.empty() && name.find_first_of(L"@/{}:") == std::wstring::npos;
}

const std::vector<std::pair<std::wstring, std::wstring>>& AreaQuantities() {
  static const std::vector<std::pair<std::wstring, std::wstring>> areas = [] {
    std::vector<std::pair<std::wstring, std::wstring>> a;
    const wchar_t* keys[] = {L"FLUID_AREA", L"SOLID_AREA", L"CAD_AREA", L"FLUID_VOLUME", L"SOLID_VOLUME", L"CAD_VOLUME"};
    // Text ids and keys are paired by position, so the ids from 41302 must follow the order of
    // keys: i = 3 pairs 41305, "Fluid volume", with FLUID_VOLUME.
    for (int i = 0; i < 6; ++i) a.emplace_back(Text(41302 + i), keys[i]);
    return a;
  }();
  return areas;
}

// "a-{b}+{c" gives "a-", the token "{b}" and the plain part "+{c". Braces do not nest: "{a{b}" is
// one token.
std::vector<TextPart> SplitTokens(const std::wstring& text) {
  std::vector<TextPart> parts;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto open = text.find(L'{', at);
    const auto close = open == std::wstring::npos ? std::wstring::npos : text.find(L'}', open);
    // Also reached when no "{" is left, so the plain rest of the text ends the list here.
    if (close == std::wstring::npos) {
      parts.push_back({text.substr(at), false});
      break;
    }
    if (open > at) parts.push_back({text.substr(at, open - at), false});
    parts.push_back({text.substr(open, close + 1 - open), true});
    at = close + 1;
  }
  return parts;
}

ReferenceTokens::ReferenceTokens() : marker_(Text(41334)) {}

bool ReferenceTokens::Add(const std::wstring& display, const std::wstring& internal) {
  // Both sides are tested before either map is written. Overwriting one side alone would leave the
  // maps no longer inverse to each other.
  if (byDisplay_.count(display) || byInternal_.count(internal)) return false;
  byDisplay_[display] = internal;
  byInternal_[internal] = display;
  return true;
}

void ReferenceTokens::AddUsedTail(const std::wstring& displayName, const std::wstring& internalName) {
  Add(MakeTokenTail(displayName), MakeTokenTail(internalName));
  // If the display tail was already taken, it resolves to the earlier internal text. If only the
  // internal side was taken, the tail is not in the map and the lookups over used_ pass it by.
  used_.push_back(MakeTokenTail(displayName));
}

void ReferenceTokens::AddHostReferences(const znq_shared_array<CZNQString>& internalNames,
                                        const znq_shared_array<CZNQString>& displayNames) {
  const std::size_t n = std::min(internalNames.size(), displayNames.size());
  for (std::size_t i = 0; i < n; ++i) AddUsedTail(displayNames[i].str(), internalNames[i].str());
}

void ReferenceTokens::AddGoal(const std::wstring& name, const std::wstring& id) {
  Add(WrapInBraces(name), WrapInBraces(id));
}

void ReferenceTokens::AddParameterRow(const SEquationGoalParamRow& row, const std::wstring& valueText) {
  if (row.kind != 1) return;
  // A user parameter is stored by its identifier alone. A feature parameter needs four parts: type
  // 3, feature F, parameter type 8 and identifier 5 give "{3:F:8:5}", shown as parent, name and
  // value text.
  if (row.featureType == kUserParameterFeatureType) {
    Add(WrapInBraces(row.displayText.str()), WrapInBraces(row.identifier.str()));
    return;
  }
  Add(WrapInBraces(row.parentName.str() + L":" + row.name.str() + L":" + valueText),
      WrapInBraces(std::to_wstring(row.featureType) + L":" + row.featureId.str() + L":" +
                   std::to_wstring(row.parameterType) + L":" + row.identifier.str()));
}

std::wstring ReferenceTokens::ToInternal(const std::wstring& display, const Context& context) const {
  std::wstring out;
  for (const auto& part : SplitTokens(display)) {
    if (!part.token) {
      out += part.text;
      continue;
    }
    std::wstring token = part.text;
    // The whole token is tried first, so that a feature parameter, whose name contains colons
    // itself, is not taken apart by the tail rule.
    if (const auto whole = byDisplay_.find(token); whole != byDisplay_.end()) {
      out += whole->second;
      continue;
    }
    const auto colon = token.find(L':');
    if (colon != std::wstring::npos) {
      // With the tail ":Inlet}" paired to ":42}", "{Max:Inlet}" becomes "{Max:42}". The part
      // before the colon is untouched, so colon stays valid for the area step below.
      if (const auto tail = byDisplay_.find(token.substr(colon)); tail != byDisplay_.end())
        token = token.substr(0, colon) + tail->second;
      // The area name is replaced independently of the tail, so "{Fluid area:Inlet}" can change on
      // both sides and become "{FLUID_AREA:42}".
      const std::wstring kind = token.substr(1, colon - 1);
      for (const auto& [text, key] : AreaQuantities())
        if (kind == text) token = L"{" + key + token.substr(colon);
    }
    // A token changed by the tail or area rule is finished; the CAD and dimension lists are
    // searched only for one still in its original form.
    bool converted = token != part.text;
    if (!converted && context.cadRows) {
      for (const auto& row : *context.cadRows) {
        // "{Part1:Width}" becomes "{CAD_VARIABLE:Part1:Width}", the prefix by which ToDisplay
        // recognises it again.
        if (token == WrapInBraces(row.document.str() + L":" + row.name.str())) {
          token = WrapInBraces(L"CAD_VARIABLE:" + row.document.str() + L":" + row.name.str());
          converted = true;
          break;
        }
      }
    }
    if (!converted && context.dimensionNames) {
      for (const auto& name : *context.dimensionNames) {
        if (token == WrapInBraces(name.str())) {
          token = WrapInBraces(L"DIMENSION:" + name.str());
          break;
        }
      }
    }
    // A token that no rule matched is written out as it was typed.
    out += token;
  }
  return out;
}

std::wstring ReferenceTokens::ToDisplay(const std::wstring& internal, const Context& context) const {
  // The loop below searches the CAD rows, so they must be loaded before it starts; an expression
  // without a CAD variable does not trigger the load.
  if (internal.find(L"CAD_VARIABLE") != std::wstring::npos && context.loadCadVariables) context.loadCadVariables();
  std::wstring out;
  for (const auto& part : SplitTokens(internal)) {
    if (!part.token) {
      out += part.text;
      continue;
    }
    const std::wstring& token = part.text;
    const auto colon = token.find(L':');
    // The length leaves out the closing brace: "{DIMENSION:D1}" has 14 characters with the colon
    // at 10, so 2 characters, "D1", are taken.
    const std::wstring afterColon = colon == std::wstring::npos ? std::wstring() : token.substr(colon + 1, token.size() - colon - 2);
    // CAD variables and dimensions are settled before the maps are consulted, so whether they
    // resolve depends on the context's current lists.
    if (token.find(L"CAD_VARIABLE") != std::wstring::npos) {
      // The first colon ends the document name; further colons belong to the variable's name.
      const auto split = afterColon.find(L':');
      const std::wstring document = afterColon.substr(0, split);
      const std::wstring name = split == std::wstring::npos ? std::wstring() : afterColon.substr(split + 1);
      bool known = false;
      if (context.cadRows)
        for (const auto& row : *context.cadRows) known = known || (row.name.str() == name && row.document.str() == document);
      out += known ? WrapInBraces(afterColon) : WrapInBraces(marker_ + L":" + afterColon);
      continue;
    }
    if (token.find(L"DIMENSION") != std::wstring::npos) {
      // Without a hasDimension callback the dimension counts as unknown and gets the marker.
      if (context.hasDimension && context.hasDimension(afterColon)) {
        out += WrapInBraces(afterColon);
        // ToInternal recognises a bare dimension name only from this list, so a resolved name is
        // added for the way back.
        if (context.dimensionNames) context.dimensionNames->push_back(afterColon);
      } else {
        out += WrapInBraces(marker_ + L":" + afterColon);
      }
      continue;
    }
    if (const auto whole = byInternal_.find(token); whole != byInternal_.end()) {
      out += whole->second;
      continue;
    }
    std::wstring shown = token;
    if (colon != std::wstring::npos) {
      if (const auto tail = byInternal_.find(token.substr(colon)); tail != byInternal_.end())
        shown = token.substr(0, colon) + tail->second;
      // The kind comes from the stored token, but the rest is cut from shown, which keeps a tail
      // already replaced: "{FLUID_AREA:42}" ends as "{Fluid area:Inlet}".
      const std::wstring kind = token.substr(1, colon - 1);
      for (const auto& [text, key] : AreaQuantities())
        if (kind == key) shown = L"{" + text + shown.substr(shown.find(L':'));
    }
    // Nothing matched. The part before "@", or before "|" when there is no "@", is tested as an
    // id; a UUID is replaced by the bare marker so the user does not see it, and other tokens are
    // shown unchanged.
    if (shown == token) {
      const std::wstring inside = StripTokenEnds(token);
      std::wstring id = inside;
      if (const auto at = inside.find(L'@'); at != std::wstring::npos)
        id = inside.substr(0, at);
      else if (const auto bar = inside.find(L'|'); bar != std::wstring::npos)
        id = inside.substr(0, bar);
      if (IsUUID(id)) shown = WrapInBraces(marker_);
    }
    out += shown;
  }
  return out;
}

void ReferenceTokens::ReportedReferences(znq_shared_array<CZNQString>& internalNames,
                                         znq_shared_array<CZNQString>& displayNames) const {
  for (const auto& tail : used_) {
    const auto found = byDisplay_.find(tail);
    // A tail whose pair was refused may have no entry, and then it is not reported. Found pairs
    // are appended to both arrays together, so their indices match.
    if (found == byDisplay_.end()) continue;
    internalNames.push_back(CZNQString(StripTokenEnds(found->second)));
    displayNames.push_back(CZNQString(StripTokenEnds(tail)));
  }
}

std::wstring ReferenceTokens::FindActivated(const std::wstring& name) const {
  for (const auto& tail : used_) {
    const auto found = byDisplay_.find(tail);
    // The name is compared without the tail's colon and brace, and the first used tail that fits
    // decides.
    if (found != byDisplay_.end() && StripTokenEnds(tail) == name) return StripTokenEnds(found->second);
  }
  return {};
}

}  // namespace equation_goal_panel
