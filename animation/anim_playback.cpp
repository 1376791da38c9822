// The animation frame around time: play, pause, stop and record, the command states, the
// capture frame's blinking and the view settings a recording of pictures puts back.
#include "animation/anim_frame.h"
#include "animation/def_frame.h"
#include "animation/motiqa_app.h"
#include "animation/motiqa_ctrl.h"
#include "animation/save_settings.h"

namespace motiqa {

// Without a plot the separate recorder is the only source: its recording counts as playing too,
// and it is never paused. With neither, all three are false.
void CAnimationFrame::GetPlayState(bool& playing, bool& recording, bool& paused) {
  if (plot_) {
    playing = plot_->IsPlaying();
    recording = plot_->IsRecording();
    paused = plot_->IsPaused();
  } else {
    playing = recording = recorder_ && recorder_->IsRecording();
    paused = false;
  }
}

void CAnimationFrame::OnUpdatePlay(mfc::CCmdUI* ui) {
  bool playing = false, recording = false, paused = false;
  GetPlayState(playing, recording, paused);
  // Paused playback leaves the button enabled and unchecked. For example, playing and paused both
  // true gives !(true && false), which enables it.
  ui->Enable(!busy_ && !recording && !(playing && !paused));
  ui->SetCheck(playing && !paused);
}

void CAnimationFrame::OnUpdatePause(mfc::CCmdUI* ui) {
  bool playing = false, recording = false, paused = false;
  GetPlayState(playing, recording, paused);
  ui->Enable(playing || recording);
  ui->SetCheck(paused);
  // This handler also drives the slider and the definition view: they are open when nothing runs
  // or while a run is paused. Leaving it out of the command updates would leave them in their old
  // state.
  const bool editable = (!playing && !recording) || paused;
  if (slider_.m_hWnd) {
    slider_.EnableWindow(editable);
    slider_.Refresh();
  }
  if (definition_ && definition_->m_hWnd) definition_->EnableWindow(editable);
}

void CAnimationFrame::OnUpdateStop(mfc::CCmdUI* ui) {
  bool playing = false, recording = false, paused = false;
  GetPlayState(playing, recording, paused);
  ui->Enable(playing || recording);
}

void CAnimationFrame::OnUpdateRecord(mfc::CCmdUI* ui) {
  bool playing = false, recording = false, paused = false;
  GetPlayState(playing, recording, paused);
  // Unlike Play, this stays enabled during plain playback, which OnRecord stops by itself.
  ui->Enable(!busy_ && !(recording && !paused));
  ui->SetCheck(recording && !paused);
}

void CAnimationFrame::OnUpdateCaptureRect(mfc::CCmdUI* ui) {
  bool playing = false, recording = false, paused = false;
  GetPlayState(playing, recording, paused);
  ui->Enable(!busy_ && !recording);
  if (settings_) ui->SetCheck(settings_->GetCaptureRectFlag());
}

// 32782, 32787, 32799, 32806, 32826.
void CAnimationFrame::OnUpdateIdleCommand(mfc::CCmdUI* ui) {
  bool playing = false, recording = false, paused = false;
  GetPlayState(playing, recording, paused);
  ui->Enable(!busy_ && !recording);
}

// 32785, 32786.
void CAnimationFrame::OnUpdateCloseCommand(mfc::CCmdUI* ui) {
  bool playing = false, recording = false, paused = false;
  GetPlayState(playing, recording, paused);
  // Stricter than the idle commands: playback blocks these as well, even when paused.
  ui->Enable(!busy_ && !recording && !playing);
}

void CAnimationFrame::RedrawToolbar() {
  // RDW_UPDATENOW paints at once instead of waiting for the message loop to reach the paint
  // message.
  if (toolbar_.m_hWnd) ::RedrawWindow(toolbar_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

static void SetToolbarTips(CAnimToolBarMain& bar, bool on) {
  if (HWND tips = reinterpret_cast<HWND>(bar.SendMessage(TB_GETTOOLTIPS))) ::SendMessageW(tips, TTM_ACTIVATE, on, 0);
}

void CAnimationFrame::OnPlay() {
  if (busy_) return;
  {
    // busy_ is held only inside the block, so it no longer blocks the commands when their update
    // is scheduled.
    BusyScope busy(busy_);
    if (plot_) plot_->Start(false);
  }
  ScheduleCommandUIUpdate(this);
}

void CAnimationFrame::OnPause() {
  if (plot_) plot_->TogglePause();
  // The state is read after the toggle, so paused is the new state. Only a recording has a
  // blinking frame to hold or resume.
  bool playing = false, recording = false, paused = false;
  GetPlayState(playing, recording, paused);
  if (recording) SetBlinkPaused(paused);
  ScheduleCommandUIUpdate(this);
}

// Ends either kind of run. With a plot it also rewinds to time 0; without one the view settings
// are put back here, under the same condition that made OnRecord save them.
void CAnimationFrame::OnStop() {
  if (busy_) return;
  {
    BusyScope busy(busy_);
    SetRecordingDisplay(false);
    if (plot_) {
      plot_->Stop();
      plot_->SetCurrentTime(0);
    } else {
      if (recorder_) recorder_->Stop();
      if (settings_ && settings_->GetPrepareView() && settings_->GetFormat() == 3 && scene_) {
        scene_->Restore();
        if (doc_) doc_->Redraw();
      }
    }
    SetToolbarTips(toolbar_, true);
    RedrawToolbar();
  }
  ScheduleCommandUIUpdate(this);
}

void CAnimationFrame::OnRecord() {
  if (busy_) return;
  {
    BusyScope busy(busy_);
    const RECT rect = capture_ ? capture_->GetRect() : RECT{};
    // An unset capture area ends the command before anything is changed.
    if (!capture_ || (rect.right == rect.left && rect.bottom == rect.top)) {
      ScheduleCommandUIUpdate(this);
      return;
    }
    // Takes over a name still being typed, so that the recording starts with the name shown in the
    // edit box.
    toolbar_.ApplyFileName();
    if (plot_) {
      if (plot_->IsPlaying()) {
        // OnStop returns at once while busy_ is set, so the flag is lowered for the call and
        // raised again for the rest of this command.
        busy_ = 0;
        OnStop();
        busy_ = 1;
      }
      settings_->SetCaptureRect(rect);
      // A non-zero result means the recording did not start. The display, tool tips and layout are
      // then left as they were.
      if (plot_->Start(true) != 0) {
        ScheduleCommandUIUpdate(this);
        return;
      }
      // A docked panel keeps its form; a floating one goes compact for the recording.
      const auto fit = QueryZNQInterface<IZNQHostWindowFit>(container_);
      if (!fit || !fit->IsPanelDocked()) {
        // fullMode_ has to be cleared before SetRecordingDisplay runs, because that method changes
        // the container's maximized state only in full mode.
        if (fullMode_) {
          fullMode_ = false;
          ApplyLayoutMode();
        }
        if (owner_) owner_->RealignWindow(true);
      }
    } else {
      if (settings_) settings_->SetCaptureRect(rect);
      if (!recorder_ || recorder_->Start() != 0) {
        ScheduleCommandUIUpdate(this);
        return;
      }
    }
    SyncFromView();
    const int value = settings_ ? settings_->GetOptionValue() : 0;
    if (settings_ && settings_->GetPrepareView() && settings_->GetFormat() == 3 && scene_) scene_->Save(value);
    SetRecordingDisplay(true);
    toolbar_.RefreshFileName();
    SetToolbarTips(toolbar_, false);
    RedrawToolbar();
  }
  ScheduleCommandUIUpdate(this);
}

void CAnimationFrame::OnSaveSettings() {
  // View value and typed name go into the settings first, so the dialog opens with what the user
  // sees. The name box is reloaded only after OK.
  SyncFromView();
  toolbar_.ApplyFileName();
  if (ShowSaveSettingsDialog(settings_, this) == IDOK) toolbar_.RefreshFileName();
  ScheduleCommandUIUpdate(this);
}

void CAnimationFrame::OnCaptureRect() {
  bool flag = false;
  if (settings_) {
    settings_->SetCaptureRectFlag(!settings_->GetCaptureRectFlag());
    // The flag is read back from the settings after the toggle, and the frame follows it. Without
    // settings the frame is hidden.
    flag = settings_->GetCaptureRectFlag();
  }
  if (capture_) {
    capture_->Show(flag);
    capture_->Repaint();
  }
}

void CAnimationFrame::SyncFromView() {
  // Settings that keep a view value of their own are not overwritten.
  if (!settings_ || settings_->KeepsOwnViewValue() || !scene_) return;
  settings_->SetViewValue(scene_->view->GetRecordingValue());
}

void CAnimationFrame::SceneProperties::Save(int value) {
  if (!view) return;
  // The current values are read before they are replaced. Save must be paired with Restore: saving
  // twice in a row would keep the recording's values as the ones to put back.
  optionValue = view->GetOption(99);
  viewValue = view->GetViewValue();
  view->SetOption(99, value);
  view->SetViewValue(0);
  firstFlag = view->GetFlag(78);
  secondFlag = view->GetFlag(76);
  view->SetFlag(79, false);
  view->SetFlag(77, false);
  view->Apply();
  saved = true;
}

void CAnimationFrame::SceneProperties::Restore() {
  // Works once per Save. The saved flag turns further calls into no-ops, so several stop paths may
  // call it.
  if (!saved || !view) return;
  view->SetOption(99, optionValue);
  view->SetViewValue(viewValue);
  view->SetFlag(79, firstFlag);
  view->SetFlag(77, secondFlag);
  view->Apply();
  saved = false;
}

void CAnimationFrame::SetRecordingDisplay(bool on) {
  if (!capture_) return;
  // While recording the user can neither move nor size the frame.
  capture_->SetMovable(!on);
  capture_->SetSizable(!on);
  capture_->SetRecording(on);
  if (fullMode_ && container_) container_->SetMaximized(!on);
  if (on) {
    capture_->Show(true);
    // Each request fires once; OnBlinkTimer asks for the next. At 500 ms per change, a full on and
    // off cycle takes one second.
    blink_.request(std::chrono::milliseconds(500), [this] { OnBlinkTimer(); });
  } else {
    blink_.cancel();
    // Recording shows the frame whatever the user chose, so the choice is applied again here. The
    // highlight is set because blinking may have stopped in its dark half.
    capture_->Show(settings_ && settings_->GetCaptureRectFlag());
    capture_->SetHighlight(true);
  }
  capture_->Repaint();
}

void CAnimationFrame::SetBlinkPaused(bool paused) {
  if (!capture_) return;
  if (paused)
    blink_.cancel();
  else
    blink_.request(std::chrono::milliseconds(500), [this] { OnBlinkTimer(); });
  // A paused recording shows a steady highlight. On resuming it starts dark and the timer lights
  // it half a second later.
  capture_->SetHighlight(paused);
  capture_->Refresh();
}

void CAnimationFrame::OnBlinkTimer() {
  // Without a frame no further request is made, and the blinking ends by itself.
  if (!capture_) return;
  capture_->SetHighlight(!capture_->GetHighlight());
  blink_.request(std::chrono::milliseconds(500), [this] { OnBlinkTimer(); });
}

void CAnimationFrame::ShowCaptureFrame(bool active) {
  if (!capture_ || !settings_ || !settings_->GetCaptureRectFlag()) return;
  capture_->Show(active);
  capture_->Repaint();
}

void CAnimationFrame::ShowCaptureFrameIfEnabled() {
  if (capture_ && settings_ && settings_->GetCaptureRectFlag()) capture_->Refresh();
}

// Tool tips and toolbar are refreshed after any run, but the capture frame, the owner's alignment
// and the view settings are undone only when a recording has ended.
void CAnimationFrame::OnAnimationStopped(bool recordingEnded) {
  if (recordingEnded) {
    SetRecordingDisplay(false);
    if (owner_) owner_->RealignWindow(false);
    if (settings_ && settings_->GetPrepareView() && settings_->GetFormat() == 3 && scene_) {
      scene_->Restore();
      if (doc_) doc_->Redraw();
    }
  }
  RedrawToolbar();
  SetToolbarTips(toolbar_, true);
  ScheduleCommandUIUpdate(this);
}

void CAnimationFrame::OnRecorderStopped() {
  SetRecordingDisplay(false);
  RedrawToolbar();
  SetToolbarTips(toolbar_, true);
  ScheduleCommandUIUpdate(this);
}

void CAnimationFrame::OnCaptureRectChanged(const RECT& rect) {
  if (settings_) settings_->SetCaptureRect(rect);
}

void CAnimationFrame::OnCaptureFrameFlag(bool flag) {
  if (settings_) settings_->SetWholeViewFlag(flag);
}

bool CAnimationFrame::StopIfRecording() {
  // The Stop button stands in for the state, and OnUpdateStop enables it for playback too, so
  // plain playback is stopped as well. The result is as current as the last command update.
  if (!toolbar_.m_hWnd || !toolbar_.SendMessage(TB_ISBUTTONENABLED, ID_STOP)) return false;
  OnStop();
  return true;
}

}  // namespace motiqa
