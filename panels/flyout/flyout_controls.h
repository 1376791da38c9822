// The flyout controls built on the window layer alone: the check box, the run options of the
// optimisation modes, and the rules the grid-based controls share (computer ports, tree item
// ids).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/signals2/signal.hpp>

#include "panels/flyout/control_dialog.h"

namespace ParametricStudy::Flyout {

/// The one-row controls: a dialog holding one button or text filling the row.
class SingleRowControl : public Control {
 public:
  SingleRowControl(int innerId, const wchar_t* cls, DWORD style, bool transparentText);
  ~SingleRowControl() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return false; }
  int GetHeight() override;
  void SetRect(const RECT& rect) override;
  HWND Inner() const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, m_innerId) : nullptr; }
  /// The colour the row paints with now (the content's, else its own).
  COLORREF Background() { return m_dialog.Background(); }

 protected:
  long SetInnerText(const wchar_t* text);
  long SetInnerCheck(bool checked);
  long GetInnerCheck(bool* checked);
  long SetOwnColor(int kind);
  FlyoutConnection ConnectInnerClicked(const std::function<void()>& handler);

  int m_innerId;
  const wchar_t* m_cls;
  DWORD m_style;
  ControlDialog m_dialog;
  boost::signals2::signal<void()> m_clicked;
};

/// A single check box row.
class CheckBox : public SingleRowControl,
                 public IZNQParametricStudyFlyoutCheckBox,
                 public boost::enable_shared_from_this<CheckBox> {
 public:
  static constexpr int kButtonId = 6423;
  CheckBox();
  bool IsExclusive() override { return false; }
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetText(const wchar_t* text) override { return SetInnerText(text); }
  long SetCheck(bool checked) override { return SetInnerCheck(checked); }
  long GetCheck(bool* checked) override { return GetInnerCheck(checked); }
  FlyoutConnection ConnectClicked(const std::function<void()>& handler) override { return ConnectInnerClicked(handler); }
  HWND ButtonWindow() const { return Inner(); }
};

/// A single radio button row.
class RadioBtn : public SingleRowControl,
                 public IZNQParametricStudyFlyoutRadioBtn,
                 public boost::enable_shared_from_this<RadioBtn> {
 public:
  static constexpr int kButtonId = 6539;
  RadioBtn();
  bool IsExclusive() override { return false; }
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetText(const wchar_t* text) override { return SetInnerText(text); }
  long SetCheck(bool checked) override { return SetInnerCheck(checked); }
  long GetCheck(bool* checked) override { return GetInnerCheck(checked); }
  FlyoutConnection ConnectClicked(const std::function<void()>& handler) override { return ConnectInnerClicked(handler); }
  long SetBackgroundColor(int kind) override { return SetOwnColor(kind); }
};

/// A single text row.
class StaticBox : public SingleRowControl,
                  public IZNQParametricStudyFlyoutStaticBox,
                  public boost::enable_shared_from_this<StaticBox> {
 public:
  static constexpr int kTextId = 6537;
  StaticBox();
  bool IsExclusive() override { return false; }
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetText(const wchar_t* text) override { return SetInnerText(text); }
  long SetBackgroundColor(int kind) override { return SetOwnColor(kind); }
};

