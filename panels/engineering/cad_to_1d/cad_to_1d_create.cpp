// The CAD-to-1D panel's creation, its public face and its end.
#include <boost/make_shared.hpp>

#include "controls/flex_grid.h"
#include "panels/flyout/flyout_dialog.h"
#include "panels/flyout/flyout_pictures.h"
#include "panels/engineering/cad_to_1d/cad_to_1d_panel.h"
#include "panels/engineering/cad_to_1d/options_values.h"
#include "panels/engineering/cad_to_1d/panel_impl.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"

namespace engineering::cad_to_1d {
namespace {


// The control starts at a placeholder 10 by 10 size and gets its real place later. For a child
// window the menu argument carries the control id, which is what GetDlgItem looks up afterwards;
// the cast through INT_PTR widens the int to pointer size first.
HWND MakeControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// Makes one tooltip window per control. TTF_IDISHWND says that uId is a window handle rather than
// a number, and TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself, so the
// parent need not relay them.
void AddTooltip(HWND parent, HWND control, const wchar_t* text) {
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent, nullptr,
                             nullptr, nullptr);
  // A tooltip that cannot be made is left out quietly; it does not fail the panel's creation.
  if (!tip) return;
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = parent;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  info.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  // Setting a maximum width is what lets a long text wrap; without it the tip stays on one line
  // however long it is.
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300);
}

// The flyout's pane and events: the panel's flyout fills its column and has no events target.
class NoFlyoutPane : public ParametricStudy::FlyoutPaneManipulator, public ParametricStudy::EventsHandler {
 public:
  void ShowFlyoutPane(bool) override {}
  int GetFlyoutPaneWidth() override { return 0; }
  void SetFlyoutPaneWidth(int) override {}
  IZNQParametricStudyEventsHandler* GetEventsHandler() override { return nullptr; }
};
// One shared instance, made on the first call and kept until the program ends, so it outlives the
// flyouts that hold its address. It implements both interfaces the flyout asks for, which is why
// it is passed twice.
NoFlyoutPane& TheNoFlyoutPane() {
  static NoFlyoutPane pane;
  return pane;
}

// The options as the flyout's control: their window moves into the flyout's content and takes
// the rectangle the content gives it (all of it, being the content's only control).
class OptionsControl : public ParametricStudy::Flyout::Control {
 public:
  explicit OptionsControl(HWND options) : options_(options) {}
  // Refuses when the content has no window yet or the options window is already gone. SetParent
  // keeps the window's handle and user data, so the controls inside and the pointer to the Impl
  // stay valid after the move.
  bool Create(ParametricStudy::Flyout::Content* content) override {
    if (!content || !content->m_hWnd || !IsWindow(options_)) return false;
    SetParent(options_, content->m_hWnd);
    ShowWindow(options_, SW_SHOW);
    return Control::Create(content);
  }
  bool IsExclusive() override { return false; }
  int GetHeight() override { return 310; }
  // The rectangle is in the content's client coordinates, since the options are its child by now.
  // MoveWindow wants a size, not a far corner: {10, 20, 210, 330} becomes position 10, 20 with
  // width 200 and height 310.
  void SetRect(const RECT& r) override {
    MoveWindow(options_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    InvalidateRect(options_, nullptr, TRUE);
  }

 private:
  // Borrowed: the Impl keeps the same handle in its options member, and this class does not
  // destroy it.
  HWND options_;
};

}  // namespace

CadTo1DPanel::Impl::Impl() = default;
CadTo1DPanel::Impl::~Impl() = default;

CadTo1DPanel::CadTo1DPanel() : impl_(std::make_unique<Impl>()) {}

