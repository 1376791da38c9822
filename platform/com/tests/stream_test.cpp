// Streams and storages, the property-stream format with damaged input, the template JSON
// form, and the type library's file form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/com/persist.h"
#include "platform/com/tests/test_support.h"
#include "platform/com/typelib.h"
#include "platform/gdi/gdiplus.h"
#include "platform/winapi/winapi.h"

namespace comtest {
namespace {

// Gives each test a directory of its own that is empty at the start and removed at the end.
class Streams : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    // The process id and the test name together keep test programs that run at the same time out
    // of each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("tarnwell-com-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a directory under the same name, since process ids
    // are reused.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  // The reverse of SetUp: the directory goes first and the base class last.
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ComTest::TearDown();
  }
  std::filesystem::path dir_;
};

TEST_F(Streams, MemoryStreamReadsWritesSeeksAndClones) {
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  ULONG n = 0;
  ASSERT_EQ(s->Write("hello world", 11, &n), S_OK);
  EXPECT_EQ(n, 11u);
  LARGE_INTEGER at{};
  at.QuadPart = 6;
  ULARGE_INTEGER pos{};
  s->Seek(at, STREAM_SEEK_SET, &pos);
  EXPECT_EQ(pos.QuadPart, 6u);
  IStream* c = nullptr;
  // The clone starts at the original's position, which is 6, so a read of up to 16 bytes yields
  // just the 5 of "world". Reaching the end early is still S_OK, and n tells how much came.
  ASSERT_EQ(s->Clone(&c), S_OK);
  char buf[16] = {};
  ASSERT_EQ(c->Read(buf, 16, &n), S_OK);
  EXPECT_EQ(std::string(buf, n), "world");
  // Counted from the start, -1 lies before the stream and must be refused.
  at.QuadPart = -1;
  EXPECT_EQ(s->Seek(at, STREAM_SEEK_SET, nullptr), STG_E_INVALIDFUNCTION);
  STATSTG st;
  // STATFLAG_NONAME leaves the name out, so there is no string to free afterwards.
  ASSERT_EQ(s->Stat(&st, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.cbSize.QuadPart, 11u);
  HGLOBAL h = nullptr;
  // The handle still belongs to the stream, which was created with TRUE. It must be unlocked, not
  // freed, and is dead after the last release of s.
  ASSERT_EQ(GetHGlobalFromStream(s, &h), S_OK);
  EXPECT_EQ(GlobalSize(h), 11u);
  EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(h)), 11), "hello world");
  GlobalUnlock(h);
  c->Release();
  s->Release();  // frees the block it owns
}

