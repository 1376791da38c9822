// The tooltip of one part window of a control: made on demand, one tool over the whole part
// with a copy of its text, fed with the mouse moves over the part that the module's
// get-message hook sees. Shared by every control that shows a tip over a part. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "controls/hooked_window.h"
#include "platform/winapi/types.h"

namespace widgora {

class PartTooltip {
 public:
  PartTooltip() = default;
  ~PartTooltip();
  PartTooltip(const PartTooltip&) = delete;
  PartTooltip& operator=(const PartTooltip&) = delete;

  /// Makes the tooltip window (once) for the part; its tool will be the part, registered under
  /// tool_window. Whether the window exists.
  bool Create(HWND tool_window, HWND part, DWORD style);
  /// Adds the tool over the part with the text (once); whether it exists.
  bool AddTool();
  /// Keeps a copy of the text and updates the tool's when it exists.
  void SetText(const std::wstring& text);
  void Activate(bool on);
  void SetMaxWidth(int width);
  /// The delays of the module's combo tips: auto-pop 32767 ms, initial 200 ms, reshow 10 ms.
  void SetComboDelays();
  /// The combo boxes' rule: the first move over the part with a text set makes the tooltip
  /// (always-tip, the delays above, active, one tool); every move is then relayed.
  void RelayComboMove(HWND tool_window, HWND part, WPARAM keys, POINT in_part);
  /// Relays a mouse move (point in the part's client terms) to the tooltip.
  void RelayMove(WPARAM keys, POINT in_part);
  /// Destroys the window (the text stays).
  void Destroy();

  bool exists() const { return tip_ != nullptr; }
  bool has_tool() const { return tool_; }
  HWND window() const { return tip_; }
  HWND part() const { return part_; }
  const std::wstring& text() const { return text_; }

 private:
  HWND tip_ = nullptr;
  HWND tool_window_ = nullptr;
  HWND part_ = nullptr;
  bool tool_ = false;
  std::wstring text_;
};

/// The mouse moves over one part window as the thread's get-message hook sees them, before the
/// part does: handed to a callback with the move's keys and point (in the part's terms).
class PartMouseMoves final : public CHookedWindowBase<WH_GETMESSAGE> {
 public:
  using Handler = std::function<void(WPARAM keys, POINT in_part)>;
  /// Watches the part (null: nothing) and joins the hook's set.
  void Watch(HWND part, Handler handler);

 protected:
  void OnHookedMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  Handler handler_;
};

}  // namespace widgora