// Builds the panel from the outside in: window, grids and options, dialogs, flyout, then adapter
// and logic. A failed step fills error and returns null; the local unique_ptr then runs the
// destructor on a half-built panel, so the destructor must cope with members that were not yet
// set. On success error is left untouched.
std::unique_ptr<CadTo1DPanel> CadTo1DPanel::Create(HWND parent, PanelHost host, std::string& error) {
  RegisterCadTo1DClasses();
  std::unique_ptr<CadTo1DPanel> panel(new CadTo1DPanel);
  Impl& p = *panel->impl_;
  p.host = std::move(host);
  p.metrics = OptionsMetrics::ForScreen();
  // A COLORREF holds its bytes as blue, green, red from the top, so 0xC0D9FE is red FE, green D9,
  // blue C0: a pale orange, not a pale blue.
  p.invalidBrush = CreateSolidBrush(0xC0D9FE);
  p.greyBrush = CreateSolidBrush(0xF0F0F0);
  RECT area{};
  GetClientRect(parent, &area);
  p.window = CreateWindowExW(0, kPanelClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, area.right,
                             area.bottom, parent, nullptr, nullptr, nullptr);
  if (!p.window) {
    error = "the panel window cannot be made";
    return nullptr;
  }
  p.options = CreateWindowExW(0, kOptionsClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 10, 10,
                              p.window, nullptr, nullptr, nullptr);
  p.upper = FlexGrid::CreateNew();
  p.lower = FlexGrid::CreateNew();
  if (!p.options || !p.upper->Create(p.window, nullptr) || !p.lower->Create(p.window, nullptr)) {
    error = "the panel's grids or options cannot be made";
    return nullptr;
  }
  // The Impl sits on the heap behind impl_, so this address stays right when the panel's
  // unique_ptr is returned to the caller. The destructor writes 0 back before the Impl goes.
  SetWindowLongPtrW(p.options, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
  p.upper->SetContextMenuHandler([raw = &p](POINT screen) { raw->ShowGridMenu(screen); });

  const HWND o = p.options;
  // Makes a control inside the options window and files its handle under its id, which is how
  // p.Control(id) finds it further down.
  auto add = [&](int id, const wchar_t* cls, const wchar_t* text, DWORD style) {
    p.controls[id] = MakeControl(o, cls, text, style, id);
    return p.controls[id];
  };
  add(kFindBodies, L"Button", PanelText(7149), BS_PUSHBUTTON | WS_TABSTOP);
  add(kFluidVolumes, L"Button", PanelText(7179), BS_PUSHBUTTON | WS_TABSTOP);
  add(kPicture, L"Static", L"", SS_BITMAP);
  const HWND list = add(kFaceList, L"ListBox", L"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP);
  add(kLengthLabel, L"Static", PanelText(5631), SS_LEFT);
  add(kLengthEdit, L"Edit", L"", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  // Without UDS_SETBUDDYINT the spin control does not write numbers into the edit by itself; its
  // steps have to be turned into text by the panel's code.
  add(kLengthSpin, UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT);
  add(kToleranceLabel, L"Static", PanelText(5632), SS_LEFT);
  add(kOneTolerance, L"Button", PanelText(7160), BS_AUTORADIOBUTTON | WS_TABSTOP);
  add(kSevenTolerances, L"Button", PanelText(7161), BS_AUTORADIOBUTTON);
  add(kLevelLow, L"Static", PanelText(5636), SS_LEFT);
  add(kLevelHigh, L"Static", PanelText(5637), SS_RIGHT);
  const HWND slider = add(kLevelSlider, TRACKBAR_CLASSW, L"", TBS_HORZ | WS_TABSTOP);
  add(kEditTolerances, L"Button", PanelText(7163), BS_PUSHBUTTON | WS_TABSTOP);
  add(kBuildNetwork, L"Button", PanelText(7150), BS_PUSHBUTTON | WS_TABSTOP);
  const HWND check = add(kUseCadFaces, L"Button", PanelText(5645), BS_AUTOCHECKBOX | WS_TABSTOP);
  add(kExport, L"Button", PanelText(7151), BS_PUSHBUTTON | WS_TABSTOP);
  // The range is packed as low word 0 and high word 20, so the starting position of 10 is the
  // middle.
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
  SendMessageW(slider, TBM_SETPOS, TRUE, 10);
  // The reference data hands the Impl to the key handler. The same procedure serves the fluid
  // volume list too, and the subclass id, equal to the control id, tells the two apart.
  SetWindowSubclass(list, CadTo1DListKeys, kFaceList, reinterpret_cast<DWORD_PTR>(&p));
  AddTooltip(o, list, PanelText(315));
  AddTooltip(o, check, PanelText(5646));
  // These tooltips are looked up by the control's own id, so the id is also a text number:
  // renumbering one of these controls changes its tooltip.
  for (int id : {kFindBodies, kFluidVolumes, kEditTolerances, kBuildNetwork, kExport})
    AddTooltip(o, p.Control(id), PanelText(id));

  // The tolerance dialog: seven labelled sliders at 10.
  p.tolerances = CreateWindowExW(0, kDialogClass, L"", WS_CHILD, 0, 0, 10, 10, o, nullptr, nullptr, nullptr);
  // Like the tolerance dialog, this one is made without WS_VISIBLE. The controls inside do have
  // that style but stay unseen until their dialog is shown.
  p.volumes = CreateWindowExW(0, kDialogClass, L"", WS_CHILD, 0, 0, 10, 10, o, nullptr, nullptr, nullptr);
  if (!p.tolerances || !p.volumes) {
    error = "the option dialogs cannot be made";
    return nullptr;
  }
  SetWindowLongPtrW(p.tolerances, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
  SetWindowLongPtrW(p.volumes, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
  MakeControl(p.tolerances, L"Static", PanelText(5636), SS_LEFT, kLevelLow);
  MakeControl(p.tolerances, L"Static", PanelText(5637), SS_RIGHT, kLevelHigh);
  // Labels take the even ids and sliders the odd ones, with texts running alongside: k = 0 gives
  // label 7164, slider 7165 and text 5638, and k = 6 gives 7176, 7177 and 5644.
  for (int k = 0; k < 7; ++k) {
    MakeControl(p.tolerances, L"Static", PanelText(5638 + k), SS_LEFT, 7164 + 2 * k);
    p.toleranceSliders[k] = MakeControl(p.tolerances, TRACKBAR_CLASSW, L"", TBS_HORZ | WS_TABSTOP, 7165 + 2 * k);
    SendMessageW(p.toleranceSliders[k], TBM_SETRANGE, TRUE, MAKELPARAM(0, 20));
    SendMessageW(p.toleranceSliders[k], TBM_SETPOS, TRUE, 10);
  }
  MakeControl(p.tolerances, L"Button", PanelText(704), BS_PUSHBUTTON, 1);
  MakeControl(p.volumes, L"Static", L"", SS_BITMAP, kPicture);
  p.volumeList = MakeControl(p.volumes, L"ListBox", L"", LBS_NOTIFY | WS_BORDER | WS_VSCROLL, kVolumeList);
  SetWindowSubclass(p.volumeList, CadTo1DListKeys, kVolumeList, reinterpret_cast<DWORD_PTR>(&p));
  AddTooltip(p.volumes, p.volumeList, PanelText(5648));
  MakeControl(p.volumes, L"Button", PanelText(704), BS_PUSHBUTTON, 1);

  // The product's pictures, when its bitmap library is installed; the statics stay blank without.
  const std::pair<HWND, const wchar_t*> pictures[] = {{p.Control(kPicture), L"IDB_PM_FAN_INLET"},
                                                     {GetDlgItem(p.volumes, kPicture), L"IDB_DB_REGION"}};
  for (const auto& [stat, name] : pictures)
    if (HBITMAP bitmap = ParametricStudy::Flyout::LoadFlyoutPicture(name)) {
      // Setting the image does not hand over the bitmap, so the handle is kept here for the
      // destructor to delete.
      p.bitmaps.push_back(bitmap);
      SendMessageW(stat, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
    }

  // The right column: the flyout titled with the panel's name, the options its one control.
  p.flyout = std::make_unique<ParametricStudy::Flyout::Dialog>(&TheNoFlyoutPane(), &TheNoFlyoutPane());
  // Create comes first because the other calls need the flyout's window. The setters report
  // success as 0, and the chain stops at the first step that fails.
  if (!p.flyout->Create(mfc::CWnd::FromHandle(p.window)) || p.flyout->SetTitle(PanelText(41669)) != 0 ||
      p.flyout->SetHeaderColor(1) != 0 || p.flyout->SetBorder(true) != 0) {
    error = "the options flyout cannot be made";
    return nullptr;
  }
  // The Impl owns the control; the content is given a plain pointer, so the object must live as
  // long as it is in there.
  p.optionsControl = std::make_unique<OptionsControl>(p.options);
  if (!p.flyout->GetContent().AddControl(p.optionsControl.get())) {
    error = "the options cannot go into their flyout";
    return nullptr;
  }

  // The adapter and the logic; the logic sees the adapter only through a weak pointer.
  p.adapter = MakeAdapter(p);
  // Because the logic's hold is weak, p.adapter is what keeps the adapter alive; dropping it early
  // would leave the logic without its panel.
  p.logic = cad_abstraction::CreateLogic(p.adapter);
  if (!p.logic) {
    error = "the conversion logic cannot start (resource library or host objects missing)";
    return nullptr;
  }
  Impl* raw = &p;
  p.logic->SetToleranceProvider([raw] { return raw->Levels(); });
  // A value the logic writes (0 when it resets the panel) is no user entry: the logic enables
  // the controls itself, and the find button must stay usable for a fresh start.
  p.logic->SetLengthScaleAccessors({[raw] { return raw->ReadLength(); }, [raw](double v) {
                                      // An edit control reports a text change while the write is
                                      // still running, so the flag must be up before WriteLength
                                      // and down only after it.
                                      raw->writingLength = true;
                                      raw->WriteLength(v);
                                      raw->writingLength = false;
                                      raw->lengthInvalid = false;
                                      InvalidateRect(raw->Control(kLengthEdit), nullptr, TRUE);
                                    }});
  // Chosen before Initialise, so that the levels are already settled if the logic asks for them
  // through the provider.
  p.SelectOneTolerance(true);
  if (!p.logic->Initialise()) {
    error = "the conversion logic found nothing to convert";
    return nullptr;
  }
  // The panel window gets its pointer only now, after the last step that can fail. Until then its
  // user data is 0, and created, set next, keeps OnHostSelection and OnParentResized from acting
  // on an unfinished panel.
  SetWindowLongPtrW(p.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
  p.created = true;
  p.Layout();
  // Faces selected in the host while picking is on go to the list.
  if (p.host.connectSelection)
    p.hostSelection = p.host.connectSelection(
        [raw = panel.get()](int type, const boost::shared_ptr<IZNQEntity>& entity) { raw->OnHostSelection(type, entity); });
  return panel;
}

// Ends things in order: host callbacks first, then the windows' pointers to the Impl, the logic
// before the adapter it talks to, the windows, and last the drawing objects they used. It also
// runs for a panel whose creation failed halfway, hence the checks.
CadTo1DPanel::~CadTo1DPanel() {
  Impl& p = *impl_;
  p.hostSelection.disconnect();
  if (p.host.resetSelection) p.host.resetSelection();
  // The host's filter goes with the panel, when the panel had set one.
  p.filterGuard.reset();
  // Destroying a window still sends it messages; with the user data at 0 they no longer lead to an
  // Impl that is being taken apart. IsWindow covers a parent that was destroyed first and took
  // these windows with it.
  for (HWND h : {p.window, p.options, p.tolerances, p.volumes})
    if (h && IsWindow(h)) SetWindowLongPtrW(h, GWLP_USERDATA, 0);
  p.logic.reset();
  p.adapter.reset();
  // The options leave the flyout's content before the flyout goes; its windows go with the
  // panel's.
  p.optionsControl.reset();
  if (p.flyout && p.flyout->m_hWnd) p.flyout->DestroyWindow();
  p.flyout.reset();
  if (p.window && IsWindow(p.window)) DestroyWindow(p.window);
  p.upper.reset();
  p.lower.reset();
  // Deleted after the windows, so no static is still showing one of these bitmaps.
  for (HBITMAP b : p.bitmaps) DeleteObject(b);
  DeleteObject(p.invalidBrush);
  DeleteObject(p.greyBrush);
}

HWND CadTo1DPanel::Window() const { return impl_->window; }
// Searches the options first, then the tolerance dialog, then the fluid volume dialog, and the
// first match wins. Ids that occur twice matter here: kPicture gives the picture in the options,
// and 1 gives the tolerance dialog's button unless the options have such an id, so the volume
// dialog's own ones need GetDlgItem on FluidVolumeDialog().
HWND CadTo1DPanel::Control(int id) const {
  if (HWND h = impl_->Control(id)) return h;
  if (HWND h = GetDlgItem(impl_->tolerances, id)) return h;
  return GetDlgItem(impl_->volumes, id);
}
HWND CadTo1DPanel::ToleranceDialog() const { return impl_->tolerances; }
HWND CadTo1DPanel::FluidVolumeDialog() const { return impl_->volumes; }
FlexGrid::IFlexGrid* CadTo1DPanel::UpperGrid() const { return impl_->upper.get(); }
FlexGrid::IFlexGrid* CadTo1DPanel::LowerGrid() const { return impl_->lower.get(); }
// Can be dereferenced because Create does not hand out a panel without its logic.
cad_abstraction::ILogic& CadTo1DPanel::Logic() const { return *impl_->logic; }
cad_abstraction::IUI& CadTo1DPanel::Adapter() const { return *impl_->adapter; }
std::vector<boost::shared_ptr<IZNQTopolBody>> CadTo1DPanel::ShownFluidBodies() const { return impl_->shownBodies; }
void CadTo1DPanel::SetExportPathChooser(std::function<std::filesystem::path()> chooser) {
  impl_->chooseExportPath = std::move(chooser);
}
void CadTo1DPanel::SetProgressMaker(ProgressMaker make) { impl_->makeProgress = std::move(make); }

std::vector<long long> CadTo1DPanel::ToleranceLevels() const {
  const auto v = impl_->Levels();
  return {v.centre_drift,          v.radius_variation, v.max_radius_over_diameter, v.area_difference,
          v.min_normalised_length, v.min_mitre_angle,  v.cone_angle};
}
ExportOutcome CadTo1DPanel::LastExport() const { return impl_->lastExport; }
double CadTo1DPanel::OuterProportion() const { return impl_->outerProportion; }

// Returns 3 for a missing entity or an unfinished panel and 0 otherwise, also when the selection
// is ignored: type 1 while picking is on gives 0 and adds nothing.
int CadTo1DPanel::OnHostSelection(int type, const boost::shared_ptr<IZNQEntity>& entity) {
  Impl& p = *impl_;
  if (!p.created || !entity) return 3;
  // Faces only, and only while picking is on.
  if (type != 2 || !p.picking) return 0;
  // The host is told to select the entity only when AddFace accepted it, so the host's selection
  // and the list stay in step.
  if (p.AddFace(entity) && p.host.selectInHost) p.host.selectInHost(entity);
  return 0;
}

// Mode 0 opens topic 21003 and mode 1 topic 21002; another mode returns false. The result speaks
// for the mode alone: true comes back even when the host gave no showHelp callback.
bool CadTo1DPanel::ShowHelp() {
  const int mode = impl_->host.mode;
  if (mode != 0 && mode != 1) return false;
  if (impl_->host.showHelp)
    impl_->host.showHelp(mode == 0 ? 21003 : 21002, mode == 0 ? L"hlp_cad_to_morvant" : L"hlp_1D_elements_from_cad");
  return true;
}

// Takes the size from the parent's client area rather than from the caller, so the panel fills it
// from 0, 0 again, as it did at creation.
void CadTo1DPanel::OnParentResized() {
  Impl& p = *impl_;
  if (!p.created) return;
  RECT area{};
  GetClientRect(GetParent(p.window), &area);
  MoveWindow(p.window, 0, 0, area.right, area.bottom, TRUE);
  p.Layout();
}

}  // namespace engineering::cad_to_1d

// The frame's view of the panel.
#include "panels/engineering/cad_to_1d/cad_to_1d_frame.h"

namespace engineering::cad_to_1d {

// The delete stands where CadTo1DPanel is a complete type, so code that knows only a forward
// declaration can own a panel through this deleter and still have its destructor run.
void PanelDeleter::operator()(CadTo1DPanel* panel) const { delete panel; }
bool ShowPanelHelp(CadTo1DPanel& panel) { return panel.ShowHelp(); }
void ResizePanel(CadTo1DPanel& panel) { panel.OnParentResized(); }

}  // namespace engineering::cad_to_1d
