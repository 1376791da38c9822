// The stand-in project's calculation-control side: the options record kept as `<stem>.cco` in
// the project's folder (the solver reads it from there), the notification address beside it,
// settings in the registry stand-in, and an analysis answering from the project's "analysis"
// values.
#pragma once

#include <filesystem>
#include <map>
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

/// A value of the analysis that is a constant or follows an expression (the time step, the
/// flow-freezing period), in seconds.
class StandinDependency : public platform::core::IZNQDependency {
 public:
  explicit StandinDependency(double constant) : constant_(constant) {}
  bool UsesDependency() override;
  double GetConstant() override;
  void SetConstant(double value) override;
  std::wstring GetExpression() override;
  void SetExpression(const std::wstring& text) override;
  int GetUnit() override { return 22; }
  void GetSign(int& sign) override { sign = -1; }  // a time step or period is positive

 private:
  std::mutex mutex_;
  double constant_;
  std::wstring expression_;
};

/// What the analysis keeps while the project lives: its dependency objects by id (1077 the time
/// step, 1138 the freezing period) and the two switches that make the solver use them.
struct StandinAnalysisState {
  std::mutex mutex;
  std::map<int, std::shared_ptr<platform::core::IZNQDependency>> dependencies;
  bool first = false, second = false;
};

/// Flags read from the project's "analysis" values: "timeDependent", "radiation",
/// "radiationModel", "compressible"; absent ones are false / 0. The dependency objects and
/// their switches live in the project's state.
class StandinAnalysis : public platform::core::IZNQAnalysis {
 public:
  StandinAnalysis(bool time_dependent, bool radiation, int radiation_model, bool compressible,
                  std::shared_ptr<StandinAnalysisState> state = nullptr);
  bool IsTimeDependent() override { return time_dependent_; }
  bool IsRadiationEnabled() override { return radiation_; }
  int GetRadiationModel() override { return radiation_model_; }
  bool IsCompressible() override { return compressible_; }
  std::shared_ptr<platform::core::IZNQDependency> GetDependency(int id) override;
  void SetDependency(int id, const std::shared_ptr<platform::core::IZNQDependency>& dependency) override;
  bool GetFirstDependencyFlag() override;
  void SetFirstDependencyFlag(bool on) override;
  bool GetSecondDependencyFlag() override;
  void SetSecondDependencyFlag(bool on) override;

 private:
  bool time_dependent_, radiation_;
  int radiation_model_;
  bool compressible_;
  std::shared_ptr<StandinAnalysisState> state_;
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
