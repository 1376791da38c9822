// The settings text file form: exact layout, escaping, the "${CONFIGDIR}" rule,
// child indices, older and damaged texts, atomic replacement and number texts
// checked against Python's '%.17g'.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "platform/base/text.h"
#include "platform/files/crash_testing.h"
#include "fileio/project_settings.h"
#include "fileio/project_settings_text_internal.h"

namespace fs = std::filesystem;

namespace {

// Builds settings trees, writes them as text, through wide streams or to real files, reads them
// back and compares the trees. SetUp gives a test its own empty folder in m_dir and TearDown
// removes it, so files of one test cannot reach another. ReadBytes and WriteBytes go round
// CZNQProjectSettings, so a test can look at the exact bytes of a save or plant bytes the class
// would not write. Many tests start from SampleTree, and the hand-written texts start from kHead.
class SettingsText : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two runs at the same time apart, and the test name keeps tests of one
    // run apart.
    m_dir = fs::temp_directory_path() / ("settings_text_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run may have left a folder of the same name. It must go, as
    // SaveFailsCleanlyWhereNoFileCanBeWritten counts what the folder holds.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // A file that cannot be opened reads as an empty string, so callers assert the save before they
  // look at the bytes. Binary mode keeps line ends as stored.
  static std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Opening truncates the file, so a test can reuse one path for many contents. The stream closes
  // on return, before the caller loads the file.
  static void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
  }

  fs::path m_dir;
};

// The first two lines of a settings text, as tests write them by hand.
const std::wstring kHead = L"<?xml version=\"1.0\"?>\n<settings product=\"VELTRA\" version =\"1\">\n";

// A tree holding every kind of entry, with texts that need escaping.
CZNQProjectSettings SampleTree() {
  CZNQProjectSettings root;
  root.SetStringValue(L"Name", L"a<b & c");
  root.SetStringValue(L"Quoted", L"say \"hi\" > 'there'");
  // An XML reader turns raw line breaks and tabs in an attribute into blanks, so these characters
  // come back only if they are written as character references.
  root.SetStringValue(L"Lines", L"one\ntwo\r\n\tthree");
  root.SetStringValue(L"Unicode", L"\u00b0C \u4e2d \U0001F600");
  root.SetStringValue(L"Empty", L"");
  // Catches a missing or doubled unescape: the value must be written as "&amp;amp; is not &amp;"
  // and come back with its five-character "&amp;" intact.
  root.SetStringValue(L"Entity", L"&amp; is not &");
  root.SetDoubleValue(L"Tenth", 0.1);
  root.SetDoubleValue(L"Temp\u00e9rature\u00b7C", 20.5);
  root.SetStringVector(L"Names", {L"first item", L"x<y", L"a\"b", L"tab\there"});
  // Items are parted by blanks in the element's text, so empty ones need a form of their own. They
  // stand here at the start and twice at the end, where a plain split on blanks would lose them.
  root.SetStringVector(L"WithEmpty", {L"", L"between", L"", L""});
  // An empty array is still an entry: it is written with size 0 and must not come back as a
  // missing key.
  root.SetDoubleVector(L"EmptyArray", {});
  CZNQProjectSettings param;
  param.SetStringValue(L"Name", L"a<b & c");
  param.SetDoubleVector(L"Values", {1, 2.5, -1e-300});
  CZNQProjectSettings nested;
  nested.SetInt(L"Depth", 2);
  param.SetChildAt(L"Nested", nested, 0);
  // The empty child in the middle must keep index 1; if it were left out, the third child would
  // move up.
  root.SetChildList(L"Parameter", {param, CZNQProjectSettings(), param});
  return root;
}

}  // namespace

TEST_F(SettingsText, WritesTheDocumentedLayout) {
  CZNQProjectSettings root;
  // "b" is set before "a", yet the expected text has "a" first: values come sorted by key, then
  // the arrays, then the child lists, whatever the order of the calls.
  root.SetInt(L"b", 1);
  root.SetStringValue(L"a", L"x");
  root.SetDoubleVector(L"arr", {1.5, 2});
  root.SetDoubleVector(L"none", {});
  CZNQProjectSettings child;
  child.SetBoolValue(L"on", true);
  root.SetChildList(L"kids", {child, CZNQProjectSettings()});
  // The whole text is compared, so details count too: the blank before "=" in the version
  // attribute, the blanks round array items, 2 written without a fraction and true written as 1.
  EXPECT_EQ(root.ToText(),
            L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            L"<settings product=\"VELTRA\" version =\"1\">\n"
            L"<a value=\"x\"/>\n"
            L"<b value=\"1\"/>\n"
            L"<arr size=\"2\"> 1.5 2 </arr>\n"
            L"<none size=\"0\"> </none>\n"
            L"<kids index=\"0\">\n"
            L"<on value=\"1\"/>\n"
            L"</kids>\n"
            L"<kids index=\"1\">\n"
            L"</kids>\n"
            L"</settings>\n");
}