/// The run options of the optimisation modes: iterations, computer, core limit, the project
/// check boxes and, for the optimisation engine, its method and Pareto count.
class StudyOptions : public Control,
                     public IZNQParametricStudyFlyoutStudyOptions,
                     public boost::enable_shared_from_this<StudyOptions> {
 public:
  enum Ids : int {
    kIterationsLabel = 7080, kIterations = 7081, kIterationsSpin = 7082,
    kComputerLabel = 7083, kComputer = 7084, kCoresLabel = 7085, kCores = 7086,
    kReuseLabel = 7102, kReuse = 7103, kSaveLabel = 7087, kSave = 7088,
    kFinalLabel = 41512, kFinal = 41513, kMonitorLabel = 7089, kMonitor = 7090,
    kMethodLabel = 5802, kMethod = 5803, kParetoLabel = 5810, kPareto = 5809, kParetoSpin = 5811,
  };
  /// The background of an iterations text that is no whole number.
  /// The UI strings of the core limit's first entry (no limit) and of the two engine modes.
  static constexpr unsigned kAllCoresString = 6381;
  static constexpr unsigned kSingleObjectiveString = 5804;
  static constexpr unsigned kParetoFrontString = 5805;
  static constexpr COLORREF kInvalidColor = 0xC0D9FE;

  explicit StudyOptions(int mode);
  ~StudyOptions() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override;
  int GetMinPaneWidth() override { return 500; }
  void SetRect(const RECT& rect) override;

  long Enable(bool enable) override;
  long Show(bool) override { return 14; }
  long SetOptions(const znq_shared_array<VaristadComputer>& computers, const StudyOptionsRecord& options) override;
  long GetOptions(StudyOptionsRecord& options, bool& valid) override;
  FlyoutConnection ConnectChanged(const std::function<void()>& handler) override;

  HWND Item(int id) const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, id) : nullptr; }
  bool IterationsInvalid() const { return m_invalid; }

 private:
  void Measure();
  void Layout();
  bool OnCommand(int id, int code);
  void Spin(int edit, int delta);
  void SyncFinalCheck();

  int m_mode;
  ControlDialog m_dialog;
  HBRUSH m_invalidBrush = nullptr;
  bool m_invalid = false;
  int m_labelWidth = 0, m_rowHeight = 0, m_editHeight = 0, m_listRowHeight = 0, m_checkRowHeight = 0,
      m_checkWidth = 0, m_checkHeight = 0, m_total = 0;
  boost::signals2::signal<void()> m_changed;
};

/// The experiment-count field with its spin button and the command buttons below it, shared
/// by the experiments and the characterization options.
class CountOptionsBase : public Control {
 public:
  enum Ids : int { kLabel = 7139, kCount = 7140, kSpin = 7141, kDesign = 7142, kOptimize = 46004,
                   kCharacterize = 7144, kExport = 7146 };
  static constexpr COLORREF kInvalidColor = 0xC0D9FE;
  /// buttons: the ids and captions of the buttons in their order below the field.
  /// One command button: its id, caption, picture beside the caption and tip string.
  struct CommandButton {
    int id;
    const wchar_t* caption;
    const wchar_t* icon;
    unsigned tip;
  };
  CountOptionsBase(std::vector<CommandButton> buttons, int minWidth, int gapAfterRow);
  ~CountOptionsBase() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override { return 50; }
  int GetMinPaneWidth() override { return m_minWidth; }
  void SetRect(const RECT& rect) override;

  long ShowCount(const int* count);
  /// 3 (valid false) for text that is no number; an empty field reads 0.
  long ReadCount(int* count, bool* valid);
  HWND Item(int id) const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, id) : nullptr; }
  bool CountInvalid() const { return m_invalid; }

 protected:
  /// A button other than the design one was pressed.
  virtual void OnButton(int id) = 0;
  void Layout();
  void UpdateValidity();
  /// The design (or optimise) signal with its handled flag; the focus goes to the field when
  /// no slot handled it.
  void RaiseHandled(boost::signals2::signal<void(bool&)>& signal);

  ControlDialog m_dialog;
  std::vector<CommandButton> m_buttons;
  std::vector<std::unique_ptr<ButtonWithIcon>> m_iconButtons;
  HWND m_tips = nullptr;

 public:
  /// The button of a command id drawn with its picture (null for another id).
  ButtonWithIcon* IconButton(int id) const;
  /// The tip window of the command buttons.
  HWND TipWindow() const { return m_tips; }

 protected:
  int m_minWidth, m_gap;
  int m_labelWidth = 100;
  bool m_invalid = false;
  HBRUSH m_invalidBrush = nullptr;
  boost::signals2::signal<void()> m_changed;
  boost::signals2::signal<void(bool&)> m_design;
};

class ExperimentsOptions : public CountOptionsBase,
                           public IZNQParametricStudyFlyoutExperimentsOptions,
                           public boost::enable_shared_from_this<ExperimentsOptions> {
 public:
  explicit ExperimentsOptions(int mode);
  bool IsExclusive() override { return true; }
  long Enable(bool) override { return 0; }
  long Show(bool) override { return 14; }
  long SetCount(const int* count) override { return ShowCount(count); }
  long GetCount(int* count, bool* valid) override { return ReadCount(count, valid); }
  FlyoutConnection ConnectChanged(const std::function<void()>& handler) override;
  FlyoutConnection ConnectDesignClicked(const std::function<void(bool&)>& handler) override;
  FlyoutConnection ConnectOptimizeClicked(const std::function<void(bool&)>& handler) override;

 private:
  void OnButton(int id) override;
  boost::signals2::signal<void(bool&)> m_optimize;
};

