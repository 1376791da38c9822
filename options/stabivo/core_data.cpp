// The options dialog's module-wide data and units service.
#include "options/stabivo/core_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/units/units_converter.h"

namespace stabivo {
namespace {

// The holder itself is never destroyed: the module's detach (and the presenter's windows) use it
// while the process ends, after function-local statics made later would have gone.
std::unique_ptr<SCoreData>& Holder() {
  static auto* holder = new std::unique_ptr<SCoreData>;
  return *holder;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring Trim(const std::wstring& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

}  // namespace

SCoreData::~SCoreData() {
  store.reset();
  project.reset();
}

SCoreData* SCoreData::Instance() {
  auto& h = Holder();
  if (!h) h.reset(new SCoreData());
  return h.get();
}

void SCoreData::Destroy() { Holder().reset(); }

std::shared_ptr<IZNQUIUnitsConverter> SCoreData::Converter() const {
  return project ? project->GetOptionsUnitsConverter() : nullptr;
}

double SCoreData::ToDisplayUnits(double value, int kind) const {
  if (auto c = Converter()) c->ToDisplay(kind, value);
  return value;
}

std::wstring FormatGeneral(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
  return std::wstring(buf, r.ptr);
}

std::wstring GroupDigits(const std::wstring& text) {
  std::wstring out = text;
  const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(text.size());
  // Positions counted on the text before any insertion: insert from the right end first.
  for (std::ptrdiff_t pos = n - 3; pos > 0; pos -= 3) out.insert(static_cast<std::size_t>(pos), 1, L' ');
  return out;
}

bool ParsePlainNumber(const std::wstring& text, double& value) {
  const std::wstring t = Trim(text);
  std::string s;
  for (wchar_t c : t) {
    if (c < 0x20 || c > 0x7E) return false;
    s.push_back(static_cast<char>(c));
  }
  if (s.empty()) return false;
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

std::wstring SCoreData::FormatValue(double value, int kind, bool withUnit) const {
  std::wstring text;
  auto c = Converter();
  if (withUnit && c) {
    CZNQString t;
    c->FormatQuantity(kind, value, t);
    text = t.str();
  } else {
    const double d = ToDisplayUnits(value, kind);
    // Counts are whole numbers: six significant digits would turn 1234567 into an exponent
    // form that neither groups nor reads back to the count.
    if (kind == 72 && std::isfinite(d) && std::fabs(d) < 1e15 && d == std::floor(d))
      text = std::to_wstring(static_cast<long long>(d));
    else
      text = FormatGeneral(d);
  }
  text = Trim(text);
  if (kind == 72) {
    // Only digits are grouped; a sign stays in front of the first group.
    const bool negative = !text.empty() && text[0] == L'-';
    const std::wstring digits = negative ? text.substr(1) : text;
    if (!digits.empty() && std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
      text = (negative ? L"-" : L"") + GroupDigits(digits);
  }
  return text;
}

std::wstring SCoreData::FormatDifference(double value, int kind) const {
  const double v = ToDisplayUnits(value, kind) - ToDisplayUnits(0.0, kind);
  if (auto c = Converter()) return c->FormatValue(v, kind, true, true).str();
  return FormatGeneral(v);
}

bool SCoreData::ParseValue(const std::wstring& text, int kind, double& value) const {
  std::wstring t = text;
  if (kind == 72) std::erase(t, L' ');
  if (auto c = Converter()) {
    double v = 0;
    if (!c->ParseValue(t.c_str(), kind, v)) return false;
    value = v;
    return true;
  }
  return ParsePlainNumber(t, value);
}

bool SCoreData::ParseDifference(const std::wstring& text, int kind, double& value) const {
  auto c = Converter();
  if (!c) return ParsePlainNumber(text, value);
  double v = 0;
  if (!c->ParseValue(text.c_str(), kind, v)) return false;
  double z = 0;
  if (!c->FromDisplay(kind, z)) return false;
  value = v - z;
  return true;
}

std::wstring SCoreData::GetUnitName(int kind) const {
  auto c = Converter();
  return c ? c->GetUnitText(kind).str() : std::wstring();
}

}  // namespace stabivo
