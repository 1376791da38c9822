/*
 * Keeps a panel's view of one running calculation and carries its stop and close commands to the
 * monitor. Calls from the monitor's side are queued with a weak token instead of the client's
 * pointer, so a call that arrives after the client's end finds the token expired and does nothing.
 * Both commands first pause the calculation with command 2, then ask the user, and resume it with
 * command 3 before any command 0. The process helpers kill a solver by pid and start time
 * together, and the message helpers at the end build the Retry/Cancel questions from resource
 * texts.
 */
#include "panels/host/monitor_client.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>

#include "common/services/help_strings.h"
#include "common/services/product_identity.h"
#include "panels/host/tabrix_module.h"
#include "platform/base/message_box.h"
#include "platform/base/product_log.h"
#include "platform/core/product_functions.h"
#include "platform/runtime/main_thread.h"
#include "platform/system/system.h"

namespace tabrix {

unsigned long long ProcessStartTime(int pid) { return platform::ProcessStartTime(pid); }

bool KillProcessIfSame(int pid, unsigned long long startTime) {
  // ProcessStartTime gives 0 for a process it cannot read, so an unknown start time of 0 must be
  // refused here or it would match such a process.
  if (pid <= 0 || startTime == 0) return false;
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  // There is no fallback to a plain kill by id: without a pidfd the process cannot be pinned, and
  // the caller gets false.
  if (fd < 0) return false;
  bool killed = false;
  // The pidfd pins this process: should the id be reused after this point, the signal still
  // goes to the process whose start time was read, or to nobody.
  if (ProcessStartTime(pid) == startTime)
    killed = ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0) == 0;
  ::close(fd);
  return killed;
}

}  // namespace tabrix

CMonitorClient::CMonitorClient() : alive_(std::make_shared<CMonitorClient*>(this)) {}

// The order matters. Dropping the token first disarms the queued calls, then destroyed lets the
// sinks forget this client while its signals still exist. The subscription is cut before the
// monitor is released, so the monitor's going cannot call back into a half-destroyed object.
// Handlers of destroyed run when the derived part is already gone and must not rely on its
// overrides.
CMonitorClient::~CMonitorClient() {
  alive_.reset();
  destroyed();
  destroyed.disconnect_all_slots();
  notify.disconnect_all_slots();
  subscription_.disconnect();
  monitor_.reset();
}

// Id 44 reports 0 and id 45 reports 1 to OnCalculationFinished; other ids are ignored here.
// Clearing the flags makes CanStop and CanClose true again.
void CMonitorClient::OnMonitorEvent(InfoIDs id, int value) {
  if (id != 44 && id != 45) return;
  finished_ = true;
  monitorGone_ = stopRequested_ = closeRequested_ = false;
  OnCalculationFinished(id - 44, value);
}

void CMonitorClient::OnMonitorClosed(bool) {
  monitorGone_ = true;
  stopRequested_ = true;
}

bool CMonitorClient::AttachMonitor(const boost::shared_ptr<IZNQCalculationMonitor>& monitor) {
  monitor_ = monitor;
  if (monitor_) subscription_ = monitor_->SubscribeGone([this](bool flag) { OnMonitorGone(flag); });
  return static_cast<bool>(monitor_);
}

// The state changes in two steps: the flags are cleared and the monitor dropped at once, then
// OnMonitorClosed sets monitorGone_ and stopRequested_ when the main thread gets to it.
void CMonitorClient::OnMonitorGone(bool flag) {
  finished_ = monitorGone_ = stopRequested_ = closeRequested_ = false;
  monitor_.reset();
  std::weak_ptr<CMonitorClient*> alive = alive_;
  CZNQ_Utils::ExecuteMethodInMainThreadNoWait([alive, flag] {
    if (auto self = alive.lock()) (*self)->OnMonitorClosed(flag);
  });
}

// A true result means the calculation is paused and that both the monitor and the product
// functions exist, which is why the callers use functions without a test of their own.
bool CMonitorClient::AskToStop() {
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  if (!monitor_ || !functions) return false;
  monitor_->command(2);
  return true;
}

// Agreeing does not close the panel here: it asks the monitor to stop and blocks further close
// commands through CanClose. OnCloseConfirmed is called directly just when the monitor has already
// gone.
void CMonitorClient::ConfirmClose() {
  if (monitorGone_) {
    OnCloseConfirmed();
    return;
  }
  if (!AskToStop()) return;
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  const int answer =
      platform::ShowMessageBox({platform::GetActiveWindow(), LoadModuleString(5128).GetString(),
                                functions->ProductName(), MB_YESNO | MB_ICONQUESTION});
  if (answer == IDYES) {
    monitor_->command(3);
    monitor_->command(0);
    stopRequested_ = closeRequested_ = true;
  } else {
    monitor_->command(3);
  }
}

