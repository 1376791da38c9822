// The stand-in CAD host: a main window with a view area and a task-pane area, a container
// whose sites are child windows of the task pane, and a log of every container and site
// operation. The host program and the tests' fakes share it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "platform/host/host_interfaces.h"

namespace host {

class RecordingContainer;

class RecordingSite : public IZNQModelViewControlSite,
                      public boost::enable_shared_from_this<RecordingSite>,
                      public CZNQAPIBaseClass<RecordingSite> {
 public:
  RecordingSite(RecordingContainer& owner, std::wstring name, HWND window);
  ~RecordingSite() override;
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQModelViewControlSite>(request); }
  HWND GetSiteWindow() override;
  Subscription SubscribeClose(std::function<void()> callback) override;
  const std::wstring& Name() const { return name_; }
  /// Closes the site as the host would: close subscribers run, then the window goes.
  void Close();
  bool Closed() const { return closed_; }

 private:
  friend class RecordingContainer;
  RecordingContainer& owner_;
  std::wstring name_;
  HWND window_;
  bool closed_ = false;
  // The signals are defined where they are used, so that the files that make a recording host
  // do not load the signals library.
  struct CloseSignal;
  std::unique_ptr<CloseSignal> on_close_;
};

/// Answers and records every container and site operation. Windows: a top-level "CAD host"
/// window with a view area and a task-pane area on its right; sites are child windows of the
/// task pane filling it.
class RecordingContainer : public IZNQModelViewControlContainerForActiveX,
                           public boost::enable_shared_from_this<RecordingContainer>,
                           public CZNQAPIBaseClass<RecordingContainer> {
 public:
  RecordingContainer();
  ~RecordingContainer() override;
  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQModelViewControlContainerForActiveX>(request);
  }
  long CreateSite(boost::shared_ptr<IZNQModelViewControlSite>& site, const CZNQString& name,
                  const CZNQString& bitmapName) override;
  long FindSite(boost::shared_ptr<IZNQModelViewControlSite>& site, const CZNQString& name) override;
  void SiteCreated(const CZNQString& name) override;
  Subscription SubscribeActivation(const CZNQString& name, HWND window,
                                   std::function<void(const CZNQString&, HWND)> callback) override;
  void CloseSite(HWND siteWindow) override;
  void ControlComplete(HWND siteWindow) override;
  void SetMaximized(bool maximized) override;
  void GetHostWindowPosition(int& x, int& y) override;
  void GetViewRect(RECT& rect) override;
  void WindowSizeForClient(int width, int height, int& windowWidth, int& windowHeight) override;
  void PlaceHostWindow(int x, int y, int width, int height) override;

  /// Every operation so far, one line each ("op 0 CreateSite name=... bitmap=...").
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  HWND HostWindow() const { return host_; }
  /// The container whose main window is `host`; null for any other window.
  static RecordingContainer* OfHostWindow(HWND host);
  HWND ViewArea() const { return view_; }
  HWND TaskPane() const { return pane_; }
  /// Width of the task-pane area.
  static constexpr int kTaskPaneWidth = 320;
  /// The main window's size when the host opens, and the least a panel sizes it to.
  static constexpr int kHostWidth = 1024, kHostHeight = 768;
  /// The user drags the task pane's edge: the pane takes `width` (at most the host's client
  /// width) at the right of the host window, and its sites and their controls fill it.
  void SetTaskPaneWidth(int width);
  /// The splitter between the view and the task pane: a band of the host window a person drags
  /// (the pane follows the mouse, its panel laid out again at each step).
  static constexpr int kSplitterWidth = 4;
  /// The narrowest pane the splitter leaves.
  static constexpr int kLeastPaneWidth = 100;
  /// Makes the site of that name the active one: every activation subscriber hears (name, window).
  void Activate(const std::wstring& name);
  /// A site refuses to be made while this is set (CreateSite answers 3).
  void RefuseSites(bool refuse) { refuse_ = refuse; }
  /// The non-client sizes op 10 adds to a client size.
  SIZE frame_extra{16, 39};
  void Record(std::string line) { calls_.push_back(std::move(line)); }
  /// Keeps the container alive until its host window is destroyed (for hosts that hand out
  /// only the window, as a scenario does).
  void LiveWithHostWindow() { self_ = shared_from_this(); }

 private:
  friend class RecordingSite;
  friend LRESULT CALLBACK HostWindowProc(HWND, UINT, WPARAM, LPARAM);
  boost::shared_ptr<RecordingContainer> self_;
  HWND host_ = nullptr;
  HWND view_ = nullptr;
  HWND pane_ = nullptr;
  bool refuse_ = false;
  bool dragging_ = false;  // the splitter is held
  int grab_ = 0;           // where in the splitter the mouse took it
  std::map<std::wstring, boost::weak_ptr<RecordingSite>> sites_;
  std::vector<boost::shared_ptr<RecordingSite>> kept_;
  struct ActivationSignal;
  std::unique_ptr<ActivationSignal> on_activation_;
  std::vector<std::string> calls_;
};

/// Makes a recording container owned by a shared pointer (its query answers need one).
boost::shared_ptr<RecordingContainer> MakeRecordingContainer();

}  // namespace host
