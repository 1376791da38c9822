// A product instance for the launcher server's tests: enters its API object into the shared
// running object table as "<pid>OXUApiLibROT" (member 3 gives its pid), appends its pid to a
// record file once it is registered, and serves until it is ended by a signal.
//   launchery_fake_product RECORD [NUMBER]   NUMBER in the entry's name in place of the pid
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/com/rot.h"
#include "platform/xproc/xproc.h"

int main(int argc, char** argv) {
  if (argc < 2 || !platform::xproc::UseSharedRunningObjectTable()) return 2;
  platform::xproc::FunctionDispatch* api = platform::xproc::FunctionDispatch::Create();
  api->On(3, [](DISPPARAMS*, VARIANT* r) {
    if (r) {
      r->vt = VT_I4;
      r->lVal = static_cast<long>(::getpid());
    }
    return S_OK;
  });
  IRunningObjectTable* rot = nullptr;
  GetRunningObjectTable(0, &rot);
  IMoniker* m = nullptr;
  const std::string number = argc > 2 ? argv[2] : std::to_string(::getpid());
  CreateItemMoniker(L"!", (std::wstring(number.begin(), number.end()) + L"OXUApiLibROT").c_str(), &m);
  DWORD cookie = 0;
  if (rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, api, m, &cookie) != S_OK) return 2;
  std::ofstream(argv[1], std::ios::app) << ::getpid() << "\n" << std::flush;
  for (;;) ::pause();
}