void CMonitorClient::StopCalculation(bool kill) {
  if (!AskToStop()) return;
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  const int answer =
      platform::ShowMessageBox({platform::GetActiveWindow(), LoadModuleString(5128).GetString(),
                                functions->ProductName(), MB_YESNO | MB_ICONQUESTION});
  if (answer != IDYES) {
    monitor_->command(3);
    return;
  }
  if (!kill) {
    monitor_->command(3);
    monitor_->command(0);
  } else {
    unsigned pid = 0;
    if (monitor_->GetSolverProcessId(pid) == 0 && pid != 0) {
      // A monitor that does not know the start time returns 0, which KillProcessIfSame refuses, so
      // that case takes the else branch and the monitor is resumed and told to stop.
      if (tabrix::KillProcessIfSame(static_cast<int>(pid), monitor_->GetSolverStartTime())) {
        // A killed solver gets no resume or stop command; the client is given the event and the
        // flag directly instead.
        OnMonitorEvent(11, 36);
        OnInfoFlag(24, true);
      } else {
        // The id is stale, or names a process we cannot prove to be the solver: the monitor
        // stops its solver itself.
        platform::WriteProductLog(platform::kLogProblem,
                                  "solver process " + std::to_string(pid) +
                                      " is not the monitored solver; asking the monitor to stop it");
        monitor_->command(3);
        monitor_->command(0);
      }
    }
  }
  // closeRequested_ is left alone, so the panel can still be closed after a stop.
  stopRequested_ = true;
}

// The token is taken on the calling thread, so the client must still be alive when this is called;
// after that it may go before the queued call runs. The other Post functions follow the same rule.
void PostMonitorEvent(CMonitorClient* client, InfoIDs id, int value) {
  CZNQ_Utils::ExecuteMethodInMainThreadNoWait([alive = client->AliveToken(), id, value] {
    if (auto self = alive.lock()) (*self)->OnMonitorEvent(id, value);
  });
}
void PostInfoValue(CMonitorClient* client, InfoIDs id, double value) {
  CZNQ_Utils::ExecuteMethodInMainThreadNoWait([alive = client->AliveToken(), id, value] {
    if (auto self = alive.lock()) (*self)->OnInfoValue(id, value);
  });
}
void PostInfoText(CMonitorClient* client, InfoIDs id, const CZNQString& text) {
  // The text is captured by value because the caller's reference may be gone by the time the main
  // thread runs the call.
  CZNQ_Utils::ExecuteMethodInMainThreadNoWait([alive = client->AliveToken(), id, text] {
    if (auto self = alive.lock()) (*self)->OnInfoText(id, text);
  });
}
void PostSolverLogMessage(CMonitorClient* client, ZNQSlvLogMsgs message, bool flag, unsigned long long value,
                          int number) {
  CZNQ_Utils::ExecuteMethodInMainThreadNoWait([alive = client->AliveToken(), message, flag, value, number] {
    if (auto self = alive.lock()) (*self)->OnSolverLogMessage(message, flag, value, number);
  });
}
void CallInfoFlag(CMonitorClient* client, InfoIDs id, bool flag) { client->OnInfoFlag(id, flag); }

namespace {

constexpr UINT kRetryCancelQuestion = 0x5 | 0x30 | MB_TOPMOST;  // Retry and Cancel, exclamation

long AskRetryText(const std::wstring& text, short& answer) {
  // Set before anything can fail: without the product functions no box is shown and the answer
  // stays 1. The return value is 0 either way, so callers must read answer.
  answer = 1;
  auto* functions = platform::core::GetProductDependentFunctionsInterface();
  if (!functions) return 0;
  const int pressed = platform::ShowMessageBox(
      {platform::GetActiveWindow(), text, functions->ProductName(), kRetryCancelQuestion});
  if (pressed == 4 /* Retry */) answer = 0;
  return 0;
}

// printf-style formatting of a resource text whose arguments the caller supplies.
// The texts write "%s" for a wide string, as the wide formatting functions read it elsewhere;
// here a wide string is "%ls".
template <class... A>
std::wstring FormatResourceText(const std::wstring& text, A... args) {
  // An escaped percent is copied as a pair so that its second half does not start a placeholder:
  // "%s %%s" becomes "%ls %%s".
  std::wstring format;
  for (std::size_t i = 0; i < text.size(); ++i) {
    format += text[i];
    if (text[i] == L'%' && i + 1 < text.size()) {
      if (text[i + 1] == L's')
        format += L'l';
      else if (text[i + 1] == L'%')
        format += text[++i];
    }
  }
  // swprintf returns a negative number when the result does not fit, not the length needed. The
  // arguments have about 512 characters of room; beyond that the text is shown with its
  // placeholders unfilled.
  std::wstring out(format.size() + 512, L'\0');
  const int n = std::swprintf(out.data(), out.size(), format.c_str(), args...);
  return n < 0 ? format : out.substr(0, static_cast<std::size_t>(n));
}

}  // namespace

long AskRetry(const wchar_t* subject, short& answer) {
  return AskRetryText(
      FormatResourceText(std::wstring(LoadModuleString(269).GetString()), subject ? subject : L""), answer);
}

long AskRetryWithSize(const wchar_t* first, const wchar_t* second, double bytes, short& answer) {
  // The UI string comes first and the module's own string 224 stands in when it is empty. The size
  // is passed as a double in megabytes: 5242880 bytes give 5.0.
  std::wstring format = services::LoadUIString(224);
  if (format.empty()) format = LoadModuleString(224).GetString();
  return AskRetryText(
      FormatResourceText(format, first ? first : L"", second ? second : L"", bytes / 1024 / 1024), answer);
}
