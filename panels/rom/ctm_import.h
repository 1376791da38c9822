// The import of a compact thermal model (the thermal-transient tester's XML: nodes,
// resistances between pairs of nodes, capacitances of nodes) into a thermal network.
#pragma once

#include <string>
#include <vector>

#include "panels/rom/ui_editors.h"

namespace rom_panels {

/// At most this many nodes are imported: the grid shows the links as an N x N matrix, which
/// stops being usable (and grows quadratically) beyond a few thousand nodes.
inline constexpr std::size_t kMaxCtmNodes = 2000;

struct CtmImportResult {
  bool ok = false;
  /// Why nothing was imported (the text the user sees after the import heading).
  std::wstring message;
  int nodes = 0, resistances = 0, capacitances = 0;
  /// Why each entry whose value the network refused was left out (a resistance that is not
  /// taken leaves no link behind), in the file's order.
  std::vector<std::wstring> skipped;
};

/// Reads the model's XML and adds its nodes, links and capacitances to the network. Nodes are
/// known by name across every "nodes" element. Nothing is changed when the text is not well
/// formed, has no "Q5LarCTM/model", names a node twice, names a node the network refuses, or
/// has more than kMaxCtmNodes nodes; each is reported in the message. Entries naming unknown
/// nodes or with a missing or unreadable value (or -1) are skipped; entries whose value the
/// network refuses (negative, not finite) are skipped and listed in `skipped`.
CtmImportResult ImportCompactThermalModel(const UIObjEditor<IZNQNetworkAssembly>& root, const std::string& xml);

}  // namespace rom_panels
