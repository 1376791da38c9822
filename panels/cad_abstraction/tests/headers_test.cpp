// Every public header of the conversion core compiles on its own.
#include "panels/cad_abstraction/cross_sections.h"
#include "panels/cad_abstraction/errors.h"
#include "panels/cad_abstraction/line_samples.h"
#include "panels/cad_abstraction/logic.h"
#include "panels/cad_abstraction/sorted_joints.h"
#include "panels/cad_abstraction/tolerances.h"
#include "panels/cad_abstraction/topology.h"

#include <gtest/gtest.h>

TEST(CadAbstractionHeaders, ErrorTexts) {
  EXPECT_STREQ(cad_abstraction::bad_arg("x").what(), "Bad argument: x");
  EXPECT_STREQ(cad_abstraction::invalid_topology().what(), "invalid topology");
}
