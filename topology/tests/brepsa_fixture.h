// What the adapter's tests share: a host application, the modeller over it, captured log lines,
// and helpers that make primitive bodies through the adapter.
#pragma once

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "platform/base/product_log.h"
#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/host_layouts.h"
#include "platform/cadhost/znq_topology.h"
#include "standin/kernel/jq_kernel.h"
#include "topology/brepsa.h"

namespace brepsa_test {

class BrepsaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count is taken before the application exists, so the comparison in TearDown covers the
    // application too.
    baseline_ = cadhost::testing::LiveObjects();
    app_ = cadhost::CreateApplication();
    ASSERT_EQ(Brepsa::CreateModeler(boost::any(app_), modeler_), 0);
    // The observer may be called from threads other than the test's, hence the lock. Each entry is
    // the level, a space and the text, the form in which tests compare lines.
    previous_ = platform::SetProductLogObserver([this](int level, const std::wstring& text) {
      std::lock_guard<std::mutex> l(logMutex_);
      log_.push_back(std::to_wstring(level) + L" " + text);
    });
  }
  // The observer goes first because it captures this fixture. Faults, overrides and hooks outlive
  // a test unless they are cleared here. The modeller and the application must be let go before
  // the count, and a test's own locals are already gone by then.
  void TearDown() override {
    platform::SetProductLogObserver(previous_);
    cadhost::testing::ClearFaults();
    cadhost::testing::SetMaterialValues(nullptr);
    cadhost::testing::SetSurfaceTypeOverride(0);
    ZNQ_JQTopolObjects::testing::SetFaultHook({});
    modeler_.reset();
    app_->Release();
    // Every host object the test made is gone again: no reference leaked.
    EXPECT_EQ(cadhost::testing::LiveObjects(), baseline_);
  }

  // The point is the centre of the bottom face, not of the solid: Box(0, 0, 0, 4, 4, 3) covers -2
  // to 2 in x and y and 0 to 3 in z.
  boost::shared_ptr<IZNQTopolBody> Box(double cx, double cy, double z, double w, double d, double h) {
    const double data[9] = {cx, cy, z, 0, 0, 1, w, d, h};
    boost::shared_ptr<IZNQTopolBody> body;
    EXPECT_EQ(modeler_->CreateBodyFromBox(data, body), 0);
    return body;
  }
  // The point is the centre of the base, and the height runs from there along the axis.
  boost::shared_ptr<IZNQTopolBody> Cylinder(double x, double y, double z, double ax, double ay, double az, double r,
                                            double h) {
    const double data[8] = {x, y, z, ax, ay, az, r, h};
    boost::shared_ptr<IZNQTopolBody> body;
    EXPECT_EQ(modeler_->CreateBodyFromCylinder(data, body), 0);
    return body;
  }
  static double Volume(const boost::shared_ptr<IZNQTopolBody>& body) {
    double density = 1, props[12] = {};
    EXPECT_EQ(body->GetMassProperties(density, props), 0);
    return props[3];
  }
  // Returns a copy, so the caller can read it without holding the lock.
  std::vector<std::wstring> Log() {
    std::lock_guard<std::mutex> l(logMutex_);
    return log_;
  }
  void ClearLog() {
    std::lock_guard<std::mutex> l(logMutex_);
    log_.clear();
  }

  long baseline_ = 0;
  cadhost::IKdMill* app_ = nullptr;
  boost::shared_ptr<IZNQTopolModeler> modeler_;
  platform::ProductLogObserver previous_;
  std::mutex logMutex_;
  std::vector<std::wstring> log_;
};

}  // namespace brepsa_test