TEST_F(SettingsText, MarkupInValuesSavesAndLoadsBackUnchanged) {
  const CZNQProjectSettings tree = SampleTree();
  const fs::path file = m_dir / "study.qjps";
  ASSERT_TRUE(tree.SaveToFile(file.wstring()));
  const std::string bytes = ReadBytes(file);
  EXPECT_NE(bytes.find("<Name value=\"a&lt;b &amp; c\"/>"), std::string::npos);
  EXPECT_EQ(bytes.find('\t'), std::string::npos);  // control characters travel as references

  CZNQProjectSettings loaded;
  ASSERT_TRUE(loaded.LoadFromFile(file.wstring()));
  EXPECT_EQ(loaded, tree);
  CZNQString name;
  ASSERT_TRUE(loaded.GetString(L"Name", name));
  // Reads the value itself as well, so the test does not rest on operator== alone.
  EXPECT_EQ(name.str(), L"a<b & c");

  // The same through wide streams.
  std::wstringstream stream;
  // A wstringstream keeps separate read and write positions, so the load below starts at the
  // beginning without a rewind.
  ASSERT_TRUE(tree.WriteToStream(stream));
  CZNQProjectSettings fromStream;
  EXPECT_TRUE(fromStream.LoadFromStream(stream));
  EXPECT_EQ(fromStream, tree);
}

// A file is written a chunk at a time: a tree whose text spans many chunks, with texts that
// need references and characters beyond ASCII, gives exactly the UTF-8 of its text, and loads
// back equal.
TEST_F(SettingsText, ALargeTreeIsSavedAsTheUtf8OfItsText) {
  CZNQProjectSettings root;
  std::vector<CZNQProjectSettings> rows(3000, SampleTree());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Gives the copied rows different contents, so a chunk that was lost, repeated or swapped
    // changes the result. The key in the next line holds blanks and "=", which sends it through
    // the "entry" form in a large file as well.
    rows[i].SetInt(L"Row", static_cast<int>(i));
    rows[i].SetStringValue(L"odd key = \u00e9", (L"\u4e2d value " + std::to_wstring(i)).c_str());
  }
  // "Row" is a child list here and a number inside the rows. Values and child lists are kept
  // apart, so the two do not clash.
  root.SetChildList(L"Row", std::move(rows));
  // As a value it is written ahead of the 3000 rows, in spite of its name and of being set last.
  root.SetStringValue(L"Last", L"after <all> rows");
  const std::string expected = platform::ToUtf8(root.ToText());
  // Without this bound a smaller sample could fit in few chunks, and the test would pass without
  // testing what it is for.
  ASSERT_GT(expected.size(), 1000000u) << "many chunks";
  const fs::path file = m_dir / "large.qjps";
  ASSERT_TRUE(root.SaveToFile(file.wstring()));
  // Compared inside EXPECT_TRUE, so a mismatch does not print two strings of over a million bytes.
  EXPECT_TRUE(ReadBytes(file) == expected);
  CZNQProjectSettings loaded;
  ASSERT_TRUE(loaded.LoadFromFile(file.wstring()));
  EXPECT_EQ(loaded, root);
}

TEST_F(SettingsText, SavedFilePassesXmllint) {
  // The shell's "command -v" returns non-zero when the program is not found; the test is then
  // skipped and not failed.
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  const fs::path file = m_dir / "lint me.qjps";
  ASSERT_TRUE(SampleTree().SaveToFile(file.wstring()));
  // The file name holds a blank, so the shell would split the path into two arguments without the
  // quotes. xmllint exits with a non-zero code on a text that is not well formed.
  const std::string command = "xmllint --noout '" + file.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

namespace {
// Checks what any XML reader would: xmllint, and pugixml with its default parsing.
void ExpectWellFormed(const fs::path& file) {
  // pugixml is linked in and so checks on every machine; xmllint is a second opinion that is
  // passed over quietly where it is not installed.
  pugi::xml_document doc;
  const auto parsed = doc.load_file(file.c_str());
  EXPECT_TRUE(parsed) << parsed.description() << " at byte " << parsed.offset;
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) return;
  const std::string command = "xmllint --noout '" + file.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
}
}  // namespace

