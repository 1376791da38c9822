// The module: its resource scope, the property page's registration and class object, and the
// set-up wizard run from the tree's button through to Finish or Cancel.
#include <QImage>

#include "animation/tests/editor_fixture.h"
#include "animation/wizard.h"
#include "platform/com/registration.h"
#include "platform/gdi/gdi.h"
#include "platform/testgroup/virtual_slot.h"

namespace motiqa::testing {
namespace {

TEST(ResourceScope, NestsAndRestoresOnlyAtTheOuterEnd) {
  CMotiqaApp& app = CMotiqaApp::Get();
  ASSERT_EQ(app.ScopeDepth(), 0);
  EXPECT_FALSE(app.EndResourceScope());  // an end without a begin changes nothing
  const HINSTANCE before = mfc::AfxGetResourceHandle();
  EXPECT_TRUE(app.BeginResourceScope());
  const HINSTANCE library = mfc::AfxGetResourceHandle();
  EXPECT_NE(library, before);
  EXPECT_TRUE(app.BeginResourceScope());
  EXPECT_EQ(app.ResourceLibrary(), library);  // loaded once
  EXPECT_TRUE(app.EndResourceScope());
  EXPECT_EQ(mfc::AfxGetResourceHandle(), library);
  EXPECT_TRUE(app.EndResourceScope());
  EXPECT_EQ(mfc::AfxGetResourceHandle(), before);
  EXPECT_EQ(LoadModuleString(32770), mfc::CString(L"Play"));
}

// The frame reaches its owner through three operations after the destructor, in this order.
TEST(CAnimationFrameOwner, OperationsStandInTheirSlots) {
  using tarnwell_test::VirtualSlot;
  EXPECT_EQ(VirtualSlot(&CAnimationFrameOwner::CloseView), 0);
  EXPECT_EQ(VirtualSlot(&CAnimationFrameOwner::FitWindowToFrame), 1);
  EXPECT_EQ(VirtualSlot(&CAnimationFrameOwner::RealignWindow), 2);
}

// The module's own strings: the control's name, the page's type name and the page's caption.
TEST(ModuleStrings, NameTheControlAndThePropertyPage) {
  CMotiqaApp& app = CMotiqaApp::Get();
  ASSERT_TRUE(app.BeginResourceScope());
  const struct {
    UINT id;
    const wchar_t* text;
  } strings[] = {{1, L"Motiqa Control"}, {2, L"Motiqa Property Page"}, {200, L"General"}};
  for (const auto& s : strings) EXPECT_EQ(LoadModuleString(s.id), mfc::CString(s.text)) << s.id;
  EXPECT_TRUE(app.EndResourceScope());
}

TEST(PropertyPage, RegistersItsClassAndMakesItsObjects) {
  ASSERT_TRUE(UpdatePropPageRegistry(true, L"/opt/Tarnwell/bin/libMotiqa.so"));
  std::wstring name;
  EXPECT_TRUE(platform::com::ReadClassesString(L"MOTIQA.MotiqaPropPage.1", L"", &name));
  EXPECT_EQ(name, L"Motiqa Property Page");
  IClassFactory* factory = nullptr;
  ASSERT_EQ(GetPropPageClassObject(kMotiqaPropPageClsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  IUnknown* page = nullptr;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&page)), S_OK);
  ASSERT_TRUE(page);
  page->Release();
  factory->Release();
  const CLSID other{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  void* none = nullptr;
  EXPECT_EQ(GetPropPageClassObject(other, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_TRUE(UpdatePropPageRegistry(false, L"/opt/Tarnwell/bin/libMotiqa.so"));
  EXPECT_FALSE(platform::com::ReadClassesString(L"MOTIQA.MotiqaPropPage.1", L"", &name));
}

class WizardTest : public EditorTest {};

TEST_F(WizardTest, FinishAppliesTheSetUpAndCancelLeavesTheAnimation) {
  ASSERT_TRUE(Open());
  CAnimationTreeView* tree = Def()->TreeFrame()->GetTreeView();
  // Finish on the first page after typing a duration of 4 s: the animation takes it.
  ui::test::Modal().ExpectDialog(L"Animation Wizard").Do([](ui::test::DialogDriver& d) {
    HWND page = ::GetWindow(d.hwnd(), GW_CHILD);
    for (; page && !::GetDlgItem(page, 244); page = ::GetWindow(page, GW_HWNDNEXT)) {
    }
    ASSERT_TRUE(page);
    ::SetDlgItemTextW(page, 244, L"4");
    d.Click(12324);  // Next: the camera page
    d.Click(12324);  // Next: the results page (the document has saved results and a time range)
    d.Click(12325);  // Finish
  });
  // The tree frame's wizard button.
  Def()->TreeFrame()->SendMessage(WM_COMMAND, ID_WIZARD, 0);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(animation->GetDuration(), 4000);
  // Cancel: the duration stays.
  ui::test::Modal().ExpectDialog(L"Animation Wizard").Do([](ui::test::DialogDriver& d) { d.Click(IDCANCEL); });
  tree->SendMessage(WM_COMMAND, ID_WIZARD, 0);
  ui::test::Modal().VerifyAndReset();
  EXPECT_EQ(animation->GetDuration(), 4000);
}

TEST_F(WizardTest, TheRangePageKeepsItsSlidersOrdered) {
  ASSERT_TRUE(Open());
  ui::test::Modal().ExpectDialog(L"Animation Wizard").Do([](ui::test::DialogDriver& d) {
    auto page = [&](int control) {
      for (HWND w = ::GetWindow(d.hwnd(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w) && ::GetDlgItem(w, control)) return w;
      return static_cast<HWND>(nullptr);
    };
    d.Click(12324);  // the camera page
    d.Click(12324);  // the results page
    HWND results = page(213);
    ASSERT_TRUE(results);
    ::SendMessageW(::GetDlgItem(results, 213), BM_CLICK, 0, 0);
    d.Click(12324);  // the range page
    HWND range = page(257);
    ASSERT_TRUE(range);
    ::SendMessageW(::GetDlgItem(range, 297), BM_CLICK, 0, 0);  // by saved items
    HWND from = ::GetDlgItem(range, 257), to = ::GetDlgItem(range, 259);
    EXPECT_EQ(::SendMessageW(to, TBM_GETRANGEMAX, 0, 0), 2);  // three saved items
    EXPECT_TRUE(::GetWindowLongW(to, GWL_STYLE) & TBS_AUTOTICKS);  // a tick per item
    EXPECT_EQ(::SendMessageW(to, TBM_GETNUMTICS, 0, 0), 3);
    ::SendMessageW(to, TBM_SETPOS, TRUE, 1);
    ::SendMessageW(range, WM_HSCROLL, SB_THUMBTRACK, reinterpret_cast<LPARAM>(to));
    ::SendMessageW(from, TBM_SETPOS, TRUE, 2);
    ::SendMessageW(range, WM_HSCROLL, SB_THUMBTRACK, reinterpret_cast<LPARAM>(from));
    EXPECT_EQ(::SendMessageW(to, TBM_GETPOS, 0, 0), 2);  // dragged along
    wchar_t text[32] = {};
    ::GetDlgItemTextW(range, 294, text, 32);
    EXPECT_EQ(std::wstring(text), L"10");  // the item's time
    d.Click(12325);
  });
  Def()->TreeFrame()->SendMessage(WM_COMMAND, ID_WIZARD, 0);
  ui::test::Modal().VerifyAndReset();
}

TEST_F(WizardTest, TextThatIsNoNumberIsRefusedOnTheDurationAndPathPages) {
  ASSERT_TRUE(Open());
  ui::test::Modal().ExpectDialog(L"Animation Wizard").Do([](ui::test::DialogDriver& d) {
    auto page = [&](int control) {
      for (HWND w = ::GetWindow(d.hwnd(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w) && ::GetDlgItem(w, control)) return w;
      return static_cast<HWND>(nullptr);
    };
    HWND first = page(242);
    ASSERT_TRUE(first);
    ::SetDlgItemTextW(first, 244, L"four");
    d.Click(12324);  // refused: the page stays
    EXPECT_EQ(page(242), first);
    ::SetDlgItemTextW(first, 244, L"4");
    d.Click(12324);  // the camera page
    HWND camera = page(240);
    ASSERT_TRUE(camera);
    ::SendMessageW(::GetDlgItem(camera, 240), BM_CLICK, 0, 0);
    d.Click(12324);  // the camera path page
    HWND path = page(251);
    ASSERT_TRUE(path);
    ::SetDlgItemTextW(path, 244, L"1,5x");
    d.Click(12324);  // refused again
    EXPECT_EQ(page(251), path);
    d.Click(IDCANCEL);
  });
  ui::test::Modal().ExpectMessageBox(L"valid number").Answer(IDOK);
  ui::test::Modal().ExpectMessageBox(L"valid number").Answer(IDOK);
  Def()->TreeFrame()->SendMessage(WM_COMMAND, ID_WIZARD, 0);
  ui::test::Modal().VerifyAndReset();
}

TEST(ResourceScope, AMissingLibraryIsNamedByItsFullPathOnce) {
  // The module's own library sits beside it, named by an absolute path.
  const std::wstring own = CMotiqaApp::Get().ResourceLibraryPath();
  EXPECT_EQ(own.front(), L'/');
  EXPECT_EQ(own.substr(own.size() - 14), L"Motiqa_res.dll");
  mfc::ModuleState* state = mfc::AfxGetStaticModuleState();
  mfc::CWinApp* current = state->m_pCurrentWinApp;
  {
    CMotiqaApp app;
    app.SetResourceLibraryPath(L"/nonexistent-motiqa/lang/Motiqa_res.dll");
    ui::test::Modal().ExpectMessageBox(L"Can't Load /nonexistent-motiqa/lang/Motiqa_res.dll");
    EXPECT_TRUE(app.BeginResourceScope());
    ui::test::Modal().VerifyAndReset();
    EXPECT_TRUE(app.EndResourceScope());
    EXPECT_TRUE(app.BeginResourceScope());  // a second scope shows nothing (an unscripted box fails)
    EXPECT_TRUE(app.EndResourceScope());
  }
  state->m_pCurrentWinApp = current;
}

TEST_F(EditorTest, TheMessageHookSendsDeleteToTheFocusedTimelineOnly) {
  CMotiqaApp& app = CMotiqaApp::Get();
  app.InitInstance();  // installs the hooks on this thread
  ASSERT_TRUE(Open());
  for (CAnimationItem* item : Def()->Items()) item->Expand(true);
  Paint();
  CAnimationCPView* view = Timeline();
  auto fins = PointsOf(L"Fins");
  const POINT c = Centre(fins[0]);
  ui::test::Input::Move(ui::test::Input::At(view->m_hWnd, c.x, c.y));
  ui::test::Input::Click(ui::test::Input::At(view->m_hWnd, c.x, c.y));
  ASSERT_EQ(view->Selection().size(), 1u);
  HWND elsewhere = frame->Toolbar().m_hWnd;
  // Focus elsewhere: a Delete queued for another window is not redirected.
  ::SetFocus(elsewhere);
  ::PostMessageW(elsewhere, WM_KEYDOWN, VK_DELETE, 0);
  ui::test::Pump();
  EXPECT_EQ(PointsOf(L"Fins").size(), 2u);
  // The timeline focused: the same Delete, queued for the toolbar (as the host's accelerators
  // would take it), reaches the timeline and removes the selected key frame.
  ::SetFocus(view->m_hWnd);
  ::PostMessageW(elsewhere, WM_KEYDOWN, VK_DELETE, 0);
  ui::test::Pump();
  EXPECT_EQ(PointsOf(L"Fins").size(), 1u);
  app.ExitInstance();
}

}  // namespace
}  // namespace motiqa::testing

namespace motiqa::testing {
namespace {

// The picture a page shows: its control (270 or 239, the other hidden) and the file's name.
struct Shown {
  int control = 0;
  std::wstring file;
  int frames = 0;
  bool playing = false;
};

Shown ShownOn(HWND page) {
  Shown s;
  for (int id : {270, 239}) {
    HWND w = ::GetDlgItem(page, id);
    if (!w || !::IsWindowVisible(w)) continue;
    auto* picture = dynamic_cast<CWizardPicture*>(mfc::CWnd::FromHandlePermanent(w));
    if (!picture || picture->File().empty()) continue;
    EXPECT_EQ(s.control, 0) << "both pictures show";
    s.control = id;
    const std::wstring& f = picture->File();
    s.file = f.substr(f.find_last_of(L'/') + 1);
    s.frames = picture->FrameCount();
    s.playing = picture->IsPlaying();
  }
  return s;
}

TEST_F(WizardTest, EveryPageShowsItsIllustrationForItsChoices) {
  ASSERT_TRUE(Open());
  ui::test::Modal().ExpectDialog(L"Animation Wizard").Do([](ui::test::DialogDriver& d) {
    auto page = [&](int control) {
      for (HWND w = ::GetWindow(d.hwnd(), GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w) && ::GetDlgItem(w, control)) return w;
      return static_cast<HWND>(nullptr);
    };
    auto click = [](HWND p, int id) { ::SendMessageW(::GetDlgItem(p, id), BM_CLICK, 0, 0); };
    HWND first = page(242);
    ASSERT_TRUE(first);
    Shown s = ShownOn(first);
    EXPECT_EQ(s.control, 270);
    EXPECT_EQ(s.file, L"wizard_duration.gif");
    EXPECT_GT(s.frames, 1);
    EXPECT_TRUE(s.playing);  // an animated picture plays
    d.Click(12324);
    HWND camera = page(240);
    ASSERT_TRUE(camera);
    s = ShownOn(camera);
    EXPECT_EQ(s.control, 239);
    EXPECT_EQ(s.file, L"wizard_camera.gif");
    click(camera, 240);
    d.Click(12324);
    HWND path = page(251);
    ASSERT_TRUE(path);
    // By the radios 245..247 across and 248 or 249 down.
    struct Case {
      int across, down;
      const wchar_t* file;
    };
    const Case cases[] = {{245, 248, L"wizard_camera.gif"},   {246, 248, L"wizard_camera_e.gif"},
                          {247, 248, L"wizard_camera_c.gif"}, {245, 249, L"wizard_camera_d.gif"},
                          {246, 249, L"wizard_camera_b.gif"}, {247, 249, L"wizard_camera_f.gif"}};
    for (const Case& c : cases) {
      click(path, c.down);
      click(path, c.across);
      s = ShownOn(path);
      EXPECT_EQ(s.control, 239) << c.across << "/" << c.down;
      EXPECT_EQ(s.file, c.file) << c.across << "/" << c.down;
    }
    d.Click(12324);
    HWND results = page(213);
    ASSERT_TRUE(results);
    EXPECT_EQ(ShownOn(results).file, L"wizard_type_a.gif");
    click(results, 213);
    EXPECT_EQ(ShownOn(results).file, L"wizard_type_b.gif");
    click(results, 212);
    EXPECT_EQ(ShownOn(results).file, L"wizard_type_a.gif");
    click(results, 213);
    d.Click(12324);
    HWND range = page(257);
    ASSERT_TRUE(range);
    s = ShownOn(range);
    EXPECT_EQ(s.control, 270);
    EXPECT_EQ(s.file, L"wizard_range.gif");
    d.Click(IDCANCEL);
  });
  Def()->TreeFrame()->SendMessage(WM_COMMAND, ID_WIZARD, 0);
  ui::test::Modal().VerifyAndReset();
}

// The results page takes part with a time range or several saved items; two items count only
// when both carry a number.
TEST_F(WizardTest, TheResultsPageAppliesWithATimeRangeOrSeveralNumberedItems) {
  using Items = std::vector<std::pair<double, int>>;
  struct Case {
    const char* name;
    Items items;
    bool timeDependent;
    bool applies;
  };
  const Case cases[] = {
      {"two numbered items", {{0, 100}, {5, 200}}, false, true},
      {"second item without number", {{0, 100}, {5, 0}}, false, false},
      {"first item without number", {{0, 0}, {5, 200}}, false, false},
      {"three items", {{0, 100}, {5, 0}, {7, 0}}, false, true},
      {"one item", {{0, 100}}, false, false},
      {"no items", {}, false, false},
      {"one item and a time range", {{0, 100}}, true, true},
  };
  for (const Case& c : cases) {
    standin::animation::SetSavedResults(animation->GetDocument(), c.items, c.timeDependent);
    CAnimationWizardSheet sheet(animation->GetSetupData(), animation->GetDocument(), 202);
    EXPECT_EQ(sheet.PageById(241)->IsApplicable() != FALSE, c.applies) << c.name;
    // With the camera box unchecked the camera page leads to the results page or ends.
    EXPECT_EQ(sheet.PageById(238)->GetNextPageId(), c.applies ? 241u : 0u) << c.name;
  }
}

// The pictures stand on the look's background: a gradient (flag 68) or colour 99.
TEST_F(WizardTest, IllustrationsStandOnTheLooksBackground) {
  struct Case {
    const char* name;
    bool gradient;
  };
  for (const Case& c : {Case{"plain", false}, Case{"gradient", true}}) {
    SCOPED_TRACE(c.name);
    look->flags[68] = c.gradient;
    look->colours[99] = RGB(30, 200, 90);
    look->colours[100] = RGB(0, 0, 0);
    look->colours[101] = RGB(0, 0, 250);
    ASSERT_TRUE(Open());
    ui::test::Modal().ExpectDialog(L"Animation Wizard").Do([&](ui::test::DialogDriver& d) {
      HWND first = nullptr;
      for (HWND w = ::GetWindow(d.hwnd(), GW_CHILD); w && !first; w = ::GetWindow(w, GW_HWNDNEXT))
        if (::IsWindowVisible(w) && ::GetDlgItem(w, 242)) first = w;
      ASSERT_TRUE(first);
      const QImage image = gdi::RenderWindow(::GetDlgItem(first, 270));
      ASSERT_FALSE(image.isNull());
      const QRgb top = image.pixel(1, 1), bottom = image.pixel(1, image.height() - 2);
      if (!c.gradient) {
        EXPECT_EQ(top, qRgb(30, 200, 90));
        EXPECT_EQ(bottom, qRgb(30, 200, 90));
      } else {
        EXPECT_LT(qBlue(top), 40);
        EXPECT_GT(qBlue(bottom), 200);
      }
      // The picture is drawn (the clock's white face), and its transparent pixels show the
      // background, never its key colour.
      int key = 0, face = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          key += image.pixel(x, y) == qRgb(255, 0, 255) ? 1 : 0;
          face += image.pixel(x, y) == qRgb(250, 250, 250) ? 1 : 0;
        }
      EXPECT_EQ(key, 0);
      EXPECT_GT(face, 2000);
      d.Click(IDCANCEL);
    });
    Def()->TreeFrame()->SendMessage(WM_COMMAND, ID_WIZARD, 0);
    ui::test::Modal().VerifyAndReset();
    container->lastSite->Close();
    ui::test::Pump();
    auto next = boost::make_shared<PanelContainer>();
    next->minWidth = container->minWidth;
    next->minHeight = container->minHeight;
    container = next;
  }
}

}  // namespace
}  // namespace motiqa::testing
