// The setup program's string table.
#include "remote/setup/strings.h"

#include <map>

namespace remsetta {

std::wstring load_string(int id) {
  static const std::map<int, std::wstring> table = {
      {kTitleString, L"Remote Solver Setup"},
      {130, L"Results folder"},
      {131, L"Port"},
      {132, L"Maximum cores per calculation"},
      {133, L"Total cores"},
      {134, L"Run mode"},
      {135, L"Run at once"},
      {136, L"Queue the runs"},
      {137, L"Submit to the cluster"},
      {138, L"Head node"},
      {139, L"Cluster user"},
      {141, L"Setting"},
      {142, L"Value"},
      {143, L"The cluster's controller cannot be reached on"},
      {144, L"The port must be a number from 1025 to 65535."},
      {145, L"The settings cannot be written. Run the setup as a user who may change them."},
      {146, L"The results folder must exist and be readable and writable."},
      {147, L"The maximum core count must be above 0 (this machine has %d)."},
      {148, L"The total core count must not be below the maximum core count (this machine has %d)."},
      {149, L"The cluster user is empty or unknown to the cluster."},
      {151, L"The port cannot be opened: another program may hold it."},
      {152, L"Solver program"},
      {153, L"The service \"%s\" could not be restarted; the settings are written."},
      {155, L"The solver path must name the solver program oxusolver.exe, and it must exist."},
      {156, L"Job template"},
      {157, L"Temporary folder cleaning"},
      {158, L"On"},
      {159, L"Off"},
      {160, L"%d setting(s) could not be written; the others are saved."},
  };
  const auto it = table.find(id);
  return it == table.end() ? std::wstring() : it->second;
}

std::wstring format_string(int id, const std::wstring& value) {
  std::wstring text = load_string(id);
  for (const wchar_t* placeholder : {L"%d", L"%s"})
    if (const auto at = text.find(placeholder); at != std::wstring::npos) {
      text.replace(at, 2, value);
      break;
    }
  return text;
}

}  // namespace remsetta
