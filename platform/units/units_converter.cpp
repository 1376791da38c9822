// The units converter: immutable state snapshots behind an atomic pointer,
// locale-independent number texts (to_chars / from_chars) and canonical state bytes.
#include "platform/units/units_converter.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/smart_ptr/atomic_shared_ptr.hpp>
#include <nlohmann/json.hpp>

#include "platform/base/json_text.h"
#include "platform/base/text.h"
#include "platform/units/internal/unit_tables.h"

namespace znq_units {
namespace {

using internal::KindDef;
using internal::UnitDef;

/// One snapshot of the user's choices: the unit system, and per kind the
/// display unit index and the digits. Never changed once published.
struct State {
  // A wstring copy of the system's table name. SystemState fills it from a SystemDef, and
  // StateBytes relies on finding that name in the table again.
  std::wstring system = L"SI";
  // Holds an index into the units of the kind's KindDef. A published State has an entry here and
  // in digits for each known kind, because each one is built from SystemState or copied from such
  // a State. That is why readers use at() without checking for a missing kind.
  std::map<QJUnitsEnum, int> unit;
  std::map<QJUnitsEnum, int> digits;
};

// Upper limit for digits set through SetUnit or read from state bytes. It also bounds the text
// that FormatNumber has to fit into its buffer.
constexpr int max_digits = 15;

// Builds a complete State: the system's own unit and the table's default digits for each kind.
// ReadState and SetUnitSystem start from it too, so their changes go on top of a full set of
// entries.
State SystemState(const internal::SystemDef& system) {
  State s;
  s.system = system.name;
  for (const KindDef& def : internal::AllKinds()) {
    s.unit[def.kind] = internal::SystemUnit(system, def.kind);
    s.digits[def.kind] = def.digits;
  }
  return s;
}

// The state of a new converter. The temperature override belongs to this function alone, so a
// later SetUnitSystem(L"SI") gives the unit that the SI table names for temperature.
State DefaultState() {
  State s = SystemState(*internal::FindSystem(L"SI"));
  s.unit[kind_temperature] = 1;  // °C: what users of a thermal product expect to read
  return s;
}

// Space and tab only. A line break or a no-break space is not blank here, so in parsed text it
// ends up as part of the unit.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Returns a view into the caller's characters without copying, so the underlying text must outlive
// the result.
std::wstring_view Trim(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

/// The number in fixed notation with `digits` digits after the point, or in
/// scientific notation below 10^−digits or from 10^9 on; empty when not finite.
/// `trimmed` drops the zeros that end the digits, and the point when none is left.
std::wstring FormatNumber(double value, int digits, bool trimmed = false) {
  // Callers treat the empty text as failure, so an infinity that comes out of a unit conversion is
  // reported by this path as well.
  if (!std::isfinite(value)) return {};
  // Negative zero compares equal to 0.0, so the assignment replaces it with positive zero.
  if (value == 0.0) value = 0.0;  // no "-0.00"
  const double magnitude = std::fabs(value);
  // With 2 digits, 0.004 is below 0.01 and becomes "4.00e-03" where fixed notation would show only
  // "0.00". 0.01 stays fixed, and 1e9 becomes "1.00e+09". Zero is excluded, because it would
  // otherwise count as too small.
  const bool scientific = magnitude != 0.0 && (magnitude < std::pow(10.0, -digits) || magnitude >= 1e9);
  // Fixed notation is used only below 1e9, so with 15 digits the longest text is a sign, ten
  // digits after rounding up, the point and 15 decimals: 27 characters. Allowing fixed notation
  // for larger values would need a larger buffer.
  char buffer[64];
  const auto format = scientific ? std::chars_format::scientific : std::chars_format::fixed;
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format, digits);
  if (ec != std::errc()) return {};
  std::string text(buffer, end);
  if (trimmed) {
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
      // Without an 'e', find gives npos and min turns it into the end of the text. In scientific
      // notation the zeros are cut before the exponent, so "1.50e-03" becomes "1.5e-03" and the
      // exponent keeps its own digits.
      const std::size_t exponent = std::min(text.find('e'), text.size());
      std::size_t last = exponent;
      while (last > point + 1 && text[last - 1] == '0') --last;
      // Only the point is left in front of last, so it goes as well: "25.00" shrinks to "25", not
      // "25.".
      if (last == point + 1) last = point;
      text.erase(last, exponent - last);
    }
  }
  return std::wstring(text.begin(), text.end());  // ASCII only
}

/// Reads "number [blank] [unit]" with blanks around; the number in the unit
/// found (or the display unit) goes to `display`, its unit index to `unitIndex`.
long ReadText(std::wstring_view text, const KindDef& def, int displayUnit, double& display, int& unitIndex) {
  text = Trim(text);
  std::size_t i = 0;
  std::string number;
  // Collects the characters that could belong to a number; from_chars then decides how many really
  // do. In "5eV" the loop takes "5e", from_chars stops after "5", and "eV" is left as the unit.
  // Letters such as those in "inf" or "nan" end the loop, so these words are never read as
  // numbers.
  while (i < text.size()) {
    const wchar_t c = text[i];
    const bool numberChar =
        (c >= L'0' && c <= L'9') || c == L'.' || c == L'e' || c == L'E' || c == L'+' || c == L'-';
    if (!numberChar) break;
    number.push_back(static_cast<char>(c));
    ++i;
  }
  std::size_t skip = 0;
  if (number.size() > 1 && number[0] == '+' && number[1] != '+' && number[1] != '-') skip = 1;
  double value = 0.0;
  const char* first = number.data() + skip;
  const char* last = number.data() + number.size();
  const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // Empty text or text that starts with a unit gives from_chars nothing to read, and "1e999" is
  // out of range. Both end here as bad text.
  if (ec != std::errc() || ptr == first || !std::isfinite(value)) return result_bad_text;
  const std::size_t consumed = skip + static_cast<std::size_t>(ptr - number.data());
  // At most one blank between the number and its unit (the text is trimmed already).
  std::wstring_view unit = text.substr(consumed);
  if (!unit.empty() && IsBlank(unit.front())) unit.remove_prefix(1);
  // A second blank is bad text rather than an unknown unit: "25 °C" passes, while the same text
  // with two spaces is refused.
  if (!unit.empty() && IsBlank(unit.front())) return result_bad_text;
  if (unit.empty()) {
    // A bare number is taken to be in the unit the user currently sees.
    unitIndex = displayUnit;
  } else {
    // A unit must follow the number directly or after one blank; kinds without unit take none.
    unitIndex = internal::FindUnit(def, unit);
    if (unitIndex < 0 || def.units[static_cast<std::size_t>(unitIndex)].symbol.empty())
      return result_unknown_unit;
  }
  display = value;
  return result_ok;
}

// Decimal text of the kind number, used as the object key because JSON keys must be strings.
std::string KindKey(QJUnitsEnum kind) { return std::to_string(kind); }

// Accepts only the exact spelling KindKey would write. "07" parses as 7 but is refused, since
// KindKey gives "7"; otherwise two different keys could name the same kind in one state.
bool ReadKindKey(const std::string& key, QJUnitsEnum& kind) {
  const auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), kind);
  return ec == std::errc() && ptr == key.data() + key.size() && KindKey(kind) == key &&
         internal::FindKind(kind) != nullptr;
}

