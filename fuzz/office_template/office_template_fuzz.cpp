// Feeds arbitrary bytes to the template reader as a workbook template and as a report
// template, and builds a small workbook on whatever was accepted. A package that loads writes
// back to bytes that load to the same parts (relationships among them) and content types.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/scratch_input.h"
#include "office/excel_xml.h"
#include "office/office_manager.h"
#include "office/package_manager.h"

namespace {

using fuzz_support::Check;

void CheckRoundTrip(const tabulon::CPackage& package) {
  std::string bytes;
  std::wstring why;
  Check(package.SaveBytes(bytes, why));
  tabulon::CPackage again;
  Check(again.LoadBytes(bytes, why));
  Check(again.PartNames() == package.PartNames());
  for (const std::string& part : package.PartNames()) {
    Check(*again.Part(part) == *package.Part(part));
    Check(again.PartContentType(part) == package.PartContentType(part));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tabulon::CPackage package;
  std::wstring why;
  if (package.LoadBytes(std::string(reinterpret_cast<const char*>(data), size), why)) CheckRoundTrip(package);
  ScratchInput input("office_template", data, size);
  if (!input.ok()) return 0;
  auto workbook = boost::shared_ptr<tabulon::CExcelXml>(new tabulon::CExcelXml());
  if (workbook->CreateWorkbook(input.wide_name().c_str(), nullptr)) {
    workbook->AddSheet();
    workbook->SetCellValue(1, 1, std::wstring(L"text"));
    workbook->SetCellValue(2, 1, 1.5);
    workbook->AddDefinedName(L"Cell", L"Sheet1!$B$1");
    int row = 0, column = 0;
    workbook->GetDefinedNameCell(L"Cell", &row, &column);
    tabulon::CPackage out;
    workbook->BuildPackage(out, "out.xlsx");
  }
  auto report = boost::shared_ptr<tabulon::CZNQOfficeManager>(new tabulon::CZNQOfficeManager());
  if (report->Open(input.wide_name().c_str(), nullptr)) {
    report->AddStyledParagraph(L"Title", 1);
    report->FindMarker(L"marker", true);
    report->AddChart(L"Chart", {L"x", L"y"}, {1, 2}, {3, 4}, 0);
  }
  return 0;
}
