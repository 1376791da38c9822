#include "calculator/view/material_dialog.h"

#include <cstdio>

#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"

namespace numaro {

std::string ItemKindLabel(ItemKind kind) {
  switch (kind) {
    case ItemKind::gas: return "Gas";
    case ItemKind::liquid: return "Liquid";
    case ItemKind::solid: return "Solid";
    case ItemKind::non_newtonian: return "Non-Newtonian liquid";
    default: return "Radiative surface";
  }
}

namespace {
constexpr ItemKind kind_order[5] = {ItemKind::gas, ItemKind::liquid, ItemKind::solid, ItemKind::non_newtonian,
                                    ItemKind::radiative};
constexpr const char* constant_text = "constant";
constexpr double initial_temperature = 273.15;

std::string General(double v, bool trailing_blank) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, trailing_blank ? "%lg " : "%lg", v);
  return buffer;
}

void PutLong(gridkit::IGridControl* grid, const wchar_t* name, long index, long value) {
  VARIANT x[2];
  VariantInit(&x[0]);
  VariantInit(&x[1]);
  x[0].vt = x[1].vt = VT_I4;
  x[0].lVal = index;
  x[1].lVal = value;
  platform::com::InvokeByName(grid, name, DISPATCH_PROPERTYPUT, x, 2, nullptr);
}
}  // namespace

CDlgMaterial::CDlgMaterial(const MaterialDatabase* database, std::int32_t property, std::string label,
                           gridkit::IGridControl* grid)
    : database_(database), property_(property), label_(std::move(label)), grid_(grid) {
  if (grid_ != nullptr) grid_->AddRef();
}

CDlgMaterial::~CDlgMaterial() {
  if (grid_ != nullptr) grid_->Release();
}

void CDlgMaterial::PutText(long row, long col, const std::string& text) {
  if (grid_ == nullptr) return;
  _bstr_t b(text.c_str());
  grid_->put_TextMatrix(row, col, b.GetBSTR());
}

std::string CDlgMaterial::CellText(long row, long col) const {
  if (grid_ == nullptr) return {};
  BSTR text = nullptr;
  if (FAILED(grid_->get_TextMatrix(row, col, &text))) return {};
  _bstr_t owned(text, false);
  return platform::ToUtf8(owned.str());
}

long CDlgMaterial::Rows() const {
  long rows = 0;
  if (grid_ != nullptr) grid_->get_Rows(&rows);
  return rows;
}

void CDlgMaterial::OnInitDialog() {
  if (grid_ == nullptr) return;
  grid_->put_Rows(2);
  grid_->put_Cols(5);
  grid_->put_FixedRows(2);
  grid_->put_FixedCols(0);
  grid_->put_ColWidth(0, 1500);
  grid_->put_ColWidth(1, 4500);
  grid_->put_ColWidth(2, 1500);
  grid_->put_ColWidth(3, 1500);
  grid_->put_ColWidth(4, 0);
  PutText(0, 0, "Kind");
  PutText(0, 1, "Material");
  PutText(0, 2, "Property");
  PutText(0, 3, "Property");
  PutText(1, 2, "Temperature, K");
  PutText(1, 3, label_);
  PutLong(grid_, L"ColAlignment", 2, gridkit::kAlignLeftCenter);
  PutLong(grid_, L"ColAlignment", 3, gridkit::kAlignLeftCenter);
  FillGrid();
}

void CDlgMaterial::FillGrid() {
  if (grid_ == nullptr || database_ == nullptr) return;
  for (int k = 0; k < 5; ++k) {
    if (!kinds_[k]) continue;
    for (const MaterialItem& item : database_->items) {
      if (item.kind != kind_order[k]) continue;
      const bool listed = (item.source == source_product && sources_[0]) || (item.source == source_user && sources_[1]) ||
                          (item.source == source_external && sources_[2]);
      if (!listed) continue;
      const long r = Rows();
      grid_->put_Rows(r + 1);
      PutText(r, 0, ItemKindLabel(item.kind));
      PutText(r, 1, item.folder + "\\" + item.name);
      PutText(r, 4, item.key);
      const Answer answer = PropertyAnswer(item.kind, property_);
      const auto it = item.properties.find(property_);
      if (answer == Answer::none || it == item.properties.end()) continue;
      const bool table = answer == Answer::constant_or_table && it->second.table;
      PutText(r, 2, table ? General(initial_temperature, false) : constant_text);
      PutText(r, 3, General(*PropertyValue(item, property_, initial_temperature), false));
    }
  }
}

void CDlgMaterial::OnFilterClicked(const bool kinds[5], const bool sources[3]) {
  for (int i = 0; i < 5; ++i) kinds_[i] = kinds[i];
  for (int i = 0; i < 3; ++i) sources_[i] = sources[i];
  if (grid_ != nullptr) grid_->put_Rows(2);
  FillGrid();
}

const MaterialItem* CDlgMaterial::ItemOfRow(long row) const {
  if (row < 2 || database_ == nullptr) return nullptr;
  const std::string label = CellText(row, 0);
  for (ItemKind kind : kind_order)
    if (label == ItemKindLabel(kind)) return database_->Find(kind, CellText(row, 4));
  return nullptr;
}

void CDlgMaterial::OnGridAfterEdit(long row) {
  const MaterialItem* item = ItemOfRow(row);
  if (item == nullptr) return;
  double t = 0.0;
  if (std::sscanf(CellText(row, 2).c_str(), "%lf", &t) != 1) return;
  // The table of the property (a radiative surface answers with its emissivity table).
  const std::int32_t code = item->kind == ItemKind::radiative ? std::int32_t{material::emissivity} : property_;
  if (item->kind != ItemKind::radiative && PropertyAnswer(item->kind, code) != Answer::constant_or_table) return;
  const auto it = item->properties.find(code);
  if (it == item->properties.end() || it->second.table_text.empty()) return;
  PutText(row, 3, General(InterpolateTable(t, it->second.table_text), true));
}

void CDlgMaterial::OnOK(long row) {
  m_strResult.clear();
  m_dResult.reset();
  const MaterialItem* item = ItemOfRow(row);
  if (item == nullptr) return;
  m_strResult = CellText(row, 3);
  if (m_strResult.empty()) return;
  // The value itself, not its six-digit text: the row's temperature, or the constant.
  double t = initial_temperature;
  const std::string temperature = CellText(row, 2);
  if (std::sscanf(temperature.c_str(), "%lf", &t) != 1) t = initial_temperature;
  if (item->kind == ItemKind::radiative && temperature != constant_text) {
    const auto it = item->properties.find(material::emissivity);
    if (it != item->properties.end() && !it->second.table_text.empty()) {
      m_dResult = InterpolateTable(t, it->second.table_text);
      return;
    }
  }
  m_dResult = PropertyValue(*item, property_, t);
}

}  // namespace numaro
