// Fakes of the product core's panel services for tests (host::testing): the scripted set under
// its test names, and gmock twins for tests that script answers call by call. Kept apart from
// the container's fakes (host_fakes.h), so that a module with its own declarations of the
// services can still use those.
#pragma once

#include <boost/signals2/connection.hpp>
#include <gmock/gmock.h>

#include "platform/host/scripted_services.h"

namespace host::testing {

using host::MakeScriptedServices;
using host::ScriptedServices;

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
  MOCK_METHOD(void, GetResults, (boost::shared_ptr<IZNQViewResults> & out), (override));
};

class MockViewResults : public IZNQViewResults {
 public:
  MOCK_METHOD(long, QueryInterface, (boost::any & request), (override));
  MOCK_METHOD(void, ShowPointItem, (const boost::shared_ptr<IZNQUnknown>& item), (override));
  MOCK_METHOD(void, ShowPlaceItem, (const boost::shared_ptr<IZNQUnknown>& item), (override));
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