TEST_F(Streams, StorageInATemporaryFileAndANamedOne) {
  // The temporary file has no name in the temporary folder at any time.
  const char* saved_tmpdir = std::getenv("TMPDIR");
  // Copied before TMPDIR is changed, because setenv may invalidate the pointer that getenv
  // returned. The pointer itself is later used only to know whether the variable was set.
  const std::string saved = saved_tmpdir ? saved_tmpdir : "";
  ::setenv("TMPDIR", dir_.c_str(), 1);
  IStorage* tmp = nullptr;
  // No file name asks for a temporary storage. TMPDIR points at the empty test directory, so a
  // file with a visible name would be noticed there, both now and after the commit.
  ASSERT_EQ(StgCreateDocfile(nullptr, STGM_READWRITE | STGM_CREATE, 0, &tmp), S_OK);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  IStream* s = nullptr;
  ASSERT_EQ(tmp->CreateStream(L"Contents", STGM_READWRITE, 0, 0, &s), S_OK);
  s->Write("abc", 3, nullptr);
  s->Release();
  // Names of elements ignore case, so "contents" collides with "Contents".
  EXPECT_EQ(tmp->CreateStream(L"contents", STGM_READWRITE, 0, 0, &s), STG_E_FILEALREADYEXISTS);
  EXPECT_EQ(tmp->Commit(STGC_DEFAULT), S_OK);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  tmp->Release();
  // A variable that was not set is removed again, since an empty value is not the same as none.
  if (saved_tmpdir) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }

  const std::wstring file = platform::WidePath(dir_ / "doc.stg");
  IStorage* stg = nullptr;
  ASSERT_EQ(StgCreateDocfile(file.c_str(), STGM_READWRITE | STGM_CREATE, 0, &stg), S_OK);
  IStorage* sub = nullptr;
  // One storage inside another with a stream in it, so that the file must keep the nesting. The
  // inner objects are released before the outer storage is committed.
  ASSERT_EQ(stg->CreateStorage(L"Inner", STGM_READWRITE, 0, 0, &sub), S_OK);
  ASSERT_EQ(sub->CreateStream(L"Data", STGM_READWRITE, 0, 0, &s), S_OK);
  s->Write("12345", 5, nullptr);
  s->Release();
  sub->Release();
  ASSERT_EQ(stg->Commit(0), S_OK);
  stg->Release();
  // Without STGM_CREATE an existing file is not overwritten.
  EXPECT_EQ(StgCreateDocfile(file.c_str(), STGM_READWRITE, 0, &stg), STG_E_FILEALREADYEXISTS);

  ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, STGM_READ, nullptr, 0, &stg), S_OK);
  {
    IEnumSTATSTG* e = nullptr;
    ASSERT_EQ(stg->EnumElements(0, nullptr, 0, &e), S_OK);
    STATSTG st[2];
    ULONG got = 0;
    // Two elements are asked for and one exists: S_FALSE means fewer than requested, and only
    // st[0] is filled. Its name is allocated and freed by the caller.
    EXPECT_EQ(e->Next(2, st, &got), S_FALSE);
    ASSERT_EQ(got, 1u);
    EXPECT_STREQ(st[0].pwcsName, L"Inner");
    EXPECT_EQ(st[0].type, STGTY_STORAGE);
    CoTaskMemFree(st[0].pwcsName);
    e->Release();
  }
  // Both names are written in another case than at creation and must still be found.
  ASSERT_EQ(stg->OpenStorage(L"inner", nullptr, STGM_READ, nullptr, 0, &sub), S_OK);
  ASSERT_EQ(sub->OpenStream(L"DATA", nullptr, STGM_READ, 0, &s), S_OK);
  char buf[8] = {};
  ULONG n = 0;
  s->Read(buf, 8, &n);
  EXPECT_EQ(std::string(buf, n), "12345");
  s->Release();
  EXPECT_EQ(sub->OpenStream(L"Missing", nullptr, STGM_READ, 0, &s), STG_E_FILENOTFOUND);
  // A failed open must clear the out pointer; otherwise s would still hold the stream released
  // just above.
  EXPECT_EQ(s, nullptr);
  sub->Release();
  stg->Release();

  // A damaged file is refused, not read.
  const std::string bytes = [&] {
    std::ifstream f(dir_ / "doc.stg", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }();
  // Cut within the first few bytes, in the middle and one byte before the end. Depending on the
  // place the loss shows as a bad header or as corrupt content, so either code is accepted.
  for (std::size_t cut : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
    std::ofstream(dir_ / "cut.stg", std::ios::binary) << bytes.substr(0, cut);
    const HRESULT hr =
        StgOpenStorage(platform::WidePath(dir_ / "cut.stg").c_str(), nullptr, STGM_READ, nullptr, 0, &stg);
    EXPECT_TRUE(hr == STG_E_INVALIDHEADER || hr == STG_E_DOCFILECORRUPT) << cut;
  }
}

// One property for each of seven value kinds. Caption has to be the first one set: the
// damaged-stream test computes its byte offsets from a first name of seven characters.
platform::com::PropertyMap Sample() {
  platform::com::PropertyMap p;
  // Holds characters beyond ASCII and one that needs a UTF-16 surrogate pair.
  p.Set(L"Caption", _variant_t(L"Grüße \U0001F600"));
  p.Set(L"Value", _variant_t(41));
  p.Set(L"Ratio", _variant_t(0.25));
  p.Set(L"Enabled", _variant_t(true));
  CY cy;
  cy.int64 = 123456;
  p.Set(L"Size", _variant_t(cy));
  p.Set(L"Handle", _variant_t(static_cast<unsigned long long>(0xFEEDF00DCAFEull)));
  SAFEARRAY* sa = SafeArrayCreateVector(VT_R8, 0, 3);
  // The elements are 0, 1.5 and 3.0; the round trip test looks for the last.
  for (int i = 0; i < 3; ++i) static_cast<double*>(sa->pvData)[i] = i * 1.5;
  VARIANT arr;
  VariantInit(&arr);
  arr.vt = VT_ARRAY | VT_R8;
  arr.parray = sa;
  p.Set(L"Points", arr);
  // Clearing destroys the array while p is still to be used, so this relies on p having a copy of
  // its own.
  VariantClear(&arr);
  return p;
}