TEST_F(SettingsText, CharactersXmlCannotCarryKeepTheFileWellFormedAndReadBack) {
  std::wstring controls;
  // Appends the 32 characters from 0 to 31, the null included, so the string has length 32
  // although it starts with a null. Of these, XML 1.0 allows just tab, line feed and carriage
  // return.
  for (wchar_t c = 0; c < 0x20; ++c) controls += c;
  const std::vector<std::wstring> texts = {
      controls,
      std::wstring(L"a\x01b\x1f\x7f"),
      std::wstring(L"surrogates \xD800\xDFFF and \xFFFE\xFFFF"),
      std::wstring(L"its own form as text: &#xF0001; &#1; and as a character: \U000F0001"),
      std::wstring(1, L'\0'),
  };
  CZNQProjectSettings tree;
  // The texts go straight into the map, so the test depends on the text form and not on how the
  // setters treat null characters.
  for (std::size_t i = 0; i < texts.size(); ++i)
    tree.m_values[CZNQString(L"v" + std::to_wstring(i))] = texts[i];
  // Array items are written as element text and not as attributes, and here they hold blanks and
  // line breaks of their own, which must not split them.
  tree.m_arrays[CZNQString(L"items")] = texts;
  CZNQProjectSettings child;
  child.m_values[CZNQString(L"bell")] = L"ding\x07";
  tree.SetChildAt(L"child", child, 0);

  const fs::path file = m_dir / "controls.qjps";
  ASSERT_TRUE(tree.SaveToFile(file.wstring()));
  ExpectWellFormed(file);
  // The literal "&#xF0001;" in the fourth text cannot satisfy this search: its ampersand is
  // escaped, so the file holds "&amp;#xF0001;" for it.
  EXPECT_NE(ReadBytes(file).find("&#xF0001;"), std::string::npos);
  CZNQProjectSettings loaded;
  ASSERT_TRUE(loaded.LoadFromFile(file.wstring()));
  EXPECT_EQ(loaded, tree);
}

// A value read from a text may hold null characters; writing it back through the setters keeps
// all of it, as the text form does.
TEST_F(SettingsText, ValuesWithNullCharactersAreWrittenBackWhole) {
  CZNQProjectSettings read;
  ASSERT_TRUE(read.LoadFromText(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings product=\"VELTRA\" "
                                L"version =\"1\">\n<Name value=\"&#xF0000;&#xF0000;study\"/>\n</settings>\n"));
  std::wstring name;
  ASSERT_TRUE(read.GetString(L"Name", name));
  // The length is given because the constructor would otherwise stop at the first null: two nulls
  // and the five letters of "study" make 7.
  ASSERT_EQ(name, std::wstring(L"\0\0study", 7));
  CZNQProjectSettings written;
  // Two setters are tried, one given a std::wstring and one a CZNQString; either could cut the
  // value at its first null.
  written.SetStringValue(L"Name", name);
  written.SetString(L"Other", CZNQString(name));
  std::wstring back, other;
  ASSERT_TRUE(written.GetString(L"Name", back));
  ASSERT_TRUE(written.GetString(L"Other", other));
  EXPECT_EQ(back, name);
  EXPECT_EQ(other, name);
  CZNQProjectSettings again;
  ASSERT_TRUE(again.LoadFromText(written.ToText()));
  EXPECT_EQ(again, written);
}

TEST_F(SettingsText, AnyKeySavesAndReadsBackAndNameKeysKeepTheirForm) {
  // Besides keys that cannot be element names, the list holds keys that look like the format's own
  // parts: texts such as index="3" that a careless reader would take for an attribute, the element
  // name "entry", and an escaped ampersand that must not be unescaped.
  const std::vector<std::wstring> keys = {L"has blank",   L"q\"uote's",  L"a<b>&c",     L"line\nbreak\r\tx",
                                          L"1digit",      L"-lead",      L"",           L"sl/ash",
                                          L"Temp\u00b0C", L"x\u00d7y",   L"\u0300mark", L"a=b value=\"c\"",
                                          L"index=\"3\"", L"size=\"2\"", L"ctl\x01",    L"entry",
                                          L"\u4e2d 1",    L"&amp;"};
  CZNQProjectSettings tree;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // None of the keys contains a null character, so the pointer carries the whole key.
    const wchar_t* key = keys[i].c_str();
    // The same key gets a value, an array and a child list. In the text they are told apart by
    // their value, size and index attributes, so a mix-up between the kinds shows in the
    // comparison.
    tree.m_values[CZNQString(keys[i])] = L"v" + std::to_wstring(i);
    tree.SetStringVector(key, {L"one", L"two words"});
    CZNQProjectSettings child;
    child.m_values[CZNQString(keys[i])] = L"inner";
    tree.SetChildList(key, {child, CZNQProjectSettings()});
  }
  const fs::path file = m_dir / "keys.qjps";
  ASSERT_TRUE(tree.SaveToFile(file.wstring()));
  ExpectWellFormed(file);
  CZNQProjectSettings loaded;
  ASSERT_TRUE(loaded.LoadFromFile(file.wstring()));
  EXPECT_EQ(loaded, tree);
  std::wstringstream stream;
  ASSERT_TRUE(tree.WriteToStream(stream));
  CZNQProjectSettings fromStream;
  EXPECT_TRUE(fromStream.LoadFromStream(stream));
  EXPECT_EQ(fromStream, tree);

  // Keys that are names are written exactly as before; the others in an "entry" element.
  CZNQProjectSettings small;
  small.SetInt(L"Width", 2);
  // "Inlet 1" holds a blank and goes into the key attribute, while "entry" is a valid name and
  // stays an element name. The reader tells the two "entry" elements apart by the key attribute.
  // The order follows the keys, "Inlet 1", "Width", "entry", with capitals ahead of small letters.
  small.SetInt(L"Inlet 1", 3);
  small.SetInt(L"entry", 4);
  EXPECT_EQ(small.ToText(),
            L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            L"<settings product=\"VELTRA\" version =\"1\">\n"
            L"<entry key=\"Inlet 1\" value=\"3\"/>\n"
            L"<Width value=\"2\"/>\n"
            L"<entry value=\"4\"/>\n"
            L"</settings>\n");
  // These follow the XML rules for names: a colon, an underscore or a letter of another script may
  // come first, while digits, "-", ".", the middle dot and combining marks may follow.
  for (const wchar_t* key : {L"_x", L"a-b.c", L"ns:k", L"Temp\u00e9rature", L"K9", L"a\u00b7b",
                             L"\u4e2d\u6587", L"e\u0301", L"\U00010400x"})
    EXPECT_TRUE(settings_internal::IsValidKey(key)) << key;
}

