// The flyout dialog: the side pane of a panel with a title strip, an optional toolbar, a
// scrolling column of flyout controls over an optional hint picture, a row of picture buttons
// at the bottom and an optional check box. The controller fills it through the flyout pane
// interface; every control is made by one of its Add operations and lives as long as the
// caller holds the pointer it was given.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "platform/mfc/afx.h"
#include "study/controller/flyouts/flyout_controls.h"

class IZNQParametricStudyEventsHandler;

namespace ParametricStudy {

/// What every panel that shows a flyout gives its controls: the study's events handler.
class EventsHandler {
 public:
  virtual ~EventsHandler() = default;
  virtual IZNQParametricStudyEventsHandler* GetEventsHandler() = 0;
};

/// The panel's side of a flyout pane: its visibility and width.
class FlyoutPaneManipulator {
 public:
  virtual ~FlyoutPaneManipulator() = default;
  virtual void ShowFlyoutPane(bool show) = 0;
  virtual int GetFlyoutPaneWidth() = 0;
  virtual void SetFlyoutPaneWidth(int width) = 0;
};

namespace Flyout {

class Content;
class Dialog;

/// Colour kinds of contents, headers and controls: 1 button face, 2 light yellow, else white.
COLORREF ColorOfKind(int kind);
/// The colour of the title text on a header band: white on a dark band, black on a light one
/// (a band whose luma, 0.299 red + 0.587 green + 0.114 blue, is above 128 of 255).
COLORREF HeaderTextColor(COLORREF band);
/// The picture name of a hint kind (1 to 6); null for any other kind.
const wchar_t* HintBitmapName(int kind);
/// One-line rows of the flyout controls.
int RowHeight();

/// Base of every flyout control: made without windows, admitted by a content (which makes its
/// windows through Create), stacked by the content, and leaving the content when destroyed.
class Control {
 public:
  Control();
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  /// Makes the control's windows as children of the content; the base stores the content.
  virtual bool Create(Content* content);
  /// The control wants the content for itself.
  virtual bool IsExclusive() = 0;
  virtual int GetHeight() = 0;
  /// The narrowest pane the control needs; 0: any.
  virtual int GetMinPaneWidth() { return 0; }
  /// Places the control in content coordinates.
  virtual void SetRect(const RECT& rect) = 0;

  /// The content's background colour; false without a content.
  bool GetBackgroundColor(COLORREF& out) const;
  IZNQParametricStudyEventsHandler* GetEventsHandler() const;
  /// Has the content scroll and place its controls again; nothing without a content.
  void RequestLayout();
  Content* GetContent() const { return m_content; }
  HFONT Font() const { return m_font; }

 protected:
  Content* m_content = nullptr;
  HFONT m_font = nullptr;
  friend class Content;
};

/// The grey-framed hint picture under the controls.
class Hint : public mfc::CWnd {
 public:
  explicit Hint(Content& owner) : m_owner(owner) {}
  ~Hint() override;
  /// Takes the picture (owned; null: none).
  void SetPicture(HBITMAP picture);
  bool HasPicture() const { return m_picture != nullptr; }
  int PictureHeight() const { return m_height; }
  void OnPaint();
  BOOL OnEraseBkgnd(HDC) { return TRUE; }

 private:
  Content& m_owner;
  HBITMAP m_picture = nullptr;
  int m_width = 0, m_height = 0;
  DECLARE_MESSAGE_MAP()
};

/// The scrolling column of controls.
class Content : public mfc::CWnd, public EventsHandler {
 public:
  explicit Content(Dialog& owner);
  ~Content() override;
  IZNQParametricStudyEventsHandler* GetEventsHandler() override;

  bool AddControl(Control* control);
  void RemoveControl(Control* control);
  void UpdateScroll();
  void PlaceControls();
  /// The controls' heights plus the hint's.
  int GetTotalHeight();
  void SetBackgroundColor(int kind);
  COLORREF BackgroundColor() const { return m_color; }
  /// The hint picture of a kind (any other kind removes it).
  void SetHint(int kind);
  /// The hint's height: the picture's height + 46, or 0 without a picture.
  int HintHeight() const;

