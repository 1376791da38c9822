// The run-information file of a project folder, "RunInfo.dat": lines of key, colon and value,
// written as UTF-8 with a byte-order mark and CR LF line ends. A text value is written as it is
// (a backslash is an ordinary character); only one that holds a line break or begins with '"'
// is written quoted, so that every value reads back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/guid.h"

namespace calvora {

struct run_info {
  std::wstring absolute_path;
  std::int32_t init = 0;
  std::int32_t run_capture = 1;
  std::int32_t run_solver = 1;
  std::int32_t new_calc = 0;
  std::int32_t close_monitor = 0;
  std::int32_t run_convert = 0;
  std::int32_t is_ok = 1;
  std::int32_t force_new_calc = 0;
  std::int32_t run_capture_prestate = 1;
  std::wstring start_fld_name;
  std::wstring new_calc_start_cpt_name;
  std::vector<double> trans_time_moments;
  std::vector<std::wstring> trans_fld_names;
  std::int32_t cur_sel_tran_fld = 0;
  std::int32_t trans = 0;
  std::int32_t use_prev_res = 0;
  std::int32_t forceto_run_cpt = 1;
  std::wstring computer_name;
  std::int32_t port = 30951;
  std::int32_t process_results = 1;
  std::int32_t load_last_result = 0;
  std::int32_t processors_to_use = 0;
  std::int32_t load_base_fld_file = 0;
  std::wstring base_fld_file;
  GUID id{};
  std::int32_t calculation_state = 13;
  std::int32_t force_continue = 0;
  std::uint32_t solver_process_id = 0;
};

/// Writes RunInfo.dat of the folder: to a temporary file, flushed to disk, then renamed over the
/// old one, so a failed write leaves the earlier file whole. False when any step fails.
bool write_run_info(const std::wstring& folder, const run_info& info);
/// Reads RunInfo.dat of the folder into `info`; false when it cannot be read or has no line
/// with a colon (then `info` is untouched).
bool read_run_info(const std::wstring& folder, run_info& info);
/// Reads the file's text (as the file holds it) into `info`; the same rules.
bool parse_run_info(const std::string& bytes, run_info& info);
/// The file's text for a record written for `folder`.
std::string format_run_info(const std::wstring& folder, const run_info& info);
/// Renames RunInfo.dat to RunInfo.bak, replacing an earlier RunInfo.bak.
bool retire_run_info(const std::wstring& folder);

/// "%.12g" in the runtime's `_gcvt` form: a whole number keeps its point ("1.").
std::string gcvt12(double v);

}  // namespace calvora
