// Host data requests, units state and validation outcome.
#include "study/controller/host_requests.h"

#include <algorithm>

#include "platform/units/units_converter.h"
#include "study/controller/controller_strings.h"
#include "study/controller/study_settings_file.h"
#include "study/model/module_strings.h"

namespace fs = std::filesystem;

namespace {

// Fetches host data through a short-lived temporary file, brings a units converter to the host's
// state, and reports study items that validation did not find. RunHostRequest is the common path:
// it makes the file, has the host write it and hands it to a reader callback. RequestUnitsState
// fetches the state that way and passes it to ApplyUnitsState. For validation, CValidationProblems
// collects the names first; FinishValidation then turns them into a report or, for a run, into a
// question whose answer decides whether the items are removed.
constexpr int kReportHeading = 32280;
constexpr int kRunQuestion = 32317;

}  // namespace

HostRequestResult RunHostRequest(CHostDataReader& reader, HostDataContext& context,
                                 const std::wstring& prefix, int code,
                                 const std::function<bool(const fs::path&)>& read) {
  HostRequestResult result;
  const auto file = reader.TempFolder().MakeFile(prefix, result.why);
  if (!file) {
    result.outcome = HostRequestOutcome::NoTemporaryName;
    return result;
  }
  // Lives until the function ends, so the file is removed on each return below, including a
  // refusal or a reader failure.
  const CTempFileRemover cleanup(*file);
  // An empty hook counts as a refusal; it must be tested first because calling an empty
  // std::function throws.
  if (!context.requestHostDataFile || !context.requestHostDataFile(code, *file)) {
    result.outcome = HostRequestOutcome::Refused;
    result.why = L"the host did not write its data (request " + std::to_wstring(code) + L")";
    return result;
  }
  if (!read(*file)) {
    result.outcome = HostRequestOutcome::ReaderFailed;
    result.why = reader.LastError().empty() ? L"the host data file could not be read" : reader.LastError();
  }
  return result;
}

// Returns true when the converter already holds the state or has just taken it. The rows are
// refreshed only in the second case.
bool ApplyUnitsState(UnitsConverterPtr& converter, const std::function<UnitsConverterPtr()>& create,
                     const znq_shared_array<unsigned char>& state,
                     const std::function<void()>& refreshAllRows) {
  if (converter) {
    znq_shared_array<unsigned char> current;
    // If the current state cannot be read, the comparison is skipped and the new state is simply
    // set.
    if (converter->GetState(current) == 0) {
      const auto same = [&](const znq_shared_array<unsigned char>& other) {
        // The sizes must be compared first, since this form of std::equal reads as many elements
        // from other as current has.
        return current.size() == other.size() && std::equal(current.begin(), current.end(), other.begin());
      };
      if (same(state)) return true;
      // The host may spell out what the converter leaves as its defaults: the same state is
      // the same once a scratch converter has taken it.
      if (const UnitsConverterPtr scratch = create ? create() : nullptr) {
        znq_shared_array<unsigned char> canonical;
        // The trial leaves the live converter untouched; if any step fails or the states differ,
        // control falls through to SetState below.
        if (scratch->SetState(state) == 0 && scratch->GetState(canonical) == 0 && same(canonical)) return true;
      }
    }
  } else {
    if (create) converter = create();
    if (!converter) return false;
  }
  if (converter->SetState(state) != 0) {
    // This resets the caller's own pointer, so a refused state leaves no converter behind and the
    // next call starts from create.
    converter.reset();
    return false;
  }
  if (refreshAllRows) refreshAllRows();
  return true;
}

long RequestUnitsState(CHostDataReader& reader, HostDataContext& context, UnitsConverterPtr& converter,
                       const std::function<UnitsConverterPtr()>& create,
                       const std::function<void()>& refreshAllRows, std::wstring& why) {
  znq_shared_array<unsigned char> state;
  const HostRequestResult result =
      RunHostRequest(reader, context, L"PSUNITS", host_request::kUnits, [&](const fs::path& f) {
        CZNQProjectSettings tree;
        std::wstring readWhy;
        if (!ReadSettingsTreeFile(tree, f, readWhy)) return false;
        // An absent or undecodable state comes back empty and still counts as read;
        // ApplyUnitsState then deals with the empty array.
        state = CHostDataReader::ReadUnitsState(tree);
        return true;
      });
  if (!result.ok()) {
    why = result.why;
    return study_result::kFailed;
  }
  if (!ApplyUnitsState(converter, create, state, refreshAllRows)) {
    why = L"the units converter refused the host's units state";
    return study_result::kFailed;
  }
  return study_result::kDone;
}

void CValidationProblems::AddName(const CZNQString& name) {
  // Repeated names are listed once, in the order they were first added.
  if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) m_names.push_back(name);
}

void CValidationProblems::AddMissingParameter(const CZNQString& name, const CZNQString& featureText) {
  m_parametersMissing = true;
  // The feature text is part of the compared name, so "D1(A)" and "D1(B)" stay two entries.
  AddName(name + CZNQString(L"(") + featureText + CZNQString(L")"));
}

void CValidationProblems::AddMissingGoal(const CZNQString& name) {
  m_goalsMissing = true;
  AddName(name);
}

int CValidationProblems::StatusTextId() const {
  // The combined case must come first, or either single test would hide it.
  if (m_parametersMissing && m_goalsMissing) return 32292;
  if (m_parametersMissing) return 32290;
  if (m_goalsMissing) return 32291;
  return 0;
}

CZNQString CValidationProblems::Report() const {
  CZNQString report =
      ControllerTextOr(kReportHeading, L"These items of the study were not found in the project:");
  for (const CZNQString& name : m_names) report += CZNQString(L"\n - ") + name;
  return report;
}

long FinishValidation(const CValidationProblems& problems, bool forRun, CZNQString& report,
                      const std::function<ZNQMessageBoxResults_e(const CZNQString& text)>& ask,
                      const std::function<void()>& removeInvalid) {
  if (!problems.Any()) return study_result::kDone;
  report = problems.Report();
  if (!forRun) return study_result::kFailed;
  const CZNQString text = report + CZNQString(L"\n\n") +
                          ControllerTextOr(kRunQuestion, L"Remove them from the study and continue?");
  // The text has moved into the question, so for a run the caller gets an empty report whatever
  // the answer.
  report = CZNQString();
  // Without a way to ask, the answer counts as cancel: the run fails and nothing is removed.
  const ZNQMessageBoxResults_e answer = ask ? ask(text) : mbrCancel;
  if (answer != mbrYes) return study_result::kFailed;
  if (removeInvalid) removeInvalid();
  return study_result::kDone;
}

CZNQString ValidationRequestFailedReport(const HostRequestResult& result) {
  return CZNQString(L"The study could not be checked against the project: ") + CZNQString(result.why.c_str());
}
