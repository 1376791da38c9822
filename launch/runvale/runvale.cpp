// The batch study starter: command line, task file, attaching to the product, the actions.
#include "launch/runvale/runvale.h"

#include <iostream>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "launch/product_api/product_api.h"
#include "platform/base/bounded_xml.h"
#include "platform/base/bstr.h"
#include "platform/base/text.h"
#include "platform/core/core_interfaces.h"
#include "platform/com/com.h"
#include "platform/xproc/xproc.h"
#include "platform/znq/znq_string.h"
#include "standin/shims/platform_library.h"

namespace runvale {

namespace {

namespace fs = std::filesystem;
namespace api = launch::product_api;

const char kUsageLine[] =
    "usage: Runvale.exe <taskfile> -action (start, stop, erase_all_designs) [-io <path to io folder>] "
    "[-wait]\n";

enum class Action { kStart, kStartAndWait, kStop, kStopAndWait, kErase };

struct CommandLine {
  std::string task_file;
  std::string io_folder;
  Action action = Action::kStart;
};

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The options in any order after the task file; every word of no meaning is skipped. The stop
// flag wins, then the wait flag (start-and-wait), then erase, then start. "-action stop" and
// "-action erase_all_designs" are read as the stop and erase they ask for, and erase is not
// turned into a waited start by "-wait": a script's stop or clean-up request never starts a
// calculation.
std::optional<int> Parse(const std::vector<std::string>& args, std::ostream& out, CommandLine& cl) {
  if (args.size() < 2) {
    out << kUsageLine;
    return kExitUsage;
  }
  cl.task_file = args[0];
  bool wait = false, stop = false, erase = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string a = Lower(args[i]);
    if (a == "-wait") {
      wait = true;
    } else if (a == "-stop") {
      stop = true;
    } else if (a == "-erase_all_designs") {
      erase = true;
    } else if (a == "-io") {
      if (i + 1 < args.size()) cl.io_folder = args[++i];
    } else if (a == "-action" && i + 1 < args.size()) {
      const std::string word = Lower(args[i + 1]);
      if (word == "stop") stop = true;
      if (word == "erase_all_designs") erase = true;
      if (word == "start" || word == "stop" || word == "erase_all_designs") ++i;
    }
    // Any other word is skipped without a message.
  }
  if (stop)
    cl.action = wait ? Action::kStopAndWait : Action::kStop;
  else if (erase)
    cl.action = Action::kErase;
  else
    cl.action = wait ? Action::kStartAndWait : Action::kStart;
  return std::nullopt;
}

}  // namespace

namespace internal {

std::optional<int> ReadTaskFile(const std::string& path, std::ostream& out, TaskFile& task) {
  out << "reading task file:" << path << "\n";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out << "can't open file\n";
    return kExitTaskFile;
  }
  boost::property_tree::ptree tree;
  try {
    platform::ReadXmlBounded(in, tree);
  } catch (const std::exception&) {
    out << "worng file format\n";
    return kExitTaskFile;
  }
  // Only comments or declarations at the top: a file without any element reads as empty.
  bool any_element = false;
  for (const auto& [name, child] : tree)
    if (name != "<xmlcomment>" && name != "<xmlattr>") any_element = true;
  if (!any_element) return std::nullopt;
  const auto project = tree.get_child_optional("Project");
  if (!project) {
    out << "worng file format\n";
    return kExitTaskFile;
  }
  const std::string key = project->get<std::string>("<xmlattr>.product_key", "");
  const std::string work = project->get<std::string>("<xmlattr>.workpath", "");
  // A NUL from a character reference would end the folder early where the system reads it, so
  // that a check of the work folder and the removal below it would see two different folders.
  if (key.find('\0') != std::string::npos || work.find('\0') != std::string::npos) {
    out << "worng file format\n";
    return kExitTaskFile;
  }
  task.product_key = platform::FromUtf8(key);
  task.work_path = platform::FromUtf8(work);
  return std::nullopt;
}

}  // namespace internal

