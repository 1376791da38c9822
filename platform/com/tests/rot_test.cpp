// The running object table with item monikers and bind contexts, pictures that own their
// bitmap, fonts whose CY sizes round-trip, and the global interface table on one thread.
#include <gtest/gtest.h>

#include "platform/com/atl.h"
#include "platform/com/comptr.h"
#include "platform/com/font.h"
#include "platform/com/git.h"
#include "platform/com/picture.h"
#include "platform/com/rot.h"
#include "platform/com/tests/test_support.h"
#include "platform/gdi/gdi.h"

namespace comtest {
namespace {

using namespace platform::com;

// The smallest object that serves these tests: it answers for IDispatch and has no members. What
// matters is its identity and its reference count, which the tables under test have to respect.
class Thing : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<Thing> {
 public:
  BEGIN_COM_MAP(Thing)
  COM_INTERFACE_ENTRY(IDispatch)
  END_COM_MAP()
  static const DispatchTable& DispatchMembers() {
    // Built on first use and shared by the Thing objects. The typed empty list selects the
    // constructor that takes a list of entries.
    static const DispatchTable table(std::initializer_list<DispatchEntry>{});
    return table;
  }
};

// CreateInstance hands out an object with a reference count of zero, so the AddRef here creates
// the one reference that the caller owns and must release. The pointer is also used to compare
// identity with what the tables return.
IUnknown* NewThing() {
  CComObject<Thing>* t = nullptr;
  CComObject<Thing>::CreateInstance(&t);
  t->AddRef();
  return static_cast<IDispatch*>(t);
}

// Lists the display names in the order of enumeration, and a name registered twice appears twice.
// Each name is copied before its memory is freed, and each moniker is released inside the loop.
std::vector<std::wstring> RunningNames() {
  IRunningObjectTable* rot = nullptr;
  GetRunningObjectTable(0, &rot);
  IEnumMoniker* e = nullptr;
  rot->EnumRunning(&e);
  std::vector<std::wstring> out;
  IMoniker* m = nullptr;
  // The fetched count may be null only because one element is asked for at a time; S_OK then means
  // that m was filled.
  while (e->Next(1, &m, nullptr) == S_OK) {
    LPOLESTR name = nullptr;
    m->GetDisplayName(nullptr, nullptr, &name);
    out.emplace_back(name);
    CoTaskMemFree(name);
    m->Release();
  }
  e->Release();
  rot->Release();
  return out;
}

class Running : public ComTest {};

// Every entry is enumerated as a moniker, whatever its name looks like.
TEST_F(Running, EntriesNotNamedBangItemAreEnumeratedToo) {
  IRunningObjectTable* rot = nullptr;
  ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
  IUnknown* a = NewThing();
  IMoniker* plain = nullptr;
  // With an empty delimiter the display name is the bare item, without the leading "!" that the
  // other test's monikers have.
  CreateItemMoniker(L"", L"4242OXUApiLibROT", &plain);
  DWORD cookie = 0;
  ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, a, plain, &cookie), S_OK);
  EXPECT_EQ(RunningNames(), (std::vector<std::wstring>{L"4242OXUApiLibROT"}));
  EXPECT_EQ(rot->Revoke(cookie), S_OK);
  plain->Release();
  a->Release();
  rot->Release();
}

