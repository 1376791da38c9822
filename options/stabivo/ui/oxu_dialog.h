// The module's dialog base: a dialog that, as it initialises, takes the product's picture for
// the CAD host it runs in as its small and large icon.
#pragma once

#include <memory>

#include "platform/mfc/afx.h"

namespace stabivo {

/// The square picture size for a small-icon width: the first of 16, 18, 20, 24, 32, 40, 48, 64,
/// 96, 128 that is not smaller; 128 for anything wider.
int DialogIconSize(int smallIconWidth);

class COXUDialog : public mfc::CDialog {
 public:
  COXUDialog(UINT templateId, mfc::CWnd* parent) : mfc::CDialog(templateId, parent) {}
  /// The icon step, then the dialog's own initialisation.
  BOOL OnInitDialog() override;
  /// The product's icon from the core's application and its CAD host; no icon (and nothing
  /// else changed) without either, without the picture or when it cannot become an icon.
  void SetDialogIcon();
  HICON icon() const { return m_icon ? m_icon.get() : nullptr; }

 protected:
  // Shared by every holder; destroyed with the last.
  std::shared_ptr<HICON__> m_icon;
};

}  // namespace stabivo
