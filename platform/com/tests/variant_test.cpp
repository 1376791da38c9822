// VARIANT conversions, SAFEARRAY, BSTR helpers, OLE colours and the smart-pointer layer's
// replaceable error hook.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/comptr.h"
#include "platform/com/tests/test_support.h"
#include "platform/gdi/gdi.h"

namespace comtest {
namespace {

using platform::com::VariantOfBool;
using platform::com::VariantOfI4;
using platform::com::VariantOfR8;
using platform::com::VariantOfText;

// Checks the VARIANT, SAFEARRAY, BSTR and OLE colour functions, then the smart-pointer classes
// built on them. The conversion and colour tests run tables of cases through one loop; the others
// follow one value through its life, including who frees it. Show turns a VARIANT into text
// carrying both type and value, so a result of the right value but wrong type still fails. The
// last test swaps the error hook, which is shared state, and must put the default back before it
// ends.
class Variants : public ComTest {};


// Renders a converted value for comparison.
std::wstring Show(const VARIANT& v) {
  // The type prefix keeps I2:5 and I4:5 apart. Doubles print with six decimals, so 2.5 reads
  // R8:2.500000, and a BSTR is read by its stored length rather than up to a null.
  switch (v.vt) {
    case VT_I2:
      return L"I2:" + std::to_wstring(v.iVal);
    case VT_I4:
      return L"I4:" + std::to_wstring(v.lVal);
    case VT_UI1:
      return L"UI1:" + std::to_wstring(v.bVal);
    case VT_I8:
      return L"I8:" + std::to_wstring(v.llVal);
    case VT_UI8:
      return L"UI8:" + std::to_wstring(v.ullVal);
    case VT_R8:
      return L"R8:" + std::to_wstring(v.dblVal);
    case VT_CY:
      return L"CY:" + std::to_wstring(v.cyVal.int64);
    case VT_BOOL:
      return L"BOOL:" + std::to_wstring(v.boolVal);
    case VT_BSTR:
      return L"BSTR:" + std::wstring(v.bstrVal, SysStringLen(v.bstrVal));
    default:
      return L"vt" + std::to_wstring(v.vt);
  }
}

TEST_F(Variants, ChangeTypeTable) {
  struct Case {
    VARIANT (*make)();
    VARTYPE to;
    USHORT flags;
    HRESULT hr;
    const wchar_t* expect;
  };
  // A null expect marks a conversion that must fail. VT_BOOL true is -1, hence BOOL:-1 even from
  // the number 5. CY counts ten-thousandths, so 12.34565 scales to about 123456.5 and the even
  // neighbour 123456 is expected.
  const Case cases[] = {
      {[] { return VariantOfI4(42); }, VT_BSTR, 0, S_OK, L"BSTR:42"},
      {[] { return VariantOfText(L" 17 "); }, VT_I4, 0, S_OK, L"I4:17"},
      {[] { return VariantOfText(L"2.5"); }, VT_R8, 0, S_OK, L"R8:2.500000"},
      {[] { return VariantOfText(L"abc"); }, VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
      {[] { return VariantOfText(L"True"); }, VT_BOOL, 0, S_OK, L"BOOL:-1"},
      {[] { return VariantOfBool(true); }, VT_BSTR, 0, S_OK, L"BSTR:-1"},
      {[] { return VariantOfBool(false); }, VT_BSTR, VARIANT_ALPHABOOL, S_OK, L"BSTR:False"},
      {[] { return VariantOfI4(70000); }, VT_I2, 0, DISP_E_OVERFLOW, nullptr},
      {[] { return VariantOfI4(-1); }, VT_UI1, 0, DISP_E_OVERFLOW, nullptr},
      {[] { return VariantOfR8(2.5); }, VT_I4, 0, S_OK, L"I4:2"},  // half to even
      {[] { return VariantOfR8(3.5); }, VT_I4, 0, S_OK, L"I4:4"},
      {[] { return VariantOfR8(12.34565); }, VT_CY, 0, S_OK, L"CY:123456"},
      {[] { return VariantOfR8(1e300); }, VT_I4, 0, DISP_E_OVERFLOW, nullptr},
      {[] { return VariantOfI4(5); }, VT_BOOL, 0, S_OK, L"BOOL:-1"},
      {[] { return VariantOfR8(0.1); }, VT_BSTR, 0, S_OK, L"BSTR:0.1"},
      {[] {
         VARIANT v;
         VariantInit(&v);
         v.vt = VT_NULL;
         return v;
       },
       VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
      {[] {
         VARIANT v;
         VariantInit(&v);
         return v;
       },
       VT_BSTR, 0, S_OK, L"BSTR:"},
  };
  for (const auto& c : cases) {
    VARIANT src = c.make();
    VARIANT dst;
    VariantInit(&dst);
    const HRESULT hr = VariantChangeType(&dst, &src, c.flags, c.to);
    EXPECT_EQ(hr, c.hr) << Show(src).c_str();
    if (c.expect) {
      EXPECT_EQ(Show(dst), c.expect);
    }
    if (FAILED(hr)) {
      // dst began as VT_EMPTY, so any other type here means a failed call wrote to its output.
      EXPECT_EQ(dst.vt, VT_EMPTY) << "a failed conversion leaves the target untouched";
    }
    // Text sources and BSTR results own their strings, so both sides are cleared in each round.
    VariantClear(&src);
    VariantClear(&dst);
  }
}

TEST_F(Variants, ChangeTypeInPlaceAndByRef) {
  VARIANT v = VariantOfText(L"12");
  // Source and target are the same variant, so the text has to be read before the number replaces
  // it.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 12);
  LONG target = 7;
  VARIANT ref;
  VariantInit(&ref);
  // With VT_BYREF the variant holds only a pointer to target; the conversion must follow it to
  // reach 7.
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = &target;
  VARIANT out;
  VariantInit(&out);
  ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(Show(out), L"BSTR:7");
  VariantClear(&out);
  EXPECT_EQ(VariantClear(&ref), S_OK);  // BYREF owns nothing
  EXPECT_EQ(target, 7);
  VARIANT bad;
  VariantInit(&bad);
  // No valid VARTYPE has this value, and VariantClear must report that instead of treating the
  // variant as empty.
  bad.vt = 0x0FF0;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST_F(Variants, SafeArrayOfTextsAndNumbers) {
  SAFEARRAY* sa = SafeArrayCreateVector(VT_BSTR, 1, 3);
  ASSERT_NE(sa, nullptr);
  LONG lb = 0, ub = 0;
  SafeArrayGetLBound(sa, 1, &lb);
  SafeArrayGetUBound(sa, 1, &ub);
  EXPECT_EQ(lb, 1);
  EXPECT_EQ(ub, 3);
  const wchar_t* texts[] = {L"one", L"two", L"three"};
  for (LONG i = 1; i <= 3; ++i) {
    BSTR b = SysAllocString(texts[i - 1]);
    EXPECT_EQ(SafeArrayPutElement(sa, &i, b), S_OK);
    SysFreeString(b);  // the array keeps a copy
  }
  LONG outside = 4;
  EXPECT_EQ(SafeArrayPutElement(sa, &outside, nullptr), DISP_E_BADINDEX);
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_ARRAY | VT_BSTR;
  // From here the variant owns the array, so sa is freed by clearing v and never destroyed
  // directly.
  v.parray = sa;
  VARIANT copy;
  VariantInit(&copy);
  ASSERT_EQ(VariantCopy(&copy, &v), S_OK);
  // VariantCopy duplicates the array, so v and copy are cleared separately below.
  EXPECT_NE(copy.parray, sa);
  LONG two = 2;
  BSTR got = nullptr;
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &two, &got), S_OK);
  EXPECT_STREQ(got, L"two");
  SysFreeString(got);
  void* data = nullptr;
  // Accessing the data locks the array. The refused clear must leave v intact, because the same
  // call has to succeed after the unlock.
  SafeArrayAccessData(sa, &data);
  EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
  SafeArrayUnaccessData(sa);
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(VariantClear(&copy), S_OK);

  // Two dimensions: indices leftmost first.
  SAFEARRAYBOUND b[2] = {{2, 0}, {3, 10}};
  // Each bound is a count followed by a lower bound, so the first index runs 0 to 1 and the second
  // 10 to 12.
  SAFEARRAY* m = SafeArrayCreate(VT_R8, 2, b);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(SafeArrayGetDim(m), 2u);
  SafeArrayGetLBound(m, 2, &lb);
  EXPECT_EQ(lb, 10);
  LONG at[2] = {1, 12};
  double d = 6.5, back = 0;
  ASSERT_EQ(SafeArrayPutElement(m, at, &d), S_OK);
  ASSERT_EQ(SafeArrayGetElement(m, at, &back), S_OK);
  EXPECT_EQ(back, 6.5);
  // {1, 12} is the last of the six elements, so it sits in slot 1 * 3 + 2 = 5, where the 2 is 12
  // less the lower bound 10.
  EXPECT_EQ(static_cast<double*>(m->pvData)[1 * 3 + 2], 6.5);
  LONG wrong[2] = {2, 10};
  EXPECT_EQ(SafeArrayGetElement(m, wrong, &back), DISP_E_BADINDEX);
  // No variant owns this array, so it is destroyed directly.
  SafeArrayDestroy(m);
}

TEST_F(Variants, OleColors) {
  struct Case {
    OLE_COLOR in;
    HRESULT hr;
    COLORREF out;
  };
  // A high byte of 0x80 makes the low bits a system colour index: 0x8000000F is index 15,
  // COLOR_BTNFACE. Index 0x100 is beyond the known colours.
  const Case cases[] = {
      {0x00112233, S_OK, 0x00112233},
      {0x8000000F, S_OK, GetSysColor(COLOR_BTNFACE)},
      {0x80000012, S_OK, GetSysColor(COLOR_BTNTEXT)},
      {0x80000100, E_INVALIDARG, 0},
      {0x01000005, E_INVALIDARG, 0},
  };
  for (const auto& c : cases) {
    COLORREF got = 0;
    EXPECT_EQ(OleTranslateColor(c.in, nullptr, &got), c.hr) << std::hex << c.in;
    if (c.hr == S_OK) {
      EXPECT_EQ(got, c.out) << std::hex << c.in;
    }
  }
}

TEST_F(Variants, SmartValues) {
  _variant_t v(L"123");
  EXPECT_EQ(static_cast<int>(v), 123);
  // 5000000000 does not fit in 32 bits, so the type must be VT_I8; the long below must give VT_I4.
  _variant_t big(5000000000LL);
  EXPECT_EQ(big.vt, VT_I8);
  _variant_t l(7L);
  EXPECT_EQ(l.vt, VT_I4);
  _bstr_t b(L"ab");
  b += _bstr_t("cd");
  EXPECT_EQ(b.str(), L"abcd");
  EXPECT_EQ(b.length(), 4u);
  _variant_t from(b);
  EXPECT_EQ(static_cast<_bstr_t>(from).str(), L"abcd");
  _variant_t wrong(L"x");
  EXPECT_THROW(static_cast<void>(static_cast<int>(wrong)), _com_error);
}

// The hook of the smart-pointer layer: the default throws _com_error; a replacement sees
// every failure first.
std::vector<HRESULT> g_seen;
// A type of its own lets EXPECT_THROW tell the replacement hook from the default _com_error.
struct Raised {
  HRESULT hr;
};
// Throwing keeps control from returning to the call that failed, which would otherwise carry on
// without a valid result.
void Recording(HRESULT hr, IErrorInfo*) {
  g_seen.push_back(hr);
  throw Raised{hr};
}

TEST_F(Variants, ErrorHookSeesFailedCalls) {
  IDispatchPtr none;
  try {
    static_cast<void>(none.operator->());
    FAIL() << "no error raised";
  } catch (const _com_error& e) {
    EXPECT_EQ(e.Error(), E_POINTER);
  }
  g_seen.clear();
  _set_com_error_handler(&Recording);
  const CLSID unknown{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_THROW(IDispatchPtr p(unknown), Raised);
  EXPECT_THROW(none.operator->(), Raised);
  EXPECT_THROW(_com_util_check(DISP_E_MEMBERNOTFOUND), Raised);
  _com_util_check(S_FALSE);  // success codes never reach the hook
  // The hook outlives this test, so leaving it set would make later failures throw Raised.
  _set_com_error_handler(nullptr);
  // The three codes must appear in call order, and S_FALSE must have added nothing.
  EXPECT_EQ(g_seen, (std::vector<HRESULT>{REGDB_E_CLASSNOTREG, E_POINTER, DISP_E_MEMBERNOTFOUND}));
  EXPECT_THROW(_com_util_check(E_FAIL), _com_error) << "null restores the default";
}

}  // namespace
}  // namespace comtest
