// The process's editing-flyout makers.
#include "study/model/edit_flyouts.h"

namespace {
// The static is built on first use, so the makers can be installed or read during other files'
// static initialisation.
EditFlyoutMakers& EditFlyoutMakerSlots() {
  static EditFlyoutMakers makers;
  return makers;
}
}  // namespace

void SetEditFlyoutMakers(const EditFlyoutMakers& makers) { EditFlyoutMakerSlots() = makers; }

const EditFlyoutMakers& GetEditFlyoutMakers() { return EditFlyoutMakerSlots(); }
