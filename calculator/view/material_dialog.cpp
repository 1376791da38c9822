/*
 * Fills a five-column grid with material items and turns the row the user picks into a number.
 * OnInitDialog writes the headings, LoadItemLists fetches a list per kind, and FillGrid appends a
 * row for each item the filters pass. The cells then serve as the dialog's memory: editing and OK
 * find the item again from the kind label in column 0 and the key in column 4, and the temperature
 * from column 2. Rows 0 and 1 are headings, so item rows start at 2.
 */
#include "calculator/view/material_dialog.h"

#include <cstdio>

#include "calculator/catalogue.h"
#include "calculator/unit_main.h"
#include "identity/pathora.h"

#include "platform/base/text.h"
#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/flexgrid/grid.h"

namespace numaro {

std::string MaterialText(std::int32_t id) {
  std::string text = ResourceText(id);
  if (!text.empty()) return text;
  // The library's texts, built in for when it cannot be loaded.
  switch (id) {
    case 61634: return "Kind";
    case 61635: return "Material";
    case 61636: return "Property";
    case 61637: return "Temperature";
    case 61638: return "Gas";
    case 61639: return "Liquid";
    case 61640: return "Solid";
    case 61641: return "Non-Newtonian liquid";
    case 61642: return "Radiative surface";
    case 61643: return "Product";
    case 61644: return "Product edition";
    case 61662: return "constant";
    default: return {};
  }
}

// ItemOfRow and OnGridAfterEdit compare these labels with column 0 to learn a row's kind, so the
// five texts must differ; of two equal ones, the first in kind_order would match.
std::string ItemKindLabel(ItemKind kind) {
  switch (kind) {
    case ItemKind::gas: return MaterialText(61638);
    case ItemKind::liquid: return MaterialText(61639);
    case ItemKind::solid: return MaterialText(61640);
    case ItemKind::non_newtonian: return MaterialText(61641);
    default: return MaterialText(61642);
  }
}

std::string ProductSourceCaption() { return MaterialText(::GetQJProductName() == 1 ? 61644 : 61643); }

namespace {
// The position in this array also indexes lists_, kinds_, the filter array given to
// OnFilterClicked and the message tables in OnGridAfterEdit, so a new order must be carried into
// all of them.
constexpr ItemKind kind_order[5] = {ItemKind::gas, ItemKind::liquid, ItemKind::solid, ItemKind::non_newtonian,
                                    ItemKind::radiative};
// In kelvin, that is 0 °C: the temperature a table row starts with.
constexpr double initial_temperature = 273.15;

std::string General(double v, bool trailing_blank) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, trailing_blank ? "%lg " : "%lg", v);
  return buffer;
}

// Sets a grid property that takes an index, such as the alignment of one column, by name through
// IDispatch. The two VT_I4 arguments own nothing, so no VariantClear is needed.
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

CDlgMaterial::CDlgMaterial(boost::shared_ptr<EDB::IUIEngineeringDatabase> database, std::int32_t selector,
                           std::int32_t property, std::string label, gridkit::IGridControl* grid)
    : m_database(std::move(database)),
      selector_(selector),
      m_nPropertyCode(property),
      m_strParameterLabel(std::move(label)),
      m_grid(grid) {
  // The dialog holds its own reference, which the destructor gives back.
  if (m_grid != nullptr) m_grid->AddRef();
}

CDlgMaterial::~CDlgMaterial() {
  if (m_grid != nullptr) m_grid->Release();
}

void CDlgMaterial::PutText(long row, long col, const std::string& text) {
  if (m_grid == nullptr) return;
  _bstr_t b(text.c_str());
  m_grid->put_TextMatrix(row, col, b.GetBSTR());
}

std::string CDlgMaterial::CellText(long row, long col) const {
  if (m_grid == nullptr) return {};
  BSTR text = nullptr;
  if (FAILED(m_grid->get_TextMatrix(row, col, &text))) return {};
  // Passing false hands the BSTR over without a copy, so owned frees it on return.
  _bstr_t owned(text, false);
  return platform::ToUtf8(owned.str());
}

long CDlgMaterial::Rows() const {
  long rows = 0;
  if (m_grid != nullptr) m_grid->get_Rows(&rows);
  return rows;
}