namespace {

using internal::ReadTaskFile;
using internal::TaskFile;

/// One reference to an interface.
struct Obj {
  IDispatch* p = nullptr;
  Obj() = default;
  Obj(const Obj&) = delete;
  Obj& operator=(const Obj&) = delete;
  ~Obj() {
    if (p) p->Release();
  }
  explicit operator bool() const { return p != nullptr; }
};

// Operation n of target, with the arguments in order; the result, when asked for.
HRESULT Op(IDispatch* target, DISPID n, std::initializer_list<VARIANT> args, VARIANT* result) {
  return platform::com::InvokeByDispid(target, n, DISPATCH_METHOD, args.size() ? args.begin() : nullptr,
                                       static_cast<UINT>(args.size()), result);
}

// An object that an operation gives; none when the call fails or gives nothing.
void GetObject(IDispatch* target, DISPID n, std::initializer_list<VARIANT> args, Obj& out) {
  VARIANT r;
  VariantInit(&r);
  if (SUCCEEDED(Op(target, n, args, &r)) && (r.vt == VT_DISPATCH || r.vt == VT_UNKNOWN) && r.punkVal)
    r.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out.p));
  VariantClear(&r);
}

bool GetBool(IDispatch* target, DISPID n, std::initializer_list<VARIANT> args) {
  VARIANT r;
  VariantInit(&r);
  const HRESULT hr = Op(target, n, args, &r);
  VARIANT b;
  VariantInit(&b);
  const bool yes =
      SUCCEEDED(hr) && SUCCEEDED(VariantChangeType(&b, &r, 0, VT_BOOL)) && b.boolVal != VARIANT_FALSE;
  VariantClear(&r);
  return yes;
}

struct TextArg {
  VARIANT v;
  explicit TextArg(const std::wstring& s) {
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
  }
  ~TextArg() { VariantClear(&v); }
};


// The base API object: created by its class id, in this process or from a running product.
void CreateBaseApi(const Timing& timing, Obj& base) {
  IUnknown* unknown = nullptr;
  HRESULT hr = CoCreateInstance(api::kBaseApiClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                reinterpret_cast<void**>(&unknown));
  if (FAILED(hr) || !unknown)
    hr = platform::xproc::GetLocalServerObject(api::kBaseApiClsid, IID_IUnknown,
                                               reinterpret_cast<void**>(&unknown), timing.server_start);
  if (FAILED(hr) || !unknown) return;
  void* p = nullptr;
  unknown->QueryInterface(api::kBaseApiIid, &p);
  unknown->Release();
  base.p = static_cast<IDispatch*>(p);
}

// Every "SOFTWARE\" of the key goes, in one pass as the platform string replaces.
std::wstring WithoutSoftwarePrefix(const std::wstring& key) {
  CZNQString text(key.c_str(), key.size());
  text.Replace(L"SOFTWARE\\", L"");
  return text.str();
}

// The path between double quotes, each double quote or ampersand inside it escaped by an ampersand.
std::string Quoted(const std::string& path) {
  std::string out = "\"";
  for (char c : path) {
    if (c == '"' || c == '&') out += '&';
    out += c;
  }
  return out + "\"";
}

int Start(const CommandLine& cl, const TaskFile& task, IDispatch* project, std::ostream& out,
          const Timing& timing) {
  out << "starting calculation\n";
  std::string folder = cl.io_folder.empty() ? platform::ToUtf8(task.work_path) : cl.io_folder;
  if (folder.empty()) {
    out << "to run parametric study please specify io folder path (-io <path>) in command line\n";
    return kExitStartFailed;
  }
  std::error_code ec;
  if (!fs::is_directory(fs::path(folder), ec) || ec) {
    out << "can't access io folder: " << folder << "\n";
    return kExitStartFailed;
  }
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  TextArg arg(platform::FromUtf8(folder));
  Op(project, api::kSetIOFolder, {arg.v}, nullptr);
  if (!GetBool(project, api::kStartCalculation, {})) {
    out << "failed to start calculation\n";
    return kExitStartFailed;
  }
  if (cl.action != Action::kStartAndWait) return kExitDone;
  const fs::path exchange = fs::path(folder) / "out.xml";
  out << "waiting " << Quoted(exchange.string()) << "\n";
  out.flush();
  for (std::error_code ec2;; std::this_thread::sleep_for(timing.poll))
    if (fs::exists(exchange, ec2)) return kExitDone;
}

