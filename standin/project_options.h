// The stand-in project's calculation-control side: the options record kept as `<stem>.cco` in
// the project's folder (the solver reads it from there), the notification address beside it,
// settings in the registry stand-in, and an analysis answering from the project's "analysis"
// values.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/calculation_control.h"

namespace standin {

/// The record's bytes in the project folder; the notification address in `<stem>.mail`.
class StandinCalculationControl : public platform::core::IZNQCalculationControlStore {
 public:
  StandinCalculationControl(std::filesystem::path folder, std::string stem);
  bool LoadOptions(std::vector<char>& bytes) override;
  /// Written atomically: a reader sees the old or the new record, never a mix.
  bool SaveOptions(const std::vector<char>& bytes) override;
  std::shared_ptr<platform::core::IZNQNotificationSettings> GetNotification() override;

 private:
  std::filesystem::path folder_;
  std::string stem_;
  std::shared_ptr<platform::core::IZNQNotificationSettings> notification_;
};

/// Settings under HKEY_CURRENT_USER "Software\Tarnwell" + the key path.
class StandinSettingsService : public platform::core::IZNQSettingsService {
 public:
  std::shared_ptr<platform::core::IZNQProductConfiguration> GetProductConfiguration() override;
  bool ReadBool(const std::wstring& name, const std::wstring& key, bool& value) override;
  bool ReadString(const std::wstring& name, const std::wstring& key, std::wstring& value) override;
  bool WriteBool(const std::wstring& name, const std::wstring& key, bool value) override;
};

/// Flags read from the project's "analysis" values: "timeDependent", "radiation",
/// "radiationModel", "compressible"; absent ones are false / 0.
class StandinAnalysis : public platform::core::IZNQAnalysis {
 public:
  StandinAnalysis(bool time_dependent, bool radiation, int radiation_model, bool compressible);
  bool IsTimeDependent() override { return time_dependent_; }
  bool IsRadiationEnabled() override { return radiation_; }
  int GetRadiationModel() override { return radiation_model_; }
  bool IsCompressible() override { return compressible_; }

 private:
  bool time_dependent_, radiation_;
  int radiation_model_;
  bool compressible_;
};

/// The calculation as the options dialog sees it: new until results exist; counts updates.
class StandinCalculationObject : public platform::core::IZNQCalculationObject {
 public:
  explicit StandinCalculationObject(std::filesystem::path folder) : folder_(std::move(folder)) {}
  bool IsNewCalculation() override;
  void Update(bool all, int mode) override;
  int updates() const;

 private:
  std::filesystem::path folder_;
  mutable std::mutex mutex_;
  int updates_ = 0;
};

}  // namespace standin
