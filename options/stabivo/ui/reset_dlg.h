// The reset dialog: keep the options, or reset the numerical options to the defaults of a result
// resolution level chosen with a slider from 1 to 8.
#pragma once

#include "panels/host/hooks.h"
#include "platform/mfc/afx.h"

namespace stabivo {

/// The placement record handed to every dialog: byte 0 asks the dialog to join the keyboard hook.
struct CADWindowIntegrationSpecifics {
  std::int32_t value = 0;
  std::uint16_t flags = 0;
  bool JoinsHook() const { return (value & 0xFF) != 0; }
  /// How a dialog over this placement takes part in the module's keyboard hook.
  tabrix::KeystrokeWindowBase::Options Keystrokes() const {
    tabrix::KeystrokeWindowBase::Options o;
    o.install = JoinsHook();
    return o;
  }
};

class CDlgReset : public mfc::CDialog, public tabrix::KeystrokeWindowBase {
 public:
  static constexpr UINT kTemplate = 136;
  CDlgReset(const CADWindowIntegrationSpecifics& specifics, mfc::CWnd* parent);
  void DoDataExchange(mfc::CDataExchange* dx) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  /// Enables the slider and its captions while the second radio button is chosen.
  void UpdateEnabling();
  void OnHelp();
  LRESULT OnHelpMessage(WPARAM, LPARAM);

  mfc::CSliderCtrl slider;
  /// Result: the second radio button was chosen when OK was pressed.
  bool resetToLevel = false;
  /// In: the slider position shown at start (clamped to 1..8); out: the position at OK.
  int level = 0;
  DECLARE_MESSAGE_MAP()
};

}  // namespace stabivo
