// Converting many numbers at once, in parallel, all or none.
#pragma once

#include <functional>
#include <vector>

namespace user_params_logic {

/// Converts every value with convert (called from several threads at once); when any value
/// fails, values are left exactly as they were and the answer is false.
bool ConvertAllInParallel(std::vector<double>& values, const std::function<bool(double&)>& convert);

}  // namespace user_params_logic
