// The host's user-parameters manager over a stand-in project: the parameters its document keeps,
// shown in the display units of a units converter, written back to the document when the panel
// hands them back (the next solve binds them). The host scripts, pictures and tests open the
// panel with it.
#pragma once

#include <filesystem>
#include <string>

#include <boost/shared_ptr.hpp>

#include "panels/results/user_params_panel/user_params_frame.h"

class IZNQUIUnitsConverter;

namespace user_params_panel {

class StandinUserParamsManager : public IUserParamsManager {
 public:
  /// The last hand-back that the project refused, with the reason; empty after a written one.
  virtual std::string LastError() const = 0;
  /// How many hand-backs were written to the document.
  virtual int Writes() const = 0;
  /// The host ends the edit of a parameter that the panel started (5066).
  virtual bool EndHostEdit(bool accepted) = 0;
};

/// The manager of the project whose document is `document` (its standin.json); values are
/// shown in the display units of `units` (the default converter when empty).
boost::shared_ptr<StandinUserParamsManager> MakeStandinUserParamsManager(
    const std::filesystem::path& document, const boost::shared_ptr<IZNQUIUnitsConverter>& units = {});

}  // namespace user_params_panel