  const std::list<Control*>& Controls() const { return m_controls; }
  bool ScrollShown() const { return m_scrollShown; }
  int ScrollPosition() const { return m_position; }
  int ScrollMaximum() const { return m_maximum; }
  Hint& GetHint() { return m_hint; }
  Dialog& Owner() { return m_owner; }
  /// Makes the window and the hidden hint window.
  bool CreateWindows(mfc::CWnd* parent);

  void OnVScroll(UINT code, UINT position, HWND bar);
  BOOL OnEraseBkgnd(HDC dc);
  void OnPaint();

 private:
  Dialog& m_owner;
  bool m_scrollShown = false;
  int m_position = 0, m_maximum = 0, m_page = 0;
  HBRUSH m_brush = nullptr;
  COLORREF m_color = RGB(255, 255, 255);
  std::list<Control*> m_controls;
  Hint m_hint;
  int m_rememberedWidth = 0;
  bool m_widthRemembered = false;
  DECLARE_MESSAGE_MAP()
};

/// The title strip: text on a coloured band, white or black as the band is dark or light.
class Header : public mfc::CStatic {
 public:
  Header();
  ~Header() override;
  void SetColor(COLORREF color);
  COLORREF Color() const { return m_color; }
  BOOL OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

 private:
  void Draw(const DRAWITEMSTRUCT& item);
  HBRUSH m_brush = nullptr;
  COLORREF m_color = RGB(166, 202, 240);
  HFONT m_font = nullptr;
};

/// A new 32-bit copy of the bitmap in which every pixel of colour from has colour to; null for a
/// null bitmap or without a memory device context. A bitmap selected into dc is swapped out
/// during the copy and selected again. The caller owns both bitmaps.
HBITMAP ReplaceBitmapColor(HBITMAP bitmap, COLORREF from, COLORREF to, HDC dc);

/// The bitmap name of a picture kind (0 to 25); empty for any other kind.
CZNQString GetVariationBitmapName(int kind);

/// Where a button with icon draws its picture and its text: the block of picture and text is
/// centred in the item rectangle shrunk by the margin, or starts at its left edge when it does
/// not fit.
struct IconButtonLayout {
  POINT picture;
  RECT text;
};
IconButtonLayout LayOutIconButton(const RECT& item, int margin, int pictureSize, int textWidth, int textHeight);

/// A push button drawing a picture beside its text (owner-drawn once a picture is set).
class ButtonWithIcon : public mfc::CButton {
 public:
  ButtonWithIcon();
  ~ButtonWithIcon() override;
  /// Loads the picture of the name; without one the button stays as it was.
  void SetIcon(const wchar_t* bitmapName);
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  bool HasIcon() const { return m_picture != nullptr; }

 private:
  HBITMAP m_picture = nullptr;
  int m_size = 16;
  int m_margin;
  bool m_measured = false;
  SIZE m_text{0, 0};
};

/// The toolbar row at the top of a flyout: square picture buttons, packed left or right, each
/// raising the study command of its id.
class CFlyoutToolbar : public mfc::CWnd, public IZNQParametricStudyFlyoutToolbar {
 public:
  explicit CFlyoutToolbar(mfc::CWnd* parent);
  ~CFlyoutToolbar() override;
  long Enable(bool) override { return 0; }
  long Show(bool) override { return 14; }
  /// Right-aligned: the first right-aligned button is the rightmost.
  long AddButton(int iconKind, int command, const wchar_t* tooltip, unsigned style, bool rightAligned) override;
  long SetButtonChecked(int command, bool checked) override;
  FlyoutConnection ConnectButtonClicked(const std::function<void(VaristadButton)>& handler) override;
  /// The height the toolbar asks for.
  int ButtonHeight() const { return m_height; }
  /// Places the buttons: a picture button as a square of the toolbar's height, a button
  /// without picture as wide as its whole caption.
  void RepositionControls();
  /// The tip window naming the buttons (null when it could not be made).
  HWND TipWindow() const { return m_tip; }
  /// The tip text of a button's command (empty when it has none).
  std::wstring ButtonTip(int command) const {
    const auto found = m_tips.find(command);
    return found == m_tips.end() ? std::wstring() : found->second;
  }
  void LayoutButtons() { RepositionControls(); }
  mfc::CButton* Button(int command) const;
  bool IsChecked(int command) const;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  /// True while a click's handlers run (they may replace this toolbar).
  bool Dispatching() const { return m_dispatching > 0; }

