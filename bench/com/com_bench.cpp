// IDispatch::Invoke by DISPID and by name (GetIDsOfNames, then Invoke) on a table-driven
// object of the COM layer, beside the peer a caller would otherwise write: a direct virtual
// call of the same method. Prints the ratios (late-bound time / direct time); the aim for
// Invoke by DISPID is 5 or below.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/common/bench_support.h"
#include "platform/com/apartment.h"
#include "platform/com/atl.h"

using namespace platform::com;

namespace {

// Must equal the id of the Add entry in DispatchMembers, since BM_InvokeByDispid passes it
// straight to Invoke without a name lookup.
constexpr DISPID kAdd = 1;

struct IAdder : IDispatch {
  static constexpr IID kIid{0x5D1B7A10, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
  virtual HRESULT Add(LONG by, LONG* total) = 0;
};

// One method reached two ways: directly through the IAdder vtable, or through Invoke, whose table
// entry unpacks the VARIANT and then calls the same Add. The late-bound time therefore contains
// the direct call plus the dispatch around it.
class Adder : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<Adder, IAdder> {
 public:
  BEGIN_COM_MAP(Adder)
  COM_INTERFACE_ENTRY(IAdder)
  COM_INTERFACE_ENTRY2(IDispatch, IAdder)
  END_COM_MAP()

  __attribute__((noinline)) HRESULT Add(LONG by, LONG* total) override {
    total_ += by;
    if (total) *total = total_;
    return S_OK;
  }
  static const DispatchTable& DispatchMembers() {
    // Built on the first call and shared by all Adder objects, so the handlers capture nothing and
    // get their object as a void pointer.
    static const DispatchTable table{
        {kAdd, L"Add", DISPATCH_METHOD,
         [](void* s, WORD, DISPPARAMS* p, VARIANT* r) -> HRESULT {
           if (p->cArgs != 1) return DISP_E_BADPARAMCOUNT;
           const VARIANT& a = p->rgvarg[0];
           LONG by;
           // An argument that is already VT_I4, as both benchmarks send, skips the conversion;
           // another type goes through VariantChangeType, and one that cannot become a LONG ends
           // the call before the total changes.
           if (a.vt == VT_I4) {
             by = a.lVal;
           } else {
             VARIANT c;
             VariantInit(&c);
             if (FAILED(VariantChangeType(&c, &a, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
             by = c.lVal;
           }
           LONG total = 0;
           // The cast back from void is valid only if the pointer was an Adder pointer when it was
           // erased; one to a base at another offset would give a wrong address.
           const HRESULT hr = static_cast<Adder*>(s)->Add(by, &total);
           // A caller may pass no result. The old contents are overwritten without being cleared,
           // so the VARIANT passed in must own nothing.
           if (r) {
             r->vt = VT_I4;
             r->lVal = total;
           }
           return hr;
         }},
        {2, L"Reset", DISPATCH_METHOD, [](void*, WORD, DISPPARAMS*, VARIANT*) -> HRESULT { return S_OK; }},
        {3, L"Total", DISPATCH_PROPERTYGET,
         [](void*, WORD, DISPPARAMS*, VARIANT*) -> HRESULT { return S_OK; }},
    };
    return table;
  }

 private:
  LONG total_ = 0;
};

IAdder* NewAdder() {
  CComObject<Adder>* a = nullptr;
  CComObject<Adder>::CreateInstance(&a);
  // CreateInstance hands out an object with a reference count of zero; this takes the one
  // reference that the caller's Release gives back.
  a->AddRef();
  return a;
}

void BM_DirectVirtualCall(benchmark::State& state) {
  // Through a pointer the compiler cannot see into, as a call through an interface of another
  // module is.
  IAdder* volatile opaque = NewAdder();
  IAdder* a = opaque;
  LONG total = 0;
  for (auto _ : state) {
    // Reading the volatile pointer again in each iteration keeps the compiler from proving the
    // object's type and turning the virtual call into a direct one.
    a = opaque;
    a->Add(1, &total);
    benchmark::DoNotOptimize(total);
  }
  // The running total over the calls made: 1000 iterations adding 1 each leave 1000, which gives
  // 1. A skipped or repeated addition would show as another value.
  state.counters["added_per_call"] = static_cast<double>(total) / static_cast<double>(state.iterations());
  a->Release();
}
BENCHMARK(BM_DirectVirtualCall);

void BM_InvokeByDispid(benchmark::State& state) {
  IAdder* a = NewAdder();
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I4;
  arg.lVal = 1;
  // One positional argument and no named ones; the handler rejects any other count.
  DISPPARAMS params{&arg, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  for (auto _ : state) {
    // Invoke sets the result itself; an I4 result owns nothing to clear.
    benchmark::DoNotOptimize(a);
    a->Invoke(kAdd, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    benchmark::DoNotOptimize(result.lVal);
  }
  state.counters["added_per_call"] = static_cast<double>(result.lVal) / static_cast<double>(state.iterations());
  a->Release();
}
BENCHMARK(BM_InvokeByDispid);

void BM_InvokeByName(benchmark::State& state) {
  IAdder* a = NewAdder();
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_I4;
  arg.lVal = 1;
  DISPPARAMS params{&arg, nullptr, 1, 0};
  VARIANT result;
  VariantInit(&result);
  // Lower case, while the table says Add, so the lookup has to match without regard to case.
  LPOLESTR name = const_cast<LPOLESTR>(L"add");
  for (auto _ : state) {
    // Reset each time, so that a failed lookup cannot pass unnoticed by reusing the id of the
    // round before.
    DISPID id = DISPID_UNKNOWN;
    benchmark::DoNotOptimize(a);
    a->GetIDsOfNames(IID_NULL, &name, 1, 0, &id);
    a->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    benchmark::DoNotOptimize(result.lVal);
  }
  state.counters["added_per_call"] = static_cast<double>(result.lVal) / static_cast<double>(state.iterations());
  a->Release();
}
BENCHMARK(BM_InvokeByName);

}  // namespace

int main(int argc, char** argv) {
  CurrentApartment();  // the objects belong to this thread
  bench::RecordingReporter reporter;
  if (!bench::RunAlternating(argc, argv, reporter, {"BM_DirectVirtualCall", "BM_InvokeByDispid", "BM_InvokeByName"},
                             bench::kMinRounds))
    return 1;
  std::printf("\nlate-bound / direct virtual call, time:\n");
  bench::PrintTimeRatio(reporter, "  by DISPID", "BM_InvokeByDispid", "BM_DirectVirtualCall", "<= 5");
  bench::PrintTimeRatio(reporter, "  by name", "BM_InvokeByName", "BM_DirectVirtualCall", "none");
  // The time ratios count only if each side added the same amount per call; a difference makes the
  // program return 1.
  const bool same = bench::SameWork(reporter, "BM_InvokeByDispid", "BM_DirectVirtualCall", "added_per_call") &&
                    bench::SameWork(reporter, "BM_InvokeByName", "BM_DirectVirtualCall", "added_per_call");
  benchmark::Shutdown();
  return same ? 0 : 1;
}
