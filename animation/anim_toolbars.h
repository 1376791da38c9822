// The animation view's toolbars: the base that makes buttons from named bitmaps at the look's
// button size, and the frame's main toolbar with the playback and recording commands, the
// output file-name box and the four bitmap buttons at its right end; and the rule that turns a
// typed output name into a file name of the output format.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/core/animation.h"
#include "platform/kits/bitmap_button.h"
#include "platform/mfc/afx.h"

namespace motiqa {

class CAnimationFrame;

// Command identifiers of the frame and its toolbars.
enum : UINT {
  ID_ZOOM_IN = 32768, ID_ZOOM_OUT = 32769, ID_PLAY = 32770, ID_PAUSE = 32771, ID_STOP = 32772,
  ID_STEP_BACK = 32773, ID_ROLL_BACK = 32774, ID_ROLL_FORWARD = 32775, ID_STEP_FORWARD = 32776,
  ID_REPEAT = 32780, ID_RECORD = 32781, ID_OPEN_FOLDER = 32782, ID_APPLY = 32785, ID_CLOSE = 32786,
  ID_HELP_TOPIC = 32787, ID_WIZARD = 32788, ID_EXPAND_ALL = 32796, ID_SAVE_SETTINGS = 32799,
  ID_FILE_NAME = 32806, ID_MODE = 32826, ID_CAPTURE_RECT = 32828,
};

/// Path rules with both separators: folder, file name, stem, extension (from the last dot).
std::wstring PathFolder(const std::wstring& path);
std::wstring PathFileName(const std::wstring& path);
std::wstring PathStem(const std::wstring& path);
std::wstring PathExtension(const std::wstring& path);
std::wstring PathJoin(const std::wstring& folder, const std::wstring& name);

/// Cleans a typed output name and gives it the format's extension: forbidden characters go, an
/// empty name takes the current file's stem, a known extension is replaced, an unknown one
/// stays part of the name; path becomes the folder of path joined with the result.
bool NormalizeOutputName(std::wstring& path, std::wstring& typed, const std::wstring& ext);
/// The extension of an output format code ("bmp" for unknown codes).
const wchar_t* FormatExtension(int format);

/// The toolbar base: buttons from named bitmaps, kept for the toolbar's lifetime.
class CAnimToolBarEx : public mfc::CToolBar {
 public:
  CAnimToolBarEx() = default;
  ~CAnimToolBarEx() override;
  BOOL CreateEx(mfc::CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
  /// style 1 makes a separator.
  void AddButton(int id, BYTE style, const wchar_t* bitmapName, const wchar_t* overlayName = nullptr);
  /// Loads a bitmap by name and keeps it; null when it does not load.
  HBITMAP LoadNamedBitmap(const wchar_t* name);
  virtual BOOL GetButtonText(int id, mfc::CString& text);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  HIMAGELIST images_ = nullptr;
  std::vector<HBITMAP> kept_;
  SIZE imageSize_{24, 24};
};

class CAnimToolBarMain : public CAnimToolBarEx {
 public:
  CAnimToolBarMain() = default;
  ~CAnimToolBarMain() override;
  // The window's own Create stays callable beside the toolbar's.
  using CAnimToolBarEx::Create;
  bool Create(CAnimationFrame* parent, const boost::shared_ptr<IAnimationOutputSettings>& settings, bool plotMode);
  SIZE CalcSize();
  void RepositionButtons(bool);
  void ShowMinimizeImage();
  void ShowMaximizeImage();
  bool IsOwnWindow(HWND h) const;
  /// The output file's full path from the field and the settings.
  std::wstring GetOutputPath();
  void RefreshFileName();
  void ApplyFileName();
  BOOL GetButtonText(int id, mfc::CString& text) override;
  mfc::CEdit& FileNameEdit() { return edit_; }
  bool PlotMode() const { return plotMode_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void PlaceFileNameEdit();
  mfc::CEdit edit_;
  ui::BitmapButton help_, cancel_, mode_, ok_;
  bool plotMode_ = true;
  boost::shared_ptr<IAnimationOutputSettings> settings_;
  CAnimationFrame* frame_ = nullptr;
  HBITMAP minimize_ = nullptr, maximize_ = nullptr;
};

}  // namespace motiqa
