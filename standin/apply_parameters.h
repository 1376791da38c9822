// Applying a parameter file (the tree a study writes for a scenario) to a project's
// definition: feature and user parameters, dimensions, design-table entries and the
// computation domain, all or nothing.
#pragma once

#include <string>

#include "standin/solver/standin_model.h"

class CZNQProjectSettings;

namespace standin {

/// Applies `tree` to `doc`. On any unknown entry or bad value returns false with `error`
/// ("unknown parameter '…'", "bad value '…' for '…'") and leaves `doc` unchanged.
bool ApplyParameterTree(const CZNQProjectSettings& tree, Json& doc, std::string& error);

}  // namespace standin