class CharacterizationOptions : public CountOptionsBase,
                                public IZNQParametricStudyFlyoutCharacterizationOptions,
                                public boost::enable_shared_from_this<CharacterizationOptions> {
 public:
  explicit CharacterizationOptions(int mode);
  bool IsExclusive() override { return true; }
  long Enable(bool) override { return 0; }
  long Show(bool) override { return 14; }
  long SetCount(const int* count) override { return ShowCount(count); }
  long GetCount(int* count, bool* valid) override { return ReadCount(count, valid); }
  FlyoutConnection ConnectChanged(const std::function<void()>& handler) override;
  FlyoutConnection ConnectDesignClicked(const std::function<void(bool&)>& handler) override;
  FlyoutConnection ConnectCharacterizeClicked(const std::function<void()>& handler) override;
  FlyoutConnection ConnectExportClicked(const std::function<void()>& handler) override;

 private:
  void OnButton(int id) override;
  boost::signals2::signal<void()> m_characterize, m_export;
};

/// A one-line value field: picture, edit box with arrows, optional f(x) button. It reports
/// editing, steps and f(x) clicks; the caller parses and writes the text.
class SpinEdit : public Control,
                 public IZNQParametricStudyFlyoutSpinEdit,
                 public boost::enable_shared_from_this<SpinEdit> {
 public:
  enum Ids : int { kEdit = 6398, kSpin = 6399, kPicture = 6400, kFx = 6425 };
  static constexpr COLORREF kInvalidColor = 0xC0D9FE;
  SpinEdit();
  ~SpinEdit() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return false; }
  int GetHeight() override { return RowHeight() + 6; }
  void SetRect(const RECT& rect) override;

  long Enable(bool enable) override;
  long Show(bool) override { return 14; }
  long SetIcon(int kind) override;
  long SetText(const wchar_t* text) override;
  long GetText(CZNQString& text) override;
  long MarkInvalid() override;
  long ShowFxButton(bool show) override;
  long SetLocked(bool locked) override;
  long SetTooltip(const wchar_t* text) override;
  FlyoutConnection ConnectEditFinished(const std::function<void()>& handler) override;
  FlyoutConnection ConnectStepUp(const std::function<void()>& handler) override;
  FlyoutConnection ConnectStepDown(const std::function<void()>& handler) override;
  FlyoutConnection ConnectFxClicked(const std::function<void()>& handler) override;

  HWND Item(int id) const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, id) : nullptr; }
  bool Invalid() const { return m_invalid; }
  const std::wstring& Tooltip() const { return m_tooltip; }
  /// The tip window naming the field (null until a tooltip was given after Create).
  HWND TipWindow() const { return m_tips; }

 private:
  void Layout();
  ControlDialog m_dialog;
  HBRUSH m_invalidBrush = nullptr;
  HBITMAP m_picture = nullptr;
  bool m_invalid = false, m_fx = false, m_enabled = true, m_locked = false;
  std::wstring m_tooltip;
  HWND m_tips = nullptr;  // the tip window naming the field
  boost::signals2::signal<void()> m_entered, m_up, m_down, m_fxClicked;
};

