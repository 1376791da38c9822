// Fakes of the CAD host's container and site for tests (host::testing): the recording host
// under its test names, and gmock twins for tests that script answers. The panel services'
// fakes are in service_fakes.h.
#pragma once

#include <boost/signals2/connection.hpp>
#include <gmock/gmock.h>

#include "platform/host/host_interfaces.h"
#include "platform/host/recording_host.h"

namespace host::testing {

using host::MakeRecordingContainer;
using host::RecordingContainer;
using host::RecordingSite;

// A call with no scripted action returns gmock's default for its return type, so a test must
// script each answer its code relies on.
class MockSite : public IZNQModelViewControlSite {
 public:
  // No real query runs here: unscripted, it returns 0 and leaves request as the caller filled it.
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(HWND, GetSiteWindow, (), (override));
  // The callback is not kept; a test that plays a closing site must capture it in an action and
  // run it. Unscripted, the returned connection is empty.
  MOCK_METHOD(Subscription, SubscribeClose, (std::function<void()> callback), (override));
};

class MockContainer : public IZNQModelViewControlContainerForActiveX {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  // Unscripted, this returns 0, which callers read as made, while site stays untouched; an action
  // has to set site too.
  MOCK_METHOD(long, CreateSite,
              (boost::shared_ptr<IZNQModelViewControlSite> & site, const CZNQString& name,
               const CZNQString& bitmapName),
              (override));
  MOCK_METHOD(long, FindSite, (boost::shared_ptr<IZNQModelViewControlSite> & site, const CZNQString& name),
              (override));
  MOCK_METHOD(void, SiteCreated, (const CZNQString& name), (override));
  // The callback type is parenthesised because the comma in its template arguments would otherwise
  // split the macro's parameter list.
  MOCK_METHOD(Subscription, SubscribeActivation,
              (const CZNQString& name, HWND window, (std::function<void(const CZNQString&, HWND)> callback)),
              (override));
  MOCK_METHOD(void, CloseSite, (HWND siteWindow), (override));
  MOCK_METHOD(void, ControlComplete, (HWND siteWindow), (override));
  MOCK_METHOD(void, SetMaximized, (bool maximized), (override));
  // Unscripted, x and y keep the caller's values; SetArgReferee can fill them.
  MOCK_METHOD(void, GetHostWindowPosition, (int& x, int& y), (override));
  MOCK_METHOD(void, GetViewRect, (RECT & rect), (override));
  MOCK_METHOD(void, WindowSizeForClient, (int width, int height, int& windowWidth, int& windowHeight),
              (override));
  MOCK_METHOD(void, PlaceHostWindow, (int x, int y, int width, int height), (override));
};

}  // namespace host::testing
