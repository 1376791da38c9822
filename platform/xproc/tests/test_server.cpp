// A serving process for the tests: registers one object under each name given on the command
// line in the shared table, says "ready" on standard output and serves until its standard
// input closes.
//   member 1(text) -> the text reversed; 2 -> a child object whose member 1 gives 42;
//   3 -> this process's id; 5(path) makes path.entered, then waits (at most 10 s) for path;
//   QueryInterface of the test IID -> an object whose member 1 gives 7.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <string>

#include "platform/base/bstr.h"
#include "platform/base/text.h"
#include "platform/xproc/xproc.h"

using platform::xproc::FunctionDispatch;

namespace {

constexpr IID kXprocTestIid{0x1d1c0b2a, 0x3e4f, 0x4a5b, {0x8c, 0x9d, 0xae, 0xbf, 0xc0, 0xd1, 0xe2, 0xf3}};

FunctionDispatch* Constant(long value) {
  FunctionDispatch* o = FunctionDispatch::Create();
  o->On(1, [value](DISPPARAMS*, VARIANT* r) {
    if (r) {
      r->vt = VT_I4;
      r->lVal = value;
    }
    return S_OK;
  });
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (!platform::xproc::UseSharedRunningObjectTable(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  FunctionDispatch* root = FunctionDispatch::Create();
  root->On(1, L"Reverse", [](DISPPARAMS* p, VARIANT* r) {
    VARIANT text;
    VariantInit(&text);
    const HRESULT hr = platform::com::GetDispatchArg(p, 0, VT_BSTR, &text);
    if (FAILED(hr)) return hr;
    std::wstring s(text.bstrVal, SysStringLen(text.bstrVal));
    VariantClear(&text);
    std::reverse(s.begin(), s.end());
    if (r) {
      r->vt = VT_BSTR;
      r->bstrVal = SysAllocString(s.c_str());
    }
    return S_OK;
  });
  root->On(2, [](DISPPARAMS*, VARIANT* r) {
    if (r) {
      r->vt = VT_DISPATCH;
      r->pdispVal = Constant(42);
    }
    return S_OK;
  });
  root->On(3, [](DISPPARAMS*, VARIANT* r) {
    if (r) {
      r->vt = VT_I4;
      r->lVal = static_cast<long>(::getpid());
    }
    return S_OK;
  });
  root->On(5, [](DISPPARAMS* p, VARIANT*) {
    VARIANT path;
    VariantInit(&path);
    const HRESULT hr = platform::com::GetDispatchArg(p, 0, VT_BSTR, &path);
    if (FAILED(hr)) return hr;
    const std::string file = platform::ToUtf8(std::wstring(path.bstrVal, SysStringLen(path.bstrVal)));
    VariantClear(&path);
    std::FILE* entered = std::fopen((file + ".entered").c_str(), "w");
    if (entered) std::fclose(entered);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::access(file.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return S_OK;
  });
  FunctionDispatch* other = Constant(7);
  root->Answer(kXprocTestIid, other);
  other->Release();

  IRunningObjectTable* rot = nullptr;
  GetRunningObjectTable(0, &rot);
  for (int i = 1; i < argc; ++i) {
    IMoniker* m = nullptr;
    const std::wstring item = platform::FromUtf8(argv[i]);
    CreateItemMoniker(L"!", item.c_str(), &m);
    DWORD cookie = 0;
    rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, root, m, &cookie);
    m->Release();
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  rot->Release();
  platform::xproc::StopServing();
  root->Release();
  return 0;
}
