/*
 * Creates pages inside parent windows and ties their lifetime to the parent's closed event. A
 * property-manager page holds a shared pointer to itself from Create until that event. Root pages
 * live through their host instead: page and host own each other until the page closes, and the
 * host makes its widget view on the first ShowPage and then reuses it. Single-page views build one
 * widget and show it at once.
 */
#include "monitor/panelor/pages.h"

#include <algorithm>

namespace Panelor {

// ---- PMDialog ----

PMDialog::~PMDialog() = default;

bool PMDialog::Create(const std::shared_ptr<IParentWindow>& parent) {
  if (!parent) return false;
  if (page_) return true;
  parent_ = parent;
  page_ = Vexui::createPropertyManagerPage(L"", 0, nullptr, parent);
  // The layer may give no page; then there is no event interface either.
  events_ = page_ ? page_->Events() : nullptr;
  if (!events_) return false;
  // The event object keeps these handlers and the view keeps the event object, so a strong pointer
  // here would still hold the view after OnParentClosed has dropped self_.
  std::weak_ptr<PMDialog> weak = weak_from_this();
  events_->SetEventHandler([weak](int a, int b) {
    auto self = weak.lock();
    return self ? self->OnPageEvent(a, b) : 0;
  });
  events_->SetButtonHandler([weak](int id) {
    auto self = weak.lock();
    return self ? self->OnButton(id) : 0;
  });
  connections_.push_back(parent->ConnectClosed([weak] {
    if (auto self = weak.lock()) self->OnParentClosed();
  }));
  self_ = shared_from_this();
  return BuildPage();
}

void PMDialog::Close() {
  // The parent's closed event can drop self_, possibly the last reference; keep holds the view
  // until this call returns.
  auto keep = shared_from_this();
  if (parent_) parent_->Close();
}

void PMDialog::OnParentClosed() {
  connections_.clear();
  self_.reset();
}

std::shared_ptr<IZNQPropertyManagerPageControl> PMDialog::AddControl(int parent_id, int kind,
                                                                     const std::wstring& caption, int a, int b) {
  if (!page_) return nullptr;
  auto control = page_->AddControl(parent_id, kind, caption, a, b, nullptr);
  if (control) controls_.push_back(control);
  return control;
}

// ---- console ----

void MonitorConsoleView::SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor) {
  if (monitor == monitor_) return;
  monitor_ = monitor;
  // Handles of the former monitor go before the new one is subscribed; a null monitor leaves the
  // console with no source.
  monitor_connections_.clear();
  if (monitor_)
    monitor_connections_.emplace_back(
        monitor_->OnInfo([this](fast_sim::InfoIDs id, const std::wstring& text) { OnInfo(id, text); }));
}

bool MonitorConsoleView::BuildPage() {
  if (!page_) return false;
  auto control = AddControl(0, 5, L"Textbox", 2, 3);
  textbox_ = std::dynamic_pointer_cast<IZNQPropertyManagerPageTextbox>(control);
  if (!textbox_) return false;
  textbox_->SetStyle(2);
  return true;
}

void MonitorConsoleView::OnInfo(fast_sim::InfoIDs id, const std::wstring& text) {
  if (id == fast_sim::kInfoConsole && textbox_) textbox_->SetText(text);
}

// ---- RootPage and its host ----

namespace {
std::map<const IParentWindow*, std::weak_ptr<Dialog>>& Hosts() {
  static std::map<const IParentWindow*, std::weak_ptr<Dialog>> hosts;
  return hosts;
}
}  // namespace

RootPage::~RootPage() = default;

void RootPage::Close() {
  auto keep = shared_from_this();
  OnClosing();
  closed();
  closed.disconnect_all_slots();
  connections.clear();
  // The host's list may hold the last other reference to the page, hence keep above. When the host
  // itself is closing, its list is already empty and nothing is removed.
  if (host) host->pages.remove_if([this](const std::shared_ptr<RootPage>& p) { return p.get() == this; });
  widget.reset();
}

std::shared_ptr<Dialog> Dialog::GetOrCreate(const std::shared_ptr<IParentWindow>& parent) {
  auto& hosts = Hosts();
  auto it = hosts.find(parent.get());
  if (it != hosts.end())
    if (auto live = it->second.lock()) return live;
  auto host = std::make_shared<Dialog>();
  // Holding the parent keeps its address from being reused while the host lives, so the pointer
  // key in Hosts() cannot lead to another window's host.
  host->parent = parent;
  std::erase_if(hosts, [](const auto& entry) { return entry.second.expired(); });
  hosts[parent.get()] = host;
  return host;
}

void Dialog::AddPage(const std::shared_ptr<RootPage>& page) {
  pages.push_back(page);
  page->host = shared_from_this();
}

bool Dialog::ShowPage(const std::shared_ptr<RootPage>& page) {
  if (pages.empty() || !parent || !page) return false;
  // The view and its closed connection are made together, for the first page shown; later pages
  // share both.
  if (!view) {
    view = Vexui::createWidgetView(parent);
    if (!view) return false;
    std::weak_ptr<Dialog> weak = weak_from_this();
    connections.push_back(parent->ConnectClosed([weak] {
      if (auto self = weak.lock()) self->OnParentClosed();
    }));
  }
  if (page->widget) return view->Show(page->widget);
  auto builder = Vexui::createWidgetsBuilder();
  if (!builder || !page->BuildPage(builder)) return false;
  return page->widget ? view->Show(page->widget) : false;
}

void Dialog::OnParentClosed() {
  auto keep = shared_from_this();
  connections.clear();
  // Each Close removes its page from the host's pages, so the loop must run over a list of its
  // own.
  auto taken = std::move(pages);
  pages.clear();
  for (auto& p : taken) p->Close();
}

// ---- SinglePageView ----

SinglePageView::~SinglePageView() = default;

bool SinglePageView::Create(const std::shared_ptr<IParentWindow>& parent) {
  if (!parent) return false;
  if (view_) return true;
  view_ = Vexui::createWidgetView(parent);
  if (!view_) return false;
  auto builder = Vexui::createWidgetsBuilder();
  if (!builder) return false;
  if (!BuildPage(builder)) return false;
  builder.reset();
  if (!widget_) return false;
  return view_->Show(widget_);
}

void PublishToUiModel(const std::shared_ptr<ui_widgets::IPageWidget>& widget, const Json& object) {
  if (!widget || object.is_null()) return;
  for (auto it = object.begin(); it != object.end(); ++it) widget->Write("uiModel", it.key(), it.value());
}

}  // namespace Panelor