// Writes only what differs from the system's units and the table's digits, so equal states give
// equal bytes. A state with nothing changed from SI is {"d":{},"s":"SI","u":{},"v":1}. ReadState
// fills the gaps from SystemState, so changing a table default changes what older bytes mean.
std::string StateBytes(const State& s) {
  // The lookup is dereferenced unchecked because a published State carries a name taken from the
  // system table.
  const internal::SystemDef& system = *internal::FindSystem(s.system);
  nlohmann::json units = nlohmann::json::object();
  nlohmann::json digits = nlohmann::json::object();
  for (const KindDef& def : internal::AllKinds()) {
    const int unit = s.unit.at(def.kind);
    if (unit != internal::SystemUnit(system, def.kind))
      units[KindKey(def.kind)] = platform::ToUtf8(def.units[static_cast<std::size_t>(unit)].symbol);
    const int d = s.digits.at(def.kind);
    if (d != def.digits) digits[KindKey(def.kind)] = d;
  }
  nlohmann::json root = {{"d", digits}, {"s", platform::ToUtf8(s.system)}, {"u", units}, {"v", 1}};
  return platform::DumpJson(root);  // std::map keys: sorted, no blanks, UTF-8 as it is
}

/// Reads state bytes; false for anything but a version-1 state of known kinds and units.
bool ReadState(std::string_view bytes, State& out) {
  const nlohmann::json root = platform::ParseJson<nlohmann::json>(bytes, false);
  if (root.is_discarded() || !root.is_object()) return false;
  // An unknown key fails the whole state, so adding a field here makes readers with this check
  // reject the bytes.
  for (const auto& [key, value] : root.items())
    if (key != "d" && key != "s" && key != "u" && key != "v") return false;
  const auto v = root.find("v");
  if (v == root.end() || !v->is_number_integer() || v->get<long long>() != 1) return false;
  const auto s = root.find("s");
  if (s == root.end() || !s->is_string()) return false;
  const internal::SystemDef* system = internal::FindSystem(platform::FromUtf8(s->get<std::string>()));
  if (!system) return false;
  // Starts from the full set of system defaults; "u" and "d" are optional and only override single
  // entries.
  State state = SystemState(*system);
  if (const auto u = root.find("u"); u != root.end()) {
    if (!u->is_object()) return false;
    for (const auto& [key, value] : u->items()) {
      QJUnitsEnum kind = 0;
      if (!ReadKindKey(key, kind) || !value.is_string()) return false;
      const int index =
          internal::FindUnit(*internal::FindKind(kind), platform::FromUtf8(value.get<std::string>()));
      if (index < 0) return false;
      state.unit[kind] = index;
    }
  }
  if (const auto d = root.find("d"); d != root.end()) {
    if (!d->is_object()) return false;
    for (const auto& [key, value] : d->items()) {
      QJUnitsEnum kind = 0;
      if (!ReadKindKey(key, kind) || !value.is_number_integer()) return false;
      const long long digits = value.get<long long>();
      // Checked as long long, before the cast to int, so a huge number cannot be cut down into the
      // allowed range.
      if (digits < 0 || digits > max_digits) return false;
      state.digits[kind] = static_cast<int>(digits);
    }
  }
  // Assigned only after each part has been accepted, so a failed read leaves the caller's State as
  // it was.
  out = std::move(state);
  return true;
}

