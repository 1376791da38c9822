// The run controller of the external-optimiser study mode: a separate optimisation program
// chooses the design points. It writes them into "in.xml"; the study adds a row per point,
// solves the rows, reports them in "out.xml" and reads the optimiser's verdict and Pareto set
// from "result.xml" before the next "in.xml". Solved points are exported through the study's
// compare session into the "results" folder beside the exchange files.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2.hpp>

#include "study/controller/compare_session.h"
#include "study/controller/scenario_count.h"
#include "study/run/external_exchange.h"
#include "study/run/run_controller.h"

/// Runs a study whose points come from an external optimiser through exchange files.
class CExternalOptimizatorCalculationController : public ICalculationController {
 public:
  /// How long the study waits for the optimiser's files.
  struct Waits {
    int resultAttempts = 10;
    std::chrono::milliseconds resultPause{500};
    int inputAttempts = 10;
    std::chrono::milliseconds inputPause{1500};
    /// While nothing is left to calculate and no "in.xml" came, the files are looked for
    /// again this often (one try each) until they come or the user stops.
    std::chrono::milliseconds idlePoll{1500};
  };

  /// session: the study's compare session (may be empty: no results are exported then).
  CExternalOptimizatorCalculationController(ICalculationControllerEventsHandler* handler,
                                            boost::shared_ptr<IZNQCompareSession> session);
  ~CExternalOptimizatorCalculationController() override;

  void Run(int studyMode) override;
  /// Ends the run, then reports in "out.xml" the rows not reported yet.
  void Finish() override;
  void OnScenarioDone() override;
  /// This study mode shows no progress fraction.
  void UpdateProgress() override {}

  /// The exchange folder; the work folder when none was set.
  CZNQString ExchangeFolder() const;
  /// One turn of the exchange: report a complete batch, read the verdict, read the next points.
  /// False when the run ended because "in.xml" was damaged.
  bool ExchangeStep(bool& stop);
  /// The first row that must be calculated; -1 when none.
  int FirstRowToCalculate() const;

  /// Writes "out.xml" for the rows from the first unreported one and exports their results.
  void WriteOutputData(const wchar_t* path);
  /// Reads "in.xml" and appends a row per point; false (with the reason in GetLastError, and
  /// no row added) when the file is damaged. An absent file reads as no points.
  bool ReadInputData(const wchar_t* path, int attempts, int pauseMs);
  /// Reads "result.xml": a stop verdict sets stop; named Pareto points mark their rows.
  void ReadResultData(const wchar_t* path, bool& stop, int attempts, int pauseMs);
  /// Creates the folder and its missing parents; true when it is a folder afterwards.
  static bool CreateFolderTree(const std::wstring& path);

  void SetWaits(const Waits& waits) { m_waits = waits; }
  /// The most rows the optimiser's points may bring the table to; an "in.xml" beyond it is
  /// refused as a whole.
  void SetMaxRows(int rows) { m_maxRows = rows; }
  int GetBatchMark() const { return m_batchMark; }
  int GetFirstUnreported() const { return m_firstUnreported; }
  /// The row that holds the optimiser's point (pointnum, index), if any.
  std::optional<int> RowOfPoint(int pointnum, int index) const;
  /// Why the last run or read failed; empty when nothing failed.
  const std::wstring& GetLastError() const { return m_lastError; }

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<int, int>& p) const {
      return std::hash<std::uint64_t>()(
          (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.first)) << 32) |
          static_cast<std::uint32_t>(p.second));
    }
  };

  /// No row is running, stopping or waiting to be calculated.
  bool BatchComplete() const;
  bool AnyRowActive() const;
  void Fail(const std::wstring& reason);
  void SchedulePoll();
  void CancelPoll();
  void Poll();
  std::filesystem::path FilePath(const char* name) const;
  void HandExtraValues(const std::vector<std::pair<int, std::vector<std::wstring>>>& extras);

  CScenarioTable* m_table;
  boost::shared_ptr<IZNQCompareSession> m_session;
  std::unordered_map<std::pair<int, int>, int, PairHash> m_rowOfPoint;  // (pointnum, index) -> row
  std::unordered_map<int, std::pair<int, int>> m_pointOfRow;
  int m_batchMark = 0;
  int m_firstUnreported = 0;
  bool m_batchOpen = false;  // a batch of points was read in this run
  Waits m_waits;
  int m_maxRows;
  std::wstring m_lastError;
  std::uint64_t m_pollCall = 0;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::vector<boost::signals2::scoped_connection> m_connections;
};
