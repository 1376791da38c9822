// The stand-in post-processor: a summary of tags, and a project folder's results that answer a
// goal's average (from "project_results.xml") and the solver's figures "iterations" and
// "cells" (the last step of the monitor feed's copy).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/postprocessor.h"

namespace standin {

class StandinSummary : public platform::core::IZNQ_Summary {
 public:
  void Clear() override;
  void AddItem(const std::wstring& tag) override;
  std::vector<std::wstring> Items() const override;

 private:
  mutable std::mutex mutex_;
  std::vector<std::wstring> items_;
};

class StandinPostprocessor : public platform::core::IZNQ_Postprocessor {
 public:
  std::shared_ptr<platform::core::IZNQ_Summary> GetObject(int id) override;
  /// Null when the folder has neither "project_results.xml" nor a monitor feed copy.
  std::shared_ptr<platform::core::IZNQResults> OpenResults(const std::wstring& folder) override;

 private:
  std::shared_ptr<StandinSummary> summary_ = std::make_shared<StandinSummary>();
};

}  // namespace standin
