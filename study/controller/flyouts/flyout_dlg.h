// The common frame of every flyout of the study panel: it finds its pane, adds OK and Cancel,
// shows the pane, tells the host document that a flyout is open, keeps the handlers of its
// controls connected while it is open, and undoes all of that when it is destroyed. Beside
// it, the controller's single slot for the open flyout with the reopen-options rule.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/znq/znq_string.h"
#include "study/controller/flyouts/flyout_pane.h"
#include "study/controller/study_types.h"

class IZNQParametricStudyUI;

/// What the flyout frame needs of the study controller. The controller implements it; the
/// frame holds it without owning it, and it outlives every flyout.
class IFlyoutHost {
 public:
  virtual ~IFlyoutHost() = default;
  /// The attached panel; null when none is attached.
  virtual IZNQParametricStudyUI* GetUI() = 0;
  /// Takes the open flyout out of the controller and destroys it (then the reopen rule runs).
  virtual void CloseFlyout() = 0;
  /// Passes the notice that a flyout opened, or closed, to the host document (when attached).
  virtual void OnFlyoutOpened() = 0;
  virtual void OnFlyoutClosed() = 0;
  virtual ZNQMessageBoxResults_e ShowMessageBox(const wchar_t* text, ZNQMessageBoxOptions_e options) = 0;
};

/// Ids and bitmaps of the frame's two buttons.
namespace flyout_button {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr wchar_t kOkBitmap[] = L"IDB_DB_OK";
inline constexpr wchar_t kCancelBitmap[] = L"IDB_A_CANCEL";
/// The pane's row of the OK and Cancel pair.
inline constexpr int kOkCancelRow = 1;
}  // namespace flyout_button

/// Base of every flyout logic class. Constructing it opens the pane; destroying it closes it.
class CFlyoutDlg {
 public:
  /// Opens the frame in pane (0 input, 1 output, 2 scenarios, 3 criteria) with the title. A
  /// silent flyout sends the host no opened and closed notices. Without a view, or for another
  /// pane value, nothing is added or shown and the object is still complete.
  CFlyoutDlg(IFlyoutHost* host, const wchar_t* title, int pane, bool silent);
  /// Hides the pane, breaks every kept connection in the order they were added, then sends
  /// the closed notice (non-silent flyouts only).
  virtual ~CFlyoutDlg();
  CFlyoutDlg(const CFlyoutDlg&) = delete;
  CFlyoutDlg& operator=(const CFlyoutDlg&) = delete;

  /// Checks the controls and commits their values: true closes the flyout; false keeps it
  /// open, with message the text to show (it may stay empty).
  virtual bool Apply(CZNQString& message) = 0;

  /// The pane, looked up afresh on every call; null without a view or for an unknown pane.
  IZNQParametricStudyFlyout* GetFlyout() const;
  /// Keeps a copy of the handle while the flyout is open; 0.
  long AddConnection(const FlyoutConnection& connection);
  /// OK: Apply; on success the flyout is marked applied and closed (this object is gone when
  /// this returns); on failure a non-empty message is shown once and the flyout stays open.
  void OnOK();
  /// Cancel: closes the flyout without applying (this object is gone when this returns).
  void OnCancel();

  /// 1 until OK succeeded; derived destructors read it to tell whether the edit was applied.
  int NotApplied() const { return m_notApplied; }
  int Pane() const { return m_pane; }
  IFlyoutHost* Host() const { return m_host; }

 private:
  IFlyoutHost* m_host;
  int m_pane;
  int m_notApplied = 1;
  IFlyoutHost* m_noticeHolder = nullptr;
  std::vector<FlyoutConnection> m_connections;
};

/// Which options flyout a study mode reopens in the scenario pane.
enum class OptionsFlyoutKind { None, StudyOptions, ExperimentsOptions, CharacterizationOptions };

/// Modes 1, 2 and 6: the study options; 3 and 5: the experiments options; 4: the
/// characterization options; the what-if mode (and anything else): none.
OptionsFlyoutKind OptionsFlyoutOfMode(VaristadMode mode);

/// The controller's one open flyout. Opening another destroys the open one first (its pane is
/// hidden and its closed notice sent before the new one is built). Closing by OK or Cancel
/// reopens the study mode's options flyout when the reopen flag was set, and clears the flag.
class COpenFlyout {
 public:
  using Factory = std::function<std::unique_ptr<CFlyoutDlg>()>;
  /// Opens the options flyout of a kind (given by the controller); called by Close.
  using ReopenOptions = std::function<void(OptionsFlyoutKind kind)>;

  COpenFlyout() = default;
  ~COpenFlyout() { Discard(); }
  COpenFlyout(const COpenFlyout&) = delete;
  COpenFlyout& operator=(const COpenFlyout&) = delete;

  /// Destroys the open flyout, then makes and keeps the new one (an empty result keeps none).
  CFlyoutDlg* Open(const Factory& make);
  /// The controller's CloseFlyout: destroys the open flyout, then, when the reopen flag is
  /// set, clears it and asks for the options flyout of mode.
  void Close(VaristadMode mode);
  /// Destroys the open flyout without the reopen step (tab change, mode change, destruction).
  void Discard();

  CFlyoutDlg* Get() const { return m_open.get(); }
  void SetReopenOptions(bool reopen) { m_reopen = reopen; }
  bool ReopenOptionsSet() const { return m_reopen; }
  void SetReopenHandler(ReopenOptions handler) { m_reopenHandler = std::move(handler); }

 private:
  std::unique_ptr<CFlyoutDlg> m_open;
  bool m_reopen = false;
  ReopenOptions m_reopenHandler;
};
