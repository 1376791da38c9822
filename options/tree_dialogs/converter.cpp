// The converter of tree dialog 0: which item shows which field of the options record, and the
// record's bytes to the text form and back. Fields no item shows are carried unchanged, since
// the text is applied on top of the current bytes.
#include <functional>
#include <limits>
#include <map>
#include <utility>

#include "options/record/convergence_options.h"
#include "options/tree_dialogs/text_form.h"
#include "options/tree_dialogs/tree_dialogs.h"

namespace znq_tree_dialogs {
namespace {

using stabivo::SConvergenceOptions;
using stabivo::SNumericalConvOpt;

// Ties one dialog item to its part of the record. get and set must be inverses, because the text
// made by get comes back through set even for items the user left alone. set returns false to
// refuse a value.
struct Binding {
  int item;
  std::function<std::wstring(const SConvergenceOptions&)> get;
  std::function<bool(SConvergenceOptions&, const std::wstring&)> set;
};

// The template parameter lets flag fields of different types share one binding. Any nonzero stored
// value is shown as "1", and set stores the field type's form of 0 or 1.
template <class F>
Binding Flag(int item, F SNumericalConvOpt::*field) {
  return {item, [field](const SConvergenceOptions& o) { return std::wstring(o.numerics.*field ? L"1" : L"0"); },
          [field](SConvergenceOptions& o, const std::wstring& v) {
            if (v != L"0" && v != L"1") return false;
            o.numerics.*field = static_cast<F>(v == L"1");
            return true;
          }};
}

Binding Integer(int item, std::int32_t SNumericalConvOpt::*field) {
  return {item, [field](const SConvergenceOptions& o) { return std::to_wstring(o.numerics.*field); },
          [field](SConvergenceOptions& o, const std::wstring& v) {
            long long n = 0;
            // The value is parsed in 64 bits and range-checked before narrowing, so 2147483648 is
            // refused instead of wrapping to a negative number.
            if (!text_form::ParseInteger(v, n) || n < INT32_MIN || n > INT32_MAX) return false;
            o.numerics.*field = static_cast<std::int32_t>(n);
            return true;
          }};
}

Binding Real(int item, double SNumericalConvOpt::*field) {
  return {item, [field](const SConvergenceOptions& o) { return text_form::FormatDouble(o.numerics.*field); },
          [field](SConvergenceOptions& o, const std::wstring& v) { return text_form::ParseDouble(v, o.numerics.*field); }};
}

// A choice list whose choice is stored as its index among `choices`. A stored index that names
// no choice travels as "#<index>" and comes back as it was: showing the first choice instead
// would write that choice over the stored one on OK.
template <class F>
Binding Indexed(int item, F SNumericalConvOpt::*field, std::vector<std::wstring> choices) {
  // Both lambdas capture the choices by value, since the bindings live on in a static table after
  // the parameter is gone.
  return {item,
          [field, choices](const SConvergenceOptions& o) {
            const auto stored = static_cast<long long>(o.numerics.*field);
            // The sign is tested before the cast to size_t, which would turn a negative index into
            // a large one. With kUnits, 1 becomes "iterations" while 7 becomes "#7".
            return stored >= 0 && static_cast<std::size_t>(stored) < choices.size()
                       ? choices[static_cast<std::size_t>(stored)]
                       : L"#" + std::to_wstring(stored);
          },
          [field, choices](SConvergenceOptions& o, const std::wstring& v) {
            // Names are tried first, so a choice that itself began with "#" would still be found
            // as a name.
            for (std::size_t k = 0; k < choices.size(); ++k)
              if (choices[k] == v) return o.numerics.*field = static_cast<F>(k), true;
            long long n = 0;
            // At least one character must follow the "#"; an unknown name without it is refused
            // rather than mapped to some default.
            if (v.size() < 2 || v[0] != L'#' || !text_form::ParseInteger(v.substr(1), n)) return false;
            // The index must fit the field's own type, which may be narrower than long long;
            // otherwise the cast would store a different number.
            if (n < static_cast<long long>(std::numeric_limits<F>::min()) ||
                n > static_cast<long long>(std::numeric_limits<F>::max()))
              return false;
            o.numerics.*field = static_cast<F>(n);
            return true;
          }};
}

// The position is what the record stores: 0 for volumes up to 4 for percentage. Reordering or
// inserting in the middle would change the meaning of stored records; new names belong at the end.
const std::vector<std::wstring> kUnits = {L"volumes", L"iterations", L"phys_time", L"wall_clock", L"percentage"};

// The table is built once, on the first call, and serves both directions. Each entry pairs an item
// id of the dialog with a field, and the order of entries is the order of lines in BytesToText.
const std::vector<Binding>& Bindings() {
  using N = SNumericalConvOpt;
  static const std::vector<Binding> b = {
      Flag(2, &N::p002), Flag(3, &N::p003), Integer(4, &N::p008), Real(5, &N::p011), Flag(6, &N::p005),
      Flag(7, &N::p004), Real(8, &N::p010), Integer(13, &N::p013), Flag(14, &N::p014), Real(15, &N::p016),
      Indexed(19, &N::p017, kUnits), Integer(27, &N::p009), Indexed(36, &N::p021, {L"once", L"periodical"}),
      Indexed(37, &N::p033, kUnits), Real(39, &N::p024), Real(43, &N::p025), Indexed(62, &N::p034, kUnits),
      Indexed(66, &N::p035, kUnits), Indexed(76, &N::p022, {L"rad_forward", L"rad_backward"}),
      Indexed(85, &N::p036, kUnits), Indexed(89, &N::p039, kUnits), Indexed(94, &N::p042, kUnits),
      Flag(107, &N::p057), Flag(129, &N::p055), Flag(130, &N::p056), Indexed(138, &N::p045, kUnits),
      Indexed(158, &N::p052, kUnits), Indexed(171, &N::p065, kUnits), Indexed(190, &N::p066, kUnits),
      Indexed(195, &N::p070, kUnits),
      {118,
       [](const SConvergenceOptions& o) {
         std::vector<std::wstring> values;
         for (double v : std::as_const(o.realListA)) values.push_back(text_form::FormatDouble(v));
         return text_form::JoinList(values);
       },
       [](SConvergenceOptions& o, const std::wstring& v) {
         std::vector<std::wstring> parts;
         if (!text_form::SplitList(v, parts)) return false;
         // The numbers are gathered in a new list and assigned at the end, so an entry that
         // doesn't parse leaves the record's list as it was.
         znq_shared_array<double> values;
         for (const auto& p : parts) {
           double d = 0;
           if (!text_form::ParseDouble(p, d)) return false;
           values.push_back(d);
         }
         o.realListA = values;
         return true;
       }},
      {106,
       [](const SConvergenceOptions& o) {
         std::vector<std::wstring> ids;
         for (const auto& id : std::as_const(o.selectedParams.ids)) ids.push_back(id.str());
         return text_form::JoinList(ids);
       },
       [](SConvergenceOptions& o, const std::wstring& v) {
         std::vector<std::wstring> ids;
         if (!text_form::SplitList(v, ids)) return false;
         // Names run beside the identifiers: kept for identifiers still listed, else empty.
         std::map<std::wstring, CZNQString> names;
         // The two lists may differ in length, so pairing stops at the shorter one; identifiers
         // beyond it count as having no name.
         for (std::size_t i = 0; i < o.selectedParams.ids.size() && i < o.selectedParams.names.size(); ++i)
           names[o.selectedParams.ids[i].str()] = o.selectedParams.names[i];
         znq_shared_array<CZNQString> new_ids, new_names;
         for (const auto& id : ids) {
           new_ids.push_back(CZNQString(id));
           // One name is pushed per identifier, which keeps the new lists equally long. With ids
           // A, B named x, y, the new list B, C gets the names y and empty.
           new_names.push_back(names.count(id) ? names[id] : CZNQString());
         }
         o.selectedParams.ids = new_ids;
         o.selectedParams.names = new_names;
         return true;
       }},
  };
  return b;
}

bool ReadRecord(const znq_shared_array<char>& bytes, SConvergenceOptions& record) {
  return stabivo::LoadConvergenceOptions(bytes.data(), bytes.size(), record);
}

class Converter : public IZNQ_DlgDataConverter {
 public:
  // Reads the current bytes into a record, applies the lines one after another and serialises the
  // result. The record is local and bytes is assigned last, so a refused line leaves the caller's
  // output untouched.
  bool TextToBytes(TreeDialogID id, const CZNQString& text, const znq_shared_array<char>& current,
                   znq_shared_array<char>& bytes) override {
    SConvergenceOptions record;
    std::vector<std::pair<int, std::wstring>> lines;
    // Unreadable current bytes are a failure too: without them there would be no values for the
    // fields that the text doesn't cover.
    if (id != 0 || !ReadRecord(current, record) || !text_form::Split(text.str(), lines)) return false;
    for (const auto& [item, value] : lines)
      for (const auto& b : Bindings())
        if (b.item == item && !b.set(record, value)) return false;
    const auto out = stabivo::OptionsToBytes(record);
    bytes = znq_shared_array<char>(out.begin(), out.end());
    return true;
  }
  bool BytesToText(TreeDialogID id, const znq_shared_array<char>& bytes, CZNQString& text) override {
    SConvergenceOptions record;
    if (id != 0 || !ReadRecord(bytes, record)) return false;
    std::wstring out;
    // Every binding gives a line, whatever its value. The container's LoadText skips ids it
    // doesn't define, so the two tables need not match exactly.
    for (const auto& b : Bindings()) out += std::to_wstring(b.item) + L"=" + b.get(record) + L"\n";
    text = CZNQString(out);
    return true;
  }
};

}  // namespace

std::shared_ptr<IZNQ_DlgDataConverter> CreateDlgConverter() { return std::make_shared<Converter>(); }

}  // namespace znq_tree_dialogs
