// The animation control: the child window in the host's panel site that holds one animation
// frame, fits the host window to it, and keeps itself alive in the module's set of live controls
// until its site closes; the export that opens it; the property page's class and registration.
#pragma once

#include <set>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "animation/anim_frame.h"
#include "platform/com/com.h"
#include "platform/host/host_interfaces.h"
#include "platform/mfc/afx.h"

namespace motiqa {

/// The container's window-fitting operations beyond the site container (ops 12 to 14); a
/// container that does not answer this interface has none, and the control and the frame skip
/// them.
class IZNQHostWindowFit : public virtual IZNQUnknown {
 public:
  /// Op 12: the last step of a fit without an animation plot.
  virtual void CompleteFit() = 0;
  /// Op 13: the floating host window's rectangle; 0 when given.
  virtual long GetHostWindowRect(int& left, int& top, int& right, int& bottom) = 0;
  /// Op 14: true when the host holds the panel's window as it is (a docked panel): a recording
  /// then keeps the frame's form and does not refit the panel.
  virtual bool IsPanelDocked() = 0;
};

class CMotiqaCtrl : public mfc::CWnd, public CAnimationFrameOwner, public boost::enable_shared_from_this<CMotiqaCtrl> {
 public:
  CMotiqaCtrl() = default;
  ~CMotiqaCtrl() override;
  /// Makes, initialises and registers a control; empty when initialisation fails.
  static boost::shared_ptr<CMotiqaCtrl> Create(
      const boost::shared_ptr<host::IZNQModelViewControlSite>& site, const boost::shared_ptr<IZNQUnknown>& document,
      bool playOnOpen, bool frameOption,
      const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container, int* code = nullptr);
  /// 0 on success; 1 missing site, document or container (or a frame already); 11 a document
  /// that is neither a plot nor a results document; 3 a plot without a results document.
  long Initialize(const boost::shared_ptr<host::IZNQModelViewControlSite>& site,
                 const boost::shared_ptr<IZNQUnknown>& document, bool playOnOpen, bool frameOption,
                 const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container);
  void OnSiteClosed();
  void CloseView() override;
  void FitWindowToFrame(bool narrow) override;
  void RealignWindow(bool unused) override;
  CAnimationFrame* Frame() const { return frame; }

  /// The live controls (what keeps each alive).
  static std::size_t LiveCount();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;

 private:
  CAnimationFrame* frame = nullptr;
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  std::vector<boost::signals2::connection> connections;
  boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX> container_;
};

/// Moves a rectangle into the work area of the monitor nearest its centre.
void FitRectToWorkArea(RECT& rect);

/// The property page class of the control and its registration (CLSID, ProgID, type name).
extern const CLSID kMotiqaPropPageClsid;
bool UpdatePropPageRegistry(bool doRegister, const std::wstring& modulePath);
HRESULT GetPropPageClassObject(REFCLSID clsid, REFIID riid, void** ppv);

/// The module's export: opens the animation editor (or the recorder) in a new panel site.
void ShowAnimationDialog(const wchar_t* name, const boost::shared_ptr<IZNQUnknown>& document, bool animationMode,
                         bool autoPlay, bool openFull,
                         const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container);

}  // namespace motiqa
