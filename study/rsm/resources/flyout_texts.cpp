// The wording of the panels' and controls' user-interface texts, by resource id.
#include "study/rsm/resources/ui_texts.h"

#include <map>
#include <string>

// Looks up a panel or control text by number in a table that is built on the first call and then
// stays unchanged. The exported lookup asks here only after RsmOwnText has answered null, so an id
// present in both tables gets its wording from there.
const wchar_t* FlyoutOwnText(int id) {
  // The entries need not stand in numeric order, since the map sorts its keys. Of two entries with
  // the same id the map would keep the first and drop the other silently.
  static const std::map<int, std::wstring> texts = {
      {252, L"Add"},
      {5062, L"Copy"},
      {5064, L"Copy All"},
      {6318, L"Remove"},
      {6319, L"Remove"},
      {6333, L"Add a computer"},
      {6382, L"Computer"},
      {6384, L"Memory"},
      {6385, L"GB"},
      {6386, L"All goals"},
      {7066, L"Computer name"},
      {7068, L"Port"},
      {7069, L"cores"},
      {7070, L"Cores per run"},
      {7071, L"The number of cores must be a whole number."},
      {7073, L"The number of cores must lie between %s and %s."},
      {7074, L"The port must be a number from 1 to 65535."},
      {7075, L"The computer cannot be reached. Check that the %s dispatcher runs on it."},
      {7076, L"The computer refuses this %s client."},
      {7145, L"Create the response surfaces"},
      {7147, L"Export the component"},
      {7077, L"Add this computer"},
      {12045, L"Search the network for computers"},
      {32316, L"This computer is in the list already."},
      {14080, L"The value is not a number."},
      {32448, L"Generate the design"},
      {5095, L"Bound"},
      {41711, L"Use the goal as it is"},
      {41712, L"Minimize the goal"},
      {41713, L"Maximize the goal"},
      {41715, L"Reach the targets"},
      {41721, L"Minimize"},
      {41722, L"Maximize"},
      {45167, L"Summary"},
      {46003, L"Objective"},
      {46011, L"Above"},
      {46012, L"Below"},
      {46013, L"Constraint"},
      {46016, L"Weight"},
      {46017, L"Target"},
      {46018, L"Constraint"},
      {46014, L"Add a constraint"},
      {46015, L"Remove the selected constraint"},
  };
  auto it = texts.find(id);
  // The pointer leads into the table's own string, so the caller must not free it. Placeholders
  // come back unfilled: 7073 still holds two %s.
  return it == texts.end() ? nullptr : it->second.c_str();
}