// Each read takes one Snapshot and works on it without a lock. Each change builds a complete new
// State and publishes it under m_writer. The bool methods wrap the ones that return a result code
// and drop the reason for a failure.
class CUnitsConverter : public IZNQUIUnitsConverterExt,
                        public CZNQAPIBaseClass<CUnitsConverter>,
                        public boost::enable_shared_from_this<CUnitsConverter> {
 public:
  // A null directory becomes an empty string, since a std::wstring must not be built from a null
  // pointer.
  explicit CUnitsConverter(const wchar_t* resourceDir)
      : m_resourceDir(resourceDir ? resourceDir : L""),
        m_state(boost::make_shared<const State>(DefaultState())) {}

  long QueryInterface(boost::any& request) override {
    return AnswerQuery<IZNQUIUnitsConverterExt, IZNQUIUnitsConverter, IZNQUnknown>(request);
  }

  // --- IZNQUIUnitsConverter ---
  bool ToDisplay(QJUnitsEnum kind, double& value) const override {
    bool converted = false;
    // The third argument selects the overload that returns a code; without it this method would
    // call itself.
    return ToDisplay(kind, value, converted) == result_ok;
  }
  bool FromDisplay(QJUnitsEnum kind, double& value) const override {
    bool converted = false;
    return ToBase(kind, value, converted) == result_ok;
  }
  bool FormatQuantity(QJUnitsEnum kind, double baseValue, CZNQString& text) const override {
    long status = 0;
    return Format(kind, baseValue, text, status) == result_ok;
  }
  bool ParseQuantity(const wchar_t* text, QJUnitsEnum kind, double& baseValue) const override {
    return Parse(text, kind, baseValue) == result_ok;
  }
  bool ParseValue(const wchar_t* text, QJUnitsEnum kind, double& baseValue) const override {
    return Parse(text, kind, baseValue) == result_ok;
  }
  bool FormatValue(QJUnitsEnum kind, double baseValue, CZNQString& text, bool& produced) const override {
    long status = 0;
    produced = Format(kind, baseValue, text, status) == result_ok;
    return produced;
  }
  CZNQString FormatValue(double value, QJUnitsEnum kind, bool withUnits, bool valueIsDisplay) const override {
    const KindDef* def = internal::FindKind(kind);
    // Unlike Format, an unknown kind still gives text here: six digits and no unit, so 1.5 becomes
    // "1.500000".
    if (!def) return CZNQString(FormatNumber(value, 6));
    const auto state = Snapshot();
    const UnitDef& unit = DisplayUnit(*state, *def);
    // A value already in display units must skip the conversion, or it would be converted twice.
    const double display = valueIsDisplay ? value : unit.ToDisplay(value);
    std::wstring text = FormatNumber(display, state->digits.at(kind), def->trimmed);
    if (withUnits && !text.empty() && !unit.symbol.empty()) text += L" " + unit.symbol;
    return CZNQString(std::move(text));
  }
  CZNQString GetUnitsName(QJUnitsEnum kind) const override {
    const KindDef* def = internal::FindKind(kind);
    return def ? CZNQString(def->name) : CZNQString();
  }
  CZNQString GetUnitText(QJUnitsEnum kind) const override {
    CZNQString text;
    // The result code is not needed: for an unknown kind UnitsText leaves text alone, and the
    // empty string is returned.
    UnitsText(kind, text);
    return text;
  }

  // --- IZNQUIUnitsConverterExt ---
  long ToDisplay(QJUnitsEnum kind, double& value, bool& converted) const override {
    return Convert(kind, value, converted, true);
  }
  long ToBase(QJUnitsEnum kind, double& value, bool& converted) const override {
    return Convert(kind, value, converted, false);
  }
  // The code is both returned and stored in status, and text is written only on success. In the
  // default state 298.15 converts to 25 and gives "25.00 °C".
  long Format(QJUnitsEnum kind, double baseValue, CZNQString& text, long& status) const override {
    const KindDef* def = internal::FindKind(kind);
    if (!def) return status = result_unknown_kind;
    const auto state = Snapshot();
    const UnitDef& unit = DisplayUnit(*state, *def);
    std::wstring number = FormatNumber(unit.ToDisplay(baseValue), state->digits.at(kind), def->trimmed);
    if (number.empty()) return status = result_bad_argument;
    if (!unit.symbol.empty()) number += L" " + unit.symbol;
    text = CZNQString(std::move(number));
    return status = result_ok;
  }
  // Like Format but without a conversion: the number is taken as already being in the display
  // unit, whose symbol is still appended.
  long FormatDisplay(QJUnitsEnum kind, double displayValue, CZNQString& text) const override {
    const KindDef* def = internal::FindKind(kind);
    if (!def) return result_unknown_kind;
    const auto state = Snapshot();
    std::wstring number = FormatNumber(displayValue, state->digits.at(kind), def->trimmed);
    if (number.empty()) return result_bad_argument;
    const UnitDef& unit = DisplayUnit(*state, *def);
    if (!unit.symbol.empty()) number += L" " + unit.symbol;
    text = CZNQString(std::move(number));
    return result_ok;
  }
  long Parse(const wchar_t* text, QJUnitsEnum kind, double& baseValue) const override {
    // Must come before ReadText, because a wstring_view cannot be built from a null pointer.
    if (!text) return result_bad_argument;
    const KindDef* def = internal::FindKind(kind);
    if (!def) return result_unknown_kind;
    const auto state = Snapshot();
    double display = 0.0;
    int unitIndex = 0;
    const long rc = ReadText(text, *def, state->unit.at(kind), display, unitIndex);
    if (rc != result_ok) return rc;
    // Converts from the unit found in the text, which need not be the display unit. "25 °C" gives
    // 298.15 whatever unit temperature is shown in.
    const double base = def->units[static_cast<std::size_t>(unitIndex)].ToBase(display);
    // A finite input can still overflow in the conversion. baseValue is assigned only after this
    // check, so a failed parse keeps the caller's value.
    if (!std::isfinite(base)) return result_bad_text;
    baseValue = base;
    return result_ok;
  }
  long DecimalDigits(QJUnitsEnum kind, int& digits) const override {
    if (!internal::FindKind(kind)) return result_unknown_kind;
    digits = Snapshot()->digits.at(kind);
    return result_ok;
  }
  long UnitsText(QJUnitsEnum kind, CZNQString& text) const override {
    const KindDef* def = internal::FindKind(kind);
    if (!def) return result_unknown_kind;
    text = CZNQString(DisplayUnit(*Snapshot(), *def).symbol);
    return result_ok;
  }
  long GetUnitText(QJUnitsEnum kind, CZNQString& text) const override { return UnitsText(kind, text); }
  long GetState(znq_shared_array<unsigned char>& bytes) const override {
    const std::string json = StateBytes(*Snapshot());
    // Copies exactly the JSON characters; no terminating zero is added, so readers must use the
    // array's length.
    bytes = znq_shared_array<unsigned char>(json.begin(), json.end());
    return result_ok;
  }
  long SetState(const znq_shared_array<unsigned char>& bytes) override {
    std::string json(bytes.begin(), bytes.end());
    State state;
    // Parsing needs no shared data, so it is done before the lock, and bad bytes leave the current
    // state in force.
    if (!ReadState(json, state)) return result_bad_state;
    // The new state does not depend on the old one, but without the lock this store could fall
    // between another writer's Snapshot and Publish and be overwritten by a state built from older
    // data.
    std::lock_guard lock(m_writer);
    Publish(std::move(state));
    return result_ok;
  }
  long SetUnit(QJUnitsEnum kind, const wchar_t* unit, int digits) override {
    if (!unit) return result_bad_argument;
    const KindDef* def = internal::FindKind(kind);
    if (!def) return result_unknown_kind;
    const int index = internal::FindUnit(*def, unit);
    if (index < 0) return result_unknown_unit;
    if (digits > max_digits) return result_bad_argument;
    std::lock_guard lock(m_writer);
    // The copy must be taken under the lock. Otherwise two calls for different kinds could start
    // from the same State, and the later Publish would drop the other's change.
    State state = *Snapshot();
    state.unit[kind] = index;
    // Negative digits mean "keep the current number of digits"; zero is a real choice and is
    // stored.
    if (digits >= 0) state.digits[kind] = digits;
    Publish(std::move(state));
    return result_ok;
  }
  long SetUnitSystem(const wchar_t* name) override {
    if (!name) return result_bad_argument;
    const internal::SystemDef* system = internal::FindSystem(name);
    // An unknown system name shares the code used for an unknown unit.
    if (!system) return result_unknown_unit;
    std::lock_guard lock(m_writer);
    State state = SystemState(*system);
    // Switching the system resets the unit of each kind but keeps the digits the user has set.
    state.digits = Snapshot()->digits;
    Publish(std::move(state));
    return result_ok;
  }
  long GetUnits(QJUnitsEnum kind, std::vector<CZNQString>& symbols) const override {
    const KindDef* def = internal::FindKind(kind);
    if (!def) return result_unknown_kind;
    // The list is replaced, not extended, and follows table order, so a position in it equals the
    // unit index held in State. A unit without a symbol appears as an empty string.
    symbols.clear();
    for (const UnitDef& u : def->units) symbols.emplace_back(u.symbol);
    return result_ok;
  }
  long GetBaseUnit(SZNQBaseUnit& record, QJUnitsEnum kind) const override {
    const KindDef* def = internal::FindKind(kind);
    if (!def) return result_unknown_kind;
    // Resets the whole record first, so nothing from the caller's earlier use remains beside the
    // exponents.
    record = SZNQBaseUnit();
    std::copy(std::begin(def->exponents), std::end(def->exponents), record.exponents);
    return result_ok;
  }

 private:
  // The returned pointer keeps its State alive even if a writer publishes another meanwhile. Code
  // that needs unit and digits together must hold one snapshot, since two calls could return
  // different states.
  boost::shared_ptr<const State> Snapshot() const { return m_state.load(); }

  // Callers hold m_writer. The State is moved into a new const object, so readers see either the
  // old one or the new one, never a mixture.
  void Publish(State state) { m_state.store(boost::make_shared<const State>(std::move(state))); }

  static const UnitDef& DisplayUnit(const State& state, const KindDef& def) {
    return def.units[static_cast<std::size_t>(state.unit.at(def.kind))];
  }

  // Shared by ToDisplay and ToBase. On failure both value and converted stay as the caller passed
  // them, so callers set converted to false beforehand.
  long Convert(QJUnitsEnum kind, double& value, bool& converted, bool toDisplay) const {
    const KindDef* def = internal::FindKind(kind);
    if (!def) return result_unknown_kind;
    if (!std::isfinite(value)) return result_bad_argument;
    // The temporary snapshot ends with this statement, but unit refers into the kind's table and
    // not into the State, so it remains valid below.
    const UnitDef& unit = DisplayUnit(*Snapshot(), *def);
    const double result = toDisplay ? unit.ToDisplay(value) : unit.ToBase(value);
    if (!std::isfinite(result)) return result_bad_argument;
    value = result;
    converted = true;  // identical units too: callers step a value only when converted
    return result_ok;
  }

  std::wstring m_resourceDir;
  boost::atomic_shared_ptr<const State> m_state;  // swapped whole; readers never block writers for long
  std::mutex m_writer;  // serialises read-modify-write of the state; readers never take it
};

}  // namespace

