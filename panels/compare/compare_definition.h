// What the study hands the compare panel (the controller's compare-projects tree and the
// panel's two interfaces it calls), and the scenario entries of a compared feature whose
// visibility the parameter filter sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/comparer.h"
#include "study/controller/compare_definition.h"

// The scenario entries of a compared feature and their visibility are the comparer's.
using znq_compare::CompareScenarioEntry;
using znq_compare::IZNQCompareScenarios;
using znq_compare::IZNQScenarioVisibility;
