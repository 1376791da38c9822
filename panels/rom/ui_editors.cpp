/*
 * Binds a feature to the view state and commits its edit, counting attempts whatever CommitEdit
 * returns.
 */
#include "panels/rom/ui_editors.h"

void UIFeatData::Attach(UIFeatData& data, const boost::shared_ptr<IZNQHostFeatureBase>& feature) {
  data.feature = feature;
  data.active = true;
}

int UIFeatData::SetSelection(UIFeatData& data, bool& close) {
  close = false;
  if (!data.feature) return 11;
  ++data.commits;
  return data.feature->CommitEdit(close);
}
