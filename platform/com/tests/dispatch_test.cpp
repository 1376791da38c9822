// Dispatch by DISPID and by name, events by DISPID through connection points to a sink map,
// and an object that goes away inside its own event.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/com/atl.h"
#include "platform/com/comptr.h"
#include "platform/com/stream.h"
#include "platform/com/tests/test_support.h"

namespace comtest {
namespace {

using namespace platform::com;

// Exercises table-driven IDispatch calls and connection-point events on a small counter object. A
// call by DISPID or name goes through the table to a lambda, which casts its void pointer back to
// the counter; Add then fires an event that an EventSink passes to the handler registered for that
// DISPID. Sinks are given their handlers with On before Advise, and stop receiving on Unadvise or
// destruction. The tests also cover declared types, error codes, exceptions and an object released
// during its own event.
constexpr IID kCounterEvents{0x1A2B3C4D, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr DISPID kCount = 7, kAdd = 8, kName = 9, kThrow = 10;
constexpr DISPID kEventAdded = 100;

// Supplies a readable and writable property, a read-only one, a method that fires an event and a
// method that throws. The public fields are the state that the table's lambdas work on.
class Counter : public CComObjectRootEx<CComSingleThreadModel>,
                public IDispatchImpl<Counter>,
                public IConnectionPointContainerImpl<Counter> {
 public:
  BEGIN_COM_MAP(Counter)
  COM_INTERFACE_ENTRY(IDispatch)
  COM_INTERFACE_ENTRY(IConnectionPointContainer)
  END_COM_MAP()

  Counter() { InitConnectionPoints({kCounterEvents}); }
  // Runs when the last reference goes, so the connection points are closed while the object is
  // still whole.
  void FinalRelease() { CloseConnectionPoints(); }

  static const DispatchTable& DispatchMembers() {
    // Built once on first use and shared by all counters; the lambdas capture nothing and get
    // their object through s.
    static const DispatchTable table{
        {kCount, L"Count", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT,
         [](void* s, WORD f, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = static_cast<Counter*>(s);
           // One entry serves both reading and writing, and the flags choose. A caller may pass no
           // result variant, so r is tested before it is filled.
           if (f & DISPATCH_PROPERTYGET) {
             if (r) {
               r->vt = VT_I4;
               r->lVal = c->count;
             }
             return S_OK;
           }
           VARIANT v;
           VariantInit(&v);
           // Converts into a local, so a value that cannot become a number leaves count unchanged.
           // The text "3" is stored as 3.
           if (FAILED(VariantChangeType(&v, PutValue(p), 0, VT_I4))) return DISP_E_TYPEMISMATCH;
           c->count = v.lVal;
           return S_OK;
         },
         {VT_I4}},
        {kAdd, L"Add", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           auto* c = static_cast<Counter*>(s);
           // The count is checked before the argument is fetched, so a missing argument is
           // reported as a wrong count and not as a wrong type.
           if (p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
           VARIANT by;
           VariantInit(&by);
           if (FAILED(GetDispatchArg(p, 0, VT_I4, &by))) return DISP_E_TYPEMISMATCH;
           c->count += by.lVal;
           if (r) {
             r->vt = VT_I4;
             r->lVal = c->count;
           }
           VARIANT arg;
           VariantInit(&arg);
           arg.vt = VT_I4;
           // The event carries the new total, not the increment: adding 2 twice from zero sends 2
           // and then 4.
           arg.lVal = c->count;
           c->FireEvent(kCounterEvents, kEventAdded, &arg, 1);
           // Still safe to touch ourselves: the event kept us alive.
           c->fired++;
           return S_OK;
         },
         {VT_I4, {{VT_I4, L"by"}}}},
        {kThrow, L"Throw", DISPATCH_METHOD,
         [](void*, WORD, DISPPARAMS* p, VARIANT*) -> HRESULT {
           // The argument count picks the kind of exception: with one, an HRESULT thrown by
           // AtlThrow; with none, a standard C++ exception.
           if (p->cArgs) AtlThrow(E_ACCESSDENIED);
           throw std::runtime_error("boom");
         }},
        {kName, L"Name", DISPATCH_PROPERTYGET,
         [](void*, WORD, DISPPARAMS*, VARIANT* r) -> HRESULT {
           if (r) {
             r->vt = VT_BSTR;
             // The string passes to the caller, who frees it by clearing the variant.
             r->bstrVal = SysAllocString(L"counter");
           }
           return S_OK;
         },
         {VT_BSTR}},
    };
    return table;
  }
  LONG count = 0;
  int fired = 0;
};

// CreateInstance leaves the count at zero, so the AddRef here makes the one reference the caller
// owns. The tests pass false to IDispatchPtr to adopt it.
IDispatch* NewCounter() {
  CComObject<Counter>* c = nullptr;
  EXPECT_EQ(CComObject<Counter>::CreateInstance(&c), S_OK);
  c->AddRef();
  return static_cast<IDispatch*>(c);
}

class Dispatch : public ComTest {};

TEST_F(Dispatch, ByDispidAndByName) {
  IDispatchPtr d(NewCounter(), false);
  _variant_t five(5);
  _variant_t result;
  ASSERT_EQ(platform::com::InvokeByDispid(d, kAdd, DISPATCH_METHOD, &five, 1, &result), S_OK);
  EXPECT_EQ(static_cast<int>(result), 5);
  // Emptied between calls, so that an old value cannot pass for a new result.
  result.Clear();
  // The odd capitals show that names match without regard to case. The second 5 brings the total
  // to 10.
  ASSERT_EQ(platform::com::InvokeByName(d, L"aDD", DISPATCH_METHOD, &five, 1, &result), S_OK);
  EXPECT_EQ(static_cast<int>(result), 10);
  _variant_t text(L"3");
  ASSERT_EQ(platform::com::InvokeByName(d, L"Count", DISPATCH_PROPERTYPUT, &text, 1, nullptr), S_OK);
  result.Clear();
  ASSERT_EQ(platform::com::InvokeByDispid(d, kCount, DISPATCH_PROPERTYGET, nullptr, 0, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 3);

  // GetIDsOfNames takes non-const strings, hence the cast.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"NAME")};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
  EXPECT_EQ(id, kName);
}

// A table keeps the types its members declare, for a type library to describe them, whichever
// way a member is found; a member that declares none is undescribed.
TEST_F(Dispatch, TableKeepsTheTypesMembersDeclare) {
  const DispatchTable& t = Counter::DispatchMembers();
  ASSERT_TRUE(t.Find(kAdd));
  const DispatchTypes& add = t.Find(kAdd)->types;
  EXPECT_EQ(add.result, VT_I4);
  ASSERT_EQ(add.param_count(), 1u);
  EXPECT_EQ(add.params[0].vt, VT_I4);
  EXPECT_STREQ(add.params[0].name, L"by");
  EXPECT_EQ(t.Find(L"name")->types.result, VT_BSTR);
  EXPECT_EQ(t.Find(L"name")->types.param_count(), 0u);
  // Throw is the one member of the counter declared without types.
  EXPECT_FALSE(t.Find(kThrow)->types.described());
  // Far-apart and negative DISPIDs are found by search rather than by index: the same types.
  constexpr auto kNone = [](void*, WORD, DISPPARAMS*, VARIANT*) -> HRESULT { return S_OK; };
  // The ids run from -602 to 5000 with only three entries, unlike the counter's 7 to 10.
  const DispatchTable sparse{
      {-602, L"KeyDown", DISPATCH_METHOD, kNone, {VT_VOID, {{VT_I2 | VT_BYREF, L"key"}, {VT_I2, L"shift"}}}},
      {1, L"Open", DISPATCH_METHOD, kNone, {VT_VOID}},
      {5000, L"Far", DISPATCH_METHOD, kNone,
       {VT_BOOL, {{VT_BSTR, L"a"}, {VT_I4, L"b"}, {VT_VARIANT, L"c"}, {VT_R8, L"d"}}}},
  };
  struct Case {
    DISPID id;
    VARTYPE result;
    std::size_t params;
    VARTYPE first;
  } cases[] = {{-602, VT_VOID, 2, VT_I2 | VT_BYREF}, {1, VT_VOID, 0, VT_EMPTY}, {5000, VT_BOOL, 4, VT_BSTR}};
  // Each row gives the expected result type, parameter count and first parameter type. Open takes
  // no parameters, so its first slot must read as VT_EMPTY.
  for (const Case& c : cases) {
    const DispatchEntry* e = sparse.Find(c.id);
    ASSERT_TRUE(e) << c.id;
    EXPECT_EQ(e->types.result, c.result) << c.id;
    EXPECT_EQ(e->types.param_count(), c.params) << c.id;
    EXPECT_EQ(e->types.params[0].vt, c.first) << c.id;
  }
  EXPECT_EQ(sparse.entries().size(), 3u);
}

TEST_F(Dispatch, Failures) {
  IDispatchPtr d(NewCounter(), false);
  struct Case {
    DISPID id;
    WORD flags;
    std::vector<_variant_t> args;
    HRESULT hr;
  };
  // The first three rows fail on lookup: an unknown id, or a known id asked for in a way its entry
  // does not allow. The last two reach Add's own checks, for no argument and for text that is no
  // number.
  const std::vector<Case> cases = {
      {999, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
      {kName, DISPATCH_PROPERTYPUT, {_variant_t(L"x")}, DISP_E_MEMBERNOTFOUND},  // read-only
      {kAdd, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
      {kAdd, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT},
      {kAdd, DISPATCH_METHOD, {_variant_t(L"many")}, DISP_E_TYPEMISMATCH},
  };
  for (const auto& c : cases) {
    VARIANT r;
    VariantInit(&r);
    EXPECT_EQ(
        platform::com::InvokeByDispid(d, c.id, c.flags, c.args.data(), static_cast<UINT>(c.args.size()), &r),
        c.hr)
        << c.id;
    VariantClear(&r);
  }
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"Nope")};
  DISPID id = 0;
  EXPECT_EQ(d->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  // A failed lookup must also overwrite the id, which started at 0.
  EXPECT_EQ(id, DISPID_UNKNOWN);
}

TEST_F(Dispatch, ExceptionsStopAtTheCallBoundary) {
  IDispatchPtr d(NewCounter(), false);
  EXCEPINFO info{};
  UINT arg_err = 0;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // Invoke is called directly, because the helper has no parameter for EXCEPINFO, where the text
  // of the C++ exception arrives.
  EXPECT_EQ(d->Invoke(kThrow, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &info, &arg_err),
            DISP_E_EXCEPTION);
  EXPECT_STREQ(info.bstrDescription, L"boom");
  // The description belongs to the caller once Invoke has returned it.
  SysFreeString(info.bstrDescription);
  _variant_t one(1);
  // An exception that carries an HRESULT comes back as that code instead of DISP_E_EXCEPTION.
  EXPECT_EQ(platform::com::InvokeByDispid(d, kThrow, DISPATCH_METHOD, &one, 1, nullptr), E_ACCESSDENIED);
  // A sink's handler that throws ends as a log line; the source and the other events go on.
  platform::com::EventSink sink;
  int after = 0;
  sink.On(kEventAdded, [&](const std::vector<VARIANT>& args) {
    // Totals are 1 and then 2, so the first event throws and the second is counted. Both Add calls
    // still return S_OK, and after ends at 1.
    if (args[0].lVal == 1) throw std::invalid_argument("bad event");
    ++after;
  });
  ASSERT_EQ(sink.Advise(d, kCounterEvents), S_OK);
  EXPECT_EQ(platform::com::InvokeByDispid(d, kAdd, DISPATCH_METHOD, &one, 1, nullptr), S_OK);
  EXPECT_EQ(platform::com::InvokeByDispid(d, kAdd, DISPATCH_METHOD, &one, 1, nullptr), S_OK);
  EXPECT_EQ(after, 1);
}

TEST_F(Dispatch, EventByDispidReachesSinkMap) {
  IDispatchPtr d(NewCounter(), false);
  std::vector<LONG> seen;
  {
    platform::com::EventSink sink;
    sink.On(kEventAdded, [&](const std::vector<VARIANT>& args) {
      ASSERT_EQ(args.size(), 1u);
      seen.push_back(args[0].lVal);
    });
    ASSERT_EQ(sink.Advise(d, kCounterEvents), S_OK);
    _variant_t two(2);
    platform::com::InvokeByDispid(d, kAdd, DISPATCH_METHOD, &two, 1, nullptr);
    platform::com::InvokeByDispid(d, kAdd, DISPATCH_METHOD, &two, 1, nullptr);
    EXPECT_EQ(seen, (std::vector<LONG>{2, 4}));
  }
  // The sink unadvised with its destruction: no more events, and no dangling sink.
  _variant_t one(1);
  // Raises the total to 5 with nobody listening, so seen must stay at two entries.
  platform::com::InvokeByDispid(d, kAdd, DISPATCH_METHOD, &one, 1, nullptr);
  EXPECT_EQ(seen.size(), 2u);
  // A connection point refuses unknown interfaces and cookies.
  IConnectionPointContainer* cpc = nullptr;
  ASSERT_EQ(d->QueryInterface(IConnectionPointContainer::kIid, reinterpret_cast<void**>(&cpc)), S_OK);
  IConnectionPoint* cp = nullptr;
  EXPECT_EQ(cpc->FindConnectionPoint(IID_IStream, &cp), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(cpc->FindConnectionPoint(kCounterEvents, &cp), S_OK);
  // A cookie that no Advise call here has returned.
  EXPECT_EQ(cp->Unadvise(12345), CONNECT_E_NOCONNECTION);
  IEnumConnectionPoints* points = nullptr;
  ASSERT_EQ(cpc->EnumConnectionPoints(&points), S_OK);
  IConnectionPoint* first = nullptr;
  ASSERT_EQ(points->Next(1, &first, nullptr), S_OK);
  IID iid{};
  first->GetConnectionInterface(&iid);
  EXPECT_EQ(iid, kCounterEvents);
  first->Release();
  // The counter set up one connection point, so a second Next finds none and returns S_FALSE.
  EXPECT_EQ(points->Next(1, &first, nullptr), S_FALSE);
  points->Release();
  {
    platform::com::EventSink again;
    // A live connection is needed for the enumeration below to have something to return.
    ASSERT_EQ(again.Advise(d, kCounterEvents), S_OK);
    IEnumConnections* conns = nullptr;
    ASSERT_EQ(cp->EnumConnections(&conns), S_OK);
    CONNECTDATA cd{};
    ASSERT_EQ(conns->Next(1, &cd, nullptr), S_OK);
    EXPECT_NE(cd.dwCookie, 0u);
    // CONNECTDATA comes with a reference to the sink, which the receiver must release.
    cd.pUnk->Release();
    conns->Release();
  }
  cp->Release();
  cpc->Release();
}

TEST_F(Dispatch, ObjectReleasedInsideItsOwnEvent) {
  platform::com::EventSink sink;
  // Read before the counter is made, so coming back to this number proves that the counter was
  // destroyed.
  const long before = platform::com::LiveObjects();
  // A raw pointer, because the handler gives up the reference and a smart pointer would release it
  // a second time.
  IDispatch* d = NewCounter();  // the only reference
  platform::com::EventSink* sink_ptr = &sink;
  bool released = false;
  sink.On(kEventAdded, [&](const std::vector<VARIANT>&) {
    // The sink unadvises and lets the last reference go while the event runs; the method that
    // fired goes on touching its object after the event.
    sink_ptr->Unadvise();
    d->Release();
    released = true;
  });
  ASSERT_EQ(sink.Advise(d, kCounterEvents), S_OK);
  _variant_t one(1);
  // Add still increments fired after the handler returns, so the counter must survive until then.
  // S_OK shows that the call ran to its end.
  EXPECT_EQ(platform::com::InvokeByDispid(d, kAdd, DISPATCH_METHOD, &one, 1, nullptr), S_OK);
  EXPECT_TRUE(released);
  EXPECT_EQ(platform::com::LiveObjects(), before) << "the object went once its call returned";
}

}  // namespace
}  // namespace comtest