void StudyControl(IDispatch* project, Obj& control) {
  void* p = nullptr;
  if (SUCCEEDED(project->QueryInterface(api::kStudyControlIid, &p))) control.p = static_cast<IDispatch*>(p);
}

int Stop(const CommandLine& cl, IDispatch* project, std::ostream& out) {
  out << "stopping calculation\n";
  Obj control;
  StudyControl(project, control);
  if (control)
    Op(control.p, api::kStopCalculation, {platform::com::VariantOfI4(cl.action == Action::kStopAndWait ? 1 : 0)}, nullptr);
  return kExitDone;
}

// Only a "results" folder directly below an absolute, existing work folder goes; a link named
// "results" is not followed.
void RemoveResults(const std::string& folder) {
  if (folder.empty()) return;
  const fs::path work(folder);
  std::error_code ec;
  if (!work.is_absolute() || !fs::is_directory(work, ec)) return;
  for (const auto& part : work)
    if (part == "..") return;
  const fs::path results = work / "results";
  const auto status = fs::symlink_status(results, ec);
  if (ec || !fs::is_directory(status)) return;
  fs::remove_all(results, ec);
}

int Erase(const CommandLine& cl, const TaskFile& task, IDispatch* project, std::ostream& out) {
  out << "cleaning parametric study\n";
  Obj control;
  StudyControl(project, control);
  if (control) Op(control.p, api::kEraseAllDesigns, {}, nullptr);
  RemoveResults(cl.io_folder.empty() ? platform::ToUtf8(task.work_path) : cl.io_folder);
  return kExitDone;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, const Timing& timing) {
  CommandLine cl;
  if (auto code = Parse(args, out, cl)) return *code;
  TaskFile task;
  if (auto code = ReadTaskFile(cl.task_file, out, task)) return *code;

  out << "connecting to parametric study\n";
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Obj base;
  CreateBaseApi(timing, base);
  if (!base) {
    out << "can't load base api\n";
    return kExitAttach;
  }
  // The platform is started on first use, as a library bound late would be; its system object
  // is held for the whole run.
  InitZNQPlatform(nullptr);
  if (platform::core::ZNQInstance() == nullptr) {
    out << "znq initialization error\n";
    return kExitAttach;
  }
  const std::wstring key = WithoutSoftwarePrefix(task.product_key);
  const std::string key8 = platform::ToUtf8(key);
  {
    TextArg arg(key);
    if (!GetBool(base.p, api::kLoadApi, {arg.v})) {
      out << "can't load api: " << key8 << "\n";
      return kExitAttach;
    }
  }
  Obj cad, document, configuration, project;
  GetObject(base.p, api::kCadConnection, {platform::com::VariantOfI4(0)}, cad);
  if (!cad) {
    out << "can't connect to cad: " << key8 << "\n";
    return kExitAttach;
  }
  GetObject(cad.p, api::kActiveDocument, {}, document);
  if (!document) {
    out << "can't access active document\n";
    return kExitAttach;
  }
  GetObject(document.p, api::kActiveConfiguration, {}, configuration);
  if (!configuration) {
    out << "can't access active configuration\n";
    return kExitAttach;
  }
  GetObject(document.p, api::kActiveProject, {}, project);
  if (!project) {
    out << "can't access active project\n";
    return kExitAttach;
  }
  switch (cl.action) {
    case Action::kStart:
    case Action::kStartAndWait:
      return Start(cl, task, project.p, out, timing);
    case Action::kStop:
    case Action::kStopAndWait:
      return Stop(cl, project.p, out);
    case Action::kErase:
      return Erase(cl, task, project.p, out);
  }
  return kExitDone;
}

}  // namespace runvale