TEST_F(SettingsText, EncodedKeysAlsoReadFromADamagedText) {
  // The lenient reader (the text is cut short) still finds keys in "entry" elements.
  const std::wstring text = kHead +
                            L"<entry key=\"a b\" value=\"1\"/>\n"
                            L"<entry key=\"x&#61;y\" size=\"2\"> p q </entry>\n"
                            L"<entry key=\"c&quot;d\" index=\"0\">\n<k value=\"2\"/>\n</entry>\n"
                            L"<cut value=\"";
  CZNQProjectSettings node;
  // False because the text ends inside a value, yet the complete entries before that point are
  // kept, as the checks below show.
  EXPECT_FALSE(node.LoadFromText(text));
  std::wstring value;
  EXPECT_TRUE(node.GetString(L"a b", value));
  EXPECT_EQ(value, L"1");
  std::vector<CZNQString> items;
  // The reference &#61; in the key is decoded to "=" before the entry is stored, so the lookup
  // uses the plain key.
  ASSERT_TRUE(node.GetStringVector(L"x=y", items));
  EXPECT_EQ(items.size(), 2u);
  CZNQProjectSettings child;
  ASSERT_TRUE(node.GetChild(L"c\"d", child));
  EXPECT_TRUE(child.GetString(L"k", value));
}

TEST_F(SettingsText, ConfigDirReplacesTheLeadingPlaceholderOnly) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings product=\"VELTRA\" version =\"1\">\n"
      "<a value=\"${CONFIGDIR}/sub/file.txt\"/>\n"
      "<b value=\"${CONFIGDIR}\\sub\\file.txt\"/>\n"
      "<c value=\"${CONFIGDIR}\"/>\n"
      "<d value=\"${CONFIGDIR\"/>\n"
      "<e value=\"x${CONFIGDIR}/f\"/>\n"
      "<arr size=\"2\"> ${CONFIGDIR}/one plain/two </arr>\n"
      "<kid index=\"0\">\n<f value=\"${CONFIGDIR}/child\"/>\n</kid>\n"
      "</settings>\n";
  const fs::path file = m_dir / "settings.qjps";
  WriteBytes(file, text);
  const std::wstring folder = m_dir.wstring();

  CZNQProjectSettings fromFile;
  ASSERT_TRUE(fromFile.LoadFromFile(file.wstring()));
  EXPECT_EQ(fromFile.GetConfigDir(), folder);
  // In "b" the backslashes after the placeholder turn into slashes. "d" lacks the closing brace
  // and "e" does not start with the placeholder, so both stay as written.
  const std::pair<const wchar_t*, std::wstring> expected[] = {{L"a", folder + L"/sub/file.txt"},
                                                              {L"b", folder + L"/sub/file.txt"},
                                                              {L"c", folder},
                                                              {L"d", L"${CONFIGDIR"},
                                                              {L"e", L"x${CONFIGDIR}/f"}};
  for (const auto& [key, value] : expected) {
    std::wstring got;
    ASSERT_TRUE(fromFile.GetString(key, got)) << key;
    EXPECT_EQ(got, value) << key;
  }
  std::vector<CZNQString> items;
  ASSERT_TRUE(fromFile.GetStringVector(L"arr", items));
  // The placeholder is looked for at the start of an item and not just at the start of the array's
  // text; the second item has none and stays as it is.
  EXPECT_EQ(items, (std::vector<CZNQString>{folder + L"/one", L"plain/two"}));
  CZNQProjectSettings kid;
  ASSERT_TRUE(fromFile.GetChild(L"kid", kid));
  std::wstring got;
  EXPECT_TRUE(kid.GetString(L"f", got));
  EXPECT_EQ(got, folder + L"/child");
  EXPECT_EQ(kid.GetConfigDir(), folder);  // children read from the file carry its folder too

  // A bare file name is a file in the current folder, and that folder stands in.
  const fs::path before = fs::current_path();
  fs::current_path(m_dir);
  // Asked back from the system and not taken from m_dir: the temporary folder may be reached
  // through a link, and then the two paths differ as text.
  const std::wstring here = fs::current_path().wstring();
  CZNQProjectSettings byName;
  const bool loadedByName = byName.LoadFromFile(L"settings.qjps");
  // The current folder belongs to the whole process. It is put back before the assertion, which
  // may leave the function, as later tests would otherwise run in a folder that TearDown has
  // removed.
  fs::current_path(before);
  ASSERT_TRUE(loadedByName);
  EXPECT_EQ(byName.GetConfigDir(), here);
  EXPECT_TRUE(byName.GetString(L"a", got));
  EXPECT_EQ(got, here + L"/sub/file.txt");

  // A text read from memory has no configuration folder: values stay as written.
  CZNQProjectSettings fromMemory;
  ASSERT_TRUE(fromMemory.LoadFromText(platform::FromUtf8(text)));
  EXPECT_TRUE(fromMemory.GetString(L"a", got));
  EXPECT_EQ(got, L"${CONFIGDIR}/sub/file.txt");
}

