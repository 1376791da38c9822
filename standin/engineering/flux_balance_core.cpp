/*
 * Picks the heat flow of each solved surface and shows the balance in list views placed inside
 * three panes that the caller supplies. The host object keeps the items and gives every
 * manipulator its own copy. A manipulator creates the lists, ties their size to the panes and
 * draws them; buttons flip its view flags, after which one routine empties and refills all the
 * lists. It reaches the panel's UI through a weak pointer, so it works without one and does not
 * keep it alive.
 */
#include <cmath>
#include <cstdio>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>

#include "platform/comctl/comctl_views.h"
#include "platform/winapi/winapi.h"
#include "standin/engineering/engineering_results.h"

namespace standin {

std::vector<FluxItem> FluxItems(const PanelResults& results) {
  // The size of the parameter list serves as "not found", since no real index can equal it. If the
  // name occurs more than once, the last one counts.
  std::size_t column = results.surfaceParameters.size();
  for (std::size_t i = 0; i < results.surfaceParameters.size(); ++i)
    if (results.surfaceParameters[i].name == "Heat flow") column = i;
  std::vector<FluxItem> items;
  if (column == results.surfaceParameters.size()) return items;
  // A surface whose value row is too short for the column is left out, and so is a value that is
  // not finite: a single NaN would spoil the sums the shares are worked out from.
  for (const auto& s : results.surfaces)
    if (column < s.values.size() && std::isfinite(s.values[column])) items.push_back({s.name, s.values[column]});
  return items;
}

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Three significant digits: 75 gives "75 W", while 1234.5 gives "1.23e+03 W".
std::wstring Watts(double w) {
  wchar_t buf[64];
  std::swprintf(buf, 64, L"%.3g W", w);
  return buf;
}

HWND MakeList(HWND pane, const std::vector<std::pair<const wchar_t*, int>>& columns) {
  // A missing pane gives a null list. The code that fills, resizes and destroys lists tests for
  // null, so the other panes still work.
  if (!pane) return nullptr;
  RECT r{};
  GetClientRect(pane, &r);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, r.right, r.bottom, pane,
                              nullptr, nullptr, nullptr);
  if (!list) return nullptr;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  int i = 0;
  for (const auto& [title, width] : columns) {
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH;
    // The structure wants a writable pointer, but the control only reads the text when a column is
    // inserted.
    c.pszText = const_cast<wchar_t*>(title);
    c.cx = width;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&c));
  }
  return list;
}

void AddRow(HWND list, const std::vector<std::wstring>& cells) {
  if (!list || cells.empty()) return;
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // The current item count as index puts the row at the end, so rows keep the order of the calls.
  item.iItem = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = const_cast<wchar_t*>(cells[0].c_str());
  const int row = static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  for (std::size_t c = 1; c < cells.size(); ++c) {
    LVITEMW sub{};
    sub.iSubItem = static_cast<int>(c);
    sub.pszText = const_cast<wchar_t*>(cells[c].c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&sub));
  }
}

