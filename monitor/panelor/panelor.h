// Panelor's exports: the solver monitor of a project, the widget factory, and the library and
// project dialogs.
#pragma once

#include <memory>

#define PANELOR_API __attribute__((visibility("default")))

namespace platform::core {
class IZNQGUIProject;
class IProjectCalculationAgent;
class IGUIManager;
}  // namespace platform::core
namespace fast_sim {
class IMonitor;
}
namespace ui_widgets {
class IParentWindow;
class IGUIMainFrame;
class IVisuWidgetFactory;
}  // namespace ui_widgets

namespace Panelor {

/// Opens the monitor of a project in a main frame inside the parent window; true also when one
/// is open already (it is left as it is).
PANELOR_API bool DisplayIQARNMonitorDialog(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                           const std::shared_ptr<platform::core::IProjectCalculationAgent>& agent,
                                           const std::shared_ptr<fast_sim::IMonitor>& monitor,
                                           const std::shared_ptr<ui_widgets::IParentWindow>& parent);
/// Opens the monitor of a project in the given main frame; true also when nothing could be shown.
PANELOR_API bool DisplayMonitorApp(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                   const std::shared_ptr<platform::core::IProjectCalculationAgent>& agent,
                                   const std::shared_ptr<fast_sim::IMonitor>& monitor,
                                   const std::shared_ptr<ui_widgets::IGUIMainFrame>& frame);
/// Shows the manager's library dialog in the parent window, making it when there is none;
/// whether it could be shown.
PANELOR_API bool DisplayIQARNLibraryDialog(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                           const std::shared_ptr<platform::core::IGUIManager>& manager,
                                           const std::shared_ptr<ui_widgets::IParentWindow>& parent);
/// Shows the project's dialog in the parent window, making it when there is none; whether it
/// could be shown.
PANELOR_API bool DisplayIQARNProjectDialog(const std::shared_ptr<platform::core::IZNQGUIProject>& project,
                                           const std::shared_ptr<platform::core::IGUIManager>& manager,
                                           const std::shared_ptr<ui_widgets::IParentWindow>& parent);
/// The widget layer's factory of visual widgets (empty when the layer gives none).
PANELOR_API std::shared_ptr<ui_widgets::IVisuWidgetFactory> CreateVisuWidgetFactory();

}  // namespace Panelor
