// The adapter through which the conversion logic drives the CAD-to-1D panel: controls by kind,
// face picking, the fluid bodies and network it shows, messages, progress and the grids.
#include <algorithm>
#include <optional>

#include <boost/make_shared.hpp>

#include "common/services/product_identity.h"
#include "panels/cad_abstraction/host_objects.h"
#include "panels/engineering/cad_to_1d/network_view.h"
#include "panels/engineering/cad_to_1d/options_values.h"
#include "panels/engineering/cad_to_1d/panel_impl.h"
#include "panels/host/panel_bitmaps.h"
#include "platform/base/message_box.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"
#include "platform/host/progress_strip.h"

namespace engineering::cad_to_1d {
namespace {

// The task's progress on the host's indicator; a stop asked for there cancels the task.
class Progress : public cad_abstraction::IProgress {
 public:
  explicit Progress(znq_controls::IZNQProgressCtrl& strip) : strip_(strip) {}
  void Start(int) override {}  // the indicator shows from its making
  void SetPercent(int percent) override { strip_.SetPos(percent / 100.0); }
  bool IsCancelled() override { return strip_.IsStopRequested(); }

 private:
  znq_controls::IZNQProgressCtrl& strip_;
};

class UI : public cad_abstraction::IUI {
 public:
  explicit UI(CadTo1DPanel::Impl& panel) : p_(panel), view_(panel.host.overlay) {
    // The body kinds that may take part, as the open project's tests allow them, in this order.
    if (const auto& project = p_.host.project) {
      if (project->TestBodyKind(1, 0)) allowedKinds_.push_back(1);
      if (project->TestBodyKind(2, 0) && project->TestBodyKind(2, 1)) allowedKinds_.push_back(2);
      if (project->TestBodyKind(3, 0)) allowedKinds_.push_back(4);
    }
  }