/// A drop-down list.
class ComboBox : public Control,
                 public IZNQParametricStudyFlyoutComboBox,
                 public boost::enable_shared_from_this<ComboBox> {
 public:
  static constexpr int kList = 41300;
  ComboBox();
  ~ComboBox() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return false; }
  /// The box's own height and 6.
  int GetHeight() override;
  void SetRect(const RECT& rect) override;
  long Enable(bool) override { return 14; }
  long Show(bool) override { return 14; }
  long SetItems(const znq_shared_array<CZNQString>& items) override;
  long SetCurSel(int index) override;
  long GetCurSel(int& index) override;
  long GetText(CZNQString& text) override;
  long SetTooltip(const wchar_t* text) override;
  long ResetContent() override;
  FlyoutConnection ConnectSelectionChanged(const std::function<void()>& handler) override;
  /// The tip window of the box and its pane (null while there is no tip).
  HWND TipWindow() const { return m_tips; }
  HWND Pane() const { return m_dialog.m_hWnd; }
  HWND List() const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, kList) : nullptr; }
  /// The item data (the entity's id) of the list's current item; 0 without one.
  int SelectedId() const;
  /// Leaves the list without a current item.
  void ClearListSelection();
  /// The number of items in the list; 0 before it is made.
  int ItemCount() const;

 private:
  ControlDialog m_dialog;
  std::wstring m_tipText;
  HWND m_tips = nullptr;
  COLORREF m_background;
  HBRUSH m_brush = nullptr;
  boost::signals2::signal<void()> m_changed;
};

/// How an optimisation parameter's target counts: three options, and for the second and third
/// a factor from 1 to 2 the arrows step by 0.01.
class COptimizeProperties : public Control,
                            public IZNQParametricStudyFlyoutOptimizeProperties,
                            public boost::enable_shared_from_this<COptimizeProperties> {
 public:
  enum Ids : int {
    kFirst = 41708,
    kSecond = 41709,
    kThird = 41710,
    kFirstLabel = 41711,
    kSecondLabel = 41712,
    kThirdLabel = 41713,
    kPicture = 41716,
    kFactor = 41717,
    kSpin = 41718
  };
  COptimizeProperties();
  ~COptimizeProperties() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return true; }
  int GetHeight() override;
  int GetMinPaneWidth() override { return 300; }
  void SetRect(const RECT& rect) override;
  long Enable(bool) override { return m_content ? 0 : 3; }
  long Show(bool) override { return 14; }
  long SetMode(int option) override;
  long GetMode(int& option) override;
  long GetValue(double& factor) override;
  long SetValue(double factor) override;
  long Unsupported6() override { return 14; }
  long Unsupported7() override { return 14; }
  FlyoutConnection ConnectChanged(const std::function<void()>& handler) override;
  HWND Item(int id) const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, id) : nullptr; }
  /// The warning picture shown beside the factor (null when it did not load).
  HBITMAP WarningPicture() const { return m_warning; }

 private:
  void EnableFactor();
  void Measure();
  ControlDialog m_dialog;
  HBITMAP m_warning = nullptr;
  SIZE m_image{0, 0};
  int m_labelWidth = 0, m_labelHeight = 0, m_editHeight = 0;
  boost::signals2::signal<void()> m_changed;
};

