/*
 * Lets listeners subscribe to a list model's changes: each function adds a slot to one of the
 * model's signals and returns the connection. The row signals sent before a change carry two
 * integers and those sent after carry none, so a listener needing them afterwards must remember
 * them.
 */
#include "monitor/widgets/ui_widgets.h"

namespace ui_widgets {

ConnectionHandle ListModelBase::connectRowsAboutToBeInserted(std::function<void(int, int)> f) {
  return rowsAboutToBeInserted_.connect(std::move(f));
}
ConnectionHandle ListModelBase::connectRowsInserted(std::function<void()> f) {
  return rowsInserted_.connect(std::move(f));
}
ConnectionHandle ListModelBase::connectRowsAboutToBeRemoved(std::function<void(int, int)> f) {
  return rowsAboutToBeRemoved_.connect(std::move(f));
}
ConnectionHandle ListModelBase::connectRowsRemoved(std::function<void()> f) {
  return rowsRemoved_.connect(std::move(f));
}
ConnectionHandle ListModelBase::connectModelAboutToBeReset(std::function<void()> f) {
  return modelAboutToBeReset_.connect(std::move(f));
}
ConnectionHandle ListModelBase::connectModelReset(std::function<void()> f) {
  return modelReset_.connect(std::move(f));
}
ConnectionHandle ListModelBase::connectDataChanged(std::function<void(int, int, const RoleList&)> f) {
  return dataChanged_.connect(std::move(f));
}

}  // namespace ui_widgets
