// Module-wide constants that the panel host and the panels of other subsystems share, and two
// small property-tree value helpers of the component explorer.
#pragma once

#include <array>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "platform/znq/znq_shared_array.h"

namespace services {

/// Keys of the component explorer's command records.
inline constexpr const wchar_t* kCommandActionKey = L"action";
inline constexpr const wchar_t* kCommandActionNameKey = L"action_name";
inline constexpr const wchar_t* kCommandDataKey = L"data";
/// The registered message of a deferred panel layout.
inline constexpr const wchar_t* kManualOnSizeMessage = L"OXU MANUAL ONSIZE";
/// The nil GUID as text (default identifier of one-dimensional element features).
inline constexpr const char* kNilGuidText = "00000000-0000-0000-0000-000000000000";
/// Element names of the network export.
inline constexpr std::array<const char*, 3> kNetworkExportElements{"Component", "Feature", "GeometricData"};
/// The order in which image file formats are offered (each only when available).
inline constexpr std::array<int, 9> kImageFormatOrder{1, 0, 5, 2, 3, 4, 7, 9, 6};

/// Base lengths, in pixels, of the layout lengths that are scaled by DPI once per module.
struct LayoutLengths {
  int studySplitter = 320;     ///< the study panel's splitter
  int studyToolbar = 260;      ///< the study toolbars
  int imageSaveToolbar = 260;  ///< the image save toolbar
  int runCountSelector = 46;
  int runCountSelectorGap = 4;
  int computerList = 40;
  int flyoutRow = 22;
};
/// The lengths scaled by DPI, computed on first use and kept for the process.
const LayoutLengths& ScaledLayoutLengths();

/// The value at a '.'-separated path of the tree; false, with out untouched, when there is none.
bool TryGetPtreeString(const boost::property_tree::wptree& tree, const std::wstring& path, std::wstring& out);
/// Each character narrowed to its low byte, then decoded from Base64 (empty for bad input).
znq_shared_array<char> Base64TextToBytes(const std::wstring& text);

}  // namespace services
