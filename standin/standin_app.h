// The stand-in core's application object and host UI: the active document, the solver limit,
// the refusal flag, the bracketed model changes (counted, so that tests see the pairs balance),
// a selection service that tests set and fire, and message boxes through the platform's sink.
#pragma once

#include <atomic>
#include <boost/signals2/signal.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/core_interfaces.h"

namespace standin {

class StandinDocument;

/// The host's selection: tests set the names and fire the change.
class StandinSelectionService : public platform::core::IZNQSelectionService {
 public:
  platform::core::SelectionSubscription Subscribe(std::function<void()> callback) override;
  std::vector<std::wstring> Selection() const override;
  /// Sets the selected names (no notice).
  void SetSelection(std::vector<std::wstring> names);
  /// Calls every subscriber that is still connected.
  void Fire();
  /// Subscribers still connected.
  std::size_t subscribers() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::wstring> selection_;
  boost::signals2::signal<void()> changed_;
};

/// The host UI object: a selection service and message boxes.
class StandinHostUI : public platform::core::IZNQHostUI {
 public:
  std::shared_ptr<platform::core::IZNQSelectionService> SelectionService() override { return selection_; }
  long MessageBox(const std::wstring& text, const std::wstring& caption, unsigned options,
                  int& result) override;
  std::shared_ptr<StandinSelectionService> selection() const { return selection_; }
  int message_boxes() const { return boxes_.load(); }

 private:
  std::shared_ptr<StandinSelectionService> selection_ = std::make_shared<StandinSelectionService>();
  std::atomic<int> boxes_{0};
};

/// The application object of a core.
class StandinApp : public platform::core::IZNQApp {
 public:
  std::shared_ptr<platform::core::IZNQDocument> GetActiveDocument() override;
  std::shared_ptr<platform::core::IZNQHostUI> GetHostUI() override { return host_ui_; }
  /// The limit is the document's "document.solverLimit", else the processor count.
  long GetSolverLimit(platform::core::SolverLimitRecord& record) override;
  /// The document's "coreFaults.refusesRuns".
  bool RefusesRuns() override;
  /// Counts 0 (open) and 1 (close); a close without an open is counted as unbalanced.
  void ModelChange(int phase) override;

  void SetActiveDocument(std::shared_ptr<StandinDocument> document);
  std::shared_ptr<StandinDocument> ActiveDocument() const;
  std::shared_ptr<StandinHostUI> host_ui() const { return host_ui_; }
  /// Brackets opened and not closed yet; brackets closed; closes without an open.
  int open_model_changes() const;
  int model_changes() const;
  int unbalanced_model_changes() const;

 private:
  mutable std::mutex mutex_;
  std::weak_ptr<StandinDocument> active_;
  std::shared_ptr<StandinHostUI> host_ui_ = std::make_shared<StandinHostUI>();
  int open_ = 0, closed_ = 0, unbalanced_ = 0;
};

}  // namespace standin
