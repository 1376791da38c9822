// Loads the identity library the way the system's deliverables do (dlopen, then each function
// by its ordinal through Pathora_ordinal) and prints what it answers about the product.
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/bstr.h"
#include "platform/base/text.h"

namespace {

void* g_library = nullptr;
void* (*g_by_ordinal)(int) = nullptr;

template <class Fn>
Fn* Import(int ordinal) {
  Fn* fn = reinterpret_cast<Fn*>(g_by_ordinal(ordinal));
  if (!fn) {
    std::fprintf(stderr, "pathora_host: the library has no ordinal %d\n", ordinal);
    std::exit(1);
  }
  return fn;
}

std::string Text(int ordinal) { return platform::ToUtf8(Import<const wchar_t*()>(ordinal)()); }

std::string Folder(int ordinal) {
  return platform::ToUtf8(platform::UniqueBstr(Import<BSTR()>(ordinal)()).str());
}

void Line(const char* label, const std::string& value) { std::printf("%-22s %s\n", label, value.c_str()); }

const char kUsage[] =
    "usage: pathora_host [LIBRARY]\n"
    "Loads the identity library (LIBRARY, else libPathora.so found the way the system finds\n"
    "libraries) by its ordinals and prints what it answers about the product.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // One library at most; anything that looks like an option is none.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    if (argc > 2)
      std::fprintf(stderr, "pathora_host: one library at most\n");
    else
      std::fprintf(stderr, "pathora_host: unknown option %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* file = argc > 1 ? argv[1] : "libPathora.so";
  // A name without a folder is searched for the way the system finds libraries; a file of that
  // name in the working folder is the one meant, and its own fault is the one to tell.
  std::string path = file;
  struct stat info {};
  if (path.find('/') == std::string::npos && ::stat(file, &info) == 0) path = "./" + path;
  g_library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!g_library) {
    std::fprintf(stderr, "pathora_host: cannot load %s: %s\n", file, ::dlerror());
    return 1;
  }
  g_by_ordinal = reinterpret_cast<void* (*)(int)>(::dlsym(g_library, "Pathora_ordinal"));
  if (!g_by_ordinal) {
    std::fprintf(stderr, "pathora_host: %s has no ordinal table\n", file);
    return 1;
  }

  Line("Product:", Text(10));
  Line("Version:", Text(21) + "." + Text(25) + Text(24) + Text(38) + Text(20));
  Line("Build:", Text(26) + " (day " + std::to_string(Import<int()>(19)()) + ", " +
                     std::to_string(Import<int()>(68)()) + ")");
  Line("Edition:", "alias " + std::to_string(Import<int()>(16)()) + ", code " +
                       std::to_string(Import<int()>(8)()) + ", company " + Folder(57));
  Line("Registry key:", Text(13));
  Line("CAD host root:", Text(27));
  Line("CAD add-in key:", Text(29));
  Line("Add-in:", Text(51) + " " + Text(28));
  Line("Remote solver:", Text(17));
  Line("Language:", Text(6));
  Line("Installation:", Folder(11));
  Line("Bin folder:", Folder(12));
  Line("Common bin folder:", Folder(53));
  Line("Common data:", Folder(52));
  Line("Monitor layouts:", Folder(56));
  Line("Templates:", Folder(71));
  Line("Engineering DB:", Folder(70));
  Line("User guide:",
       platform::ToUtf8(platform::UniqueBstr(Import<BSTR(const wchar_t*)>(66)(L"UserGuide_HTML")).str()));
  Line("Online user guide:",
       platform::ToUtf8(platform::UniqueBstr(Import<BSTR(const wchar_t*)>(69)(L"UserGuide_HTML")).str()));
  ::dlclose(g_library);
  return 0;
}
