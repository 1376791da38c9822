// The calculation monitor client: the base that two panels list beside their frame to watch a
// running calculation. Monitor notifications from other threads become calls of its virtual
// operations on the main thread; it keeps the finished, stop and close states and carries out
// the confirmed close and stop commands.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/signals2.hpp>

#include "platform/znq/znq_string.h"

using InfoIDs = int;
using ZNQSlvLogMsgs = int;

/// The product core's monitor of one calculation, as the client uses it.
class IZNQCalculationMonitor {
 public:
  virtual ~IZNQCalculationMonitor() = default;
  /// Op 8: a monitor command (2 pause and ask, 3 resume, 0 stop).
  virtual void command(const int& code) = 0;
  /// Op 14: handler(flag) runs when the monitor goes away.
  virtual boost::signals2::connection SubscribeGone(std::function<void(bool)> handler) = 0;
  /// Op 25: the solver's process id; 0 on success.
  virtual long GetSolverProcessId(unsigned& pid) = 0;
  /// The solver process's start time (clock ticks after boot, as the kernel reports it) that
  /// the monitor saw when the solver started; 0 when it does not know it.
  virtual unsigned long long GetSolverStartTime() { return 0; }
};

class CMonitorClient {
 public:
  CMonitorClient();
  virtual ~CMonitorClient();
  virtual void OnCloseConfirmed() = 0;
  /// Ids 44 and 45 mark the calculation finished and call OnCalculationFinished(id - 44, value).
  virtual void OnMonitorEvent(InfoIDs id, int value);
  virtual void OnInfoText(InfoIDs id, const CZNQString& text) = 0;
  virtual void OnInfoFlag(InfoIDs id, bool flag) = 0;
  virtual void OnSolverLogMessage(ZNQSlvLogMsgs message, bool flag, unsigned long long value, int number) = 0;
  virtual void OnInfoValue(InfoIDs id, double value) = 0;
  /// The monitor has gone: a close command now closes at once.
  virtual void OnMonitorClosed(bool flag);
  virtual void OnCalculationFinished(int, int) {}

  bool IsFinished() const { return finished_; }
  bool CanStop() const { return !stopRequested_; }
  bool CanClose() const { return !closeRequested_; }
  bool HasMonitor() const { return static_cast<bool>(monitor_); }

  /// Holds the monitor and watches for its going.
  bool AttachMonitor(const boost::shared_ptr<IZNQCalculationMonitor>& monitor);
  /// The close command (5091).
  void ConfirmClose();
  /// The stop command (5093); kill ends the solver process itself, once its identity is proven.
  void StopCalculation(bool kill);
  /// The monitor's going (runs on the monitor's thread).
  void OnMonitorGone(bool flag);

  boost::signals2::signal<void()> notify;
  /// Raised when the client goes (its sinks forget it).
  boost::signals2::signal<void()> destroyed;
  /// Lives as long as the client: calls queued for it run only while it does.
  std::weak_ptr<CMonitorClient*> AliveToken() const { return alive_; }

 private:
  bool AskToStop();
  boost::shared_ptr<IZNQCalculationMonitor> monitor_;
  boost::signals2::scoped_connection subscription_;
  std::shared_ptr<CMonitorClient*> alive_;
  bool finished_ = false, monitorGone_ = false, stopRequested_ = false, closeRequested_ = false;
};

/// Entry points of the monitor's sink: each queues the operation for the main thread, where it
/// runs only while the client still lives.
void PostMonitorEvent(CMonitorClient* client, InfoIDs id, int value);
void PostInfoValue(CMonitorClient* client, InfoIDs id, double value);
void PostInfoText(CMonitorClient* client, InfoIDs id, const CZNQString& text);
void PostSolverLogMessage(CMonitorClient* client, ZNQSlvLogMsgs message, bool flag, unsigned long long value,
                          int number);
/// Calls OnInfoFlag at once on the calling thread.
void CallInfoFlag(CMonitorClient* client, InfoIDs id, bool flag);
/// Asks whether to retry about subject (string 269); answer 0 for Retry, 1 otherwise. Returns 0.
long AskRetry(const wchar_t* subject, short& answer);
/// The same with two texts and a size in bytes shown in megabytes (string 224).
long AskRetryWithSize(const wchar_t* first, const wchar_t* second, double bytes, short& answer);

namespace tabrix {
/// The start time of a live process (clock ticks after boot); 0 when it cannot be read.
unsigned long long ProcessStartTime(int pid);
/// Ends the process only when it is still the one that started at startTime: the process is
/// pinned by a pidfd before its start time is compared, so a reused id is never signalled.
bool KillProcessIfSame(int pid, unsigned long long startTime);
}  // namespace tabrix
