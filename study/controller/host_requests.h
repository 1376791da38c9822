// One host data request from start to end (a private temporary name, the host's write, the
// reader, the name deleted on every path), the units state the host reports, and the
// outcome of a validation against the host's data. A request that fails is reported as a
// failure with its reason, never as success.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/znq/znq_shared_array.h"
#include "platform/znq/znq_string.h"
#include "study/controller/host_data_files.h"
#include "study/controller/study_types.h"

/// How a host data request ended.
enum class HostRequestOutcome { Done, NoTemporaryName, Refused, ReaderFailed };

struct HostRequestResult {
  HostRequestOutcome outcome = HostRequestOutcome::Done;
  std::wstring why;
  bool ok() const { return outcome == HostRequestOutcome::Done; }
};

/// Runs one request: a new file "<prefix>XXXXXX" in the reader's private folder, the host
/// asked to write it for code (context.requestHostDataFile), read(path), then the file deleted.
HostRequestResult RunHostRequest(CHostDataReader& reader, HostDataContext& context,
                                 const std::wstring& prefix, int code,
                                 const std::function<bool(const std::filesystem::path&)>& read);

/// Takes a units state into the converter. Equal to the converter's own state: true with
/// nothing refreshed. Without a converter one is made by create (none: false). A state the
/// converter refuses drops it (converter emptied) and gives false; success refreshes all rows.
bool ApplyUnitsState(UnitsConverterPtr& converter, const std::function<UnitsConverterPtr()>& create,
                     const znq_shared_array<unsigned char>& state,
                     const std::function<void()>& refreshAllRows);

/// The units request: asks the host for its units state ("PSUNITS", code 32) and applies it.
/// 0 when applied or unchanged; 3 when the converter refused it, and 3 with the reason in why
/// when the request itself failed.
long RequestUnitsState(CHostDataReader& reader, HostDataContext& context, UnitsConverterPtr& converter,
                       const std::function<UnitsConverterPtr()>& create,
                       const std::function<void()>& refreshAllRows, std::wstring& why);

/// What validation found: two problem flags and the names of the problem items, each once.
class CValidationProblems {
 public:
  void AddMissingParameter(const CZNQString& name, const CZNQString& featureText);
  void AddMissingGoal(const CZNQString& name);
  bool ParametersMissing() const { return m_parametersMissing; }
  bool GoalsMissing() const { return m_goalsMissing; }
  bool Any() const { return m_parametersMissing || m_goalsMissing; }
  const std::vector<CZNQString>& Names() const { return m_names; }
  /// The status-line text id: 32290 parameters, 32291 goals, 32292 both; 0 for none.
  int StatusTextId() const;
  /// The report: the heading text, then "\n - " and each name in order.
  CZNQString Report() const;

 private:
  void AddName(const CZNQString& name);
  bool m_parametersMissing = false;
  bool m_goalsMissing = false;
  std::vector<CZNQString> m_names;
};

/// The end of a validation. No problems: 0, report untouched. Not for run: 3 with the report.
/// For run: the report and the question are asked (Yes/No) and the report emptied; Yes runs
/// removeInvalid and gives 0, any other answer 3.
long FinishValidation(const CValidationProblems& problems, bool forRun, CZNQString& report,
                      const std::function<ZNQMessageBoxResults_e(const CZNQString& text)>& ask,
                      const std::function<void()>& removeInvalid);

/// The report of a validation whose host request failed: the validation could not be made,
/// and why; the caller returns 3 with it rather than a silent 0.
CZNQString ValidationRequestFailedReport(const HostRequestResult& result);
