// The records of the project and library dialogs: entries of the product core's project model
// and preset library turned into the dialogs' own "uiModel" records, with bindings into the
// project model, and the small helpers they share.
#pragma once

#include <cstdint>
#include <string>

#include "monitor/panelor/json_helpers.h"

namespace Panelor {

/// The empty value of a selection box: not active, no items, not expanded.
Json EmptySelectorValue();

/// {"title": Name, "icon": "liquid.svg"}; throws the JSON library's error for a bad entry.
Json MakeSubstanceRecord(const Json& entry);
/// A boundary-condition feature at pointer `at` of the project model; throws for a bad entry.
Json MakeFeatureRecord(const Json& entry, const Json::json_pointer& at, const std::string& preset_type);
/// {"parameters": [], "visible": false}; the three ambient parameters must exist (throws).
Json MakeAmbientParametersRecord(const Json& ambient);
/// A library preset for the "library" lists; null (and `id` empty) for an entry it cannot read.
Json MakePresetEntryRecord(const Json& entry, std::string& id);
/// A recent project for the "recent" lists; null (and `id` empty) for an entry it cannot read.
Json MakeProjectEntryRecord(const Json& entry, std::string& id);

/// A member read by its wide name with strict access, as UTF-8.
std::string GetStringMember(const wchar_t* name, const Json& object);
/// The pointer's tokens joined by "."; inside a token "~" is "~0", "/" is "~1" and "." is "~2",
/// so that every dotted path names one value.
std::string PointerToDottedPath(const Json::json_pointer& pointer);
/// The pointer a dotted path names (the inverse of PointerToDottedPath).
Json::json_pointer DottedPathToPointer(const std::string& path);
/// "%x - %R" of ticks of 100 ns since 1970-01-01 UTC in local time, through the global locale.
std::string FormatCreationDate(std::int64_t ticks);
/// Copies a member when the source has it.
bool CopyMemberIfPresent(Json& target, const Json& source, const std::string& name);
/// The parameter code of a feature's flow-conditions type.
int ParameterCode(std::int64_t flow_conditions_type);
/// A whole number of a record: an integer, or a float with a whole value that a 64-bit integer
/// holds; anything else throws the type error a wrong member type throws (converting a float
/// beyond the range is undefined).
std::int64_t GetWholeNumber(const Json& value);

}  // namespace Panelor