TEST_F(SettingsText, ChildIndicesPlaceChildrenAndGrowTheList) {
  CZNQProjectSettings node;
  // The children of "c" come as 1 and then 0, so their places must come from the index and not
  // from the order in the text. The load succeeds although the index of "x" is no number.
  ASSERT_TRUE(node.LoadFromText(kHead + L"<c index=\"1\">\n<v value=\"one\"/>\n</c>\n"
                                        L"<c index=\"0\">\n<v value=\"zero\"/>\n</c>\n"
                                        L"<g index=\"5\">\n<v value=\"five\"/>\n</g>\n"
                                        L"<x index=\"abc\">\n<v value=\"bad number reads as 0\"/>\n</x>\n"
                                        L"</settings>\n"));
  std::vector<CZNQProjectSettings> list;
  ASSERT_TRUE(node.GetChildren(L"c", list));
  ASSERT_EQ(list.size(), 2u);
  std::wstring v;
  EXPECT_TRUE(list[0].GetString(L"v", v));
  EXPECT_EQ(v, L"zero");
  EXPECT_TRUE(list[1].GetString(L"v", v));
  EXPECT_EQ(v, L"one");
  ASSERT_TRUE(node.GetChildren(L"g", list));
  // Index 5 makes a list of 5 + 1 = 6 children, and the places that the text does not mention hold
  // empty nodes.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[4], CZNQProjectSettings());
  EXPECT_TRUE(list[5].GetString(L"v", v));
  ASSERT_TRUE(node.GetChildren(L"x", list));
  EXPECT_EQ(list.size(), 1u);
}

TEST_F(SettingsText, HostileIndicesAreRefusedWithoutAllocating) {
  // The first index fits an int but asks for two thousand million nodes, the second does not fit
  // 64 bits, and the third is negative.
  const std::wstring cases[] = {
      L"<c index=\"2000000000\">\n</c>\n",
      L"<c index=\"99999999999999999999\">\n</c>\n",
      L"<c index=\"-1\">\n</c>\n",
      // within the absolute bound, but far more children than the text could hold
      L"<c index=\"900000\">\n</c>\n<d index=\"900000\">\n</d>\n",
  };
  for (const auto& body : cases) {
    for (const bool wellFormed : {true, false}) {
      // The second form has an unescaped quote, so the lenient reader takes it.
      const std::wstring text = kHead + body +
                                (wellFormed ? L"<after value=\"kept\"/>\n" : L"<after value=\"ke\"pt\"/>\n") +
                                L"</settings>\n";
      CZNQProjectSettings node;
      EXPECT_FALSE(node.LoadFromText(text)) << body;
      std::vector<CZNQProjectSettings> list;
      // Either no list or a short one is accepted; what must not happen is a list grown towards
      // the index in the text.
      EXPECT_FALSE(node.GetChildren(L"c", list) && list.size() > 1000) << body;
      EXPECT_FALSE(node.GetChildren(L"d", list) && list.size() > 1000) << body;
      std::wstring v;
      // Just the presence is checked, as the value differs between the two forms: kept in one and
      // ke"pt in the other.
      EXPECT_TRUE(node.GetString(L"after", v)) << body;  // the rest of the text is still read
    }
  }
}

TEST_F(SettingsText, DeepNestingStopsAtABoundInsteadOfExhaustingTheStack) {
  // A reader that calls itself for each level without a bound would run out of stack long before
  // this depth.
  constexpr int kLevels = 200000;
  std::wstring open, close;
  for (int i = 0; i < kLevels; ++i) {
    open += L"<c index=\"0\">\n";
    close += L"</c>\n";
  }
  for (const bool wellFormed : {true, false}) {
    CZNQProjectSettings node;
    // The unescaped quote in the second form sends the text to the lenient reader, so both readers
    // have to keep a bound. Reaching it makes the load return false.
    EXPECT_FALSE(node.LoadFromText(kHead + open + (wellFormed ? L"" : L"<q value=\"a\"b\"/>\n") + close +
                                   L"<after value=\"x\"/>\n</settings>\n"));
    int depth = 0;
    // Goes down by a loop over the first children, so the measuring does not itself depend on the
    // depth of the stack.
    const CZNQProjectSettings* at = &node;
    while (at->m_children.count(L"c") && !at->m_children.at(L"c").empty()) {
      at = &at->m_children.at(L"c")[0];
      ++depth;
    }
    // The test accepts 101 to 999 levels, so the bound may change within that range without a
    // change here.
    EXPECT_GT(depth, 100);
    EXPECT_LT(depth, 1000);
  }
}

