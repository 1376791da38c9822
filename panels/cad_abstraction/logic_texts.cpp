// The built-in wording of the logic's texts, used where the UI resource library lacks one.
#include "panels/cad_abstraction/logic_impl.h"

#include <map>

namespace cad_abstraction::internal {

// Hands out pointers to string literals, which stay valid for the whole run and are not to be
// freed. Test the result for null before making a string of it.
const wchar_t* BuiltInText(unsigned id) {
  // Built on the first call and then reused. The keys repeat the numbers of TextId by hand, so a
  // number changed there must change here too; some keys, such as 312 and 45352, have no TextId
  // name. Keep keys unique, as the map holds just one entry for each.
  static const std::map<unsigned, const wchar_t*> texts = {
      {300, L"Show fluid bodies"},
      {301, L"Show fluid bodies"},
      {302, L"Hide fluid bodies"},
      {303, L"Convert"},
      {304, L"Export"},
      {306, L"Id"},
      {307, L"Component"},
      {312, L"Bend"},
      {313, L"Pipe"},
      {314, L"Mitre"},
      {316, L"The model could not be converted to a 1D network. The log tells why."},
      {317, L"The 1D network was exported."},
      {318, L"The 1D network could not be exported. The log tells why."},
      {319, L"No fluid body was found in the model."},
      {320, L"Id"},
      {321, L"Junction"},
      {329, L"Converting the model to a 1D network..."},
      {343, L"Abrupt change"},
      {344, L"Gradual change"},
      {5633, L"One"},
      {5634, L"Seven"},
      {5635, L"Edit tolerances..."},
      {5645, L"Use CAD faces"},
      {5647, L"Fluid bodies"},
      {13603, L"Face"},
      {45352, L"Junction"},
      {47663, L"Send to the system model"},
      {47664, L"The 1D elements document could not be made. The log tells why."},
  };
  const auto it = texts.find(id);
  return it == texts.end() ? nullptr : it->second;
}

}  // namespace cad_abstraction::internal