TEST_F(Streams, PropertyStreamRoundTrip) {
  const auto props = Sample();
  IStream* s = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &s);
  ASSERT_EQ(platform::com::SavePropertyStream(props, s), S_OK);
  // Bytes after the properties must not disturb loading from a stream. In a byte buffer they are
  // an error, as the damaged-stream test shows, because there the end is known.
  s->Write("tail", 4, nullptr);  // whatever follows is not read
  LARGE_INTEGER zero{};
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  platform::com::PropertyMap back;
  std::string error;
  ASSERT_EQ(platform::com::LoadPropertyStream(s, &back, &error), S_OK) << error;
  s->Release();
  ASSERT_EQ(back.size(), props.size());
  // Looks each saved property up by name, so the order after loading is not part of the check; the
  // equal sizes rule out extra entries.
  for (const auto& p : props.items()) {
    const VARIANT* v = back.Find(p.name());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->vt, p.value().vt);
    if (v->vt == (VT_ARRAY | VT_R8)) {
      EXPECT_EQ(static_cast<double*>(v->parray->pvData)[2], 3.0);
    } else if (v->vt == VT_BSTR) {
      EXPECT_STREQ(v->bstrVal, p.value().bstrVal);
    } else {
      EXPECT_EQ(v->llVal & 0xFFFFFFFFFFFF, p.value().llVal & 0xFFFFFFFFFFFF);
    }
  }
  platform::com::PropertyMap bad;
  VARIANT unk;
  VariantInit(&unk);
  // An object pointer has no stored form, so saving reports it instead of leaving the property
  // out.
  unk.vt = VT_UNKNOWN;
  bad.Set(L"Object", unk);
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(platform::com::SavePropertyBytes(bad, &bytes), DISP_E_BADVARTYPE);
}

// Damages a good byte image in one place at a time. Each case must give its code and a message,
// and must not change the map passed in.
TEST_F(Streams, DamagedPropertyStreamsFailClearly) {
  std::vector<std::uint8_t> good;
  ASSERT_EQ(platform::com::SavePropertyBytes(Sample(), &good), S_OK);
  // Works on a copy, so that the cases do not add up.
  auto with = [&](std::size_t at, std::uint8_t b) {
    auto x = good;
    x[at] = b;
    return x;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    HRESULT hr;
  };
  // The offsets follow the layout: magic at 0, version at 4, a four-byte count at 6, the first
  // name's length at 10, its characters from 14. Numbers are stored low byte first, so 0x7F at 9
  // or 13 lands in the highest byte and makes the count or length enormous.
  std::vector<Case> cases = {
      {"empty", {}, STG_E_INVALIDHEADER},
      {"wrong magic", with(0, 'X'), STG_E_INVALIDHEADER},
      {"newer version", with(4, 9), STG_E_INVALIDHEADER},
      {"huge count", with(9, 0x7F), STG_E_DOCFILECORRUPT},
      {"over-long name", with(13, 0x7F), STG_E_DOCFILECORRUPT},
      {"bytes after the end",
       [&] {
         auto x = good;
         x.push_back(0);
         return x;
       }(),
       STG_E_DOCFILECORRUPT},
  };
  // Starts at 6, just past magic and version, so that each cut counts as corrupt content and not
  // as a bad header.
  for (std::size_t cut = 6; cut < good.size(); cut += 7)
    cases.push_back(
        {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + cut), STG_E_DOCFILECORRUPT});
  // An unknown value type right after the first name ("Caption": 4 + 7 * 2 bytes).
  cases.push_back({"unknown type", with(10 + 4 + 14, 0x0D), STG_E_DOCFILECORRUPT});
  // Bytes 14 and 15 are the "C" of Caption. 0x00 0xDC reads as 0xDC00, the second half of a
  // surrogate pair without its first.
  cases.push_back({"broken UTF-16 pair",
                   [&] {
                     auto x = good;
                     x[14] = 0x00;
                     x[15] = 0xDC;
                     return x;
                   }(),
                   STG_E_DOCFILECORRUPT});
  for (const auto& c : cases) {
    platform::com::PropertyMap out;
    // A marker that must be the only entry after the failed load, which shows that nothing is
    // stored before the whole input has been accepted.
    out.Set(L"Untouched", _variant_t(1));
    std::string error;
    EXPECT_EQ(platform::com::LoadPropertyBytes(c.bytes, &out, &error), c.hr) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(out.size(), 1u) << c.what << ": a failed read leaves the map as it was";
  }
}

