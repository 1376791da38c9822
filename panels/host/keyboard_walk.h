// The keyboard's walk through a panel: Tab and Shift+Tab go from the panel's toolbars to its tab
// strip and on to the controls of the page shown, and back.
#pragma once

#include "platform/winapi/winapi.h"

class CMVFrame;

namespace host {

/// Every window below `window` that holds windows of its own becomes a control parent, so that
/// keyboard navigation enters the pages, the splitters' panes and the flyout dialogs.
void MarkControlParents(HWND window);

/// The walk of a panel frame stacked in its outer frame: the outer frame (with the panel's
/// toolbar) and everything below it are control parents, and every toolbar and tab strip in it
/// is a tab stop. Called again when the frame makes windows of its own (pages, panes).
void OpenKeyboardWalk(CMVFrame& frame);

}  // namespace host
