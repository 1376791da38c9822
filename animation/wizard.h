// The animation set-up wizard: five pages in wizard mode (duration, camera, camera path,
// results, results range) that write the animation's set-up data as the user leaves them; the
// path through them depends on the camera box, the results choice and what the document holds.
#pragma once

#include <boost/shared_ptr.hpp>

#include "animation/time_frames.h"
#include "platform/core/animation.h"
#include "platform/mfc/afx.h"

namespace motiqa {

class CAnimationWizardSheet;

class CAnimationWizardPage : public mfc::CPropertyPage {
 public:
  CAnimationWizardPage(UINT templateId, CAnimationWizardSheet* sheet, const boost::shared_ptr<IAnimationSetupData>& data);
  virtual BOOL IsApplicable() { return TRUE; }
  virtual UINT GetNextPageId() = 0;
  virtual UINT GetPrevPageId() = 0;
  virtual BOOL CommitPage() { return TRUE; }
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;

 protected:
  CAnimationWizardSheet* sheet_;
  boost::shared_ptr<IAnimationSetupData> data_;
};

class CAnimationWizardSheet : public mfc::CPropertySheet {
 public:
  CAnimationWizardSheet(const boost::shared_ptr<IAnimationSetupData>& data, const boost::shared_ptr<IZNQPostDoc>& doc,
                        UINT captionId);
  ~CAnimationWizardSheet() override;
  bool HasSeveralSavedItems() const;
  bool HasTimeRange() const;
  const boost::shared_ptr<IZNQPostDoc>& Document() const { return doc_; }
  CAnimationWizardPage* PageById(UINT id) const;

 protected:
  /// The Help button and F1 open the wizard's help topic.
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  boost::shared_ptr<IZNQPostDoc> doc_;
  std::vector<std::unique_ptr<CAnimationWizardPage>> owned_;
};

/// The pages' path rules, given the check box of page 2, whether page 4 applies and its choice.
struct WizardPath {
  bool cameraChecked = false;
  bool resultsApplicable = false;
  bool rangeChosen = false;
  UINT Next(UINT page) const;
  UINT Prev(UINT page) const;
};

}  // namespace motiqa
