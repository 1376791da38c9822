// The computers a study may run on: this computer answers at once, a remote computer through
// the solver dispatcher the product core connects to; the dispatcher's port is the product's
// registry value.
#include <unistd.h>

#include <thread>

#include "platform/base/text.h"
#include "platform/core/product_functions.h"
#include "platform/registry/registry.h"
#include "study/controller/parametric_study_dlg.h"
#include "study/controller/study_runner.h"

namespace {
constexpr int kDefaultSolverPort = 30951;
}  // namespace

int GetStandAloneSolverPort() {
  auto* product = platform::core::GetProductDependentFunctionsInterface();
  std::wstring key;
  if (!product || product->GetRegistryKey(key) != 0 || key.empty()) return kDefaultSolverPort;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return kDefaultSolverPort;
  wchar_t text[260] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  DWORD type = 0;
  const LSTATUS status =
      RegQueryValueExW(handle, L"PortForStandAloneSolver", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(handle);
  if (status != ERROR_SUCCESS || text[0] == L'\0') return kDefaultSolverPort;
  // Only a port number is taken; anything else would send the study to no dispatcher at all.
  wchar_t* end = nullptr;
  const long port = std::wcstol(text, &end, 10);
  return port > 0 && port <= 65535 ? static_cast<int>(port) : kDefaultSolverPort;
}

ZNQ_ComputerConnectionStatus CParametricStudyDlg::TestComputerConnection(const CZNQString& host, int port,
                                                                         VaristadComputer& out) {
  // The list's row for a new computer names no computer: no answer, the record untouched.
  if (ToDisplayComputerName(host) == PlaceholderComputerName()) return ccsNotConnected;
  if (ToMachineComputerName(host).CompareNoCase(GetLocalMachineName()) == 0) {
    out = LocalComputerRecord();
    out.port = port;
    return ccsConnected;
  }
  platform::core::IZNQSystem* system = m_runner ? m_runner->System() : nullptr;
  if (!system) return ccsNotConnected;
  const auto remote = system->ConnectDispatcher(platform::ToUtf8(ToMachineComputerName(host).str()), port);
  if (!remote) return ccsNotConnected;
  std::wstring refusal;
  if (remote->GetError(refusal)) return ccsNoDescription;
  VaristadComputer record;
  record.name = ToDisplayComputerName(host);
  record.port = port;
  record.runMode = remote->RunMode();
  record.cores = remote->Cores();
  record.cpuLimit = record.cores;
  record.memory = MemoryGiB(remote->MemoryBytes());
  record.blocked = false;
  out = record;
  return ccsConnected;
}

ZNQ_ComputerConnectionStatus CParametricStudyDlg::TestLocalComputer(VaristadComputer& out) {
  return TestComputerConnection(ToDisplayComputerName(GetLocalMachineName()), GetStandAloneSolverPort(),
                                out);
}

VaristadComputer CParametricStudyDlg::LocalComputerRecord() {
  VaristadComputer local;
  local.name = ToDisplayComputerName(GetLocalMachineName());
  local.port = GetStandAloneSolverPort();
  local.cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  local.cpuLimit = local.cores;
  local.memory = MemoryGiB(static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES)) *
                           static_cast<std::uint64_t>(::sysconf(_SC_PAGE_SIZE)));
  return local;
}
