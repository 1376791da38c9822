/*
 * Looks up a flyout text by its numeric id in two steps: ControllerText is asked first, and a
 * built-in English table answers when that gives an empty string. The table is built once and then
 * just read, so a lookup needs no setup call and changes nothing a later one depends on. A few
 * entries are more than plain wording: they hold %s or %d placeholders, or a file-dialog filter
 * with bars, and the options flyouts fill in or pass on those parts.
 */
#include "study/controller/flyouts/flyout_strings.h"

#include <map>

#include "study/controller/controller_strings.h"

CZNQString FlyoutText(int id) {
  CZNQString text = ControllerText(id);
  if (!text.IsEmpty()) return text;
  // Built on the first call that gets this far, then shared by later calls. Keep one entry per id,
  // since a map holds one value for a key. In 6467 the first %d receives the solved count and the
  // second the total, so a reworded text must keep that order.
  static const std::map<int, const wchar_t*> builtIn = {
      {238, L"Check the items to add, then press OK."},
      {240, L"Check the goals to add, then press OK."},
      {271, L"Check the features to compare, then press OK."},
      {14003, L"Add Parameters"},
      {14009, L"Add Goals"},
      {14010, L"Add Summary Items"},
      {14011, L"Computers"},
      {14033, L"Study Options"},
      {14065, L"Number of runs"},
      {14066, L"Number of cores"},
      {14067, L"The value of '%s' is not valid."},
      {16006, L"Add Compare Features"},
      {32312, L"Keep at least one computer in the list."},
      {14034, L"Experiments"},
      {14038, L"Characterization"},
      {32447, L"Design of Experiments"},
      {32337, L"More than 200 experiments take long to calculate. Generate them anyway?"},
      {32338, L"Number of experiments"},
      {6467, L"Only %d of %d scenarios are solved, or there are too few of them for the surfaces."},
      {6470, L"Build the response surfaces before exporting the component."},
      {6473, L"Wait until the calculation has finished."},
      {14112, L"Characterized components (*.veynarm)|*.veynarm||"},
      {46003, L"Objective Function"},
      {258, L"Allowed deviation"},
      {14026, L"Lower limit"},
      {14027, L"Upper limit"},
      {14028, L"Goal Constraints"},
      {14030, L"Target Value"},
      {14032, L"(set by the wizard)"},
      {14089, L"The lowest value the goal may take"},
      {14090, L"The highest value the goal may take"},
      {41707, L"Bounds"},
      {41715, L"Objective"},
      {41723, L"Lower bound"},
      {41724, L"Upper bound"},
      {41725, L"Lower and upper bound"},
      {41726, L"No bounds"},
      {41510, L"Check the similar parameters"},
      {2187, L"Result summary"},
      {12404, L"Scenes"},
      {15040, L"Cut plots"},
      {15041, L"Surface plots"},
      {15042, L"Flow trajectories"},
      {15043, L"Surface parameters"},
      {15044, L"Volume parameters"},
      {15045, L"Point parameters"},
      {15046, L"Isosurfaces"},
      {15047, L"Goal plots"},
      {15048, L"XY plots"},
      {15049, L"Particle studies"},
      {15099, L"Input data"},
      {16601, L"Mesh"},
      {16621, L"Ray plots"},
      {16935, L"Scene views"},
      {17201, L"Results export"},
      {23002, L"Noise prediction"},
      {47615, L"Board results"},
  };
  const auto found = builtIn.find(id);
  return found == builtIn.end() ? CZNQString() : CZNQString(found->second);
}
