// Help and product strings: where the user guide lives (online unless the CAD host's own help
// setting asks for the local manual), opening one help topic, and UI strings with the
// product's name put in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/winapi/types.h"

namespace services {

/// A panel's help topic: a numeric id and its topic name ("hlp_compare").
struct HelpTopic {
  std::int32_t id = 0;
  const char* name = "";
  /// Points the help system at the user guide, then opens this topic by name.
  void Show() const;
};

/// The platform's help system: where the book is, and opening a topic. The default writes a
/// product-log line for each.
struct HelpSystem {
  std::function<void(const std::wstring& path)> setHelpPath;
  std::function<void(const std::string& topic)> showHelpPage;
};
/// Installs the help system (empty members: the default) and returns the previous one.
HelpSystem SetHelpSystem(HelpSystem system);

/// The CAD host's version query (three integers; the second plus 1992 is its release year);
/// false when there is no host. Installed by whoever hosts the product.
using CadHostVersionQuery = std::function<bool(int& a, int& b, int& c)>;
CadHostVersionQuery SetCadHostVersionQuery(CadHostVersionQuery query);

/// True unless the CAD host's "Use Web Help" value for its release year is stored as 0.
bool UseWebHelp();
/// The online address of "UserGuide_HTML" under web help, else the local manual's path.
std::wstring GetUserGuidePath();

/// Replaces "__PRODUCT_NAME__"; only when there was none, "__PRODUCT_NAME_SHORT__"; only when
/// there was none of those either, "__PRODUCT_NAME_BRANDED__".
void ReplaceProductNamePlaceholders(std::wstring& text);
/// As above with the names given (the live form reads them from the identity library).
void ReplaceProductNamePlaceholders(std::wstring& text, const std::wstring& withYear,
                                    const std::wstring& shortName, const std::wstring& branded);

/// The platform UI resource string of that id; replaceable source, default: the platform's UI
/// resource library. Empty when missing.
using UIStringSource = std::function<std::wstring(unsigned id)>;
UIStringSource SetUIStringSource(UIStringSource source);
/// The platform UI string with the product-name placeholders replaced.
std::wstring LoadUIString(unsigned id);
/// The text of string id of a loaded UI text library: its string pack's entry, else what the
/// library's exported text function ("tarnwell_resource_text") answers; empty when it has
/// neither. The one reading of a numbered UI string, whichever way the library was found.
std::wstring LoadLibraryUIString(HMODULE library, unsigned id);

}  // namespace services
