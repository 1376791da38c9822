// The engineering panels' tests: a panel opened by the panel host's factory in a site of the
// recording CAD host, its toolbar pressed with the mouse, its states read as a person sees them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "common/services/help_strings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "platform/comctl/comctl_views.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/uitest/readers.h"
#include "platform/uitest/uitest.h"

namespace engineering_test {

class PanelTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    services = host::MakeScriptedServices();
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
  }
  void TearDown() override {
    Close();
    container.reset();
    ui::test::Modal().VerifyAndReset();
    Desktop::TearDown();
  }
  /// The record's panel in the site "panel", the task pane widened; the first panel frame.
  CMVFrame* OpenPanel(const ITabrixCtrl::InitializeData& data) {
    boost::shared_ptr<IZNQUnknown> exposed;
    Tabrix::CreateTabrix(u"panel", u"bmp", container, data, exposed);
    control = dynamic_cast<CTabrixCtrl*>(Tabrix::FindTabrix(u"panel", container).get());
    if (!control || !control->Frame()) return nullptr;
    container->PlaceHostWindow(0, 0, 1400, 900);
    ::MoveWindow(container->ViewArea(), 0, 0, 100, 800, TRUE);
    ::MoveWindow(container->TaskPane(), 100, 0, 1250, 800, TRUE);
    ::MoveWindow(::GetParent(control->m_hWnd), 0, 0, 1250, 800, TRUE);
    ::MoveWindow(control->m_hWnd, 0, 0, 1250, 800, TRUE);
    ui::test::Pump();
    return control->Frame()->Stack()->GetPanel(0);
  }
  ITabrixCtrl::InitializeData Record(const boost::shared_ptr<IZNQUnknown>& hostObject,
                                     const boost::shared_ptr<IZNQUnknown>& context = {}) {
    ITabrixCtrl::InitializeData data;
    data.hostObject = hostObject;
    data.contextObject = context;
    data.viewService = services.view_service;
    return data;
  }
  bool IsOpen() { return Tabrix::FindTabrix(u"panel", container) != nullptr; }
  void Close() {
    boost::shared_ptr<host::IZNQModelViewControlSite> site;
    if (container && container->FindSite(site, L"panel") == znq_result::ok && site)
      container->CloseSite(site->GetSiteWindow());
    ui::test::Pump();
    control = nullptr;
  }
  CMVToolBarEx* Bar() { return dynamic_cast<CMVToolBarEx*>(control->Frame()->GetPanels().toolbar.get()); }
  /// The toolbar button of a command as it stands; null when the toolbar has none.
  const ui::test::ToolbarButtonState* Button(int id) {
    buttons_ = ui::test::ReadToolbar(Bar()->m_hWnd);
    for (const auto& b : buttons_)
      if (b.id == id) return &b;
    return nullptr;
  }
  /// A click on the command's button (a system button or a toolbar button that is shown).
  void Press(int id) {
    tabrix::CurrentTable() = control->Frame();
    if (HWND system = Bar()->SystemButton(id)) {
      RECT r{};
      ::GetClientRect(system, &r);
      ui::test::Input::Click(ui::test::Input::At(system, r.right / 2, r.bottom / 2));
      ui::test::Pump();
      return;
    }
    const auto* b = Button(id);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_EQ(b->state & TBSTATE_HIDDEN, 0) << id;
    const POINT at =
        ui::test::Input::At(Bar()->m_hWnd, (b->rect.left + b->rect.right) / 2, (b->rect.top + b->rect.bottom) / 2);
    ASSERT_EQ(::WindowFromPoint(at), Bar()->m_hWnd) << "the button " << id << " is not under the mouse";
    ui::test::Input::Click(at);
    ui::test::Pump();
  }
  /// The command states as the idle update leaves them.
  void RefreshStates() {
    Bar()->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    ui::test::Pump();
  }
  bool Enabled(int id) {
    const auto* b = Button(id);
    return b && (b->state & TBSTATE_ENABLED) != 0;
  }
  bool Checked(int id) {
    const auto* b = Button(id);
    return b && (b->state & TBSTATE_CHECKED) != 0;
  }

  host::ScriptedServices services;
  boost::shared_ptr<host::RecordingContainer> container;
  CTabrixCtrl* control = nullptr;

 private:
  std::vector<ui::test::ToolbarButtonState> buttons_;
};

/// Collects the help topics opened while it lives.
class HelpTopics {
 public:
  HelpTopics()
      : previous_(services::SetHelpSystem(
            {[](const std::wstring&) {}, [this](const std::string& topic) { topics.push_back(topic); }})) {}
  ~HelpTopics() { services::SetHelpSystem(previous_); }
  HelpTopics(const HelpTopics&) = delete;
  HelpTopics& operator=(const HelpTopics&) = delete;
  std::vector<std::string> topics;

 private:
  services::HelpSystem previous_;
};

}  // namespace engineering_test
