// The stand-in project's parameter service.
#include "standin/parameter_service.h"

#include <utility>

namespace standin {
namespace {

using platform::core::ParameterRecord;

// GUID texts compared without braces and regardless of ASCII letter case.
std::wstring GuidKey(const std::wstring& guid) {
  std::wstring s = guid;
  if (s.size() >= 2 && s.front() == L'{' && s.back() == L'}') s = s.substr(1, s.size() - 2);
  for (auto& c : s)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return s;
}

class CatalogueList : public platform::core::IZNQParameterList {
 public:
  explicit CatalogueList(std::vector<ParameterRecord> records) : records_(std::move(records)) {}
  std::vector<ParameterRecord> Parameters() override { return records_; }
  bool FindName(const std::wstring& guid, std::wstring& name) override {
    const std::wstring key = GuidKey(guid);
    for (const auto& r : records_)
      if (GuidKey(r.guid) == key) {
        name = r.name;
        return true;
      }
    return false;
  }

 private:
  std::vector<ParameterRecord> records_;
};

std::mutex g_factory_mutex;
ParameterDialogFactory g_factory;

}  // namespace

std::vector<ParameterRecord> ParameterCatalogue(const std::vector<std::wstring>& substances) {
  // The first eight are the parameters a new project reports (the options record's defaults).
  std::vector<ParameterRecord> out = {
      {L"{88A4B00C-3C32-4822-94C2-4682145D4F95}", L"Pressure", 1, false},
      {L"{F29A5B7A-DC60-4d0a-91F3-B3E0A073A6D9}", L"Temperature", 2, false},
      {L"{10D4FAE8-644D-4066-B057-01CB07D22173}", L"Velocity", 3, false},
      {L"{FCD5C2E4-1ECA-47a3-BC2C-E56DF50A118B}", L"Velocity (X)", 4, false},
      {L"{BBB6B2F8-15C9-4015-B560-EA33C2C9116B}", L"Velocity (Y)", 5, false},
      {L"{12E844D2-B70E-441c-AB35-32B7B56810BD}", L"Velocity (Z)", 6, false},
      {L"{65CC5BC2-D735-4a6e-928A-EEB9EF5DD43C}", L"Density", 7, false},
      {L"{3D2F7944-2365-4527-A334-4341721AD3AA}", L"Temperature (Solid)", 8, false},
      {L"{4B7C1D20-6A51-4F0E-9C3D-2E8F5A7B1C01}", L"Heat Flux", 20, false},
      {L"{4B7C1D20-6A51-4F0E-9C3D-2E8F5A7B1C02}", L"Vorticity", 21, false},
      {L"{4B7C1D20-6A51-4F0E-9C3D-2E8F5A7B1C03}", L"Mach Number", 22, false},
      {L"{4B7C1D20-6A51-4F0E-9C3D-2E8F5A7B1C04}", L"Turbulent Viscosity", 23, false},
  };
  int n = 0;
  for (const auto& s : substances) {
    wchar_t tail[16];
    swprintf(tail, 16, L"%012X", 0x5100 + n);
    out.push_back({L"{6E2A9F40-3B17-4C88-A1D5-" + std::wstring(tail) + L"}", L"Mass Fraction of " + s, 100 + n, true});
    ++n;
  }
  return out;
}

void SetParameterDialogFactory(ParameterDialogFactory factory) {
  std::lock_guard lock(g_factory_mutex);
  g_factory = std::move(factory);
}

StandinParameterService::StandinParameterService(std::vector<ParameterRecord> catalogue)
    : catalogue_(std::move(catalogue)) {}

void StandinParameterService::BeginUse(int client) {
  std::lock_guard lock(mutex_);
  clients_.insert(client);
}

void StandinParameterService::EndUse(int client) {
  std::lock_guard lock(mutex_);
  if (auto it = clients_.find(client); it != clients_.end()) clients_.erase(it);
}

long StandinParameterService::GetParameterDialog(std::shared_ptr<platform::core::IZNQParameterDialog>& dialog) {
  ParameterDialogFactory factory;
  {
    std::lock_guard lock(g_factory_mutex);
    factory = g_factory;
  }
  if (!factory) return 1;
  auto made = factory(catalogue_);
  if (!made) return 1;
  dialog = std::move(made);
  return 0;
}

std::shared_ptr<platform::core::IZNQParameterList> StandinParameterService::BuildParameterList() {
  return std::make_shared<CatalogueList>(catalogue_);
}

void StandinParameterService::TakeParameterList(const std::shared_ptr<platform::core::IZNQParameterList>& list,
                                                bool& kept, int& count) {
  std::lock_guard lock(mutex_);
  kept_ = list;
  kept = list != nullptr;
  count = list ? static_cast<int>(list->Parameters().size()) : 0;
}

std::multiset<int> StandinParameterService::clients() const {
  std::lock_guard lock(mutex_);
  return clients_;
}

}  // namespace standin
