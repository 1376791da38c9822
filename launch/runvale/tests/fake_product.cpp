// A running product for the starter's tests: serves the product API as the active object of
// its class, records every operation it is asked for as a line in a file, says "ready" and
// serves until its standard input closes.
//   fake_product RECORD [no-cad|no-document|no-configuration|no-project|no-study-control|
//                        start-false|api-false]...
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include "launch/product_api/product_api.h"
#include "platform/base/text.h"
#include "platform/com/rot.h"
#include "platform/xproc/xproc.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string record = argv[1];
  std::set<std::string> flags(argv + 2, argv + argc);
  std::mutex mu;
  auto note = [&](const std::string& line) {
    std::lock_guard lock(mu);
    std::ofstream(record, std::ios::app) << line << "\n" << std::flush;
  };
  launch::product_api::Handlers h;
  h.load_api = [&](const std::wstring& key) {
    note("load " + platform::ToUtf8(key));
    return !flags.count("api-false");
  };
  h.set_io_folder = [&](const std::wstring& folder) { note("io " + platform::ToUtf8(folder)); };
  h.start = [&] {
    note("start");
    return !flags.count("start-false");
  };
  h.erase = [&] { note("erase"); };
  h.stop = [&](int wait) { note("stop " + std::to_string(wait)); };
  h.has_cad_connection = !flags.count("no-cad");
  h.has_document = !flags.count("no-document");
  h.has_configuration = !flags.count("no-configuration");
  h.has_project = !flags.count("no-project");
  h.has_study_control = !flags.count("no-study-control");
  std::string why;
  if (!platform::xproc::UseSharedRunningObjectTable(&why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  IDispatch* base = launch::product_api::MakeBaseApi(h);
  DWORD cookie = 0;
  if (RegisterActiveObject(base, launch::product_api::kBaseApiClsid, ACTIVEOBJECT_STRONG, &cookie) != S_OK)
    return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  RevokeActiveObject(cookie, nullptr);
  platform::xproc::StopServing();
  base->Release();
  return 0;
}
