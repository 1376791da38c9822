// The product's post-processor as the study reads result-summary values: a summary object that
// lists the items wanted, and an exporter made by a scenario's results object that answers each
// item's value as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::core {

/// The list of summary items to report (post-processor object 38).
class IZNQ_Summary {
 public:
  virtual ~IZNQ_Summary() = default;
  virtual void Clear() = 0;
  /// Adds the item of a tag (a goal's name, "iterations", "cells").
  virtual void AddItem(const std::wstring& tag) = 0;
  virtual std::vector<std::wstring> Items() const = 0;
};

/// Answers the values of the items a summary lists.
class IZNQ_SummaryExporter {
 public:
  virtual ~IZNQ_SummaryExporter() = default;
  /// The value of an item of the summary as text; false when the item is not listed or the
  /// results have no value for it.
  virtual bool GetValue(const std::wstring& tag, std::wstring& text) = 0;
};

/// The results of one calculated project.
class IZNQResults {
 public:
  virtual ~IZNQResults() = default;
  /// An exporter for the summary's items; null when the results cannot be read.
  virtual std::shared_ptr<IZNQ_SummaryExporter> CreateExporter(const IZNQ_Summary& summary) = 0;
};

/// The post-processor.
class IZNQ_Postprocessor {
 public:
  virtual ~IZNQ_Postprocessor() = default;
  /// Object 38 is the summary; any other id gives null.
  virtual std::shared_ptr<IZNQ_Summary> GetObject(int id) = 0;
  /// The results object of a project folder; null when the folder holds no results.
  virtual std::shared_ptr<IZNQResults> OpenResults(const std::wstring& folder) = 0;
};

}  // namespace platform::core