 private:
  int m_height;
  std::vector<int> m_leftIds, m_rightIds;
  std::map<int, std::shared_ptr<mfc::CButton>> m_buttons;
  std::map<int, bool> m_checked;
  std::vector<HBITMAP> m_pictures;
  std::map<int, int> m_widths;  // buttons without picture: the width their caption needs
  std::map<int, std::wstring> m_tips;
  HWND m_tip = nullptr;
  // The click notification, kept out of this widely included header.
  struct Clicked;
  std::unique_ptr<Clicked> m_clicked;
  int m_dispatching = 0;
};

/// The flyout dialog.
class Dialog : public mfc::CDialog, public EventsHandler, public IZNQParametricStudyFlyout {
 public:
  Dialog(EventsHandler* target, FlyoutPaneManipulator* pane);
  ~Dialog() override;

  /// Makes the dialog window in parent and shows it.
  virtual bool Create(mfc::CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wp, LPARAM lp) override;
  IZNQParametricStudyEventsHandler* GetEventsHandler() override;

  // IZNQParametricStudyFlyout, in its slot order.
  long ShowPane(bool show) override;
  long SetTitle(const wchar_t* title) override;
  long SetBackgroundColor(int kind) override;
  long SetHint(int kind) override;
  long AddParamSelector(boost::shared_ptr<IZNQParametricStudyFlyoutParamSelector>& out, bool flat) override;
  long AddGoalSelector(boost::shared_ptr<IZNQParametricStudyFlyoutGoalSelector>& out) override;
  long AddSpinEdit(boost::shared_ptr<IZNQParametricStudyFlyoutSpinEdit>& out) override;
  long AddListEdit(boost::shared_ptr<IZNQParametricStudyFlyoutListEdit>& out) override;
  long AddComputerList(boost::shared_ptr<IZNQParametricStudyFlyoutComputerList>& out) override;
  long AddMaterialSelector(boost::shared_ptr<IZNQParametricStudyFlyoutMaterialSelector>& out, bool flag) override;
  long AddSelectionBox(boost::shared_ptr<IZNQParametricStudyFlyoutSelectionBox>& out, bool multiple) override;
  long AddCheckBox(boost::shared_ptr<IZNQParametricStudyFlyoutCheckBox>& out) override;
  long AddStudyOptions(boost::shared_ptr<IZNQParametricStudyFlyoutStudyOptions>& out, int mode) override;
  long AddExperimentsOptions(boost::shared_ptr<IZNQParametricStudyFlyoutExperimentsOptions>& out,
                             int mode) override;
  long AddCharacterizationOptions(boost::shared_ptr<IZNQParametricStudyFlyoutCharacterizationOptions>& out,
                                  int mode) override;
  long SetHeaderColor(int kind) override;
  long SetBorder(bool on) override;
  long AddComboBox(boost::shared_ptr<IZNQParametricStudyFlyoutComboBox>& out) override;
  long AddListBox(boost::shared_ptr<IZNQParametricStudyFlyoutListBox>& out) override;
  long AddTreeListBox(boost::shared_ptr<IZNQParametricStudyFlyoutTreeListBox>& out) override;
  long CreateToolbar(boost::shared_ptr<IZNQParametricStudyFlyoutToolbar>& out) override;
  long RemoveToolbar() override;
  long AddTableEdit(boost::shared_ptr<IZNQParametricStudyFlyoutTableEdit>& out) override;
  long AddOptimizeProperties(boost::shared_ptr<IZNQParametricStudyFlyoutOptimizeProperties>& out) override;
  /// A right-aligned button joins the OK and Cancel group (the first one added is rightmost).
  long AddButton(int id, const wchar_t* bitmap, const wchar_t* tooltip, bool rightAligned) override;
  long ShowButton(int id, bool show) override;
  FlyoutConnection ConnectButtonClicked(int id, const std::function<void()>& handler) override;
  long AddCompareFeatureSelector(boost::shared_ptr<IZNQParametricStudyFlyoutCompareFeatureSelector>& out) override;
  long AddObjectiveFunction(boost::shared_ptr<IZNQParametricStudyFlyoutObjectiveFunction>& out,
                            const boost::shared_ptr<objective_and_constraints>& objective, int mode) override;
  long AddStaticBox(boost::shared_ptr<IZNQParametricStudyFlyoutStaticBox>& out) override;
  long AddRadioBtn(boost::shared_ptr<IZNQParametricStudyFlyoutRadioBtn>& out) override;

