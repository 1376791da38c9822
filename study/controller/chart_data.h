// The chart data the controller fills for the panel's chart control: declared with the control.
#pragma once

#include "platform/host/chart_data.h"