void CDlgMaterial::OnInitDialog() {
  if (m_grid == nullptr) return;
  m_grid->put_Rows(2);
  m_grid->put_Cols(5);
  m_grid->put_FixedRows(2);
  m_grid->put_FixedCols(0);
  m_grid->put_ColWidth(0, 1500);
  m_grid->put_ColWidth(1, 4500);
  m_grid->put_ColWidth(2, 1500);
  m_grid->put_ColWidth(3, 1500);
  // Width 0 hides the item keys, which are kept in the grid only to find a row's item again.
  m_grid->put_ColWidth(4, 0);
  PutText(0, 0, MaterialText(61634));
  PutText(0, 1, MaterialText(61635));
  PutText(0, 2, MaterialText(61636));
  PutText(0, 3, MaterialText(61636));
  // Temperatures are typed and shown in the sheet's unit, which the heading names.
  PutText(1, 2, MaterialText(61637) + ", " + (units_ != nullptr ? units_->UnitText(kind::temperature) : std::string("K")));
  PutText(1, 3, m_strParameterLabel);
  PutLong(m_grid, L"ColAlignment", 2, gridkit::kAlignLeftCenter);
  PutLong(m_grid, L"ColAlignment", 3, gridkit::kAlignLeftCenter);
  LoadItemLists();
  FillGrid();
}

// Places each list by matching its code against kind_order, so the fetching order need not be the
// grid's. When the database is null or does not open, the lists stay null and the grid shows its
// headings alone.
void CDlgMaterial::LoadItemLists() {
  // The database is opened anew for every dialog; its lists are fetched once.
  if (m_database && m_database->Open(selector_))
    for (const int code :
         {EDB::kind_gas, EDB::kind_liquid, EDB::kind_solid, EDB::kind_non_newtonian, EDB::kind_radiative})
      for (int k = 0; k < 5; ++k)
        if (static_cast<int>(kind_order[k]) == code) lists_[k] = m_database->GetItemList(code);
}

void CDlgMaterial::FillGrid() {
  if (m_grid == nullptr) return;
  for (int k = 0; k < 5; ++k) {
    const auto& list = lists_[k];
    if (!kinds_[k] || !list) continue;
    // The list counts from 1, so GetCount() is itself a valid index.
    for (int index = 1; index <= list->GetCount(); ++index) {
      const auto item = list->GetItem(index);
      const auto texts = ReadItemTexts(item, kind_order[k]);
      if (!texts) continue;
      const bool listed = (texts->source == source_product && sources_[0]) ||
                          (texts->source == source_user && sources_[1]) ||
                          (texts->source == source_external && sources_[2]);
      if (!listed) continue;
      const long r = Rows();
      m_grid->put_Rows(r + 1);
      PutText(r, 1, texts->folder + "\\" + texts->name);
      PutText(r, 4, texts->key);
      PutText(r, 0, ItemKindLabel(kind_order[k]));
      const PropertyReading reading = ReadProperty(item, kind_order[k], m_nPropertyCode);
      // An item without the property keeps its row, but columns 2 and 3 are not filled; OnOK hands
      // back no value for an empty column 3.
      if (!reading.offered) continue;
      PutText(r, 2, reading.table ? TemperatureText(initial_temperature) : MaterialText(61662));
      // The temperature is read back from the cell, so the value matches the text shown, rounding
      // included. A text that gives no temperature counts as 273.15 K.
      const double t = TemperatureOf(CellText(r, 2)).value_or(initial_temperature);
      PutText(r, 3, ValueText(k, *PropertyValue(reading, m_nPropertyCode, t), false));
    }
  }
}

void CDlgMaterial::OnFilterClicked(const bool kinds[5], const bool sources[3]) {
  for (int i = 0; i < 5; ++i) kinds_[i] = kinds[i];
  for (int i = 0; i < 3; ++i) sources_[i] = sources[i];
  // Cutting back to the two headings drops the old rows; FillGrid appends, so without this each
  // filter click would list the items again. Temperatures typed earlier are lost with the rows.
  if (m_grid != nullptr) m_grid->put_Rows(2);
  FillGrid();
}

void CDlgMaterial::OnGridRowColChange() {
  if (m_grid == nullptr) return;
  long col = 0;
  m_grid->get_Col(&col);
  // Editing is switched for the whole grid as the current cell moves; OnGridBeforeEdit refuses the
  // other columns as well.
  _variant_t editable(static_cast<long>(col == 2 ? gridkit::kEditKeyboardMouse : gridkit::kEditNone));
  platform::com::InvokeByName(m_grid, L"Editable", DISPATCH_PROPERTYPUT, &editable, 1, nullptr);
}

void CDlgMaterial::OnGridClick() {
  if (m_grid != nullptr) m_grid->EditCell();
}

bool CDlgMaterial::OnGridBeforeEdit(long, long col) const { return col != 2; }

