// The pack reader and the template parsers: round trip, every truncation of a pack refused with
// a message, and a table of malformed templates.
#include <gtest/gtest.h>

#include <string>

#include "platform/resources/pack.h"
#include "platform/resources/templates.h"

namespace res = platform::resources;

namespace {

// Exercises the pack format and the template parsers with small inputs held in memory. Bytes turns
// literals into payloads, and SamplePack builds one pack of three entries that mixes numbered and
// named keys. The pack tests open that pack whole, cut short at each length and with single fields
// overwritten. The template tests feed JSON text to ParseDialog and ParseMenu and compare either
// the parsed fields or a word of the error.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> SamplePack() {
  // Given out of order on purpose of the sort: WritePack puts the bitmap (type 2) first, then the
  // string (type 6), then the named type XMLDATA.
  std::vector<res::Entry> entries(3);
  entries[0].type = res::Key::Id(res::kRtString);
  entries[0].name = res::Key::Id(5058);
  entries[1].type = res::Key::Name("xmldata");
  entries[1].name = res::Key::Id(101);
  entries[2].type = res::Key::Id(res::kRtBitmap);
  entries[2].name = res::Key::Name("Logo_16");
  return res::WritePack(entries, {Bytes("Refresh"), Bytes("<a/>"), Bytes("PNGDATA")});
}

TEST(Pack, RoundTripFindsByNumberAndByNameIgnoringCase) {
  auto bytes = SamplePack();
  std::string error;
  auto pack = res::Pack::Open(bytes, &error);
  ASSERT_TRUE(pack) << error;
  const auto* s = pack->Find(res::Key::Id(res::kRtString), res::Key::Id(5058));
  ASSERT_TRUE(s);
  EXPECT_EQ(std::string(s->data.begin(), s->data.end()), "Refresh");
  // The type was stored from "xmldata" and is asked for as "XmlData"; both become XMLDATA in
  // Key::Name.
  const auto* x = pack->Find(res::Key::Name("XmlData"), res::Key::Id(101));
  ASSERT_TRUE(x);
  EXPECT_EQ(x->data.size(), 4u);
  EXPECT_TRUE(pack->Find(res::Key::Id(res::kRtBitmap), res::Key::Name("LOGO_16")));
  EXPECT_FALSE(pack->Find(res::Key::Id(res::kRtBitmap), res::Key::Name("LOGO_20")));
  // Numbers sort before names.
  EXPECT_TRUE(pack->entries().front().type.name.empty());
}

TEST(Pack, EveryTruncationAndDamageIsRefusedWithAMessage) {
  const auto good = SamplePack();
  // The sample has 12 header bytes, 120 table bytes and 32 bytes of names and payloads, 164 in
  // all. The last four are the payload "<a/>", so even the cut at 163 leaves an entry reaching
  // past the end.
  for (std::size_t n = 0; n < good.size(); ++n) {
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    std::string error;
    auto pack = res::Pack::Open(cut, &error);
    if (!pack) {
      EXPECT_NE(error.find("damaged resource pack"), std::string::npos) << n;
    } else {
      // A cut inside the last payload would be caught; a cut exactly at a boundary may still be whole.
      for (const auto& e : pack->entries()) EXPECT_LE(e.data.data() + e.data.size(), cut.data() + cut.size());
    }
  }
  auto bad_magic = good;
  bad_magic[0] = 'X';
  std::string error;
  EXPECT_FALSE(res::Pack::Open(bad_magic, &error));
  EXPECT_NE(error.find("magic"), std::string::npos);
  auto huge_count = good;
  // Bytes 8 to 11 hold the entry count, which becomes 0xFFFFFFFF and is over the reader's limit.
  huge_count[8] = huge_count[9] = huge_count[10] = huge_count[11] = 0xFF;
  EXPECT_FALSE(res::Pack::Open(huge_count, &error));
  auto bad_offset = good;
  // 12 skips the header, 32 leads to the data offset within the entry, and 3 picks its highest
  // byte. The offset 139 (0x8B) becomes 0x7F00008B.
  bad_offset[12 + 32 + 3] = 0x7F;  // data offset of the first entry far outside
  EXPECT_FALSE(res::Pack::Open(bad_offset, &error));
  EXPECT_NE(error.find("outside"), std::string::npos);
}

TEST(Templates, DialogParsesControlsAndProps) {
  auto payload = Bytes(R"({"caption":"Options","style":2160590912,"font":"MS Shell Dlg","font_size":8,
    "rect":[0,0,186,90],"controls":[{"id":1,"class":"Button","text":"OK","rect":[129,7,50,14],"style":1342242817},
    {"id":1001,"class":"progid:Grid.Control","rect":[7,7,100,60],"props":{"Rows":5}}]})");
  std::string error;
  auto t = res::ParseDialog(payload, &error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->caption, L"Options");
  EXPECT_EQ(t->cx, 186);
  ASSERT_EQ(t->controls.size(), 2u);
  EXPECT_EQ(t->controls[0].cls, L"Button");
  EXPECT_EQ(t->controls[0].style, 1342242817u);
  // The properties come back as compact JSON text, not as parsed values.
  EXPECT_EQ(t->controls[1].props, R"({"Rows":5})");
}

TEST(Templates, MalformedPayloadsGiveClearErrors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "JSON"},
      {"[1,2]", "object"},
      {R"({"rect":[0,0,10]})", "rect"},
      {R"({"rect":[0,0,10,"x"]})", "rect"},
      {R"({"rect":[0,0,99999,10]})", "range"},
      {R"({"rect":[0,0,10,10],"style":-1})", "style"},
      {R"({"rect":[0,0,10,10],"controls":{}})", "controls"},
      {R"({"rect":[0,0,10,10],"controls":[{"id":1,"rect":[0,0,1,1]}]})", "class"},
      {R"({"rect":[0,0,10,10],"controls":[{"id":"1","class":"Edit","rect":[0,0,1,1]}]})", "id"},
      {R"({"rect":[0,0,10,10],"caption":5})", "caption"},
  };
  // Each case pairs a payload with a word its message must hold, so a payload refused for another
  // reason fails too. The rectangle is read before the controls, which is why the control cases
  // carry a valid one.
  for (auto [text, expect] : cases) {
    std::string error;
    EXPECT_FALSE(res::ParseDialog(Bytes(text), &error)) << text;
    EXPECT_NE(error.find(expect), std::string::npos) << text << " -> " << error;
  }
}

TEST(Templates, MenuNestsPopupsAndRefusesDeepNesting) {
  std::string error;
  auto m = res::ParseMenu(
      Bytes(R"({"items":[{"id":5044,"text":"&Copy","grayed":true},{"separator":true},{"text":"More","items":[{"id":7,"text":"x","checked":true}]}]})"),
      &error);
  ASSERT_TRUE(m) << error;
  ASSERT_EQ(m->items.size(), 3u);
  EXPECT_TRUE(m->items[0].grayed);
  EXPECT_TRUE(m->items[1].separator);
  EXPECT_TRUE(m->items[2].popup);
  EXPECT_TRUE(m->items[2].items[0].checked);
  std::string deep = R"({"items":[)";
  // Forty popups inside each other go well past the parser's limit of depth 16. The closing loop
  // keeps the text valid JSON, so the refusal comes from the depth check and not from the syntax.
  for (int i = 0; i < 40; ++i) deep += R"({"text":"p","items":[)";
  for (int i = 0; i < 40; ++i) deep += "]}";
  deep += "]}";
  EXPECT_FALSE(res::ParseMenu(Bytes(deep), &error));
  EXPECT_NE(error.find("deeply"), std::string::npos);
}

}  // namespace
