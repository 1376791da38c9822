/*
 * Builds a native popup menu from stored items on each Track call and destroys it afterwards.
 * AddItem only appends to a list; Track turns that list into a menu, runs it, then looks the
 * answer up in the same list for the text GetChosenText reports. The list outlives Track, so one
 * handler can be shown repeatedly.
 */
#include "platform/host/menu_handler.h"

#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/host/znq_res.h"
#include "platform/winapi/modal.h"

namespace {

class MenuHandler final : public znq_controls::IZNQ_RMBMenuHandler {
 public:
  void AddItem(const wchar_t* text, const wchar_t* bitmapName, UINT command, bool checked, bool enabled,
               bool) override {
    items_.push_back({text ? text : L"", bitmapName ? bitmapName : L"", command, checked, enabled});
  }

  UINT Track(HWND owner, bool returnChoice, int x, int y) override {
    // Cleared first, so a cancelled menu does not leave the text of an earlier choice behind.
    chosen_.clear();
    HMENU menu = CreatePopupMenu();
    std::vector<HBITMAP> pictures;
    for (const auto& item : items_) {
      if (item.command == 0 && item.text.empty()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      UINT flags = MF_STRING;
      if (item.checked) flags |= MF_CHECKED;
      if (!item.enabled) flags |= MF_GRAYED;
      AppendMenuW(menu, flags, item.command, item.text.c_str());
      if (HBITMAP picture = Picture(item.bitmap)) {
        MENUITEMINFOW info;
        info.fMask = MIIM_BITMAP;
        info.hbmpItem = picture;
        // Addressed by position, since commands may repeat: after the third append the count is 3
        // and the index 2.
        SetMenuItemInfoW(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), TRUE, &info);
        pictures.push_back(picture);
      }
    }
    // The command always comes back here, so that the chosen text is known either way.
    const UINT command =
        static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
    // The menu goes before its pictures, which it refers to while it exists and does not free
    // itself.
    DestroyMenu(menu);
    for (HBITMAP picture : pictures) DeleteObject(picture);
    // If two items share a command, the text of the later one wins.
    for (const auto& item : items_)
      if (command != 0 && item.command == command) chosen_ = item.text;
    // Sent only after chosen_ is set, so the owner's handler can already call GetChosenText. The
    // owner may have been destroyed while the menu was open, hence the check.
    if (command != 0 && !returnChoice && IsWindow(owner)) SendMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return command;
  }

  std::wstring GetChosenText() override { return chosen_; }

 private:
  // The named picture of the bitmap library at the menus' 16-pixel size; null without one.
  static HBITMAP Picture(const std::wstring& name) {
    HMODULE library = name.empty() ? nullptr : znq_res::GetBitmapsResDLL();
    if (!library) return nullptr;
    return LoadBitmapW(library, znq_res::FindBitmapNameRC(name, 0, 16).c_str());
  }
  struct Item {
    std::wstring text, bitmap;
    UINT command;
    bool checked, enabled;
  };
  std::vector<Item> items_;
  std::wstring chosen_;
};

}  // namespace

namespace znq_controls {

boost::shared_ptr<IZNQ_RMBMenuHandler> CreateMenu() { return boost::shared_ptr<IZNQ_RMBMenuHandler>(new MenuHandler); }

}  // namespace znq_controls