  /// Admits a control made by the caller (the creators' common step): 0, or 3 when refused
  /// (the control is then destroyed when the caller drops it).
  template <class T, class I>
  long Admit(const boost::shared_ptr<T>& control, boost::shared_ptr<I>& out) {
    if (!m_content.AddControl(control.get())) return 3;
    out = control;
    return 0;
  }
  /// Lays out header, toolbar, content and bottom buttons; the flag has no effect.
  void LayoutFlyout(bool unused = false);
  // The toolbar, the content, the check box and the bottom buttons in the Tab order they are read in.
  void SetReadingTabOrder();
  /// Makes the check box on first use, then shows or hides it with its text and state. It
  /// sits in the bottom row, left of the right-aligned buttons.
  void ShowCheckBox(bool show, const wchar_t* text, bool checked);
  bool IsCheckBoxChecked() const;
  bool IsToolbarWindow(const MSG* msg) const;

  Content& GetContent() { return m_content; }
  Header& GetHeader() { return m_header; }
  mfc::CButton* Button(int id) const;
  mfc::CButton& CheckBoxWindow() { return m_checkBox; }
  CFlyoutToolbar* Toolbar() const { return m_toolbar.get(); }
  FlyoutPaneManipulator* Pane() const { return m_pane; }
  /// The tooltip text of a bottom button (empty when it has none).
  std::wstring ButtonTooltip(int id) const {
    const auto found = m_tooltips.find(id);
    return found == m_tooltips.end() ? std::wstring() : found->second;
  }

 protected:
  // The template forms stay the dialog's own; the flyout is made in a parent.
  using mfc::CDialog::Create;

 private:
  EventsHandler* m_target;
  Header m_header;
  Content m_content;
  mfc::CButton m_checkBox;
  FlyoutPaneManipulator* m_pane;
  boost::shared_ptr<CFlyoutToolbar> m_toolbar;
  // Toolbars replaced from inside their own click: kept (hidden) until that click is over.
  std::vector<boost::shared_ptr<CFlyoutToolbar>> m_retiredToolbars;
  void RetireToolbar();
  std::map<int, std::shared_ptr<mfc::CButton>> m_buttons;
  std::vector<int> m_leftIds, m_rightIds;
  // Each button's click notification (defined in the .cpp, like the toolbar's).
  struct ButtonClicked;
  std::map<int, std::shared_ptr<ButtonClicked>> m_clicked;
  std::map<int, std::wstring> m_tooltips;
  HWND m_tips = nullptr;  // the tip window naming the bottom buttons

 public:
  /// The tip window of the bottom buttons (null before a button has a tip).
  HWND ButtonTips() const { return m_tips; }

 private:
  std::vector<HBITMAP> m_pictures;
};

}  // namespace Flyout
}  // namespace ParametricStudy