TEST_F(SettingsText, OlderTextsWithUnescapedValuesStillRead) {
  // As older writers wrote them: values unescaped, CR LF line ends.
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings product=\"VELTRA\" version =\"1\">\r\n"
      "<Name value=\"say \"hi\" & <bye>\"/>\r\n"
      "<Plain value=\"a & b\"/>\r\n"
      "<Words size=\"3\"> one two three </Words>\r\n"
      "<Empty size=\"0\"> </Empty>\r\n"
      "<Kid index=\"0\">\r\n<Deg value=\"\xc2\xb0"
      "C\"/>\r\n</Kid>\r\n"
      "</settings>\r\n";
  CZNQProjectSettings node;
  // The older form counts as a full read and gives true, unlike the damaged texts in the next
  // test.
  EXPECT_TRUE(node.LoadFromText(platform::FromUtf8(text)));
  std::wstring v;
  EXPECT_TRUE(node.GetString(L"Name", v));
  // The value keeps its inner quotes, so it does not end at the first quote after the opening one
  // but at the quote before "/>".
  EXPECT_EQ(v, L"say \"hi\" & <bye>");
  EXPECT_TRUE(node.GetString(L"Plain", v));
  EXPECT_EQ(v, L"a & b");
  std::vector<CZNQString> words;
  EXPECT_TRUE(node.GetStringVector(L"Words", words));
  EXPECT_EQ(words, (std::vector<CZNQString>{L"one", L"two", L"three"}));
  EXPECT_TRUE(node.GetStringVector(L"Empty", words));
  // The vector still held three words from the call above, so this also shows that the getter
  // empties it.
  EXPECT_TRUE(words.empty());
  CZNQProjectSettings kid;
  ASSERT_TRUE(node.GetChild(L"Kid", kid));
  EXPECT_TRUE(kid.GetString(L"Deg", v));
  EXPECT_EQ(v, L"\u00b0C");

  // The well-formed reader takes CR LF too.
  CZNQProjectSettings tree = SampleTree();
  std::wstring crlf;
  // Changes just the line ends between elements. Line breaks inside the sample's values are
  // written as references and are not touched, which is why the tree still compares equal.
  for (wchar_t c : tree.ToText()) crlf += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
  CZNQProjectSettings back;
  EXPECT_TRUE(back.LoadFromText(crlf));
  EXPECT_EQ(back, tree);
}

TEST_F(SettingsText, DamagedTextsGiveWhatWasReadAndFalse) {
  const std::wstring full = SampleTree().ToText();
  // Cut in the middle: the part before the cut is kept, the answer is false.
  const std::wstring cut = full.substr(0, full.find(L"<Parameter index=\"1\""));
  CZNQProjectSettings node;
  node.SetStringValue(L"old", L"gone");
  EXPECT_FALSE(node.LoadFromText(cut));
  std::wstring v;
  EXPECT_FALSE(node.GetString(L"old", v));  // the node was emptied first
  EXPECT_TRUE(node.GetString(L"Name", v));
  EXPECT_EQ(v, L"a<b & c");
  CZNQProjectSettings param;
  EXPECT_TRUE(node.GetChild(L"Parameter", param, 0));
  std::vector<CZNQString> items;
  EXPECT_TRUE(node.GetStringVector(L"WithEmpty", items));  // empty items survive this reader too
  EXPECT_EQ(items, (std::vector<CZNQString>{L"", L"between", L"", L""}));

  // None of these has a complete settings element to read from, so the node must stay empty as
  // well as the answer being false.
  for (const wchar_t* junk : {L"", L"<", L"not xml at all", L"<settings", L"<?xml?>\n<other/>\n"}) {
    CZNQProjectSettings empty;
    EXPECT_FALSE(empty.LoadFromText(junk)) << junk;
    EXPECT_EQ(empty, CZNQProjectSettings()) << junk;
  }
  CZNQProjectSettings missing;
  EXPECT_FALSE(missing.LoadFromFile((m_dir / "absent.qjps").wstring()));
}