/// A sorted list of named items with ids; one selection box of a content is the active one,
/// drawn in blue. The Delete key removes the current item.
class SelectionBox : public Control,
                     public IZNQParametricStudyFlyoutSelectionBox,
                     public boost::enable_shared_from_this<SelectionBox> {
 public:
  static constexpr int kList = 6392;
  static constexpr COLORREF kActiveList = 0xF7E4CF, kActiveBand = 0xE4B053;
  explicit SelectionBox(bool multiple);
  ~SelectionBox() override;
  bool Create(Content* content) override;
  bool IsExclusive() override { return false; }
  int GetHeight() override;
  void SetRect(const RECT& rect) override;

  long Enable(bool enable) override;
  long Show(bool show) override;
  long ResetContent() override;
  long AddItem(const wchar_t* text, int* id) override;
  long GetItems(znq_shared_array<int>& ids) override;
  FlyoutConnection ConnectItemsRemoved(const std::function<void()>& handler) override;
  /// Makes this box the content's active one; notify fires the activated signal.
  long Activate(bool notify) override;
  bool IsActive() override { return m_active; }
  long GetActive(bool* active) override;
  FlyoutConnection ConnectActivated(const std::function<void()>& handler) override;
  FlyoutConnection ConnectSelectionChanged(const std::function<void()>& handler) override;
  long GetSelected(znq_shared_array<int>& ids) override;
  long ClearSelection() override;
  long GetCount(int* count) override;
  long SetIcon(int kind) override;
  long SetTooltip(const wchar_t* text) override;
  /// The box stops being the active one (its highlight goes); nothing when it is not.
  long Deactivate() override;
  /// The extra command of the context menu; offered only while a slot is connected.
  FlyoutConnection ConnectContextCommand(const std::function<void()>& handler) override;
  bool Active() const { return m_active; }
  /// The Delete key on the list: the current item goes, and the caller hears of it.
  void RemoveCurrent();
  /// The context menu at the screen point ((-1, -1): from the keyboard, beside the selection).
  void ShowContextMenu(POINT at);
  enum MenuCommands : UINT { kContextCommand = 6444, kRemoveAllCommand = 6394, kRemoveSelectedCommand = 6396 };
  /// The picture at the list's left (SetIcon) and where it is drawn (empty without one).
  bool HasIcon() const { return m_icon != nullptr; }
  RECT IconRect() const;
  /// The tip text of the box and the tip window (null before a tip was set).
  const std::wstring& Tooltip() const { return m_tooltip; }
  HWND TipWindow() const { return m_tips; }
  /// The box's picture by flyout picture kind (GetVariationBitmapName), drawn at the left of
  /// its header line above the list. 0 when shown; 11 for a kind without a picture name; 3
  /// without a window or when the bitmap library lacks the picture (the box then shows none).
  long SetPicture(int kind) override;
  /// The caption drawn in the header line above the list, beside the picture. 0 when set; 11
  /// for null; 3 without a window. An empty text leaves only the picture in the line.
  long SetCaption(const wchar_t* text) override;
  const std::wstring& Caption() const { return m_caption; }
  /// The box's own colour by flyout colour kind (the content's colour, when it has one, wins);
  /// 3 without a content.
  long SetBackgroundColor(int kind);
  /// The colour the box paints with now.
  COLORREF Background() { return m_dialog.Background(); }
  bool HasPicture() const { return m_picture != nullptr; }
  /// The header line in the box's client coordinates (empty without caption and picture), and
  /// where its picture and caption are drawn.
  RECT HeaderRect() const;
  RECT PictureRect() const;
  RECT CaptionRect() const;
  /// The colours the box paints with now.
  COLORREF ListColor() const;
  COLORREF BandColor() const;
  HWND List() const { return m_dialog.m_hWnd ? ::GetDlgItem(m_dialog.m_hWnd, kList) : nullptr; }
  /// The item data (the entity's id) of the list's current item; 0 without one.
  int SelectedId() const;
  /// Leaves the list without a current item.
  void ClearListSelection();
  /// The number of items in the list; 0 before it is made.
  int ItemCount() const;

 private:
  int HeaderHeight() const;
  void PaintHeader(HDC dc) const;

  bool m_multiple;
  bool m_active = false;
  std::wstring m_caption;
  HBITMAP m_picture = nullptr;
  SIZE m_pictureSize{0, 0};
  HBITMAP m_icon = nullptr;  // the picture at the list's left
  SIZE m_iconSize{0, 0};
  std::wstring m_tooltip;
  HWND m_tips = nullptr;
  ControlDialog m_dialog;
  HBRUSH m_listBrush = nullptr;
  boost::signals2::signal<void()> m_removed, m_activated, m_selection, m_context;
};

/// The computer list's port rule: a decimal number from 1 to 65535. False (text that is no
/// number, or out of range) shows the list's message.
bool ParseComputerPort(const std::wstring& text, int& port);

/// The tree of the parameter selectors: items by 32-bit id from one process-wide counter that
/// starts at 1 and never hands out an id twice, with their parent and row.
class ItemTree {
 public:
  struct Item {
    std::uint32_t parent = 0;
    int row = 0;
  };
  /// The next id of the process (never 0).
  static std::uint32_t NextId();
  /// Test seam: the counter continues from this value.
  static void ContinueCountingFrom(std::uint32_t last);
  /// Adds an item under parent (0: the top level) at row; 0 when the parent is unknown.
  std::uint32_t Add(std::uint32_t parent, int row);
  const Item* Find(std::uint32_t id) const;
  std::uint32_t AtRow(int row) const;
  std::size_t Size() const { return m_items.size(); }

 private:
  std::map<std::uint32_t, Item> m_items;
  std::map<int, std::uint32_t> m_rows;
};

}  // namespace ParametricStudy::Flyout