  CZNQString GetResourceLibraryFolder() override { return p_.host.resourceFolder; }
  boost::shared_ptr<IZNQCadTo1DConversionHost>& GetHostObject() override { return p_.host.host; }
  void SetControlText(int kind, const wchar_t* text) override {
    for (int id : ControlsOfKind(kind)) SetWindowTextW(p_.Control(id), text ? text : L"");
  }
  void EnableControl(int kind, bool enable) override {
    for (int id : ControlsOfKind(kind)) Enable(id, enable);
  }
  void EnableFaceSelection(bool enable) override {
    if (!enable) SendMessageW(p_.Control(kFaceList), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    Enable(kFaceList, enable);
    if (!p_.filterGuard) {
      services::CSelectionFilterGuard::Setter setter;
      if (p_.host.setFaceFilter)
        setter = [faces = p_.host.setFaceFilter](const std::wstring&, const std::vector<int>& kinds) {
          faces(!kinds.empty());
        };
      p_.filterGuard = std::make_unique<services::CSelectionFilterGuard>(setter, L"CCadTo1DFrame");
    }
    // Kind 2: faces; no kinds takes the filter away.
    p_.filterGuard->Set(enable ? std::vector<int>{2} : std::vector<int>{});
  }
  bool IsFaceSelectionEnabled() override { return p_.picking; }
  void ReportProgress(int) override {}
  void ShowFluidBodies(const cad_abstraction::FluidBodyArray& bodies, bool show) override {
    p_.shownBodies.clear();
    if (show) p_.shownBodies.assign(bodies.begin(), bodies.end());
    view_.ShowBodies(bodies, show);
  }
  void ShowNetwork(const cad_abstraction::SkeletonArray& skeletons, const VisualisedPoints& points,
                   bool show) override {
    view_.ShowNetwork(skeletons, points, show);
  }
  void ShowLabels(const std::vector<Label>& labels) override { view_.ShowLabels(labels); }
  int ShowMessage(const wchar_t* text, unsigned flags) override {
    if (flags & 16) ++p_.errorMessages;
    // Captioned like every message of the product: its name with its year.
    const int answer = MessageBoxW(p_.window, text ? text : L"", services::ProductNameWithYear().c_str(), flags);
    return answer != 0 ? answer : 2;
  }
  int RunWithProgress(boost::function<void(cad_abstraction::IProgress*)> task, const wchar_t* text) override {
    const boost::shared_ptr<znq_controls::IZNQProgressCtrl> strip = p_.makeProgress ? p_.makeProgress() : nullptr;
    std::optional<Progress> progress;
    if (strip) {
      strip->SetPos(0);
      strip->SetText(text ? text : L"");
      progress.emplace(*strip);
    }
    // Without an indicator the task runs without one; an empty task raises
    // boost::bad_function_call to the logic before anything is finished.
    task(progress ? &*progress : nullptr);
    if (strip) strip->SetPos(1);
    return 0;
  }
  FlexGrid::IFlexGrid* GetComponentGridControl() override { return p_.upper.get(); }
  FlexGrid::IFlexGrid* GetJunctionGridControl() override { return p_.lower.get(); }
  void ClearView() override {
    p_.shownBodies.clear();
    view_.Clear();
  }
  int GetVariant() override { return p_.host.mode; }
  // The body's faces get their ids from the project: the first face's host object looked up.
  bool GetFirstFaceId(const boost::shared_ptr<IZNQTopolBody>& body, int& first) override {
    const auto& project = p_.host.project;
    if (!body || !p_.host.hostObjectOf || !project) return false;
    znq_shared_array<boost::shared_ptr<IZNQTopolFace>> faces;
    if (body->GetFaces(faces) != 0 || faces.empty() || !faces[0]) return false;
    const std::vector<int> ids = project->LookUpHostObject(p_.host.hostObjectOf(faces[0]));
    if (ids.empty() || ids.front() < 0) return false;
    first = ids.front();
    return true;
  }
  bool GetFaceInfoByIds(const std::vector<int>& ids, CZNQString& uuid, CZNQString& name) override {
    if (ids.empty() || !p_.host.project) return false;
    return ComponentTexts(p_.host.project->FindComponent(ids.front()), uuid, name);
  }
  void GetFaceInfo(const boost::shared_ptr<IZNQEntity>& entity, std::vector<int>& ids, CZNQString& uuid,
                   CZNQString& name) override {
    const auto& project = p_.host.project;
    if (!entity || !project || !project->LookUpEntity(entity, ids) || ids.empty()) return;
    ComponentTexts(project->FindComponent(ids.front()), uuid, name);
  }
  bool IsExcluded(const boost::shared_ptr<IZNQEntity>& entity) override { return !IsAllowedEntity(entity); }
  // The project's number 600; 0 (none) when the project or its value is missing.
  double GetDefaultRoughness() override {
    if (!p_.host.project) return 0;
    return p_.host.project->GetModelNumber(kLengthScaleNumber).value_or(0.0);
  }
  bool HasThermalConnection() override { return p_.host.project && p_.host.project->GetModelFlag(); }
  boost::shared_ptr<IZNQEntity> GetEntityById(int id) override {
    return p_.host.project ? p_.host.project->GetObject(id) : nullptr;
  }
  bool UseCadFaces() override {
    // Shown in mode 1 only; a hidden box stays unchecked.
    return SendMessageW(p_.Control(kUseCadFaces), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void ShowFluidBody(const boost::shared_ptr<IZNQTopolBody>& body, bool show) override {
    cad_abstraction::FluidBodyArray one;
    one.push_back(body);
    view_.ShowBodies(one, show);
  }
  void EnableControlAndClearFaceList(int kind, bool enable) override {
    for (int id : ControlsOfKind(kind)) {
      Enable(id, enable);
      if (!enable) SetWindowBkColor(p_.Control(id), RGB(0xF0, 0xF0, 0xF0));
    }
    // Whatever the kind, the picked-faces list is emptied; the logic drops its faces with it.
    SendMessageW(p_.Control(kFaceList), LB_RESETCONTENT, 0, 0);
  }

 private:
  bool IsAllowedEntity(const boost::shared_ptr<IZNQEntity>& entity) {
    const auto& project = p_.host.project;
    if (!entity || !project) return false;
    for (int kind : allowedKinds_)
      if (project->IsOfBodyKind(entity, kind)) return true;
    return false;
  }
  // A component's two texts; true when the second could be had.
  bool ComponentTexts(const boost::shared_ptr<IZNQUnknown>& component, CZNQString& first, CZNQString& second) {
    if (!component) return false;
    p_.host.project->GetComponentText(component, 0, first);
    return p_.host.project->GetComponentText(component, 1, second);
  }

  // The picked-faces list stays enabled, so its rows can always be selected and removed; "off"
  // stops picking and greys its background.
  void Enable(int id, bool enable) {
    if (id == kFaceList) {
      p_.picking = enable;
      InvalidateRect(p_.Control(id), nullptr, TRUE);
      return;
    }
    EnableWindow(p_.Control(id), enable ? TRUE : FALSE);
  }

  CadTo1DPanel::Impl& p_;
  NetworkView view_;
  std::vector<int> allowedKinds_;
};

}  // namespace

boost::shared_ptr<cad_abstraction::IUI> MakeAdapter(CadTo1DPanel::Impl& panel) {
  return boost::make_shared<UI>(panel);
}

}  // namespace engineering::cad_to_1d