TEST_F(SettingsText, FilesReadTheSameAsTheirWideText) {
  // A file is read from its bytes; whatever they hold, the tree and the answer are those of
  // the wide text the bytes decode to (invalid sequences become U+FFFD).
  const std::string good = platform::ToUtf8(SampleTree().ToText());
  const std::string head = platform::ToUtf8(kHead);
  // The invalid bytes cover different faults: 0xC3 without its second byte, "/" in two bytes where
  // one is due, an encoded surrogate, and the first three of the four bytes of an emoji at the end
  // of the text.
  const std::string cases[] = {
      good,
      "\xEF\xBB\xBF" + good,
      good.substr(0, good.size() / 2),
      head + "<Name value=\"bad \xC3 byte\"/>\n</settings>\n",
      head + "<Name value=\"overlong \xC0\xAF\"/>\n</settings>\n",
      head + "<Name value=\"surrogate \xED\xA0\x80\"/>\n</settings>\n",
      head + "<Name value=\"cut \xF0\x9F\x98",
      head + "<Name value=\"say \"hi\"\"/>\n</settings>\n",  // older unescaped quotes
      head + "<Name value=\"\xE4\xB8\xAD\"/>\n<Other/>\n</settings>\n",
      "<?xml version=\"1.0\"?>\n<other/>\n",
      "",
  };
  const fs::path file = m_dir / "bytes.qjps";
  for (const std::string& bytes : cases) {
    WriteBytes(file, bytes);
    CZNQProjectSettings fromFile;
    const bool fileOk = fromFile.LoadFromFile(file.wstring());
    std::string_view text = bytes;
    // The file reader skips a byte order mark by itself, so the text side is given the same bytes
    // without it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    CZNQProjectSettings fromText;
    // Gives the text side the folder that the file side took from its path, so the two trees are
    // built and compared under the same one.
    fromText.SetConfigDir(fromFile.GetConfigDir());
    const bool textOk = fromText.LoadFromText(platform::FromUtf8(text));
    // No expected answer is listed for a case; what is required is that both ways of reading
    // agree, also in their failures.
    EXPECT_EQ(fileOk, textOk) << bytes;
    EXPECT_EQ(fromFile, fromText) << bytes;
  }
}

TEST_F(SettingsText, ACrashBeforeTheRenameLeavesTheOldFileWhole) {
  const fs::path file = m_dir / "study.qjps";
  CZNQProjectSettings oldTree;
  oldTree.SetStringValue(L"Version", L"old");
  ASSERT_TRUE(oldTree.SaveToFile(file.wstring()));
  // This mode is unlikely to be what a new file gets by default, so the check at the end can tell
  // kept permissions from fresh ones.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  CZNQProjectSettings newTree = SampleTree();
  for (int i = 0; i < 2000; ++i) newTree.SetInt((L"Filler" + std::to_wstring(i)).c_str(), i);
  // The save runs in a child process that stops at the named point, so this process lives on to
  // look at what is on disk.
  const int status = platform::files::RunInChildStoppedAt("settings_before_rename",
                                                          [&] { newTree.SaveToFile(file.wstring()); });
  // Proves that the child got as far as the crash point. A child that failed earlier would also
  // leave the old file whole and prove nothing.
  ASSERT_TRUE(platform::files::StoppedAtCrashPoint(status)) << status;

  CZNQProjectSettings afterCrash;
  ASSERT_TRUE(afterCrash.LoadFromFile(file.wstring()));
  EXPECT_EQ(afterCrash, oldTree);
  // The new text was being written to a separate file beside the old one, and the killed child
  // could not remove it.
  EXPECT_EQ(platform::files::TemporariesOf(file).size(), 1u);

  // Saving again replaces the file whole, keeps its permissions and removes what the killed
  // save left.
  ASSERT_TRUE(newTree.SaveToFile(file.wstring()));
  EXPECT_TRUE(platform::files::TemporariesOf(file).empty());
  CZNQProjectSettings afterSave;
  ASSERT_TRUE(afterSave.LoadFromFile(file.wstring()));
  EXPECT_EQ(afterSave, newTree);
  // The mask leaves the read, write and execute bits for owner, group and others, and drops
  // special bits from the comparison.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(SettingsText, SavingThroughALinkReplacesTheFileItNames) {
  fs::create_directory(m_dir / "real");
  const fs::path real = m_dir / "real" / "study.qjps";
  const fs::path link = m_dir / "link.qjps";
  CZNQProjectSettings oldTree;
  oldTree.SetInt(L"n", 1);
  ASSERT_TRUE(oldTree.SaveToFile(real.wstring()));
  // The target is relative, so it is resolved from the folder of the link and not from the current
  // folder.
  fs::create_symlink(fs::path("real") / "study.qjps", link);

  const CZNQProjectSettings newTree = SampleTree();
  ASSERT_TRUE(newTree.SaveToFile(link.wstring()));
  // A rename onto the link's own path would put a plain file in its place and leave the old tree
  // in "real", so the save has to follow the link first.
  EXPECT_TRUE(fs::is_symlink(link));
  CZNQProjectSettings loaded;
  ASSERT_TRUE(loaded.LoadFromFile(real.wstring()));
  EXPECT_EQ(loaded, newTree);
}