boost::shared_ptr<IZNQUIUnitsConverterExt> MakeUnitsConverter(const wchar_t* resourceDir) {
  // Created through the concrete type, so the last owner deletes a CUnitsConverter even when it
  // holds only the interface pointer.
  boost::shared_ptr<CUnitsConverter> converter(new CUnitsConverter(resourceDir));
  return converter;
}

// Lists the kinds in table order.
std::vector<QJUnitsEnum> KnownKinds() {
  std::vector<QJUnitsEnum> kinds;
  for (const KindDef& def : internal::AllKinds()) kinds.push_back(def.kind);
  return kinds;
}

}  // namespace znq_units

namespace ZNQUNVEXA {
// Despite the name, nothing is shared: each call makes a new converter with its own state,
// starting from DefaultState. A change made through one is not seen by another.
boost::shared_ptr<IZNQUIUnitsConverterExt> Instance(const wchar_t* resourceDirectory) {
  return znq_units::MakeUnitsConverter(resourceDirectory);
}
}  // namespace ZNQUNVEXA

namespace ZNQUNITSCONV {
boost::shared_ptr<IZNQUIUnitsConverterExt> Instance(const wchar_t* resourceDirectory) {
  return znq_units::MakeUnitsConverter(resourceDirectory);
}
}  // namespace ZNQUNITSCONV
