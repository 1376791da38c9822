// The page bases of Panelor's windows: property-manager pages that own themselves while their
// window is open (the monitor's views), root pages shown by a dialog host per parent window,
// and the single-page views whose one widget the layer builds from a JSON model.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>


#include "monitor/widgets/ui_widgets.h"
#include "platform/core/monitor.h"

namespace Panelor {

using ui_widgets::ConnectionHandle;
using ui_widgets::Connections;
using ui_widgets::IParentWindow;
using ui_widgets::Json;

/// A property-manager page; open from a successful Create until its window closes.
class PMDialog : public std::enable_shared_from_this<PMDialog> {
 public:
  virtual ~PMDialog();
  /// Builds the page in the parent window; the caller must own the view by a shared pointer.
  bool Create(const std::shared_ptr<IParentWindow>& parent);
  /// Closes the page's window.
  void Close();
  virtual bool BuildPage() = 0;
  virtual void OnParentClosed();
  virtual int OnPageEvent(int, int) { return 0; }
  virtual int OnButton(int) { return 0; }

  const std::shared_ptr<IZNQPropertyManagerPage>& page() const { return page_; }
  const std::shared_ptr<IParentWindow>& parent() const { return parent_; }

 protected:
  /// Adds a control to the page (or into a splitter/box control) and keeps it.
  std::shared_ptr<IZNQPropertyManagerPageControl> AddControl(int parent_id, int kind, const std::wstring& caption,
                                                             int a, int b);

  std::shared_ptr<IZNQPropertyManagerPage> page_;
  std::vector<std::shared_ptr<IZNQPropertyManagerPageControl>> controls_;
  std::shared_ptr<IParentWindow> parent_;
  std::shared_ptr<IZNQUIUnitsConverter> units_;
  Connections connections_;
  std::shared_ptr<IZNQPropertyManagerPageEvents> events_;
  std::shared_ptr<PMDialog> self_;
};

/// The monitor's console: the solver's console text (information 33).
class MonitorConsoleView : public PMDialog {
 public:
  void SetMonitor(const std::shared_ptr<fast_sim::IMonitor>& monitor);
  bool BuildPage() override;
  void OnInfo(fast_sim::InfoIDs id, const std::wstring& text);
  const std::shared_ptr<IZNQPropertyManagerPageTextbox>& textbox() const { return textbox_; }

 private:
  std::shared_ptr<fast_sim::IMonitor> monitor_;
  Connections monitor_connections_;
  std::shared_ptr<IZNQPropertyManagerPageTextbox> textbox_;
};

class Dialog;

/// A page whose widget the layer builds from a JSON model, shown by a dialog host.
class RootPage : public std::enable_shared_from_this<RootPage> {
 public:
  virtual ~RootPage();
  virtual bool BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) = 0;
  virtual void OnClosing() {}
  void Close();

  std::shared_ptr<ui_widgets::IPageWidget> widget;
  Connections connections;
  boost::signals2::signal<void()> closed;
  std::shared_ptr<Dialog> host;
};

/// The host of root pages in one parent window.
class Dialog : public std::enable_shared_from_this<Dialog> {
 public:
  static std::shared_ptr<Dialog> GetOrCreate(const std::shared_ptr<IParentWindow>& parent);
  /// Adds a page to the host (the page holds the host, the host the page).
  void AddPage(const std::shared_ptr<RootPage>& page);
  bool ShowPage(const std::shared_ptr<RootPage>& page);
  void OnParentClosed();

  std::shared_ptr<ui_widgets::IGUIWidgetView> view;
  std::list<std::shared_ptr<RootPage>> pages;
  std::shared_ptr<IParentWindow> parent;
  Connections connections;
};

/// A view of one page widget in a window of its own.
class SinglePageView : public std::enable_shared_from_this<SinglePageView> {
 public:
  virtual ~SinglePageView();
  virtual bool BuildPage(const std::shared_ptr<ui_widgets::IGUIWidgetsBuilder>& builder) = 0;
  bool Create(const std::shared_ptr<IParentWindow>& parent);

  const std::shared_ptr<ui_widgets::IPageWidget>& widget() const { return widget_; }

 protected:
  std::shared_ptr<ui_widgets::IGUIWidgetView> view_;
  std::shared_ptr<ui_widgets::IPageWidget> widget_;
  std::shared_ptr<IZNQUIUnitsConverter> units_;
  Connections connections_;
};

/// Writes every member of a JSON object into the widget's model "uiModel", in order; throws
/// the JSON library's error for a value that is not an object (null writes nothing).
void PublishToUiModel(const std::shared_ptr<ui_widgets::IPageWidget>& widget, const Json& object);

}  // namespace Panelor