TEST_F(Streams, TemplatePropertiesFromJson) {
  platform::com::PropertyMap p;
  std::string error;
  ASSERT_EQ(
      platform::com::PropertiesFromJson(
          R"({"Caption":"x","Count":3,"Big":5000000000,"Ratio":0.5,"On":true,"None":null,"Rows":[1,2.5],"Names":["a","b"]})",
          &p, &error),
      S_OK)
      << error;
  // Looked up in lower case although the JSON says "Caption".
  EXPECT_EQ(p.Find(L"caption")->vt, VT_BSTR);
  EXPECT_EQ(p.Find(L"Count")->vt, VT_I4);
  // 5000000000 is above 2147483647, the largest 32-bit value, so it becomes a 64-bit integer and
  // not a double.
  EXPECT_EQ(p.Find(L"Big")->vt, VT_I8);
  EXPECT_EQ(p.Find(L"Ratio")->vt, VT_R8);
  EXPECT_EQ(p.Find(L"On")->vt, VT_BOOL);
  EXPECT_EQ(p.Find(L"None")->vt, VT_NULL);
  // One fraction turns the whole list into doubles, including the 1.
  EXPECT_EQ(p.Find(L"Rows")->vt, VT_ARRAY | VT_R8);
  EXPECT_EQ(p.Find(L"Names")->vt, VT_ARRAY | VT_BSTR);
  // An array at the top, an unclosed object, a nested object, a list mixing number and text, and
  // an empty name.
  for (const char* bad : {"[1]", "{", R"({"a":{"b":1}})", R"({"a":[1,"x"]})", R"({"":1})"}) {
    error.clear();
    EXPECT_EQ(platform::com::PropertiesFromJson(bad, &p, &error), E_INVALIDARG) << bad;
    EXPECT_FALSE(error.empty());
  }
}

// Takes a small library from data to bytes and back, builds the live type library from the result,
// and then damages the bytes.
TEST_F(Streams, TypeLibraryFileForm) {
  platform::com::TypeLibData lib;
  lib.libid = GUID{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  lib.name = L"Lib";
  platform::com::TypeData t;
  t.guid = GUID{2, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  t.name = L"IThing";
  // One method with id 5 and a single parameter; the id and both names are looked up again below.
  t.members = {{5, L"Go", DISPATCH_METHOD, VT_I4, {{L"speed", VT_R8}}, L"Starts", 0}};
  lib.types = {t};
  lib.help_file = L"Lib.hlp";
  const auto bytes = platform::com::SaveTypeLibBytes(lib);
  std::string error;
  auto back = platform::com::ReadTypeLibBytes(bytes, &error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->types.size(), 1u);
  EXPECT_EQ(back->types[0].members[0].params[0].name, L"speed");
  EXPECT_EQ(back->help_file, L"Lib.hlp");
  ITypeLib* tl = nullptr;
  // Built from the data that was read back and not from lib, so the answers below also depend on
  // the file form.
  ASSERT_EQ(platform::com::CreateTypeLib(*back, &tl), S_OK);
  ITypeInfo* ti = nullptr;
  ASSERT_EQ(tl->GetTypeInfoOfGuid(t.guid, &ti), S_OK);
  // The help file is the library's, for itself, its types and their members; none for an
  // unknown member.
  const auto help_of = [](auto* of, auto index, HRESULT* hr) {
    // Serves both the library, where index is a type's position, and the type, where it is a
    // member id. A null string becomes "(none)", which keeps it apart from an empty name.
    BSTR file = nullptr;
    *hr = of->GetDocumentation(index, nullptr, nullptr, nullptr, &file);
    std::wstring text = file ? std::wstring(file) : L"(none)";
    SysFreeString(file);
    return text;
  };
  HRESULT hr = S_OK;
  // -1 asks about the library itself and 0 about its first type.
  EXPECT_EQ(help_of(tl, -1, &hr), L"Lib.hlp");
  EXPECT_EQ(help_of(tl, 0, &hr), L"Lib.hlp");
  EXPECT_EQ(help_of(ti, MEMBERID_NIL, &hr), L"Lib.hlp");
  EXPECT_EQ(help_of(ti, 5, &hr), L"Lib.hlp");
  EXPECT_EQ(help_of(ti, 6, &hr), L"(none)");
  EXPECT_EQ(hr, TYPE_E_ELEMENTNOTFOUND);
  // Member names ignore case: "go" finds Go.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"go")};
  MEMBERID id = 0;
  EXPECT_EQ(ti->GetIDsOfNames(names, 1, &id), S_OK);
  EXPECT_EQ(id, 5);
  ti->Release();
  tl->Release();
  // Each proper prefix is tried, from no bytes to one byte short, so a cut inside a length, a name
  // or a count is refused as well.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    error.clear();
    EXPECT_FALSE(platform::com::ReadTypeLibBytes(std::span(bytes.data(), cut), &error)) << cut;
    EXPECT_FALSE(error.empty());
  }
  auto huge = bytes;
  // The offset comes to 47. It includes 16 bytes for the library id and 6 for the three characters
  // of "Lib", so another name in this test would move it. The final 3 picks the highest byte of a
  // count stored low byte first.
  huge[6 + 16 + 2 + 2 + 4 + 4 + 6 + 4 + 3] = 0x7F;  // the type count's high byte
  EXPECT_FALSE(platform::com::ReadTypeLibBytes(huge, &error));
  // A library file that is not one: the loader says so.
  std::ofstream(dir_ / "bad.tlb") << "not a type library";
  EXPECT_EQ(LoadTypeLib(platform::WidePath(dir_ / "bad.tlb").c_str(), &tl), TYPE_E_INVDATAREAD);
  // A missing file and an unreadable one are told apart by their codes.
  EXPECT_EQ(LoadTypeLib(platform::WidePath(dir_ / "missing.tlb").c_str(), &tl), TYPE_E_CANTLOADLIBRARY);
}

}  // namespace
}  // namespace comtest