// What a user who may not write a file sees: the save fails and the file keeps its tree. 0 when
// that holds, else the step that went wrong.
int SaveOverAReadOnlyFile(const fs::path& file) {
  // Reports by number and not by test macros, since it may run in a forked child, where a recorded
  // failure would be lost; the number becomes the exit code.
  CZNQProjectSettings oldTree;
  oldTree.SetInt(L"n", 1);
  if (!oldTree.SaveToFile(file.wstring())) return 1;
  // The folder stays writable, so a rename over the file would succeed. The refusal has to come
  // from the permissions of the file itself.
  fs::permissions(file, fs::perms::owner_read);
  if (SampleTree().SaveToFile(file.wstring())) return 2;
  CZNQProjectSettings loaded;
  if (!loaded.LoadFromFile(file.wstring())) return 3;
  return loaded == oldTree ? 0 : 4;
}

TEST_F(SettingsText, AReadOnlyFileIsNotReplaced) {
  const fs::path file = m_dir / "locked.qjps";
  if (::geteuid() != 0) {
    EXPECT_EQ(SaveOverAReadOnlyFile(file), 0);
    return;
  }
  // Every file is writable for root: the save runs as an ordinary user in a child, in a folder
  // that user may write.
  fs::permissions(m_dir, fs::perms::all);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit in both cases, so it runs neither the rest of the test nor
  // TearDown, which would remove the folder under the parent.
  if (child == 0) {
    // The group is changed first, because after giving up root the process may no longer change
    // it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    ::_exit(SaveOverAReadOnlyFile(file));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so this is checked before the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1 first save, 2 the save over a read-only file was taken, 3 read back, 4 "
                                       "the file changed, 10 no ordinary user";
}

TEST_F(SettingsText, SaveFailsCleanlyWhereNoFileCanBeWritten) {
  CZNQProjectSettings tree;
  tree.SetInt(L"n", 1);
  EXPECT_FALSE(tree.SaveToFile((m_dir / "no such folder" / "x.qjps").wstring()));
  EXPECT_FALSE(tree.SaveToFile(m_dir.wstring()));  // a folder is in the way
  fs::create_directory(m_dir / "sub");
  EXPECT_FALSE(tree.SaveToFile((m_dir / "sub").wstring()));
  // Nothing but the folder itself is left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_dir)) ++entries;
  // The one entry is "sub", so the missing folder was not created and no temporary file stayed in
  // this folder.
  EXPECT_EQ(entries, 1u);
}

// The committed table was made by the python3 command in its header.
TEST_F(SettingsText, DoublesMatchPythonAndReadBackBitExactly) {
  std::ifstream table(fs::path(TARNWELL_SOURCE_DIR) / "fileio/tests/data/settings/doubles_17g.txt");
  ASSERT_TRUE(table) << "missing doubles table";
  std::string line;
  int rows = 0;
  CZNQProjectSettings all;
  std::vector<double> values;
  while (std::getline(table, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex, expected;
    fields >> hex >> expected;
    // Python's float.hex: [-]0x<hex mantissa>p<exp>.
    std::string_view h = hex;
    // std::from_chars takes no "0x" prefix, so sign and prefix are cut off first and the sign is
    // put back after parsing. Negating also gives the right result for -0.0.
    const bool negative = h.front() == '-';
    if (negative) h.remove_prefix(1);
    ASSERT_EQ(h.substr(0, 2), "0x") << line;
    h.remove_prefix(2);
    double value = 0;
    const auto parsed = std::from_chars(h.data(), h.data() + h.size(), value, std::chars_format::hex);
    ASSERT_EQ(parsed.ec, std::errc()) << line;
    if (negative) value = -value;

    CZNQProjectSettings node;
    node.SetDoubleValue(L"d", value);
    std::wstring text;
    ASSERT_TRUE(node.GetString(L"d", text));
    // GetString returns the number's text as it was stored. Seventeen significant digits are
    // enough to tell any two doubles apart; 0.1 becomes 0.10000000000000001.
    EXPECT_EQ(platform::ToUtf8(text), expected) << hex;
    double back = 0;
    ASSERT_TRUE(node.GetDouble(L"d", back)) << expected;
    // Compared as bits because == takes -0.0 and 0.0 for equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << expected;
    values.push_back(value);
    ++rows;
  }
  // Keeps a table that is empty or holds just comments from passing.
  EXPECT_GT(rows, 100);

  // And through a file.
  all.SetDoubleVector(L"values", values);
  const fs::path file = m_dir / "doubles.qjps";
  ASSERT_TRUE(all.SaveToFile(file.wstring()));
  CZNQProjectSettings loaded;
  ASSERT_TRUE(loaded.LoadFromFile(file.wstring()));
  std::vector<double> back;
  ASSERT_TRUE(loaded.GetDoubleVector(L"values", back));
  ASSERT_EQ(back.size(), values.size());
  // The sizes were asserted equal above, so the comparison stays inside both vectors.
  EXPECT_EQ(std::memcmp(back.data(), values.data(), values.size() * sizeof(double)), 0);
}
