// Byte layouts of the channel (little-endian): pipe_string is a uint32 count of UTF-16 units
// including the terminating NUL, then the units; a list is a uint32 count then the strings.
// And the two events: 1 (folder, int32) and 2 (GUID, int32).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/guid.h"

namespace calvora {

class transport_group;

void put_int32(std::string& out, std::int32_t v);
void put_pipe_string(std::string& out, const std::wstring& text);
void put_pipe_string_list(std::string& out, const std::vector<std::wstring>& items);
void put_guid(std::string& out, const GUID& g);

/// Reads a pipe_string at `pos` of `in`; absent (nullopt) when incomplete. On success `pos`
/// moves past it. The text ends at the first NUL.
std::optional<std::wstring> get_pipe_string(const std::string& in, std::size_t& pos);
/// A pipe_string_list; nullopt when any part is incomplete or the count cannot fit.
std::optional<std::vector<std::wstring>> get_pipe_string_list(const std::string& in, std::size_t& pos);

void set_events_channel(std::shared_ptr<transport_group> group);
void send_project_event(const std::wstring& folder, std::int32_t value);
void send_calculation_event(const GUID& guid, std::int32_t value);

}  // namespace calvora
