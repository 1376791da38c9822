// The stand-in project's parameter service: the catalogue of parameters a calculation can
// report (physical ones and the substances' mass fractions), lists of it looked up by GUID, and
// the selection dialog, which a user-interface module installs (the core itself has none).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/core/calculation_control.h"

namespace standin {

/// The catalogue: the eight parameters a new project reports first, then the further physical
/// ones, then one mass fraction per substance of `substances`.
std::vector<platform::core::ParameterRecord> ParameterCatalogue(const std::vector<std::wstring>& substances);

/// Makes the selection dialog over a catalogue; installed once by the module that draws it.
using ParameterDialogFactory =
    std::function<std::shared_ptr<platform::core::IZNQParameterDialog>(std::vector<platform::core::ParameterRecord>)>;
void SetParameterDialogFactory(ParameterDialogFactory factory);

class StandinParameterService : public platform::core::IZNQParameterService {
 public:
  explicit StandinParameterService(std::vector<platform::core::ParameterRecord> catalogue);
  void BeginUse(int client) override;
  void EndUse(int client) override;
  /// 1 without an installed dialog factory.
  long GetParameterDialog(std::shared_ptr<platform::core::IZNQParameterDialog>& dialog) override;
  std::shared_ptr<platform::core::IZNQParameterList> BuildParameterList() override;
  void TakeParameterList(const std::shared_ptr<platform::core::IZNQParameterList>& list, bool& kept,
                         int& count) override;
  /// The clients that began and have not ended.
  std::multiset<int> clients() const;

 private:
  std::vector<platform::core::ParameterRecord> catalogue_;
  mutable std::mutex mutex_;
  std::multiset<int> clients_;
  std::shared_ptr<platform::core::IZNQParameterList> kept_;
};

}  // namespace standin
