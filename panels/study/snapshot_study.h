// What the study panel's ui-snapshot and ui-present scenes share: the captioned window a scene
// shows the panel in, a panel without a study, and a panel over the heatsink example's 3x3
// design on the stand-in core, kept for the process's life.
#pragma once

#include <memory>
#include <string>

#include "panels/study/standin_study.h"
#include "panels/study/study_frame.h"
#include "platform/present/scenarios.h"

namespace ParametricStudy::snapshot {

/// A top-level "Parametric study" window of the given outer size.
HWND SceneWindow(int width, int height);
/// The panel that fills the scene window top: laid out again whenever the window is sized (a
/// narrow pane asked of the snapshot tool, a person's frame drag); null forgets it.
void SetScenePanel(HWND top, Frame* frame);

/// A study panel without a controller over the whole client area of top, of the study type and
/// on the tab given; false when the panel cannot be made. The panel lives as long as the process
/// (its windows refer to it) and each call replaces the one made before for the same slot.
bool ShowPanelWithoutStudy(HWND top, std::unique_ptr<Frame>& slot, int studyType, int tab);

/// A scene's study and panel. They are never destroyed, since at exit the window system's own
/// state may already be gone; only the study's copy of the example is removed then.
struct HeldStudy {
  HWND top = nullptr;
  std::unique_ptr<Frame> frame;
  std::unique_ptr<StandinStudy> study;
};

/// The held study of one scene, by its name.
HeldStudy& Held(const std::string& scene);

/// Opens the heatsink example's 3x3 design in a new study panel in a new window of the given size.
present::Scene OpenHeatsinkDesign(HeldStudy& s, int width, int height);

/// Presses the scenarios page's run button as a person does and waits for the run; what went
/// wrong goes into the scene's notes.
void RunDesign(HeldStudy& s, present::Scene& scene);

}  // namespace ParametricStudy::snapshot
