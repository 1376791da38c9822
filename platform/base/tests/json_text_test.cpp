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
  const auto sorted = ParseJson<nlohmann::json>(std::string_view(text));
  EXPECT_EQ(DumpJson(sorted), "{\"a\":[true,null,2.5],\"m\":\"\xc3\xa9\",\"z\":1}");
  EXPECT_EQ(DumpJson(sorted, 2), sorted.dump(2));
  EXPECT_EQ(DumpJson(ordered, 0), ordered.dump(0));
}

TEST(JsonText, ReadsFromAStream) {
  std::istringstream in(" [1, {\"k\": \"v\"}] ");
  const auto doc = ParseJson<nlohmann::ordered_json>(in);
  ASSERT_TRUE(doc.is_array());
  EXPECT_EQ(doc[1]["k"], "v");
}

TEST(JsonText, BadTextThrowsTheLibrarysErrorOrIsDiscarded) {
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "nul"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseJson<nlohmann::json>(bad), nlohmann::json::parse_error);
    EXPECT_TRUE(ParseJson<nlohmann::ordered_json>(bad, false).is_discarded());
    std::istringstream in(bad);
    EXPECT_TRUE(ParseJson<nlohmann::json>(in, false).is_discarded());
  }
}

TEST(JsonText, InvalidUtf8ThrowsOrIsReplaced) {
  const nlohmann::ordered_json doc = {{"name", std::string("a\xff"
                                                           "b")}};
  EXPECT_THROW(DumpJson(doc), nlohmann::json::type_error);
  EXPECT_EQ(DumpJson(doc, -1, JsonInvalidText::Replace),
            "{\"name\":\"a\xef\xbf\xbd"
            "b\"}");
}

}  // namespace
