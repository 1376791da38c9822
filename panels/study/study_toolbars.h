// The study panel's toolbars: the main toolbar (study-type drop-down, name box, load, save,
// save all results, the system buttons), the tab toolbars built from a page's command table,
// the scenario page's toolbar with its export drop-down, and the drop-down button groups of
// which only the selected member shows. Commands leave as study buttons or study types for the
// controller's events handler.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "panels/host/mv_toolbar.h"
#include "platform/host/menu_handler.h"
#include "study/controller/study_interfaces.h"

namespace ParametricStudy {

class Tab;

/// The study type's command on the main toolbar; 0 for a type outside 0 to 6.
int StudyTypeCommand(int studyType);
/// The study type of a main-toolbar command; -1 when it is none.
int CommandStudyType(int command);
/// The bitmap name of a study type; empty for a type outside 0 to 6.
const wchar_t* StudyTypeBitmap(int studyType);
/// The main-toolbar command of study button 15, 16 or 29; 0 for any other.
int MainButtonCommand(int button);
/// The study button of main-toolbar command 6404, 6405 or 16366; -1 for any other.
int CommandMainButton(int command);

/// Where a toolbar's commands go: the study controller's events handler, or null.
using EventsSource = std::function<IZNQParametricStudyEventsHandler*()>;

/// Groups of toolbar buttons shown as one drop-down button: only the selected member is
/// visible, the group's menu offers all of them.
class ToolbarComboButtons {
 public:
  struct Item {
    int command = 0;
    std::wstring bitmap;
  };
  struct ComboButton {
    std::vector<Item> items;
    /// Made on the group's first drop-down and kept.
    boost::shared_ptr<znq_controls::IZNQ_RMBMenuHandler> menu;
  };

  /// Remembers the toolbar and the identifier; the toolbar draws drop-down arrows from now on.
  void Attach(mfc::CToolBar* toolbar, int identifier);
  /// One group of those items whose commands have a button on the toolbar; the first member
  /// is selected. Nothing without a toolbar.
  void AddComboButton(const std::vector<Item>& items, bool wholeDropDown);
  /// Shows the member with this command and hides the other members of its group.
  void Select(int command);
  bool IsComboCommand(int command) const { return m_groupOf.count(command) != 0; }
  /// The group's menu under the command's button. With returnCommand the chosen command comes
  /// back (0 for none); without it the menu sends it to the toolbar's parent as a command.
  int ShowMenu(int command, bool returnCommand);
  int Identifier() const { return m_identifier; }
  /// The group of a command; null when it is in none.
  const ComboButton* GroupOf(int command) const;

 private:
  mfc::CToolBar* m_toolbar = nullptr;
  int m_identifier = 0;
  std::vector<std::shared_ptr<ComboButton>> m_groups;
  std::map<int, std::shared_ptr<ComboButton>> m_groupOf;
};

/// The panel's main toolbar.
class MainToolbar : public CMVToolBarEx {
 public:
  MainToolbar();
  ~MainToolbar() override;

  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  bool OwnsWindow(const HWND& window) override;
  SIZE& GetRequiredSize(SIZE& size) override;
  void OnCommand(const int& command) override;
  void UpdateCommandUI(mfc::CCmdUI* ui) override;
  bool ShowHelp() override;
  void OnDropDown(NMTOOLBARW& info) override;
  void InitButtons(const bool& withSystemButtons) override;
  void RepositionControls() override;

  /// Without the panel host: makes the toolbar window in parent (its buttons, the name box and
  /// the system buttons) and takes its own commands from parent's messages; false when the
  /// window cannot be made.
  bool CreateIn(HWND parent);
  /// The height of the toolbar's row: its buttons and a margin of 2 above and below.
  int RowHeight() const;
  /// Where commands and study-type choices go (the study frame's events handler).
  void SetEventsSource(EventsSource source) { m_events = std::move(source); }

  // What the study frame calls for the controller.
  bool SetButtonState(int button, int state);
  long SetStudyTypeState(int studyType, int state);
  long SetStudyType(int studyType);
  long SetStudyNames(const znq_shared_array<int>& types, const znq_shared_array<CZNQString>& names,
                     const CZNQString& detail, const CZNQString& bracket, bool automatic);
  long GetStudyName(CZNQString& name, bool& differs) const;
  long SetStudyNameReadOnly();

  /// Applies UpdateCommandUI to every button now (the host's idle update does the same).
  void RefreshButtons();

  // What the toolbar holds, for drawing and tests.
  int ButtonState(int button) const;
  int TypeState(int studyType) const;
  int StudyType() const { return m_studyType; }
  bool AutomaticName() const { return m_automatic; }
  std::wstring TypeName(int studyType) const;
  HWND NameBox() const { return m_nameBox; }
  std::wstring NameText() const;
  bool NameReadOnly() const;
  ToolbarComboButtons& TypeGroup() { return m_typeGroup; }

