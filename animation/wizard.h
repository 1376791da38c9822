// The animation set-up wizard: five pages in wizard mode (duration, camera, camera path,
// results, results range) that write the animation's set-up data as the user leaves them; the
// path through them depends on the camera box, the results choice and what the document holds.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "animation/time_frames.h"
#include "platform/core/animation.h"
#include "platform/kits/picture_static.h"
#include "platform/mfc/afx.h"

namespace motiqa {

class CAnimationWizardSheet;

/// A page's illustration: an animated picture over the look's background, a gradient from top
/// to bottom or one colour.
class CWizardPicture : public ui::PictureStatic {
 public:
  /// The colour a picture's transparent pixels are loaded onto; the background shows there.
  static constexpr COLORREF kKey = RGB(255, 0, 255);
  void SetBackground(bool gradient, COLORREF top, COLORREF bottom);
  const std::wstring& File() const { return file_; }
  bool LoadPicture(const std::wstring& path);

 protected:
  void OnPaint();
  bool gradient_ = false;
  COLORREF top_ = 0xFFFFFF, bottom_ = 0xFFFFFF;
  std::wstring file_;
  DECLARE_MESSAGE_MAP()
};

class CAnimationWizardPage : public mfc::CPropertyPage {
 public:
  CAnimationWizardPage(UINT templateId, CAnimationWizardSheet* sheet, const boost::shared_ptr<IAnimationSetupData>& data);
  /// The pictures' backgrounds from the look; called by the sheet right after it made the page.
  virtual BOOL ApplyLook();
  virtual BOOL IsApplicable() { return TRUE; }
  virtual UINT GetNextPageId() = 0;
  virtual UINT GetPrevPageId() = 0;
  virtual BOOL CommitPage() { return TRUE; }
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL OnWizardFinish() override;
  BOOL OnInitDialog() override;
  /// The picture (control 270 or 239) that shows, or null before the page has a window.
  CWizardPicture* ShownPicture();

 protected:
  /// Loads the illustration named by a module string into picture 270 or 239; when it loads, the
  /// other picture is hidden and this one shown and played. A file that does not load leaves the
  /// pictures as they were.
  bool ShowPicture(UINT pictureId, UINT stringId);
  CWizardPicture first_, second_;  // controls 270 and 239
  CAnimationWizardSheet* sheet_;
  boost::shared_ptr<IAnimationSetupData> data_;
};

class CAnimationWizardSheet : public mfc::CPropertySheet {
 public:
  CAnimationWizardSheet(const boost::shared_ptr<IAnimationSetupData>& data, const boost::shared_ptr<IZNQPostDoc>& doc,
                        UINT captionId);
  ~CAnimationWizardSheet() override;
  /// The document's saved results items (time, number), asked for once.
  const std::vector<std::pair<double, int>>& SavedItems() const;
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
  mutable std::optional<std::vector<std::pair<double, int>>> savedItems_;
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
