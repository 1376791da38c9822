// The stored text form: what is written reads back the same, and malformed text is refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/registry/internal/store.h"

namespace {

using namespace platform::registry_internal;

// The tree is written, read back and written again. The two texts must be equal, which also
// requires Serialize to put the same content out in the same order each time.
TEST(RegistryStoreText, RoundTripKeepsNamesTypesBytesAndIds) {
  Tree tree;
  auto child = std::make_unique<Key>();
  // The name has a small é and the lookup below asks for a capital É, so folding must cover
  // letters outside ASCII.
  child->name = L"Caf\u00e9 Key";
  child->id = 0x0123456789ABCDEFull;
  // The explicit length 3 matters: built from the bare literal, the string would stop at its
  // leading NUL and hold no bytes at all.
  child->values[FoldName(L"Bin")] = Value{L"Bin", 3, std::string("\0\x01\xff", 3)};
  // A value with an empty name is a legal entry with its own place in the map. Its data is the
  // letter a and a NUL, two bytes each, so 4 bytes.
  child->values[FoldName(L"")] = Value{L"", 1, std::string("a\0\0\0", 4)};
  auto grandchild = std::make_unique<Key>();
  grandchild->name = L"Deeper";
  grandchild->id = 42;
  grandchild->denied = true;
  child->children[FoldName(L"Deeper")] = std::move(grandchild);
  // std::move is only a cast here; the pointer leaves child inside the assignment, after FoldName
  // has read the name.
  tree.hives[kLocalMachine].children[FoldName(child->name)] = std::move(child);

  const std::string text = Serialize(tree);
  std::string error;
  const auto back = Parse(text, &error);
  ASSERT_TRUE(back) << error;
  const Key* read = back->hives[kLocalMachine].Child(L"CAF\u00c9 KEY");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->name, L"Caf\u00e9 Key");
  EXPECT_EQ(read->id, 0x0123456789ABCDEFull);
  ASSERT_EQ(read->values.size(), 2u);
  EXPECT_EQ(read->values.at(FoldName(L"bin")).data, std::string("\0\x01\xff", 3));
  EXPECT_EQ(read->values.at(FoldName(L"bin")).type, 3u);
  ASSERT_NE(read->Child(L"deeper"), nullptr);
  EXPECT_EQ(read->Child(L"deeper")->id, 42u);
  EXPECT_TRUE(read->Child(L"deeper")->denied);
  EXPECT_FALSE(read->denied);
  EXPECT_TRUE(back->hives[kCurrentUser].children.empty());
  EXPECT_EQ(Serialize(*back), text);
}

TEST(RegistryStoreText, MalformedTextIsRefusedWithoutThrowing) {
  // Leaves two braces and the value of HKEY_CURRENT_USER open, so a case appends one key object
  // and then two closing braces.
  const std::string key_head = R"({"format":"tarnwell-registry","version":1,"hives":{"HKEY_CURRENT_USER":)";
  // Opens a valid root key up to its child list. Cases built on it add children and close with a
  // bracket and three braces, so the fault lies in the child alone.
  const std::string ok_root = R"({"name":"r","id":"0000000000000000","values":[],"keys":[)";
  const struct {
    const char* why;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"not json", "registry"},
      {"other format", R"({"format":"x","version":1,"hives":{}})"},
      {"future version", R"({"format":"tarnwell-registry","version":2,"hives":{}})"},
      {"hives not an object", R"({"format":"tarnwell-registry","version":1,"hives":[]})"},
      {"key without id", key_head + R"({"name":"r","values":[],"keys":[]}}})"},
      {"odd hex id", key_head + R"({"name":"r","id":"123","values":[],"keys":[]}}})"},
      {"bad hex data",
       key_head +
           R"({"name":"r","id":"0000000000000000","values":[{"name":"v","type":1,"data":"zz"}],"keys":[]}}})"},
      {"negative type",
       key_head +
           R"({"name":"r","id":"0000000000000000","values":[{"name":"v","type":-1,"data":""}],"keys":[]}}})"},
      {"empty child name",
       key_head + ok_root + R"({"name":"","id":"0000000000000001","values":[],"keys":[]}]}}})"},
      {"backslash in name",
       key_head + ok_root + R"({"name":"a\\b","id":"0000000000000001","values":[],"keys":[]}]}}})"},
      {"duplicate child", key_head + ok_root +
                              R"({"name":"A","id":"0000000000000001","values":[],"keys":[]},)"
                              R"({"name":"a","id":"0000000000000002","values":[],"keys":[]}]}}})"},
      {"deep nesting", std::string(100000, '[')},
  };
  // The child names A and a count as duplicates because keys are stored under their folded names.
  // The 100000 open brackets would exhaust the stack of a parser that recursed without a limit.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(c.text, &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

TEST(RegistryStoreText, KeyTreeDeeperThanTheLimitIsRefused) {
  std::string text = R"({"format":"tarnwell-registry","version":1,"hives":{"HKEY_CURRENT_USER":)";
  // With the innermost key added after the loop, kMaxDepth + 3 keys are nested. Everything is
  // closed properly, so depth is the only reason to refuse the text.
  const int depth = kMaxDepth + 2;
  for (int i = 0; i < depth; ++i) text += R"({"name":"k","id":"0000000000000001","values":[],"keys":[)";
  text += R"({"name":"k","id":"0000000000000001","values":[],"keys":[]})";
  for (int i = 0; i < depth; ++i) text += "]}";
  text += "}}";
  EXPECT_FALSE(Parse(text));
}

}  // namespace