  /// The name box's width (260 pixels at the system's DPI).
  static int NameBoxWidth();
  /// The name box's width on a bar of a client width whose right end (endMargin) holds the
  /// system buttons: whole where there is room, else what is left beside the overflow button.
  static int NameWidthFor(int clientWidth, int endMargin);
  int PlaceholderWidth() const;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void PlaceNameBox();
  void SetNameText(const std::wstring& text);
  IZNQParametricStudyEventsHandler* Events() const { return m_events ? m_events() : nullptr; }
  static LRESULT ParentProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);

  std::map<int, int> m_buttonStates;
  std::map<int, int> m_typeStates;
  ToolbarComboButtons m_typeGroup;
  HWND m_nameBox = nullptr;
  bool m_automatic = false;
  std::map<int, std::wstring> m_typeNames;
  std::wstring m_detail, m_bracket;
  int m_studyType = 0;
  EventsSource m_events;
  HWND m_routedParent = nullptr;
  // The name and its lock until the name box exists.
  std::wstring m_pendingName;
  bool m_nameReadOnly = false;
};

/// A tab page's toolbar: the buttons of the page's toolbar identifier. Its commands go through
/// the page window to the page's command source; its button states come from the page's
/// command-update source.
class Toolbar : public CToolBarEx {
 public:
  /// A command pressed on the toolbar (or chosen from its drop-down menus): true when taken.
  using CommandSink = std::function<bool(int command)>;
  /// Fills a button's state (enable, check) for its command.
  using UpdateSource = std::function<void(mfc::CCmdUI& ui)>;

  explicit Toolbar(int toolbarId);
  ~Toolbar() override;

  /// Makes the toolbar window in the page window and its buttons; false when the window cannot
  /// be made (no buttons then).
  virtual bool Create(HWND page);
  /// Appends a button (style 1: a separator, numbered 1, 2, ... in order).
  void AddButton(int command, int style, const wchar_t* bitmapName);
  BOOL GetButtonText(UINT id, mfc::CString& text) override;
  void SetStudyType(int studyType);
  int UpdateHeight();

  void SetCommandSink(CommandSink sink) { m_sink = std::move(sink); }
  void SetUpdateSource(UpdateSource source) { m_update = std::move(source); }
  /// Asks the update source for every button now.
  void UpdateButtons();
  /// Answers a drop-down notification of the toolbar control; true when handled.
  virtual bool OnToolbarDropDown(const NMTOOLBARW&) { return false; }

  int ToolbarId() const { return m_toolbarId; }
  int ButtonHeight() const { return m_buttonHeight; }
  int StudyType() const { return m_studyType; }
  HIMAGELIST ImageList() const { return m_images; }
  const CBitmapCache& Bitmaps() const { return m_bitmaps; }
  /// The separator ordinal that follows the button at an index (0 when none).
  int SeparatorAfter(int index) const;
  bool IsShown(int command) const;
  bool IsEnabled(int command) const;
  bool IsChecked(int command) const;
  /// The commands of the buttons in order (separators by their command).
  std::vector<int> Commands() const;

 protected:
  // The window-class form stays the window's own; the toolbar is made in a page window.
  using CToolBarEx::Create;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  static LRESULT PageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  void ShowCaptions();

  int m_toolbarId;
  int m_buttonHeight = 22;
  int m_studyType = 0;
  HIMAGELIST m_images = nullptr;
  std::map<int, int> m_separators;
  CBitmapCache m_bitmaps;
  HWND m_page = nullptr;
  CommandSink m_sink;
  UpdateSource m_update;

 protected:
  std::vector<int> m_captioned;  ///< buttons without a picture, which show their caption
};

/// The scenario page's own classes.
struct ScenarioTab {
  class CustomToolbar;
};

/// The scenario page's toolbar: 7093 hidden, the export commands as one split drop-down,
/// texts on run and save-task.
class ScenarioTab::CustomToolbar : public Toolbar {
 public:
  CustomToolbar();
  bool Create(HWND page) override;
  bool OnToolbarDropDown(const NMTOOLBARW& info) override;
  ToolbarComboButtons& ExportGroup() { return m_exportGroup; }

 private:
  ToolbarComboButtons m_exportGroup;
};

/// A tab toolbar wired to its page: buttons shown by the page's visibility, states and checks
/// from its tables, commands through Tab::OnCommand; the separator in front of the page's
/// optional group carries the group separator's command. Null when the window cannot be made.
/// The toolbar refers to the page's tables, which must outlive it.
std::unique_ptr<Toolbar> MakeTabToolbar(Tab& tab, HWND page);
/// Shows and hides the toolbar's buttons as the page's visibility says.
void ApplyTabVisibility(Toolbar& toolbar, const Tab& tab);
/// Turns a button of the toolbar into a separator width wide, the place of a control the page
/// puts on the toolbar's row; the place in the toolbar's coordinates, empty when the toolbar has
/// no window or no such button.
RECT MakeControlPlace(Toolbar& toolbar, int command, int width);

}  // namespace ParametricStudy
