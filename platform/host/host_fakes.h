// Fakes of the CAD host's container and site and of the panel services for tests
// (host::testing): the recording host and the scripted services under their test names, and
// gmock twins for tests that script answers call by call.
#pragma once

#include <gmock/gmock.h>

#include "platform/host/host_interfaces.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"

namespace host::testing {

using host::MakeRecordingContainer;
using host::RecordingContainer;
using host::RecordingSite;
using host::MakeScriptedServices;
using host::ScriptedServices;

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

class MockFeatureList : public IZNQFeatureList {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(boost::shared_ptr<IZNQUnknown>, FindFeature, (const CZNQString& name), (override));
};

class MockGUIProject : public IZNQGUIProject {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(boost::shared_ptr<IZNQFeatureList>, GetFeatureList, (), (override));
};

class MockViewService : public IZNQViewService {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(void, GetExtraTimeFrames, (bool& out), (override));
  MOCK_METHOD(void, GetGUIProject, (boost::shared_ptr<IZNQGUIProject> & out), (override));
  MOCK_METHOD(void, FindPostFeature, (boost::shared_ptr<IZNQUnknown> & out, const CZNQString& name), (override));
};

class MockDataSource : public IZNQDataSource {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(bool, Refresh, (), (override));
  MOCK_METHOD(boost::signals2::connection, SubscribeDataChanged, (std::function<void(const CZNQString&)> callback),
              (override));
};

class MockHostApplication : public IZNQHostApplication {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(void, GetFirstObject, (boost::shared_ptr<IZNQUnknown> & out), (override));
  MOCK_METHOD(void, GetSecondObject, (boost::shared_ptr<IZNQUnknown> & out), (override));
  MOCK_METHOD(void, GetStudyState, ((std::array<std::uint8_t, 32> & state)), (override));
  MOCK_METHOD(void*, GetRawObject, (), (override));
};

}  // namespace host::testing
