// The user-parameters panel opened by the panel host's factory over a host manager in the host's
// task pane, and what its tests do as a user: clicks on its toolbar's buttons, the host's menu
// commands, a look for a window among the panel's.
#pragma once

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "common/services/product_settings.h"
#include "panels/host/tabrix_ctrl.h"
#include "panels/host/tabrix_frame.h"
#include "panels/host/tabrix_module.h"
#include "panels/results/tests/panel_commands.h"
#include "panels/results/user_params_panel/user_params_frame.h"
#include "panels/host/tests/open_panel.h"
#include "platform/host/recording_host.h"
#include "platform/host/scripted_services.h"
#include "platform/uitest/uitest.h"

namespace user_params_panel {

class UserParamsPanelFixture : public ui::test::Desktop {
 protected:
  void SetUp() override {
    ui::test::Desktop::SetUp();
    services::SetCheckUnitsConsistency(true);
    container = boost::shared_ptr<host::RecordingContainer>(new host::RecordingContainer);
    RegisterUserParamsTabrixEntry();
  }
  void TearDown() override {
    if (SiteOpen()) Close();
    UnregisterUserParamsTabrixEntry();
    container.reset();
    ui::test::Desktop::TearDown();
  }
  /// Opens the panel over the manager, the host's window as large as the panel so that every
  /// part of it can be clicked; null when the factory made no user-parameters frame.
  CUserParamsFrame* OpenOver(const boost::shared_ptr<IZNQUnknown>& manager) {
    services = host::MakeScriptedServices();
    ITabrixCtrl::InitializeData data;
    data.hostObject = manager;
    data.viewService = services.view_service;
    control = tabrix_test::OpenPanel(container, u"params", data);
    if (!control || !control->Frame() || control->Frame()->GetPanels().frames.empty()) return nullptr;
    frame = dynamic_cast<CUserParamsFrame*>(control->Frame()->GetPanels().frames[0]);
    toolbar = frame ? frame->Toolbar() : nullptr;
    if (frame) MoveWindow(GetAncestor(frame->m_hWnd, GA_ROOT), 0, 0, 1024, 800, TRUE);
    ui::test::Pump();
    return frame;
  }
  /// The host closes the panel's site.
  void Close() {
    tabrix_test::CloseSite(container, L"params");
    ui::test::Pump();
  }
  bool SiteOpen() {
    boost::shared_ptr<host::IZNQModelViewControlSite> s;
    return container && container->FindSite(s, L"params") == znq_result::ok && s;
  }
  /// A click on the toolbar's button of the command (OK and close are buttons of their own).
  void ClickCommand(int id) {
    ASSERT_TRUE(toolbar && toolbar->m_hWnd);
    const int index = toolbar->CommandToIndex(id);
    if (index < 0) {
      HWND button = Descendant(toolbar->m_hWnd, id);
      ASSERT_TRUE(button) << id;
      RECT r{};
      GetClientRect(button, &r);
      ui::test::Input::Click(ui::test::Input::At(button, r.right / 2, r.bottom / 2));
    } else {
      RECT r{};
      toolbar->SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
      ui::test::Input::Click(ui::test::Input::At(toolbar->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    ui::test::Pump();
  }
  /// A command without a toolbar button, as the host's menus send it.
  void Command(int id) { results_test::SendCommand(control, id); }
  /// A shown descendant of root with the control id (depth first); null when there is none.
  static HWND Descendant(HWND root, int id) {
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(child) == id && IsWindowVisible(child)) return child;
      if (HWND below = Descendant(child, id)) return below;
    }
    return nullptr;
  }

  boost::shared_ptr<host::RecordingContainer> container;
  host::ScriptedServices services;
  CTabrixCtrl* control = nullptr;
  CUserParamsFrame* frame = nullptr;
  CUserParamsToolBar* toolbar = nullptr;
};

}  // namespace user_params_panel
