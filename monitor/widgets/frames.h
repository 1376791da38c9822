// The Qt side of the layer's windows: parent windows, main frames, panels and menus. Private to
// the widget layer.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "monitor/widgets/ui_widgets.h"

namespace ui_widgets {

/// A parent window over a Qt container. Closing fires the notification once, then lets the
/// owner take the window down.
class QtParentWindow : public IParentWindow, public std::enable_shared_from_this<QtParentWindow> {
 public:
  /// `container` holds the pages; `remove` takes the window down after the notification.
  QtParentWindow(QWidget* container, std::function<void()> remove);
  ~QtParentWindow() override;
  void Close() override;
  ConnectionHandle ConnectClosed(std::function<void()> f) override;
  QWidget* Container() const override { return container_; }
  bool IsClosed() const override { return closed_; }
  void SetTitle(const std::wstring& title) override;

 private:
  QPointer<QWidget> container_;
  std::function<void()> remove_;
  boost::signals2::signal<void()> closed_signal_;
  bool closed_ = false;
};

}  // namespace ui_widgets
