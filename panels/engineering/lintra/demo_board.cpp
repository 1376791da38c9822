// A board in memory for the PCB panel.
#include "panels/engineering/lintra/demo_board.h"

#include <array>

#include <boost/make_shared.hpp>

#include "platform/host/pcb_layers_interfaces.h"

namespace engineering::lintra {
namespace {

struct Item : IZNQUnknown {
  explicit Item(std::wstring n) : name(std::move(n)) {}
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  std::wstring name;
};

// The layer stack: four layers, three items each, with a catalogue naming them.
class BoardHost : public IZNQUIAdvancedPCBLayersTab,
                  public IZNQPCBLayerTable,
                  public IZNQPCBItemCatalogue,
                  public boost::enable_shared_from_this<BoardHost>,
                  public CZNQAPIBaseClass<BoardHost> {
 public:
  explicit BoardHost(boost::shared_ptr<DemoLintraGroups> groups) : groups_(std::move(groups)) {
    const wchar_t* items[3][3] = {{L"FR-4", L"Polyimide", L"Aluminium"},
                                  {L"Solid", L"Hatched", L"Traces 40 %"},
                                  {L"Prepreg 1080", L"Prepreg 2116", L"Core 0.2 mm"}};
    for (int k = 0; k < 3; ++k)
      for (const wchar_t* n : items[k]) catalogue_[static_cast<std::size_t>(k)].push_back(boost::make_shared<Item>(n));
    for (std::size_t r = 0; r < names_.size(); ++r)
      rows_.push_back({catalogue_[0][r % 3], r == 1 ? PCBLayerItem() : catalogue_[1][r % 3], catalogue_[2][(r + 1) % 3]});
  }
  long QueryInterface(boost::any& request) override {
    if (AnswerQuery<IZNQUIAdvancedPCBLayersTab>(request) == znq_result::ok) return znq_result::ok;
    return groups_->QueryInterface(request);
  }
  IZNQPCBLayerTable* GetLayerTable() override { return this; }
  const boost::shared_ptr<IZNQPCBItemCatalogue>& GetCatalogue() override {
    if (!self_) self_ = boost::shared_ptr<IZNQPCBItemCatalogue>(shared_from_this(), static_cast<IZNQPCBItemCatalogue*>(this));
    return self_;
  }
  void NotifyChanged() override {}
  int GetRowCount() override { return static_cast<int>(rows_.size()); }
  CZNQString GetLayerName(int row) override { return CZNQString(names_[static_cast<std::size_t>(row)]); }
  CZNQString GetThicknessText(int row) override { return CZNQString(row % 2 ? L"1.5e+03" : L"35"); }
  bool GetRowItems(int row, PCBLayerItem items[3]) override {
    if (row < 0 || row >= GetRowCount()) return false;
    for (int k = 0; k < 3; ++k) items[k] = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)];
    return true;
  }
  bool SetRowItems(int row, const PCBLayerItem items[3]) override {
    if (row < 0 || row >= GetRowCount()) return false;
    for (int k = 0; k < 3; ++k) rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)] = items[k];
    return true;
  }
  void GetDefaultItems(PCBLayerItem items[3], int& fourth) override {
    for (int k = 0; k < 3; ++k) items[k] = catalogue_[static_cast<std::size_t>(k)][0];
    fourth = GetRowCount();
  }
  znq_shared_array<CZNQString> GetNames(int kind) override {
    znq_shared_array<CZNQString> out;
    for (const auto& i : catalogue_[static_cast<std::size_t>(kind)]) out.push_back(CZNQString(static_cast<Item&>(*i).name));
    return out;
  }
  bool GetName(const PCBLayerItem& item, int, int&, CZNQString& name) override {
    auto* i = dynamic_cast<Item*>(item.get());
    if (i) name = CZNQString(i->name);
    return i != nullptr;
  }
  void Apply(IZNQPCBLayerTable*, int entry, int kind, const PCBLayerItemGetter&, const PCBLayerItemSetter& setter) override {
    const auto& list = catalogue_[static_cast<std::size_t>(kind)];
    if (entry >= 0 && static_cast<std::size_t>(entry) < list.size()) setter(list[static_cast<std::size_t>(entry)]);
  }

 private:
  boost::shared_ptr<DemoLintraGroups> groups_;
  std::array<std::vector<PCBLayerItem>, 3> catalogue_;
  std::vector<std::wstring> names_{L"Top copper", L"Core", L"Inner copper", L"Bottom copper"};
  std::vector<std::array<PCBLayerItem, 3>> rows_;
  boost::shared_ptr<IZNQPCBItemCatalogue> self_;
};

GroupRecord Group(const wchar_t* name, double radius, int first, int last, std::vector<Point2> positions) {
  GroupRecord r;
  r.group = ViaGroup{name, radius, first, last, std::move(positions)};
  r.secondLength = 1.6e-3;
  return r;
}

}  // namespace

DemoBoard MakeDemoBoard() {
  DemoBoard board;
  board.groups = boost::make_shared<DemoLintraGroups>();
  board.groups->thicknesses = {35e-6, 1.5e-3, 35e-6, 1.5e-3};
  board.groups->frame = LayoutFrame{0, 0, 0.08};
  board.groups->outline = std::array<double, 4>{0, 0, 0.08, 0.08};
  std::vector<Point2> grid;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) grid.push_back({0.01 + 0.01 * i, 0.01 + 0.015 * j});
  board.groups->vias = {Group(L"V", 0.15e-3, 0, 3, grid), Group(L"W", 0.15e-3, 0, 3, {{0.07, 0.02}, {0.07, 0.04}}),
                        Group(L"Thermal", 0.3e-3, 1, 2, {{0.03, 0.06}})};
  board.groups->vias[2].material = L"Copper";
  board.groups->vias[2].ticked = true;
  board.groups->pins = {Group(L"J1", 0.5e-3, 0, 3, {{0.005, 0.005}, {0.005, 0.0075}})};
  board.groups->pins[0].firstChoice = false;
  board.hostObject = boost::make_shared<BoardHost>(board.groups);
  return board;
}

}  // namespace engineering::lintra
