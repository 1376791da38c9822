/*
 * Backs the host interfaces with plain in-memory state. The application holds its document weakly,
 * so a caller gets a shared pointer for as long as it needs one, and null once the owners have
 * dropped the document. The solver limit and the refusal flag are read from that document at each
 * call. Selection and application have a mutex each, and neither is held while callbacks run or
 * the document is read.
 */
#include "standin/standin_app.h"

#include <thread>

#include "platform/base/json_integer.h"
#include "platform/base/message_box.h"
#include "standin/standin_core.h"

namespace standin {

// ---- selection ----

platform::core::SelectionSubscription StandinSelectionService::Subscribe(std::function<void()> callback) {
  platform::core::SelectionSubscription s;
  // An empty callback connects nothing, and the caller gets a subscription with neither member
  // set.
  if (!callback) return s;
  std::lock_guard lock(mutex_);
  const boost::signals2::connection connection = changed_.connect(std::move(callback));
  s.connection = std::make_shared<boost::signals2::connection>(connection);
  // Dropping the subscription object ends the subscription, as the host's does.
  s.subscription = std::make_shared<boost::signals2::scoped_connection>(connection);
  return s;
}

std::vector<std::wstring> StandinSelectionService::Selection() const {
  std::lock_guard lock(mutex_);
  return selection_;
}

void StandinSelectionService::SetSelection(std::vector<std::wstring> names) {
  std::lock_guard lock(mutex_);
  selection_ = std::move(names);
}

// Runs without the mutex, so a callback may call Selection() without deadlocking.
void StandinSelectionService::Fire() { changed_(); }

std::size_t StandinSelectionService::subscribers() const { return changed_.num_slots(); }

// ---- host UI ----

long StandinHostUI::MessageBox(const std::wstring& text, const std::wstring& caption, unsigned options,
                               int& result) {
  boxes_.fetch_add(1);
  platform::MessageBoxRequest request;
  request.text = text;
  request.caption = caption;
  request.style = options;
  result = platform::ShowMessageBox(request);
  return 0;
}

// ---- application ----

std::shared_ptr<platform::core::IZNQDocument> StandinApp::GetActiveDocument() { return ActiveDocument(); }

std::shared_ptr<StandinDocument> StandinApp::ActiveDocument() const {
  std::lock_guard lock(mutex_);
  return active_.lock();
}

void StandinApp::SetActiveDocument(std::shared_ptr<StandinDocument> document) {
  std::lock_guard lock(mutex_);
  active_ = document;
}

long StandinApp::GetSolverLimit(platform::core::SolverLimitRecord& record) {
  int limit = static_cast<int>(std::thread::hardware_concurrency());
  if (auto d = ActiveDocument()) {
    const Json& doc = d->doc();
    const Json section = doc.value("document", Json::object());
    limit = platform::JsonInteger<int>(section, "solverLimit", limit).value_or(limit);
  }
  // The processor count may be reported as 0 when unknown, and a document may give zero or less;
  // either becomes 1.
  record.limit = limit > 0 ? limit : 1;
  return 0;
}

bool StandinApp::RefusesRuns() {
  auto d = ActiveDocument();
  if (!d) return false;
  const Json faults = d->doc().value("coreFaults", Json::object());
  return faults.value("refusesRuns", false);
}

// Every phase other than 0 is a close. The phases 0, 1, 1 leave none open, one closed and one
// unbalanced.
void StandinApp::ModelChange(int phase) {
  std::lock_guard lock(mutex_);
  if (phase == 0) {
    ++open_;
  } else if (open_ > 0) {
    --open_;
    ++closed_;
  } else {
    ++unbalanced_;
  }
}

int StandinApp::open_model_changes() const {
  std::lock_guard lock(mutex_);
  return open_;
}
int StandinApp::model_changes() const {
  std::lock_guard lock(mutex_);
  return closed_;
}
int StandinApp::unbalanced_model_changes() const {
  std::lock_guard lock(mutex_);
  return unbalanced_;
}

}  // namespace standin
