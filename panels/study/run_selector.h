// The scenario page's run-count selector: a label and a drop-down list with 1 to n runs at once
// and, when the study may run on other computers, an item for all of them. The controller fills
// and reads it; a pick of the user's tells the controller's connected slot.
#pragma once

#include <functional>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "platform/winapi/winapi.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

class MaxRunSelector : public IZNQParametricStudyMaxRunSelector {
 public:
  /// The control identifiers of the label and the list.
  static constexpr int kLabelId = 7099, kComboId = 7100;
  /// The value of the all item.
  static constexpr int kAllRuns = 1000;

  MaxRunSelector() = default;
  /// Destroys the window when it is still there.
  ~MaxRunSelector() override;
  MaxRunSelector(const MaxRunSelector&) = delete;
  MaxRunSelector& operator=(const MaxRunSelector&) = delete;

  /// Makes the selector's window in parent (hidden until shown), sized to its label and list;
  /// false when a window cannot be made.
  bool Create(HWND parent);
  HWND Window() const { return m_window; }
  HWND Combo() const { return m_combo; }
  /// Puts the selector at the right end of a row: its right edge at right, centred on the row.
  void PlaceAtRowEnd(int right, int rowTop, int rowHeight);
  /// The selector's width (0 without window).
  int Width() const;
  void Show(bool show);
  bool Shown() const { return m_shown; }

  // IZNQParametricStudyMaxRunSelector: 0 done, 3 no window (or no selection), 11 bad argument.
  long SetRunCount(int count) override;
  long GetMaxRuns(int& count) override;
  long SetMaxRuns(int count) override;
  boost::signals2::connection ConnectChanged(const std::function<void()>& slot) override;
  long SetAllowAll(bool allow) override;

  /// Picks the entry of count in the list as the user does (the list notifies its parent), so
  /// that the controller hears of it; false when the list does not offer it.
  bool Choose(int count);
  /// The values of the list's entries, in order (1000 for the all item).
  std::vector<int> Entries() const;

 private:
  static LRESULT CALLBACK SelectorProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  int ItemCount() const;
  void AddAllItem();

  HWND m_window = nullptr, m_label = nullptr, m_combo = nullptr;
  HFONT m_font = nullptr;
  int m_runCount = 0;
  bool m_allowAll = false;
  bool m_shown = true;
  boost::signals2::signal<void()> m_changed;
};

}  // namespace ParametricStudy