// Takes two objects through registration, a duplicate name, lookup by text and revocation. The
// order of the releases matters, because part of the test is that the table alone keeps an object
// alive.
TEST_F(Running, RegisterEnumerateBindRevoke) {
  IRunningObjectTable* rot = nullptr;
  ASSERT_EQ(GetRunningObjectTable(0, &rot), S_OK);
  IUnknown* a = NewThing();
  IUnknown* b = NewThing();
  IMoniker* ma = nullptr;
  IMoniker* mb = nullptr;
  CreateItemMoniker(L"!", L"Tarnwell.Study", &ma);
  CreateItemMoniker(L"!", L"Tarnwell.Viewer", &mb);
  DWORD ca = 0, cb = 0, cdup = 0;
  ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, a, ma, &ca), S_OK);
  ASSERT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, b, mb, &cb), S_OK);
  EXPECT_NE(ca, cb);
  // A second object under a name already in use is still registered. The code is a success code
  // that only informs, and cdup is a real cookie that has to be revoked separately.
  EXPECT_EQ(rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, b, ma, &cdup), MK_S_MONIKERALREADYREGISTERED);
  // The duplicate comes last, so entries are listed in the order of registration and are not
  // merged by name.
  EXPECT_EQ(RunningNames(),
            (std::vector<std::wstring>{L"!Tarnwell.Study", L"!Tarnwell.Viewer", L"!Tarnwell.Study"}));
  // Removing the duplicate leaves the first registration under that name, which is why the bind
  // below must arrive at a and not at b.
  EXPECT_EQ(rot->Revoke(cdup), S_OK);

  // The table keeps them alive; binding by display name finds them.
  a->Release();
  IBindCtx* ctx = nullptr;
  ASSERT_EQ(CreateBindCtx(0, &ctx), S_OK);
  IMoniker* parsed = nullptr;
  ULONG eaten = 0;
  // The name is given in lower case although it was registered with capitals; parsing and the
  // comparison that follows must ignore case.
  ASSERT_EQ(MkParseDisplayName(ctx, L"!tarnwell.study", &eaten, &parsed), S_OK);
  // The whole text was used: "!" is 1, "tarnwell" 8, "." 1 and "study" 5, which makes 15.
  EXPECT_EQ(eaten, 15u);
  EXPECT_EQ(parsed->IsEqual(ma), S_OK);
  EXPECT_EQ(parsed->IsRunning(ctx, nullptr, nullptr), S_OK);
  IDispatch* bound = nullptr;
  ASSERT_EQ(parsed->BindToObject(ctx, nullptr, IID_IDispatch, reinterpret_cast<void**>(&bound)), S_OK);
  // The test has already given up its own reference to a, so this comparison is valid only because
  // the table still holds the object. Binding added a reference, which is released next.
  EXPECT_EQ(static_cast<IUnknown*>(bound), a);
  bound->Release();

  // This drops the table's reference, the last one to the object, so a must not be used after it.
  EXPECT_EQ(rot->Revoke(ca), S_OK);
  // A cookie is good for one revocation.
  EXPECT_EQ(rot->Revoke(ca), E_INVALIDARG);
  EXPECT_EQ(rot->IsRunning(ma), S_FALSE);
  // The moniker is only a name and outlives the registration; binding it now finds nothing
  // running.
  EXPECT_EQ(parsed->BindToObject(ctx, nullptr, IID_IDispatch, reinterpret_cast<void**>(&bound)),
            MK_E_UNAVAILABLE);
  EXPECT_EQ(RunningNames(), (std::vector<std::wstring>{L"!Tarnwell.Viewer"}));
  EXPECT_EQ(rot->Revoke(cb), S_OK);
  EXPECT_TRUE(RunningNames().empty());
  b->Release();
  parsed->Release();
  ctx->Release();
  ma->Release();
  mb->Release();
  rot->Release();
}

