// The viewer's model, function, parameter and plot-controller classes keep their virtual
// operations in their fixed order, the QObject ones right after QObject's own.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>
#include <vector>

#include "platform/testgroup/virtual_slot.h"
#include "viewer/core/compact_model.h"
#include "viewer/core/functions.h"
#include "viewer/core/parameters.h"
#include "viewer/ui/controller.h"
#include "viewer/ui/plot_controller.h"

namespace {

using namespace plenaro;
using tarnwell_test::ConsecutiveSlots;
using tarnwell_test::VirtualSlot;

// The first slot a class adds after QObject's: one past QObject's last operation.
struct QObjectProbe : QObject {
  static int afterQObject() { return VirtualSlot(&QObjectProbe::disconnectNotify) + 1; }
};

// Reads the controller's protected model factory.
struct ControllerProbe : Controller {
  static int createModelSlot() { return VirtualSlot(&ControllerProbe::createModel); }
};

TEST(ViewerSlots, TheFunctionsOperationsStandInTheirOrder) {
  const std::vector<int> order = {VirtualSlot(&Function::value), VirtualSlot(&Function::shiftedValue),
                                  VirtualSlot(&Function::zeroVector), VirtualSlot(&Function::copyParameters)};
  EXPECT_EQ(order, ConsecutiveSlots(0, 4));
  // The polynomial's own table starts with its term value, before any destructor: the first
  // entry, which the slot helper counts from after a destructor's two entries.
  EXPECT_EQ(VirtualSlot(&LinearFunction::termValue), -2);
  EXPECT_EQ(VirtualSlot(&MyFunction::evaluate), 0);
}

TEST(ViewerSlots, AParameterAndTheNameMapEachHaveOneOperation) {
  EXPECT_EQ(VirtualSlot(&Parameter::value), 0);
  EXPECT_EQ(VirtualSlot(&ResponseParameter::value), 0);
  EXPECT_EQ(VirtualSlot(&IDMapping<std::string>::getId), 0);
  EXPECT_EQ(VirtualSlot(&IDMapping<QString>::getId), 0);
}

TEST(ViewerSlots, TheModelAndTheControllerAddOneOperationAfterQObjects) {
  EXPECT_EQ(VirtualSlot(&CompactModel::load), QObjectProbe::afterQObject());
  EXPECT_EQ(ControllerProbe::createModelSlot(), QObjectProbe::afterQObject());
}

TEST(ViewerSlots, ThePlotControllersOperationsStandInTheirOrder) {
  using P = ZORPlotController;
  const std::vector<int> order = {VirtualSlot(&P::addGeometricNode),   VirtualSlot(&P::setResponse),
                                  VirtualSlot(&P::addDesignParameter), VirtualSlot(&P::updatePlot),
                                  VirtualSlot(&P::setTitle),           VirtualSlot(&P::refreshAndShow),
                                  VirtualSlot(&P::hideWindow),         VirtualSlot(&P::windowHidden),
                                  VirtualSlot(&P::samplePlot),         VirtualSlot(&P::updateGeometricPlot)};
  EXPECT_EQ(order, ConsecutiveSlots(QObjectProbe::afterQObject(), 10));
  using G = ZOROpenGLPlotController;
  EXPECT_EQ(VirtualSlot(&G::samplePlot), QObjectProbe::afterQObject() + 8);
}

}  // namespace
