/*
 * Builds the animation window and keeps its toolbar, time slider and definition frame in step with
 * the plot. The constructor prepares the document, recorder and capture frame; OnCreateClient then
 * creates the child windows and only afterwards registers the handler with the plot. Core reports
 * come in through that handler's back pointer, which is cleared when the window is destroyed,
 * while user commands come in through OnCmdMsg. Without a plot there is no slider window,
 * definition frame or full mode, and settings come from the recorder. The object deletes itself
 * after its window is gone.
 */
#include "animation/anim_frame.h"

#include <sys/stat.h>

#include <boost/make_shared.hpp>

#include "animation/def_frame.h"
#include "animation/motiqa_app.h"
#include "platform/base/text.h"
#include "platform/gdi/gdiplus.h"

namespace motiqa {
namespace {

// One GDI+ start-up shared by the module's frames.
int g_frames = 0;
// Zero means GDI+ is not running, either because no frame has started it or because the start-up
// failed.
ULONG_PTR g_gdiplus = 0;

}  // namespace

// ---- The handler ----

long CAnimationFrame::CAnimPlotEventsHandler::QueryInterface(boost::any& request) {
  return AnswerQuery<IZNQAnimationPlotHandler, IZNQUnknown>(request);
}

long CAnimationFrame::CAnimPlotEventsHandler::OnDuration(int ms) {
  // The slider object exists before its window does, and Forget may have cleared frame_, so both
  // are checked. The report is answered with 0 even when nothing was passed on.
  if (frame_ && frame_->slider_.m_hWnd) frame_->slider_.SetDuration(ms);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnTime(int ms) {
  if (!frame_) return 0;
  // Slider and definition frame both get the time whichever of them is visible, since
  // ApplyLayoutMode only hides windows and the other one may be shown next.
  if (frame_->slider_.m_hWnd) frame_->slider_.SetCurrentTime(ms);
  if (frame_->definition_) frame_->definition_->SetTime(ms);
  ScheduleCommandUIUpdate(frame_);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnFrameRate(int fps) {
  if (frame_ && frame_->slider_.m_hWnd) frame_->slider_.SetFrameRate(fps);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnPointAdded(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  // definition_ is null without a plot and also after its window could not be created.
  if (frame_ && frame_->definition_) frame_->definition_->OnControlPointAdded(cp);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnPointRemoved(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  if (frame_ && frame_->definition_) frame_->definition_->OnControlPointRemoved(cp);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnPointChanged(const boost::shared_ptr<IZNQAnimControlPoint>& cp) {
  if (frame_ && frame_->definition_) frame_->definition_->OnControlPointChanged(cp);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnPointsLinked(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                                                             const boost::shared_ptr<IZNQAnimControlPoint>& b) {
  if (frame_ && frame_->definition_) frame_->definition_->OnControlPointsLinked(a, b);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnPointsUnlinked(const boost::shared_ptr<IZNQAnimControlPoint>& a,
                                                               const boost::shared_ptr<IZNQAnimControlPoint>& b) {
  if (frame_ && frame_->definition_) frame_->definition_->OnControlPointsUnlinked(a, b);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnLockChanged(bool locked) {
  if (frame_ && frame_->definition_) frame_->definition_->OnModelLockChanged(locked);
  return 0;
}

long CAnimationFrame::CAnimPlotEventsHandler::OnEnded(bool recordingEnded) {
  if (frame_) frame_->OnAnimationStopped(recordingEnded);
  return 0;
}

// ---- Construction and destruction ----

CAnimationFrame::CAnimationFrame(const boost::shared_ptr<IZNQAnimationPlot>& plot,
                                 const boost::shared_ptr<IZNQPostDoc>& doc,
                                 const boost::shared_ptr<host::IZNQModelViewControlContainerForActiveX>& container,
                                 CAnimationFrameOwner* owner, bool autoPlay, bool openFull)
    : handler_(boost::make_shared<CAnimPlotEventsHandler>(this)),
      container_(container),
      plot_(plot),
      doc_(doc),
      slider_(plot),
      owner_(owner),
      autoPlay_(autoPlay) {
  if (plot_) definition_ = new CAnimationDefinitionFrame(plot_);
  // Automatic playing wins over full mode: with openFull and autoPlay both true the frame opens in
  // player mode.
  fullMode_ = openFull && !autoPlay;
  // The second test lets a later frame try again after a failed start-up. The count rises in
  // either case, which matches the unconditional decrement in the destructor.
  if (g_frames++ == 0 || !g_gdiplus) {
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&g_gdiplus, &input, nullptr) != Gdiplus::Ok) g_gdiplus = 0;
  }
  CMotiqaApp::Get().activeFrame = this;
  // The container tells every panel of each activation; the frame compares the window with its
  // parent then, so it needs no window of its own yet.
  if (container_)
    connections_.emplace_back(container_->SubscribeActivation(
        L"", nullptr, [this](const CZNQString& name, HWND window) { OnActivePanelChanged(name, window); }));
  if (doc_) recorder_ = doc_->GetRecorder();
  if (auto view = doc_ ? doc_->GetViewSettings() : nullptr) {
    scene_ = boost::make_shared<SceneProperties>();
    scene_->view = view;
  }
  // The plot's settings take precedence over the recorder's; with neither source this stays null,
  // so later uses test it.
  settings_ = plot_ ? plot_->GetSettings() : recorder_ ? recorder_->GetSettings() : nullptr;
  if (doc_ && plot_) {
    doc_->BeginAnimationSession();
    doc_->SetAnimationMode(true);
  }
  if (!plot_) fullMode_ = false;
  const boost::shared_ptr<IZNQUnknown> viewReference = recorder_ ? recorder_->GetViewReference() : nullptr;
  if (doc_) {
    capture_ = doc_->GetCaptureFrame();
    if (capture_) {
      // The frame stands on the recorder's view, fully opaque, and knows the recorder's state.
      capture_->SetViewReference(viewReference);
      capture_->SetOpacity(255);
      int state = 1;
      if (recorder_) recorder_->GetStateValue(state);
      capture_->SetRecorderState(state);
    }
    if (capture_ && settings_) {
      // The frame starts where the last recording left it: the whole view, or the stored
      // rectangle.
      const RECT stored = settings_->GetCaptureRect();
      const bool whole = settings_->GetWholeViewFlag();
      // Only the set-up without a plot listens to the recorder directly; with a plot, the end is
      // reported through the handler's OnEnded.
      if (!plot_ && recorder_)
        connections_.emplace_back(recorder_->SubscribeEnded([this] { OnRecorderStopped(); }));
      if (whole)
        capture_->SetWholeView(true, 0);
      else
        capture_->SetRect(stored);
      // Subscribing after SetWholeView or SetRect keeps the restored rectangle from coming back
      // through these slots as a change. The slots capture this, and the scoped connections in
      // connections_ end them with the frame.
      connections_.emplace_back(capture_->SubscribeRectChanged([this](const RECT& r) { OnCaptureRectChanged(r); }));
      connections_.emplace_back(capture_->SubscribeFlagChanged([this](bool flag) { OnCaptureFrameFlag(flag); }));
      capture_->Show(false);
    }
    // The destructor pops the limits with the same values, so both places must choose between 10
    // and 30 in the same way.
    doc_->PushViewLimits(plot_ ? 10 : 30, 30);
  }
}

CAnimationFrame::~CAnimationFrame() {
  // The plot may still share the handler after this frame is gone, so its back pointer is cleared
  // first.
  handler_->Forget();
  blink_.cancel();
  if (capture_) capture_->Detach();
  if (doc_) {
    if (plot_) doc_->EndAnimationMode();
    doc_->PopViewLimits(plot_ ? 10 : 30, 30);
  }
  // Only this frame's own entry: another panel may be the active one by now.
  if (CMotiqaApp::Get().activeFrame == this) CMotiqaApp::Get().activeFrame = nullptr;
  // The count can reach zero without GDI+ running, so the token decides whether there is anything
  // to shut down.
  if (--g_frames == 0 && g_gdiplus) {
    Gdiplus::GdiplusShutdown(g_gdiplus);
    g_gdiplus = 0;
  }
}

BOOL CAnimationFrame::CreateFrame(DWORD style, const RECT& rect, mfc::CWnd* parent) {
  ResourceScope scope;
  return Create(nullptr, L"", style, rect, parent, nullptr, 0, nullptr);
}

void CAnimationFrame::PostNcDestroy() {
  // The window is gone: the definition frame deleted itself with its own window.
  definition_ = nullptr;
  // The frame must be created with new, and nobody may use the pointer once the window has been
  // destroyed.
  delete this;
}

BOOL CAnimationFrame::OnCreateClient(CREATESTRUCTW* cs, mfc::CCreateContext* context) {
  ModifyStyle(0, WS_CLIPCHILDREN);
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  // The toolbar comes first because its button height decides where the slider and definition
  // frame start. Returning FALSE makes the creation of the whole window fail.
  if (!toolbar_.Create(this, settings_, static_cast<bool>(plot_))) return FALSE;
  HWND tips = reinterpret_cast<HWND>(toolbar_.SendMessage(TB_GETTOOLTIPS));
  if (tips) {
    ::SendMessageW(tips, TTM_SETTIPBKCOLOR, 0xFAFAFA, 0);
    ::SendMessageW(tips, TTM_SETTIPTEXTCOLOR, 0x643232, 0);
  }
  // Buttons 24 pixels high give a toolbar of 28, and the other children start at y = 28.
  toolbarHeight_ = HIWORD(static_cast<DWORD>(toolbar_.SendMessage(TB_GETBUTTONSIZE))) + 4;
  RECT w{};
  GetWindowRect(&w);
  // Gives GetSavedSize a value before the first WM_SIZE, which updates it only in full mode.
  savedSize_ = {w.right - w.left, w.bottom - w.top};
  RECT client{};
  GetClientRect(&client);
  client.top += toolbarHeight_;
  if (plot_) slider_.CreateAt(POINT{client.left, client.top}, this);
  if (definition_) {
    if (!definition_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, this, nullptr, 0, nullptr)) {
      definition_ = nullptr;  // a failed frame window deletes itself
    } else {
      definition_->ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
    }
  }
  ApplyLayoutMode();
  // Registered once the children exist, because reports that arrive earlier would be dropped by
  // the window checks. Automatic playing starts after this so that its time reports reach the
  // slider.
  if (plot_) plot_->SetHandler(handler_);
  Invalidate();
  if (autoPlay_) OnPlay();
  ScheduleCommandUIUpdate(this);
  return mfc::CFrameWnd::OnCreateClient(cs, context);
}

// ---- Layout ----

void CAnimationFrame::RelayoutChildren(bool fromDelayedCall) {
  if (fromDelayedCall) layoutDirty_ = false;
  if (!m_hWnd) return;
  RECT client{};
  GetClientRect(&client);
  toolbar_.MoveWindow(0, 0, client.right, toolbarHeight_);
  toolbar_.RepositionButtons(false);
  // The slider keeps its position and height and only takes the toolbar's width. GetWindowRect
  // gives screen coordinates, so they are converted before MoveWindow uses them.
  if (!fullMode_ && slider_.m_hWnd) {
    RECT s{}, bar{};
    slider_.GetWindowRect(&s);
    ScreenToClient(&s);
    toolbar_.GetClientRect(&bar);
    slider_.MoveWindow(s.left, s.top, bar.right, s.bottom - s.top);
  }
  if (definition_ && definition_->m_hWnd) {
    RECT t{};
    toolbar_.GetClientRect(&t);
    // Done even while the definition frame is hidden, so it already fits when full mode shows it.
    // In a client area 600 high with a toolbar of 28, it gets y = 28 and a height of 572.
    definition_->MoveWindow(0, t.bottom, client.right, client.bottom - t.bottom);
    definition_->Relayout(fromDelayedCall);
  }
}

void CAnimationFrame::ApplyLayoutMode() {
  if (fullMode_) {
    toolbar_.ShowMinimizeImage();
    if (slider_.m_hWnd) slider_.ShowWindow(SW_HIDE);
    if (definition_ && definition_->m_hWnd) definition_->ShowWindow(SW_SHOW);
  } else {
    toolbar_.ShowMaximizeImage();
    if (slider_.m_hWnd) {
      slider_.ShowWindow(SW_SHOW);
      slider_.SetFocus();
    }
    if (definition_ && definition_->m_hWnd) definition_->ShowWindow(SW_HIDE);
  }
  if (owner_) owner_->FitWindowToFrame(false);
  Invalidate();
}

SIZE CAnimationFrame::GetMinimumSize() {
  SIZE size = toolbar_.m_hWnd ? toolbar_.CalcSize() : SIZE{0, 0};
  if (plot_ && slider_.m_hWnd) {
    RECT s{};
    slider_.GetWindowRect(&s);
    // A toolbar of 300 x 28 and a slider of 250 x 40 give 300 x 80: the larger width, and twice
    // the slider's height.
    size.cx = std::max<LONG>(size.cx, s.right - s.left);
    size.cy = std::max<LONG>(size.cy, 2 * (s.bottom - s.top));
  }
  return size;
}

bool CAnimationFrame::IsOwnWindow(const MSG* msg) {
  if (!msg) return false;
  if (msg->hwnd == toolbar_.m_hWnd || toolbar_.IsOwnWindow(msg->hwnd)) return true;
  return definition_ && definition_->m_hWnd && definition_->IsOwnMessage(msg);
}

LRESULT CAnimationFrame::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE: {
      // Goes straight to the default procedure, so the frame class's own WM_SIZE handling does not
      // run; the children are laid out by RelayoutChildren.
      const LRESULT r = mfc::CWnd::DefWindowProc(msg, wp, lp);
      // Sizes in player mode or while maximized are not recorded, so savedSize_ keeps the last
      // ordinary full-mode size.
      if (fullMode_ && wp != SIZE_MAXIMIZED) {
        RECT w{};
        GetWindowRect(&w);
        savedSize_ = {w.right - w.left, w.bottom - w.top};
      }
      return r;
    }
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(&r);
      ::FillRect(reinterpret_cast<HDC>(wp), &r, ::GetSysColorBrush(COLOR_BTNFACE));
      return 0;
    }
    case WM_DESTROY:
      // The plot lets go of the handler here, before the window is gone.
      if (plot_) plot_->SetHandler(nullptr);
      // The handler keeps no way back to a frame whose window is gone.
      handler_->Forget();
      break;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (hdr && hdr->code == TTN_NEEDTEXTW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
        mfc::CString text;
        toolbar_.GetButtonText(static_cast<int>(hdr->idFrom), text);
        // szText holds 80 characters with the terminator. A text of 100 is cut to 79 and the zero
        // goes to index 79; a shorter one is copied whole.
        const int n = std::min(text.GetLength(), 79);
        std::wmemcpy(info->szText, text.GetString(), static_cast<std::size_t>(n));
        info->szText[n] = 0;
        info->lpszText = info->szText;
        return 0;
      }
      break;
    }
    default: break;
  }
  return mfc::CFrameWnd::WindowProc(msg, wp, lp);
}

// ---- Frame commands of this window ----

BOOL CAnimationFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, mfc::AFX_CMDHANDLERINFO* info) {
  // Identifiers missing here go to the base class, so a new command needs an entry in this list as
  // well as a case in the switch below.
  static const UINT handled[] = {ID_PLAY, ID_PAUSE, ID_STOP, ID_RECORD, ID_SAVE_SETTINGS, ID_CAPTURE_RECT,
                                 ID_OPEN_FOLDER, ID_MODE, ID_APPLY, ID_CLOSE, ID_HELP_TOPIC, ID_FILE_NAME};
  if (std::find(std::begin(handled), std::end(handled), nID) == std::end(handled))
    return mfc::CFrameWnd::OnCmdMsg(nID, nCode, pExtra, info);
  // A caller that passes info only asks who handles the command, so the target is filled in and
  // nothing runs.
  if (info) {
    info->pTarget = this;
    return TRUE;
  }
  if (nCode == mfc::CN_UPDATE_COMMAND_UI) {
    auto* ui = static_cast<mfc::CCmdUI*>(pExtra);
    if (!ui) return TRUE;
    switch (ui->m_nID) {
      case ID_PLAY: OnUpdatePlay(ui); break;
      case ID_PAUSE: OnUpdatePause(ui); break;
      case ID_STOP: OnUpdateStop(ui); break;
      case ID_RECORD: OnUpdateRecord(ui); break;
      case ID_CAPTURE_RECT: OnUpdateCaptureRect(ui); break;
      case ID_APPLY:
      case ID_CLOSE: OnUpdateCloseCommand(ui); break;
      // Covers the listed commands without a rule of their own, such as saving settings, opening
      // the folder and switching mode.
      default: OnUpdateIdleCommand(ui); break;
    }
    return TRUE;
  }
  if (nCode != mfc::CN_COMMAND) return FALSE;
  switch (nID) {
    case ID_PLAY: OnPlay(); break;
    case ID_PAUSE: OnPause(); break;
    case ID_STOP: OnStop(); break;
    case ID_RECORD: OnRecord(); break;
    case ID_SAVE_SETTINGS: OnSaveSettings(); break;
    case ID_CAPTURE_RECT: OnCaptureRect(); break;
    case ID_OPEN_FOLDER: OnOpenOutputFolder(); break;
    case ID_MODE: OnToggleFullMode(); break;
    case ID_APPLY: OnApply(); break;
    case ID_CLOSE: OnClose(); break;
    case ID_HELP_TOPIC: OnHelp(); break;
    // ID_FILE_NAME ends up here: it is claimed with TRUE but triggers no action.
    default: break;
  }
  return TRUE;
}

void CAnimationFrame::OnToggleFullMode() {
  if (!plot_) return;  // full mode never holds without a plot
  fullMode_ = !fullMode_;
  ApplyLayoutMode();
  if (settings_) settings_->SetFullMode(fullMode_);
}

void CAnimationFrame::OnApply() {
  if (busy_) return;
  if (plot_) {
    // The model is locked before the document takes the animation, and the view closes last, so no
    // member is used after CloseView. OnClose skips both steps and just closes.
    plot_->SetModelLocked(true);
    if (doc_) doc_->TakeAnimation(plot_);
  }
  if (owner_) owner_->CloseView();
}

void CAnimationFrame::OnClose() {
  if (busy_) return;
  if (owner_) owner_->CloseView();
}

void CAnimationFrame::OnHelp() {
  if (!plot_)
    ShowHelpTopic(11101, L"hlp_record_video");
  else if (fullMode_)
    ShowHelpTopic(9550, L"hlp_anim_full_mode");
  else
    ShowHelpTopic(9551, L"hlp_anim_min_mode");
}

void CAnimationFrame::OnOpenOutputFolder() {
  if (busy_) return;
  // While this scope lives, OnApply, OnClose and a second call of this command return at once. The
  // destructor restores the old value on the early return too.
  BusyScope busy(busy_);
  if (!doc_ || !settings_) return;
  // The typed name is made a file name of the output format before it becomes a path.
  toolbar_.ApplyFileName();
  const std::wstring folder = settings_->UsesFilePath() ? PathFolder(settings_->GetOutputFilePath().str())
                                                        : settings_->GetOutputFolder().str();
  const std::wstring file = toolbar_.GetOutputPath();
  struct stat st{};
  // An existing output file is handed over itself; if it has not been written yet, its folder is
  // opened instead.
  const bool exists = ::stat(platform::ToUtf8(file).c_str(), &st) == 0;
  // By argv, never through a shell: the file manager gets the folder, or the file itself.
  auto spawn = spawner ? spawner : SpawnFileManager;
  lastSpawn = spawn(exists ? file : folder);
  toolbar_.RepositionButtons(false);
  ScheduleCommandUIUpdate(this);
}

void CAnimationFrame::OnActivePanelChanged(const CZNQString&, HWND window) {
  mfc::CWnd* parent = GetParent();
  // The frame counts as active when the activated window is its parent. Another panel's activation
  // hides the capture frame but leaves activeFrame alone, so the application keeps the last active
  // frame.
  const bool active = parent && parent->m_hWnd == window;
  if (active) CMotiqaApp::Get().activeFrame = this;
  ShowCaptureFrame(active);
}

}  // namespace motiqa