// The same kind of table addressed by class id. The strong registration keeps its own reference,
// and GetActiveObject adds one for the caller, hence the separate Release for got.
TEST_F(Running, ActiveObjectOfAClass) {
  const CLSID clsid{0xAA, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  IUnknown* t = NewThing();
  DWORD cookie = 0;
  ASSERT_EQ(RegisterActiveObject(t, clsid, ACTIVEOBJECT_STRONG, &cookie), S_OK);
  IUnknown* got = nullptr;
  ASSERT_EQ(GetActiveObject(clsid, nullptr, &got), S_OK);
  EXPECT_EQ(got, t);
  got->Release();
  ASSERT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
  EXPECT_EQ(GetActiveObject(clsid, nullptr, &got), MK_E_UNAVAILABLE);
  t->Release();
}

class Pictures : public ComTest {};

TEST_F(Pictures, PictureDispOwnsItsBitmap) {
  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 96, 48);
  // The bitmap does not depend on the device context it was made for, so the context can go at
  // once.
  DeleteDC(screen);
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bmp;
  IPictureDisp* pic = nullptr;
  // TRUE passes ownership: from here the picture deletes the bitmap, and the test must not.
  ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE, reinterpret_cast<void**>(&pic)), S_OK);
  _variant_t handle, type, width;
  ASSERT_EQ(platform::com::InvokeByDispid(pic, DISPID_PICT_HANDLE, DISPATCH_PROPERTYGET, nullptr, 0, &handle),
            S_OK);
  EXPECT_EQ(handle.ullVal, reinterpret_cast<std::uintptr_t>(bmp));
  ASSERT_EQ(platform::com::InvokeByName(pic, L"Type", DISPATCH_PROPERTYGET, nullptr, 0, &type), S_OK);
  EXPECT_EQ(static_cast<int>(type), PICTYPE_BITMAP);
  // The width comes in hundredths of a millimetre, 2540 to the inch: 96 * 2540 / 96 = 2540.
  ASSERT_EQ(platform::com::InvokeByName(pic, L"Width", DISPATCH_PROPERTYGET, nullptr, 0, &width), S_OK);
  EXPECT_EQ(static_cast<int>(width), 2540) << "96 px at 96 DPI is one inch";
  BITMAP info{};
  // Shows that the handle is valid just before the release, so that the 0 afterwards can only come
  // from the picture deleting it.
  EXPECT_NE(GetObjectW(bmp, sizeof info, &info), 0);
  pic->Release();
  EXPECT_EQ(GetObjectW(bmp, sizeof info, &info), 0) << "the picture deleted its bitmap";

  // Without ownership the bitmap stays the caller's.
  HBITMAP kept = CreateCompatibleBitmap(nullptr, 4, 4);
  desc.bmp.hbitmap = kept;
  IPicture* p = nullptr;
  ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, FALSE, reinterpret_cast<void**>(&p)), S_OK);
  p->Release();
  EXPECT_NE(GetObjectW(kept, sizeof info, &info), 0);
  DeleteObject(kept);
  // A description without a bitmap is refused when the picture is created and not later when it is
  // used.
  desc.bmp.hbitmap = nullptr;
  EXPECT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&p)), E_INVALIDARG);
}

TEST_F(Pictures, SavedPictureLoadsBack) {
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 7, 5);
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bmp;
  IPicture* pic = nullptr;
  ASSERT_EQ(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&pic)), S_OK);
  IStream* s = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &s);
  LONG size = 0;
  ASSERT_EQ(pic->SaveAsFile(s, TRUE, &size), S_OK);
  EXPECT_GT(size, 0);
  // The first picture and its bitmap are gone before loading starts, so the second can only be
  // built from the bytes in the stream.
  pic->Release();
  LARGE_INTEGER zero{};
  // Saving left the position behind the data, and loading reads from the current position.
  s->Seek(zero, STREAM_SEEK_SET, nullptr);
  IPictureDisp* back = nullptr;
  ASSERT_EQ(OleLoadPicture(s, size, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&back)), S_OK);
  _variant_t w;
  ASSERT_EQ(platform::com::InvokeByName(back, L"Width", DISPATCH_PROPERTYGET, nullptr, 0, &w), S_OK);
  // A width that does not divide evenly checks the rounding too: 7 * 2540 / 96 = 185.2, which
  // MulDiv rounds to 185.
  EXPECT_EQ(static_cast<int>(w), MulDiv(7, 2540, 96));
  back->Release();  // it owns the bitmap it made
  s->Release();
  IStream* junk = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &junk);
  junk->Write("not a picture", 13, nullptr);
  junk->Seek(zero, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(OleLoadPicture(junk, 0, FALSE, IID_IPicture, reinterpret_cast<void**>(&pic)),
            CTL_E_INVALIDPROPERTYVALUE);
  junk->Release();
}

// A class can be created without registry keys while its factory is registered in the process. The
// factory is released right after registration, so the runtime has to hold its own reference until
// the revocation.
TEST_F(Pictures, ClassObjectsRegisteredInTheProcess) {
  const CLSID clsid{0xBB, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  IClassFactory* f = nullptr;
  ASSERT_EQ(CreateClassFactory(&CComObject<Thing>::CreateInstance, nullptr, &f), S_OK);
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(clsid, f, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  f->Release();
  IDispatchPtr d;
  EXPECT_EQ(d.CreateInstance(clsid), S_OK);
  // A plain pointer without a reference of its own. Passed as the outer object it asks for
  // aggregation, which this factory refuses.
  IUnknown* outer = d;
  IUnknown* agg = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&agg)),
            CLASS_E_NOAGGREGATION);
  d = nullptr;
  ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(d.CreateInstance(clsid), REGDB_E_CLASSNOTREG);
}

