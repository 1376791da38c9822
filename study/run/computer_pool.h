// The computers that solve a study's scenarios: the pool entries with their used cores and
// their temporary block after a failed connection, the reservation a running scenario holds,
// and the choice of a computer for a scenario.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/signals_fwd.h"
#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/model/study_tree.h"

/// 0 answered and the record filled, 1 not reached, 2 reached but not described.
enum ZNQ_ComputerConnectionStatus : int { ccsConnected = 0, ccsNotConnected = 1, ccsNoDescription = 2 };

/// Tests a computer: fills the record from its dispatcher.
using ComputerTester =
    std::function<ZNQ_ComputerConnectionStatus(const CZNQString& host, int port, VaristadComputer&)>;

/// The text of the list's row for a new computer (the placeholder entry's name).
CZNQString PlaceholderComputerName();

/// One computer of the pool.
class CComputer {
 public:
  explicit CComputer(const VaristadComputer& record);
  ~CComputer();
  CComputer(const CComputer&) = delete;
  CComputer& operator=(const CComputer&) = delete;

  /// Takes port, memory, run mode and a CPU limit fitted to this entry's cores.
  void CopySettings(const VaristadComputer& other);
  void UseCores(int n) { m_usedCores += n; }
  void ReleaseCores(int n) { m_usedCores -= n; }
  /// Withholds the computer for 300 s of the executor's clock, then runs action.
  void Block(std::function<void()> action);
  /// Lifts a pending block without running its action.
  void CancelBlock();
  bool IsBlocked() const { return m_blockId != 0; }
  /// Cores a new scenario may take now.
  int FreeCores() const;
  int GetUsedCores() const { return m_usedCores; }
  const CZNQString& GetName() const { return m_record.name; }
  int GetCpuLimit() const { return m_record.cpuLimit; }
  /// The record, with the current blocked flag.
  VaristadComputer GetRecord() const;

  static constexpr int kBlockMilliseconds = 300000;

 private:
  void OnBlockExpired();
  VaristadComputer m_record;
  int m_usedCores = 0;
  std::uint64_t m_blockId = 0;
  std::function<void()> m_expiry;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/// Cores a running scenario took from a computer; given back when the last holder lets go.
class CReservedComputer {
 public:
  CReservedComputer(std::shared_ptr<CComputer> computer, int cores);
  ~CReservedComputer();
  const std::shared_ptr<CComputer>& GetComputer() const { return m_computer; }
  int GetCores() const { return m_cores; }

 private:
  std::shared_ptr<CComputer> m_computer;
  int m_cores;
};

/// The study's computers in the panel's order, the placeholder entry first.
class CComputerPull {
 public:
  explicit CComputerPull(ComputerTester tester = {});
  ~CComputerPull();

  /// Replaces the list (entries of known names are reused) and emits ComputersChanged.
  void SetComputers(const znq_shared_array<VaristadComputer>& list);
  std::shared_ptr<CComputer> GetOrCreateComputer(const VaristadComputer& record);
  std::shared_ptr<CComputer> FindComputer(const CZNQString& name) const;
  /// The records of the list without the placeholder.
  void GetComputers(znq_shared_array<VaristadComputer>& out) const;
  znq_shared_array<VaristadComputer> GetAllComputers() const;
  void GetBlockedComputers(std::vector<std::shared_ptr<CComputer>>& out) const;
  bool HasNonLocalRunMode() const;
  /// Re-tests the entry and takes its new settings; false when it does not answer.
  bool RefreshComputer(const std::shared_ptr<CComputer>& entry);
  bool AllComputersUnreachable();
  /// A reservation on the requested computer, or on the best free one; empty when none is
  /// available now. Computers failing their re-test are blocked for five minutes.
  /// True when some computer of the list has a free core and is not blocked: without one no
  /// lease can be had, whatever is asked.
  bool AnyFreeCores() const;
  std::shared_ptr<CReservedComputer> AcquireComputer(const std::optional<CZNQString>& name,
                                                     const std::optional<int>& cores);
  /// Lifts every pending block.
  void ResetComputers();
  boost::signals2::connection ConnectComputersChanged(const std::function<void()>& slot);
  boost::signals2::connection ConnectComputersBlocked(const std::function<void()>& slot);

 private:
  ComputerTester m_tester;
  std::map<std::wstring, std::weak_ptr<CComputer>> m_byName;
  std::list<std::shared_ptr<CComputer>> m_list;
  // The two notifications, kept out of this widely included header.
  struct Signals;
  std::unique_ptr<Signals> m_signals;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
