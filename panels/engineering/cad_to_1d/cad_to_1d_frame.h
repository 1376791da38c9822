// The CAD-to-1D panel as a frame of the panel host: the factory builds it when the host object
// answers the CAD-to-1D probe and the host application hands out its two objects; the second
// of them makes the panel (it knows the model, the mode and the host's view). This header stays
// free of the conversion logic's types, so the panel host's sources need not see them.
#pragma once

#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_frame.h"
#include "platform/winapi/winapi.h"

namespace engineering::cad_to_1d {

class CadTo1DPanel;
struct PanelDeleter {
  void operator()(CadTo1DPanel* panel) const;
};
using PanelPtr = std::unique_ptr<CadTo1DPanel, PanelDeleter>;

/// Told when the CAD-to-1D panel closes, before any of its parts is released, so that the CAD
/// application can forget the panel it handed out.
class ICadTo1DCloseNotifier {
 public:
  virtual ~ICadTo1DCloseNotifier() = default;
  virtual void OnPanelClosing() = 0;
};

/// What the CAD application offers the panel: the panel made in a parent window with the
/// model, mode, resource folder and view of the open document.
class IZNQCadTo1DProvider : public virtual IZNQUnknown {
 public:
  /// Null with `error` set when the panel cannot be made.
  virtual PanelPtr MakePanel(HWND parent, std::string& error) = 0;
  /// The notifier the frame tells when it goes (not owned; it outlives the frame); may be null.
  virtual ICadTo1DCloseNotifier* GetCloseNotifier() { return nullptr; }
};

/// The panel's help command and its resizing, for holders that see the panel only by pointer.
bool ShowPanelHelp(CadTo1DPanel& panel);
void ResizePanel(CadTo1DPanel& panel);

class CCadTo1DFrame : public CMVFrame {
 public:
  /// `closeNotifier` (not owned, may be null) is told first when the frame goes.
  explicit CCadTo1DFrame(boost::shared_ptr<IZNQCadTo1DProvider> provider,
                         ICadTo1DCloseNotifier* closeNotifier = nullptr);
  ~CCadTo1DFrame() override;
  void UpdateContent() override {}
  bool CanCopy() override { return false; }
  /// The mode's help topic; false (the toolbar's default help) for a mode without one.
  bool ShowHelp() override;
  void OnLayout(bool) override;
  /// Null until the frame's windows were made.
  CadTo1DPanel* Panel() const { return panel_.get(); }
  /// Why the panel could not be made; empty when it was.
  const std::string& Error() const { return error_; }

 protected:
  BOOL OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  boost::shared_ptr<IZNQCadTo1DProvider> provider_;
  ICadTo1DCloseNotifier* closeNotifier_ = nullptr;
  PanelPtr panel_;
  std::string error_;
};

/// The factory entry of the CAD-to-1D panel (and its removal, which restores the stand-in).
void RegisterCadTo1DTabrixEntry();
void UnregisterCadTo1DTabrixEntry();

}  // namespace engineering::cad_to_1d
