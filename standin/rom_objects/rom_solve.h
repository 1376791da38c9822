// The solve of what WriteNetworkModel wrote, kept apart so that the solver process links the
// wrapper library alone.
#pragma once

#include <string>

namespace standin_rom {

/// Solves folder/"model" with folder/"input.json" stationary into folder/"out"; false with the
/// reason in error.
bool SolveNetworkModel(const std::wstring& folder, std::string& error);

}  // namespace standin_rom