// The core sizes what it puts into a pane: its list follows the pane's client area.
LRESULT CALLBACK FitPaneChild(HWND pane, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR child) {
  // The list's handle travels as the subclass reference data. For WM_SIZE, `lp` carries the new
  // client width in its low word and the height in its high word.
  if (msg == WM_SIZE && child && IsWindow(reinterpret_cast<HWND>(child)))
    MoveWindow(reinterpret_cast<HWND>(child), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
  return DefSubclassProc(pane, msg, wp, lp);
}

// The procedure and this id together identify the subclass, so setting and removing it must use
// the same pair.
constexpr UINT_PTR kFitId = 0x464C5558;

class Manipulator : public IZNQFluxBalanceManipulator {
 public:
  Manipulator(std::vector<FluxItem> items, HWND left, HWND middle, HWND right,
              boost::weak_ptr<IZNQFluxBalanceManipulatorUI> ui)
      : items_(std::move(items)), ui_(std::move(ui)) {
    left_ = MakeList(left, {{L"Surface", 140}});
    table_ = MakeList(middle, {{L"Surface", 200}, {L"Heat flow", 100}, {L"Share", 80}});
    totals_ = MakeList(right, {{L"Balance", 90}, {L"Value", 80}});
    panes_[0] = left, panes_[1] = middle, panes_[2] = right;
    const HWND lists[3] = {left_, table_, totals_};
    // Only a pane that got its list is subclassed. The lists have to exist before this loop and
    // before Fill, which writes into them.
    for (int i = 0; i < 3; ++i)
      if (panes_[i] && lists[i]) SetWindowSubclass(panes_[i], FitPaneChild, kFitId, reinterpret_cast<DWORD_PTR>(lists[i]));
    Fill();
  }
  // The subclass goes first, so that no pane is left holding the handle of a destroyed list. The
  // IsWindow tests cover panes already destroyed, which take their child lists with them. This
  // must run on the thread that created the windows, as DestroyWindow works only there.
  ~Manipulator() override {
    for (HWND pane : panes_)
      if (pane && IsWindow(pane)) RemoveWindowSubclass(pane, FitPaneChild, kFitId);
    for (HWND w : {left_, table_, totals_})
      if (w && IsWindow(w)) DestroyWindow(w);
  }
  // Redraws the items copied at construction; figures from a later solve need a new balance
  // object.
  void UpdateContent() override { Fill(); }
  void ExecuteButton(int index) override {
    const auto ui = ui_.lock();
    switch (index) {
      case 0:
      case 1:
        // Nothing of this object is used after the call, in case closing the panel releases it.
        if (ui) ui->ClosePanel();
        return;
      case 3:
        leftShown_ = !leftShown_;
        if (ui) ui->ShowLeftPane(leftShown_);
        return;
      case 11:
        pie_ = !pie_;
        break;
      case 27:
        summed_ = true;
        break;
      case 28:
        summed_ = false;
        break;
      // Refresh (6) has no case of its own: it changes no flag and simply reaches the refill
      // below, as does any other index not listed.
      default:
        break;
    }
    Fill();
    if (ui) ui->UpdateToolbar();
  }
  bool IsButtonEnabled(int index) override {
    // Summing is offered only while the table is separated and has at least two items; 28 is
    // enabled just while it is summed.
    if (index == 27) return !summed_ && items_.size() > 1;
    if (index == 28) return summed_;
    return true;
  }
  bool IsButtonChecked(int index) override {
    if (index == 3) return leftShown_;
    if (index == 11) return pie_;
    return false;
  }
  bool IsButtonVisible(int index) override { return index != 22 && index != 23; }

 private:
  void Fill() {
    double in = 0, out = 0;
    // Zero counts as heat in, and `out` stays negative or zero. Items of 60, 20 and -75 W give in
    // = 80 and out = -75.
    for (const auto& item : items_) (item.heat >= 0 ? in : out) += item.heat;
    for (HWND w : {left_, table_, totals_})
      if (w) SendMessageW(w, LVM_DELETEALLITEMS, 0, 0);
    const auto share = [&](double heat) {
      // Each share is taken from its own direction's total: 60 of 80 W shows 75.0 %, and -75 W
      // shows 100.0 %. With no heat in that direction the base is 0 and the share is 0.0 % rather
      // than a division by zero.
      const double base = heat >= 0 ? in : -out;
      wchar_t buf[32];
      std::swprintf(buf, 32, L"%.1f %%", base > 0 ? 100.0 * std::fabs(heat) / base : 0.0);
      return std::wstring(buf);
    };
    for (const auto& item : items_) AddRow(left_, {Wide(item.name)});
    if (summed_) {
      AddRow(table_, {L"Heat in", Watts(in), share(in)});
      AddRow(table_, {L"Heat out", Watts(out), share(out)});
    } else {
      for (const auto& item : items_) AddRow(table_, {Wide(item.name), Watts(item.heat), share(item.heat)});
    }
    if (pie_) {
      for (const auto& item : items_) AddRow(totals_, {Wide(item.name), share(item.heat)});
    } else {
      AddRow(totals_, {L"In", Watts(in)});
      AddRow(totals_, {L"Out", Watts(out)});
      // `out` carries its sign, so the sum is the difference: 80 and -75 leave 5 W.
      AddRow(totals_, {L"Imbalance", Watts(in + out)});
    }
    // Each column as wide as its values and its header, so that a narrow pane scrolls to
    // whole columns instead of showing a wide first column's blank and a sliver of the next.
    for (HWND w : {left_, table_, totals_}) {
      HWND header = w ? reinterpret_cast<HWND>(SendMessageW(w, LVM_GETHEADER, 0, 0)) : nullptr;
      const int count = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
      // The widths are measured from the text present, so this has to follow the filling of the
      // rows.
      for (int c = 0; c < count; ++c)
        SendMessageW(w, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), LVSCW_AUTOSIZE_USEHEADER);
    }
  }

  std::vector<FluxItem> items_;
  boost::weak_ptr<IZNQFluxBalanceManipulatorUI> ui_;
  HWND left_ = nullptr, table_ = nullptr, totals_ = nullptr;
  HWND panes_[3] = {nullptr, nullptr, nullptr};
  // `pie_` affects only the right list and `summed_` only the middle one, so the two combine
  // freely.
  bool leftShown_ = true, pie_ = false, summed_ = false;
};

class FluxBalance : public IZNQFluxBalance,
                    public boost::enable_shared_from_this<FluxBalance>,
                    public CZNQAPIBaseClass<FluxBalance> {
 public:
  explicit FluxBalance(std::vector<FluxItem> items) : items_(std::move(items)) {}
  long QueryInterface(boost::any& request) override { return AnswerQuery<IZNQUnknown, IZNQFluxBalance>(request); }
  void CreateManipulator(boost::shared_ptr<IZNQFluxBalanceManipulator>& out, HWND left, HWND middle, HWND right,
                         const boost::weak_ptr<IZNQFluxBalanceManipulatorUI>& ui) override {
    out = boost::make_shared<Manipulator>(items_, left, middle, right, ui);
  }

 private:
  std::vector<FluxItem> items_;
};

}  // namespace

boost::shared_ptr<IZNQFluxBalance> MakeFluxBalance(std::vector<FluxItem> items) {
  return boost::make_shared<FluxBalance>(std::move(items));
}

}  // namespace standin