namespace comtest {
namespace {

// A file that cannot be opened gives an empty vector and no error here; the reader then rejects
// it, and the test fails at that point.
std::vector<std::uint8_t> ReadSeed(const char* path) {
  std::ifstream f(std::string(TARNWELL_SOURCE_DIR) + "/fuzz/" + path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The fuzz targets' good seeds are what the readers accept, so the fuzzers start inside the format.
TEST_F(Streams, FuzzSeedsAreWellFormed) {
  platform::com::PropertyMap props;
  std::string error;
  // The seeds are fixed files, so a change to the format that no longer accepts older data shows
  // up here.
  ASSERT_EQ(platform::com::LoadPropertyBytes(ReadSeed("com_persisted_properties/corpus/properties_ok.bin"),
                                             &props, &error),
            S_OK)
      << error;
  // The same number of properties, and the same Value, as Sample() produces.
  EXPECT_EQ(props.size(), 7u);
  EXPECT_EQ(props.Find(L"Value")->lVal, 41);
  auto lib = platform::com::ReadTypeLibBytes(ReadSeed("com_type_library/corpus/library_ok.tlb"), &error);
  ASSERT_TRUE(lib) << error;
  EXPECT_EQ(lib->types.size(), 2u);
  EXPECT_EQ(lib->help_file, L"") << "a first-version library names no help file";
  auto with_help = platform::com::ReadTypeLibBytes(ReadSeed("com_type_library/corpus/library_help.tlb"), &error);
  ASSERT_TRUE(with_help) << error;
  EXPECT_EQ(with_help->types.size(), 2u);
  EXPECT_EQ(with_help->help_file, L"Sample.hlp");
}

}  // namespace
}  // namespace comtest

namespace comtest {
namespace {

// A 3 x 2 PNG: a red row above a blue one.
constexpr unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1, 0x4d, 0x00,
    0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x41, 0x0c, 0x30,
    0xc6, 0x7f, 0x00, 0x3b, 0xd8, 0x05, 0xfb, 0x39, 0x4d, 0x96, 0xa5, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
    0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Uses ComTest directly, as it needs no directory. The image goes through a COM stream into the
// drawing layer, and its size shows that it was really decoded.
TEST_F(ComTest, ADrawingLayerBitmapDecodesFromAComStream) {
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
  IStream* s = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
  ASSERT_EQ(s->Write(kTinyPng, sizeof kTinyPng, nullptr), S_OK);
  // Writing left the position at the end, and the decoder starts at the current one.
  LARGE_INTEGER start{};
  ASSERT_EQ(s->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  {
    // The inner block destroys the bitmap before the stream is released and before
    // GdiplusShutdown, after which no drawing object may remain.
    Gdiplus::Bitmap bitmap(s);
    EXPECT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(bitmap.GetWidth(), 3u);
    EXPECT_EQ(bitmap.GetHeight(), 2u);
  }
  s->Release();
  Gdiplus::GdiplusShutdown(token);
}

}  // namespace
}  // namespace comtest
