/*
 * Provides the DPI-scaled layout lengths, a property-tree lookup and a Base64 decoder. The three
 * are independent, and only the lengths keep state, computed once through ScaleForDpi.
 */
#include "common/services/shared_constants.h"

#include <boost/beast/core/detail/base64.hpp>

#include "common/services/product_settings.h"

namespace services {

const LayoutLengths& ScaledLayoutLengths() {
  static const LayoutLengths lengths = [] {
    LayoutLengths l;
    // A length missing from this list keeps its unscaled base value. At 120 pixels per inch
    // studySplitter goes from 320 to 400.
    for (int* v : {&l.studySplitter, &l.studyToolbar, &l.imageSaveToolbar, &l.runCountSelector,
                   &l.runCountSelectorGap, &l.computerList, &l.flyoutRow})
      *v = ScaleForDpi(*v);
    return l;
  }();
  return lengths;
}

bool TryGetPtreeString(const boost::property_tree::wptree& tree, const std::wstring& path,
                       std::wstring& out) {
  auto node = tree.get_child_optional(boost::property_tree::wpath(path, L'.'));
  if (!node) return false;
  // A node that exists without text still counts as found and gives an empty string.
  out = node->data();
  return true;
}

znq_shared_array<char> Base64TextToBytes(const std::wstring& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text) narrow += static_cast<char>(static_cast<unsigned char>(c & 0xFF));
  namespace b64 = boost::beast::detail::base64;
  std::vector<char> bytes(b64::decoded_size(narrow.size()));
  const auto [written, read] = b64::decode(bytes.data(), narrow.data(), narrow.size());
  if (read != narrow.size()) {
    // Trailing padding stops the decoder early; anything else is not Base64.
    for (std::size_t i = read; i < narrow.size(); ++i)
      if (narrow[i] != '=') return znq_shared_array<char>();
  }
  // Trims the buffer to the bytes really decoded: "QQ==" reserves 3 and yields 1.
  bytes.resize(written);
  return znq_shared_array<char>(std::move(bytes));
}

}  // namespace services
