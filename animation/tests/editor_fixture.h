// The animation editor over the stand-in heatsink animation in a floating panel, for the UI
// tests: a look of 20-pixel buttons, the module's active frame, and helpers to reach the tree,
// the timeline and its items.
#pragma once

#include <boost/make_shared.hpp>

#include "animation/def_frame.h"
#include "animation/motiqa_app.h"
#include "animation/motiqa_ctrl.h"
#include "animation/snapshot/panel_host.h"
#include "platform/comctl/comctl.h"
#include "platform/uitest/uitest.h"
#include "standin/animation/heatsink_animation.h"

namespace motiqa::testing {

class TestLook : public ILookObject {
 public:
  bool GetColor(int id, COLORREF& c) override {
    c = colours.count(id) ? colours[id] : RGB(250, 250, 250);
    return true;
  }
  bool GetFlag(int id, bool& f) override {
    f = flags.count(id) ? flags[id] : false;
    return true;
  }
  int GetCadType() override { return -1; }
  SIZE GetButtonSize() override { return SIZE{20, 20}; }
  std::map<int, COLORREF> colours;
  std::map<int, bool> flags;
};

class EditorTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    InitCommonControls();
    look = boost::make_shared<TestLook>();
    SetLookProvider([this] { return boost::shared_ptr<ILookObject>(look); });
    animation = standin::animation::MakeHeatsinkAnimation();
    animation->Settings().frameRate = 10;
    container = boost::make_shared<PanelContainer>();
    container->minWidth = 900;
    container->minHeight = 520;
  }
  void TearDown() override {
    if (container->lastSite) container->lastSite->Close();
    ui::test::Pump();
    container.reset();
    animation->SetHandler(nullptr);
    animation.reset();
    SetLookProvider(nullptr);
    Desktop::TearDown();
  }
  /// Opens the editor (full: the definition frame) and returns its frame.
  CAnimationFrame* Open(bool full = true, bool autoPlay = false) {
    ShowAnimationDialog(L"Heat-up", animation, true, autoPlay, full, container);
    ui::test::Pump();
    frame = CMotiqaApp::Get().activeFrame;
    return frame;
  }
  CAnimationDefinitionFrame* Def() const { return frame ? frame->DefinitionFrame() : nullptr; }
  CAnimationCPView* Timeline() const { return Def() ? Def()->Timeline() : nullptr; }
  CAnimationItem* ItemNamed(const wchar_t* name) const {
    for (CAnimationItem* item : Def()->Items())
      if (item->Name() == name) return item;
    return nullptr;
  }
  std::vector<CAnimationCP*> PointsOf(const wchar_t* name) const {
    std::vector<CAnimationCP*> out;
    if (CAnimationItem* item = ItemNamed(name)) item->GetControlPoints(out);
    return out;
  }
  /// The centre of a key frame's diamond in the timeline's client coordinates.
  static POINT Centre(CAnimationCP* cp) {
    const RECT b = cp->MarkBox();
    return POINT{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }
  void Paint() {
    if (Timeline()) {
      Timeline()->Invalidate();
      Timeline()->UpdateWindow();
    }
  }

  boost::shared_ptr<TestLook> look;
  boost::shared_ptr<standin::animation::HeatsinkAnimation> animation;
  boost::shared_ptr<PanelContainer> container;
  CAnimationFrame* frame = nullptr;
};

}  // namespace motiqa::testing
