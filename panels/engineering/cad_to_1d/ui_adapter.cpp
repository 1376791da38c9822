// The adapter through which the conversion logic drives the CAD-to-1D panel: controls by kind,
// face picking, the fluid bodies and network it shows, messages, progress and the grids.
#include <algorithm>

#include <boost/make_shared.hpp>

#include "common/services/product_identity.h"
#include "panels/cad_abstraction/host_objects.h"
#include "panels/engineering/cad_to_1d/network_view.h"
#include "panels/engineering/cad_to_1d/options_values.h"
#include "panels/engineering/cad_to_1d/panel_impl.h"
#include "platform/base/message_box.h"
#include "platform/comctl/comctl.h"
#include "platform/gdi/gdi.h"

namespace engineering::cad_to_1d {
namespace {

// A progress display that runs the task to its end; the panel's strip is the host's.
class Progress : public cad_abstraction::IProgress {
 public:
  void Start(int) override {}
  void SetPercent(int) override {}
  bool IsCancelled() override { return false; }
};

class UI : public cad_abstraction::IUI {
 public:
  explicit UI(CadTo1DPanel::Impl& panel) : p_(panel), view_(panel.host.overlay) {}

  CZNQString GetResourceLibraryFolder() override { return p_.host.resourceFolder; }
  boost::shared_ptr<IZNQCadTo1DConversionHost>& GetHostObject() override { return p_.host.host; }
  void SetControlText(int kind, const wchar_t* text) override {
    // The tolerance choices and the slider keep the panel's own captions: the logic's texts for
    // those kinds name other things, and a slider shows no caption.
    for (int id : ControlsOfKind(kind))
      if (id != kOneTolerance && id != kSevenTolerances && id != kLevelSlider)
        SetWindowTextW(p_.Control(id), text ? text : L"");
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
  int RunWithProgress(boost::function<void(cad_abstraction::IProgress*)> task, const wchar_t*) override {
    Progress progress;
    task(&progress);  // an empty task raises boost::bad_function_call to the logic
    return 0;
  }
  FlexGrid::IFlexGrid* GetComponentGridControl() override { return p_.upper.get(); }
  FlexGrid::IFlexGrid* GetJunctionGridControl() override { return p_.lower.get(); }
  void ClearView() override {
    p_.shownBodies.clear();
    view_.Clear();
  }
  int GetVariant() override { return p_.host.mode; }
  bool GetFirstFaceId(const boost::shared_ptr<IZNQTopolBody>& body, int& first) override {
    int faces = 0;
    if (!body || body->GetFaceCount(faces) != 0) return false;
    first = nextFaceId_;
    nextFaceId_ += faces;
    return true;
  }
  bool GetFaceInfoByIds(const std::vector<int>& ids, CZNQString& uuid, CZNQString& name) override {
    if (ids.empty()) return false;
    uuid = L"face-" + std::to_wstring(ids.front());
    name.clear();
    return true;
  }
  void GetFaceInfo(const boost::shared_ptr<IZNQEntity>&, std::vector<int>& ids, CZNQString&, CZNQString&) override {
    ids.clear();
  }
  bool IsExcluded(const boost::shared_ptr<IZNQEntity>& entity) override { return !entity; }
  double GetDefaultRoughness() override { return 0; }
  bool HasThermalConnection() override { return false; }
  boost::shared_ptr<IZNQEntity> GetEntityById(int) override { return {}; }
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
    for (int id : ControlsOfKind(kind)) Enable(id, enable);
    // The picked faces stay: emptying the list here would hide faces the logic still holds,
    // which then could be neither seen nor removed.
  }

 private:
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
  int nextFaceId_ = 1;
};

}  // namespace

boost::shared_ptr<cad_abstraction::IUI> MakeAdapter(CadTo1DPanel::Impl& panel) {
  return boost::make_shared<UI>(panel);
}

}  // namespace engineering::cad_to_1d
