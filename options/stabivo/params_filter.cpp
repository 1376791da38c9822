// The default parameter filter.
#include "options/stabivo/params_filter.h"

#include <boost/smart_ptr/bad_weak_ptr.hpp>

#include "platform/base/product_log.h"

namespace stabivo {
namespace {

const wchar_t* const kWithheld[] = {
    L"46096123-A86C-43c8-B809-DB1C7CB2E6AA", L"1DF0DD16-6262-4558-B388-73E1158E7423",
    L"4ADC0B67-155F-4962-BD72-2B36BD5A66D1", L"266C28E8-6445-4A1E-AB40-B60FB05823E2",
    L"029A0572-635F-4986-A6B2-413DBF5FF32B", L"C17B44DB-9D30-467F-9C70-BA345DB9B8B2",
    L"900D005B-051A-420C-969A-C4B9FFD7E97D", L"6994790E-A1B1-4B1D-A2FB-3E0C2F63EB8E",
    L"0A635065-9DEC-4384-B63C-04F50A1A73C0", L"575E3DD2-4DF2-4C38-8E10-3B4FE3D0F2B3",
    L"7ACFE34A-E192-4BFD-B735-3AE10A98BD36", L"541134BE-3D67-4B15-ADEE-531D05E8AF0D"};

}  // namespace

std::wstring NormalisedGuid(const std::wstring& guid) {
  std::wstring s = guid;
  if (s.size() >= 2 && s.front() == L'{' && s.back() == L'}') s = s.substr(1, s.size() - 2);
  for (auto& c : s)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return s;
}

DefaultParamsFilter::DefaultParamsFilter(znq_shared_array<CZNQString> selected) {
  // The selection compares as stored: case and braces count.
  for (const auto& g : std::as_const(selected)) selected_.insert(g.str());
}

bool DefaultParamsFilter::IsParameterAllowed(const boost::shared_ptr<IZNQParameter>& p) {
  if (!p) return false;
  bool v = false;
  p->GetAttribute(23, v);
  if (v) return false;
  v = false;
  p->GetAttribute(22, v);
  if (v) return false;
  v = false;
  p->GetFirstProperty(v);
  if (!v) return false;
  v = false;
  p->GetSecondProperty(v);
  if (v) return false;
  CZNQString guid;
  p->GetGuid(guid);
  const std::wstring g = NormalisedGuid(guid.str());
  for (const wchar_t* w : kWithheld)
    if (g == NormalisedGuid(w)) return false;
  int id = 0;
  p->GetIdentifier(id);
  if (id == 345 || id == 346 || (id >= 361 && id <= 367)) return false;
  return true;
}

bool DefaultParamsFilter::IsParameterSelected(const CZNQString& guid) {
  return selected_.count(guid.str()) != 0;
}

long DefaultParamsFilter::QueryInterface(boost::any& request) {
  try {
    return AnswerQuery<IZNQParameterFilter, IZNQUnknown>(request);
  } catch (const boost::bad_weak_ptr&) {
    platform::WriteProductLog(1, std::string_view("DefaultParamsFilter::QueryInterface: the filter is not owned by a shared pointer"));
    return znq_result::failed;
  }
}

}  // namespace stabivo
