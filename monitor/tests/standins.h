// The stand-ins of the product around Panelor, named in the tests as their own.
#pragma once

#include "monitor/standins/core_standins.h"
#include "monitor/standins/dialog_standins.h"
#include "monitor/standins/selection_standins.h"

namespace panelor_test {
using namespace panelor_standin;
}  // namespace panelor_test