// False for a heading row, an unknown label, a kind without a list, or a key the list does not
// have. kind_index may be set even then, so it counts only after true.
bool CDlgMaterial::ItemOfRow(long row, int& kind_index, boost::shared_ptr<EDB::IUIItemObject>& item) const {
  if (row < 2) return false;
  const std::string label = CellText(row, 0);
  for (int k = 0; k < 5; ++k)
    if (label == ItemKindLabel(kind_order[k])) {
      kind_index = k;
      if (!lists_[k]) return false;
      item = lists_[k]->FindItem(platform::FromUtf8(CellText(row, 4)).c_str());
      return item != nullptr;
    }
  return false;
}

namespace {
// The unit kind of a row's table values: a radiative surface's are emissivities.
std::int32_t TableUnitKind(ItemKind kind, std::int32_t property) {
  return PropertyUnitKind(kind == ItemKind::radiative ? std::int32_t{material::emissivity} : property);
}
}  // namespace

std::optional<double> CDlgMaterial::TemperatureOf(const std::string& text) const {
  if (units_ == nullptr) return ReadTemperature(text);
  // A number alone is in the sheet's unit; one with its own unit symbol is read in that unit.
  short ok = 0;
  const double kelvin = units_->ParseValue(kind::temperature, text, ok);
  // In a sheet set to °C, "25" is taken here as 298.15 K; ReadTemperature gets just the texts that
  // ParseValue refuses.
  if (ok) return kelvin;
  return ReadTemperature(text);
}

std::string CDlgMaterial::TemperatureText(double kelvin) const {
  return units_ != nullptr ? units_->FormatValue(kind::temperature, kelvin) : General(kelvin, false);
}

// trailing_blank has an effect only without units_: an edited value then reads "0.0125 " instead
// of "0.0125".
std::string CDlgMaterial::ValueText(int k, double value, bool trailing_blank) const {
  if (units_ == nullptr) return General(value, trailing_blank);
  return units_->FormatValue(TableUnitKind(kind_order[k], m_nPropertyCode), value);
}

// Repeats the lookup of ItemOfRow step by step, because its plain false could not say whether the
// list or the item was missing. A text that gives no temperature ends the edit with column 3
// unchanged.
void CDlgMaterial::OnGridAfterEdit(long row) {
  // The kind by its label; then the kind's list and the item of the row's key, each told by
  // its own message when missing.
  static const char* const kNoList[5] = {"nGas == NULL", "nLiquid == NULL", "nSolid == NULL",
                                         "nNonNewtonian == NULL", "nRadiative == NULL"};
  static const char* const kNoItem[5] = {"gas == NULL", "liquid == NULL", "solid == NULL", "nonnewt == NULL",
                                         "radiative == NULL"};
  if (row < 2) return;
  const std::string label = CellText(row, 0);
  int k = 0;
  while (k < 5 && label != ItemKindLabel(kind_order[k])) ++k;
  if (k == 5) return;
  auto tell = [this](const char* text) {
    if (show_message) show_message(text);
  };
  if (!lists_[k]) return tell(kNoList[k]);
  const boost::shared_ptr<EDB::IUIItemObject> item =
      lists_[k]->FindItem(platform::FromUtf8(CellText(row, 4)).c_str());
  if (!item) return tell(kNoItem[k]);
  const auto t = TemperatureOf(CellText(row, 2));
  if (!t) return;
  const auto table = TemperatureTable(item, kind_order[k], m_nPropertyCode);
  if (!table || table->empty()) return;  // the row keeps its value
  PutText(row, 3, ValueText(k, InterpolateTable(*t, *table, TableUnitKind(kind_order[k], m_nPropertyCode)), true));
}

void CDlgMaterial::OnOK(long row) {
  // Cleared first, so that an OK that ends early does not hand back an earlier choice.
  m_strResult.clear();
  m_dResult.reset();
  int k = 0;
  boost::shared_ptr<EDB::IUIItemObject> item;
  if (!ItemOfRow(row, k, item)) return;
  m_strResult = CellText(row, 3);
  if (m_strResult.empty()) return;
  // The value the row shows, at full precision: from the table at the row's temperature
  // when it has one, else the constant.
  if (const auto t = TemperatureOf(CellText(row, 2))) {
    const auto table = TemperatureTable(item, kind_order[k], m_nPropertyCode);
    if (table && !table->empty()) {
      m_dResult = InterpolateTable(*t, *table, TableUnitKind(kind_order[k], m_nPropertyCode));
      return;
    }
  }
  // Reached when column 2 gives no temperature or the item has no table values.
  m_dResult = PropertyValue(ReadProperty(item, kind_order[k], m_nPropertyCode), m_nPropertyCode, initial_temperature);
}

}  // namespace numaro