TEST_F(Pictures, FontDispRoundTripsCySizes) {
  IFontDisp* f = nullptr;
  ASSERT_EQ(OleCreateFontIndirect(nullptr, IID_IFontDisp, reinterpret_cast<void**>(&f)), S_OK);
  // CY counts ten-thousandths, so 82500 is 8.25 points. 95001 and 1 stand for 9.5001 and 0.0001
  // points, which would be lost if the size were kept in whole or rounded points.
  for (LONGLONG size : {80000LL, 82500LL, 95001LL, 123456789LL, 1LL}) {
    CY cy;
    cy.int64 = size;
    _variant_t put(cy);
    // Written by dispatch id and read back by name, so both ways must reach the same property.
    ASSERT_EQ(platform::com::InvokeByDispid(f, DISPID_FONT_SIZE, DISPATCH_PROPERTYPUT, &put, 1, nullptr),
              S_OK);
    _variant_t got;
    ASSERT_EQ(platform::com::InvokeByName(f, L"Size", DISPATCH_PROPERTYGET, nullptr, 0, &got), S_OK);
    ASSERT_EQ(got.vt, VT_CY);
    EXPECT_EQ(got.cyVal.int64, size);
  }
  // A size given as a number converts to CY; a size of zero is refused.
  _variant_t points(10.5);
  // 10.5 * 10000 = 105000, the value read through IFont below.
  ASSERT_EQ(platform::com::InvokeByName(f, L"Size", DISPATCH_PROPERTYPUT, &points, 1, nullptr), S_OK);
  IFont* font = nullptr;
  ASSERT_EQ(f->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font)), S_OK);
  CY cy;
  font->get_Size(&cy);
  EXPECT_EQ(cy.int64, 105000);
  cy.int64 = 0;
  EXPECT_EQ(font->put_Size(cy), CTL_E_INVALIDPROPERTYVALUE);
  _variant_t bold(true);
  platform::com::InvokeByName(f, L"Bold", DISPATCH_PROPERTYPUT, &bold, 1, nullptr);
  SHORT weight = 0;
  font->get_Weight(&weight);
  // Bold is not a separate flag but shows in the weight, where it means 700.
  EXPECT_EQ(weight, 700);
  HFONT h = nullptr;
  ASSERT_EQ(font->get_hFont(&h), S_OK);
  LOGFONTW lf{};
  ASSERT_NE(GetObjectW(h, sizeof lf, &lf), 0);
  // 10.5 * 96 / 72 = 14 pixels; the minus sign marks it as character height and not cell height.
  EXPECT_EQ(lf.lfHeight, -14) << "10.5 points at 96 DPI";
  IFont* clone = nullptr;
  ASSERT_EQ(font->Clone(&clone), S_OK);
  EXPECT_EQ(clone->IsEqual(font), S_OK);
  // Only the clone is changed. That the two then differ shows that they do not share their
  // settings.
  clone->put_Italic(TRUE);
  EXPECT_EQ(clone->IsEqual(font), S_FALSE);
  clone->Release();
  font->Release();
  f->Release();
}

// Registering and fetching on one thread needs no proxy, so the very same pointer comes back. Each
// fetch adds a reference for the caller, and a cookie can be revoked once.
TEST_F(Pictures, GlobalTableOnOneThread) {
  IGlobalInterfaceTable* git = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&git)),
            S_OK);
  IUnknown* t = NewThing();
  DWORD cookie = 0;
  ASSERT_EQ(git->RegisterInterfaceInGlobal(t, IID_IDispatch, &cookie), S_OK);
  t->Release();  // the table keeps it
  IDispatch* d = nullptr;
  ASSERT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(d), t) << "the same thread gets the object itself";
  d->Release();
  EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
  EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
  git->Release();
}

}  // namespace
}  // namespace comtest
