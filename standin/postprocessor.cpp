#include "standin/postprocessor.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "standin/solver/safe_files.h"
#include "standin/solver/standin_model.h"

namespace fs = std::filesystem;

namespace standin {

namespace {

class Exporter : public platform::core::IZNQ_SummaryExporter {
 public:
  Exporter(std::vector<std::wstring> items, std::map<std::wstring, std::wstring> values)
      : items_(std::move(items)), values_(std::move(values)) {}
  bool GetValue(const std::wstring& tag, std::wstring& text) override {
    if (std::find(items_.begin(), items_.end(), tag) == items_.end()) return false;
    auto it = values_.find(tag);
    if (it == values_.end()) return false;
    text = it->second;
    return true;
  }

 private:
  std::vector<std::wstring> items_;
  std::map<std::wstring, std::wstring> values_;
};

class Results : public platform::core::IZNQResults {
 public:
  explicit Results(std::map<std::wstring, std::wstring> values) : values_(std::move(values)) {}
  std::shared_ptr<platform::core::IZNQ_SummaryExporter> CreateExporter(
      const platform::core::IZNQ_Summary& summary) override {
    return std::make_shared<Exporter>(summary.Items(), values_);
  }

 private:
  std::map<std::wstring, std::wstring> values_;
};

}  // namespace

void StandinSummary::Clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

void StandinSummary::AddItem(const std::wstring& tag) {
  std::lock_guard lock(mutex_);
  if (std::find(items_.begin(), items_.end(), tag) == items_.end()) items_.push_back(tag);
}

std::vector<std::wstring> StandinSummary::Items() const {
  std::lock_guard lock(mutex_);
  return items_;
}

std::shared_ptr<platform::core::IZNQ_Summary> StandinPostprocessor::GetObject(int id) {
  if (id != 38) return nullptr;
  return summary_;
}

std::shared_ptr<platform::core::IZNQResults> StandinPostprocessor::OpenResults(const std::wstring& folder) {
  const fs::path dir = platform::PathFromWide(folder);
  std::map<std::wstring, std::wstring> values;
  bool found = false;
  pugi::xml_document xml;
  if (xml.load_file((dir / "project_results.xml").c_str())) {
    found = true;
    for (auto goal : xml.child("ProjectResults").child("GoalsData").children("Goal"))
      values[platform::FromUtf8(goal.child("Name").text().as_string())] =
          platform::FromUtf8(goal.child("AverageValue").text().as_string());
  }
  // The solver's figures: the last step the feed copy records.
  std::string feed;
  if (ReadWholeFile(dir / "brp_files" / "events.ndjson", feed)) {
    found = true;
    std::istringstream in(feed);
    std::string line;
    while (std::getline(in, line)) {
      const Json e = platform::ParseJson<Json>(line, false);
      if (!e.is_object() || e.value("type", std::string()) != "step") continue;
      if (auto it = e.find("it"); it != e.end() && it->is_number_integer())
        values[L"iterations"] = std::to_wstring(it->get<long long>());
      if (auto c = e.find("cells"); c != e.end() && c->is_number_integer())
        values[L"cells"] = std::to_wstring(c->get<long long>());
    }
  }
  if (!found) return nullptr;
  return std::make_shared<Results>(std::move(values));
}

}  // namespace standin
