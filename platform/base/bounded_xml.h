// XML read into a property tree with its nesting bounded first: the tree's reader, and every
// copy and destruction of the tree, recurse once per level, so a file nested deeply enough would
// overflow the stack. A text nested deeper than kMaxXmlDepth is refused before it is parsed.
#pragma once

#include <cstddef>
#include <istream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include <boost/property_tree/xml_parser.hpp>

namespace platform {

/// The deepest element nesting a reader accepts; no file of the system comes near it.
inline constexpr std::size_t kMaxXmlDepth = 256;

/// True when no element of `text` lies more than `limit` levels deep. Comments, processing
/// instructions, CDATA sections, declarations and quoted attribute values are skipped; a text
/// that is no well-formed XML is left to the parser to refuse.
template <class Char>
bool XmlDepthWithin(std::basic_string_view<Char> text, std::size_t limit = kMaxXmlDepth) {
  using View = std::basic_string_view<Char>;
  const auto skipPast = [&](std::size_t from, const char* end) {
    std::basic_string<Char> mark;
    for (const char* c = end; *c; ++c) mark += static_cast<Char>(*c);
    const std::size_t at = text.find(View(mark), from);
    return at == View::npos ? text.size() : at + mark.size();
  };
  const auto startsWith = [&](std::size_t at, const char* prefix) {
    for (std::size_t k = 0; prefix[k]; ++k)
      if (at + k >= text.size() || text[at + k] != static_cast<Char>(prefix[k])) return false;
    return true;
  };
  std::size_t depth = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != Char('<')) {
      ++i;
      continue;
    }
    if (startsWith(i, "<!--")) {
      i = skipPast(i + 4, "-->");
    } else if (startsWith(i, "<![CDATA[")) {
      i = skipPast(i + 9, "]]>");
    } else if (startsWith(i, "<?")) {
      i = skipPast(i + 2, "?>");
    } else if (startsWith(i, "<!")) {
      // A declaration; its internal subset (in brackets) may hold '>'.
      int brackets = 0;
      for (++i; i < text.size(); ++i) {
        if (text[i] == Char('[')) ++brackets;
        if (text[i] == Char(']')) --brackets;
        if (text[i] == Char('>') && brackets <= 0) break;
      }
      ++i;
    } else if (startsWith(i, "</")) {
      if (depth > 0) --depth;
      i = skipPast(i + 2, ">");
    } else {
      // A start tag: to its '>' outside quoted values; "/>" closes it at once.
      Char quote = 0;
      Char previous = 0;
      for (++i; i < text.size(); ++i) {
        const Char c = text[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == Char('"') || c == Char('\'')) {
          quote = c;
        } else if (c == Char('>')) {
          break;
        }
        previous = c;
      }
      ++i;
      if (previous != Char('/') && ++depth > limit) return false;
    }
  }
  return true;
}

/// boost::property_tree::read_xml of all of `in`, refused (xml_parser_error, as the reader's
/// own errors) when the text nests deeper than kMaxXmlDepth.
template <class Ptree>
void ReadXmlBounded(std::basic_istream<typename Ptree::key_type::value_type>& in, Ptree& tree, int flags = 0) {
  using Char = typename Ptree::key_type::value_type;
  const std::basic_string<Char> text{std::istreambuf_iterator<Char>(in), std::istreambuf_iterator<Char>()};
  if (!XmlDepthWithin(std::basic_string_view<Char>(text)))
    throw boost::property_tree::xml_parser_error("elements nested more than " + std::to_string(kMaxXmlDepth) +
                                                     " levels deep",
                                                 "", 0);
  std::basic_istringstream<Char> bounded(text);
  boost::property_tree::read_xml(bounded, tree, flags);
}

}  // namespace platform
