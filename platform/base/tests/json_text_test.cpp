/*
 * Checks the parse and dump helpers with the library's sorted and ordered document types. Parsing
 * takes a string or a stream, and on bad text either throws the library's parse_error or, when
 * told not to, returns a discarded value. The remaining tests cover invalid UTF-8 on output and
 * the bound on nesting depth.
 */
#include "platform/base/json_text.h"

#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using platform::DumpJson;
using platform::JsonInvalidText;
using platform::ParseJson;

TEST(JsonText, ReadsAndWritesBothDocumentTypes) {
  const std::string text = R"({"z":1,"a":[true,null,2.5],"m":"\u00e9"})";
  const auto ordered = ParseJson<nlohmann::ordered_json>(text);
  // The keys keep their order; the escaped character comes back as UTF-8.
  EXPECT_EQ(DumpJson(ordered), "{\"z\":1,\"a\":[true,null,2.5],\"m\":\"\xc3\xa9\"}");
  // The plain document type stores its members sorted by key, so z moves to the end.
  const auto sorted = ParseJson<nlohmann::json>(std::string_view(text));
  EXPECT_EQ(DumpJson(sorted), "{\"a\":[true,null,2.5],\"m\":\"\xc3\xa9\",\"z\":1}");
  EXPECT_EQ(DumpJson(sorted, 2), sorted.dump(2));
  // An indent of 0 still breaks lines, unlike the compact default, so it has to be passed on as
  // given.
  EXPECT_EQ(DumpJson(ordered, 0), ordered.dump(0));
}

TEST(JsonText, ReadsFromAStream) {
  // The blanks around the document must not count as stray text.
  std::istringstream in(" [1, {\"k\": \"v\"}] ");
  const auto doc = ParseJson<nlohmann::ordered_json>(in);
  ASSERT_TRUE(doc.is_array());
  EXPECT_EQ(doc[1]["k"], "v");
}

TEST(JsonText, BadTextThrowsTheLibrarysErrorOrIsDiscarded) {
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "nul"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseJson<nlohmann::json>(bad), nlohmann::json::parse_error);
    // With false as the second argument the failure shows only in the result, which callers must
    // test with is_discarded.
    EXPECT_TRUE(ParseJson<nlohmann::ordered_json>(bad, false).is_discarded());
    std::istringstream in(bad);
    EXPECT_TRUE(ParseJson<nlohmann::json>(in, false).is_discarded());
  }
}

TEST(JsonText, InvalidUtf8ThrowsOrIsReplaced) {
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  const nlohmann::ordered_json doc = {{"name", std::string("a\xff"
                                                           "b")}};
  EXPECT_THROW(DumpJson(doc), nlohmann::json::type_error);
  // The single bad byte becomes U+FFFD, EF BF BD in UTF-8, and its neighbours stay. The indent of
  // -1 asks for compact output.
  EXPECT_EQ(DumpJson(doc, -1, JsonInvalidText::Replace),
            "{\"name\":\"a\xef\xbf\xbd"
            "b\"}");
}

}  // namespace

namespace {

// Alternates objects at even levels with arrays at odd ones, so both kinds count towards the
// depth: two levels give {"k":[1]}.
std::string NestedJson(std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i) text += i % 2 ? "[" : "{\"k\":";
  text += "1";
  // Closes from the innermost level outwards. The test reads the index before decrementing it, so
  // the unsigned counter ends the loop after level 0.
  for (std::size_t i = levels; i-- > 0;) text += i % 2 ? "]" : "}";
  return text;
}

// Objects and arrays nested deeper than the bound are refused as the text is parsed (copying
// such a document would overflow the stack); up to the bound a document reads and copies.
TEST(JsonText, NestingDeeperThanTheBoundIsRefused) {
  // The first depth past the bound, and one far beyond it.
  for (const std::size_t levels : {platform::kMaxJsonDepth + 1, std::size_t{100000}}) {
    const std::string text = NestedJson(levels);
    EXPECT_THROW(platform::ParseJson<nlohmann::json>(text), nlohmann::json::parse_error) << levels;
    EXPECT_THROW(platform::ParseJson<nlohmann::ordered_json>(text), nlohmann::json::parse_error) << levels;
    EXPECT_TRUE(platform::ParseJson<nlohmann::json>(text, false).is_discarded()) << levels;
    std::istringstream in(text);
    EXPECT_TRUE(platform::ParseJson<nlohmann::ordered_json>(in, false).is_discarded()) << levels;
  }
  try {
    platform::ParseJson<nlohmann::json>(NestedJson(300));
  } catch (const nlohmann::json::parse_error& e) {
    EXPECT_NE(std::string(e.what()).find("nested more than 256 levels deep"), std::string::npos) << e.what();
  }
  // A depth equal to the bound is still accepted, and the copy below must succeed too.
  const auto doc = platform::ParseJson<nlohmann::json>(NestedJson(platform::kMaxJsonDepth));
  const nlohmann::json copy = doc;
  EXPECT_EQ(copy, doc);
}

}  // namespace
