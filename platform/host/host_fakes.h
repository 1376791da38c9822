// Fakes of the CAD host's container and site for tests (host::testing): recording fakes that
// make real windows (a host main window with a view area; each site a child window of it)
// and write every operation to a call log, and gmock twins for tests that script answers.
#pragma once

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/host/host_interfaces.h"

namespace host::testing {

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
  boost::signals2::signal<void()> on_close_;
};

/// Answers and records every container and site operation. Windows: a top-level "CAD host"
/// window with a view area; sites are child windows of the view area filling it.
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
  HWND ViewArea() const { return view_; }
  /// Makes the site of that name the active one: every activation subscriber hears (name, window).
  void Activate(const std::wstring& name);
  /// A site refuses to be made while this is set (CreateSite answers 3).
  void RefuseSites(bool refuse) { refuse_ = refuse; }
  /// The non-client sizes op 10 adds to a client size.
  SIZE frame_extra{16, 39};
  void Record(std::string line) { calls_.push_back(std::move(line)); }

 private:
  friend class RecordingSite;
  HWND host_ = nullptr;
  HWND view_ = nullptr;
  bool refuse_ = false;
  std::map<std::wstring, boost::weak_ptr<RecordingSite>> sites_;
  std::vector<boost::shared_ptr<RecordingSite>> kept_;
  boost::signals2::signal<void(const CZNQString&, HWND)> on_activation_;
  std::vector<std::string> calls_;
};

/// Makes a recording container owned by a shared pointer (its query answers need one).
boost::shared_ptr<RecordingContainer> MakeRecordingContainer();

class MockSite : public IZNQModelViewControlSite {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(HWND, GetSiteWindow, (), (override));
  MOCK_METHOD(Subscription, SubscribeClose, (std::function<void()> callback), (override));
};

class MockContainer : public IZNQModelViewControlContainerForActiveX {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(long, CreateSite,
              (boost::shared_ptr<IZNQModelViewControlSite> & site, const CZNQString& name,
               const CZNQString& bitmapName),
              (override));
  MOCK_METHOD(long, FindSite, (boost::shared_ptr<IZNQModelViewControlSite> & site, const CZNQString& name),
              (override));
  MOCK_METHOD(void, SiteCreated, (const CZNQString& name), (override));
  MOCK_METHOD(Subscription, SubscribeActivation,
              (const CZNQString& name, HWND window, (std::function<void(const CZNQString&, HWND)> callback)),
              (override));
  MOCK_METHOD(void, CloseSite, (HWND siteWindow), (override));
  MOCK_METHOD(void, ControlComplete, (HWND siteWindow), (override));
  MOCK_METHOD(void, SetMaximized, (bool maximized), (override));
  MOCK_METHOD(void, GetHostWindowPosition, (int& x, int& y), (override));
  MOCK_METHOD(void, GetViewRect, (RECT & rect), (override));
  MOCK_METHOD(void, WindowSizeForClient, (int width, int height, int& windowWidth, int& windowHeight),
              (override));
  MOCK_METHOD(void, PlaceHostWindow, (int x, int y, int width, int height), (override));
};

}  // namespace host::testing
