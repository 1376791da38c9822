// The edit control: notifications for programmatic and typed changes, limits, undo, password.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

#include "platform/gdi/gdi.h"

#include "platform/comctl/tests/basic_support.h"

namespace comctl_test {
namespace {

using ui::test::Input;
using Codes = std::vector<UINT>;

// Adds nothing to the shared fixture. It only gives these tests their own suite name, and each one
// builds the controls it needs under ids 11 and 12.
class Edit : public Controls {};

// The two controls differ in style and id, so the log can be split between them. The single-line
// one gets "same" over "same" and still reports both codes, while the multi-line one is set twice,
// once to new text, and reports nothing.
TEST_F(Edit, SetTextNotifiesSingleLineEvenWhenUnchangedButNotMultiLine) {
  HWND single = Child(WC_EDITW, L"same", ES_AUTOHSCROLL, 10, 10, 120, 20, 11);
  HWND multi = Child(WC_EDITW, L"same", ES_MULTILINE, 10, 40, 120, 60, 12);
  // Drops whatever creating the controls logged, so the codes compared below come from the
  // SetWindowTextW calls alone.
  Rec().Clear();
  SetWindowTextW(single, L"same");
  SetWindowTextW(multi, L"same");
  SetWindowTextW(multi, L"other");
  EXPECT_EQ(Rec().Codes(11), (Codes{EN_UPDATE, EN_CHANGE}));
  EXPECT_TRUE(Rec().Codes(12).empty());
  EXPECT_EQ(Text(multi), L"other");
}

TEST_F(Edit, TypingSendsUpdateThenChangePerCharacter) {
  HWND e = Child(WC_EDITW, L"", ES_AUTOHSCROLL, 10, 10, 120, 20, 11);
  Input::Click(At(e, 5, 5));
  // Cleared after the click, not before it: the click gives the focus and logs EN_SETFOCUS, which
  // would otherwise lead the expected list.
  Rec().Clear();
  Input::Type(L"ab");
  EXPECT_EQ(Text(e), L"ab");
  // Two characters give four codes, because the pair is sent for each character and not once for
  // the whole Type call.
  EXPECT_EQ(Rec().Codes(11), (Codes{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
}

TEST_F(Edit, FocusByClickReportsSetAndKillFocus) {
  HWND a = Child(WC_EDITW, L"", 0, 10, 10, 120, 20, 11);
  HWND b = Child(WC_EDITW, L"", 0, 10, 40, 120, 20, 12);
  Input::Click(At(a, 5, 5));
  Input::Click(At(b, 5, 5));
  EXPECT_EQ(GetFocus(), b);
  // The log is not cleared in this test, so the exact lists also show that creating an empty edit
  // sends no codes.
  EXPECT_EQ(Rec().Codes(11), (Codes{EN_SETFOCUS, EN_KILLFOCUS}));
  EXPECT_EQ(Rec().Codes(12), (Codes{EN_SETFOCUS}));
}

TEST_F(Edit, LimitBoundsTypingAndReplaceButNotSetText) {
  HWND e = Child(WC_EDITW, L"", ES_AUTOHSCROLL, 10, 10, 120, 20, 11);
  SendMessageW(e, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETLIMITTEXT, 0, 0), 3);
  Input::Click(At(e, 5, 5));
  // With a limit of 3 the first three characters go in, and the fourth is refused and leaves
  // EN_MAXTEXT as the last code.
  Input::Type(L"abcd");
  EXPECT_EQ(Text(e), L"abc");
  EXPECT_EQ(Rec().Codes(11).back(), EN_MAXTEXT);
  // An empty selection at the end means the replacement could only make the text longer. Replacing
  // selected characters would free room under the limit.
  SendMessageW(e, EM_SETSEL, 3, 3);
  SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"xyz"));
  EXPECT_EQ(Text(e), L"abc");
  // The limit is still 3 here, yet all 17 characters are kept.
  SetWindowTextW(e, L"longer than three");
  EXPECT_EQ(Text(e), L"longer than three");
}

TEST_F(Edit, UndoRevertsReplaceSelAndTypedRunAndRedoes) {
  HWND e = Child(WC_EDITW, L"hello", ES_AUTOHSCROLL, 10, 10, 120, 20, 11);
  SendMessageW(e, EM_SETSEL, 0, 5);
  // TRUE in wParam makes the replacement undoable. The later call with FALSE is the opposite case.
  SendMessageW(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"bye"));
  EXPECT_EQ(Text(e), L"bye");
  EXPECT_TRUE(SendMessageW(e, EM_CANUNDO, 0, 0));
  Rec().Clear();
  EXPECT_TRUE(SendMessageW(e, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(e), L"hello");
  EXPECT_EQ(Rec().Codes(11), (Codes{EN_UPDATE, EN_CHANGE}));
  // Undo is itself undoable: the first one went from "bye" to "hello", so a second one goes back
  // to "bye".
  SendMessageW(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), L"bye");
  // A replacement that cannot be undone empties the buffer.
  SendMessageW(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"!"));
  EXPECT_FALSE(SendMessageW(e, EM_CANUNDO, 0, 0));
  // A run of typed characters is one step.
  SetWindowTextW(e, L"");
  Input::Click(At(e, 5, 5));
  Input::Type(L"xyz");
  // A single undo has to remove all of "xyz". If each character were its own step, "xy" would
  // remain.
  SendMessageW(e, EM_UNDO, 0, 0);
  EXPECT_EQ(Text(e), L"");
}

TEST_F(Edit, SelectionMessagesAndKeys) {
  HWND e = Child(WC_EDITW, L"abcdef", ES_AUTOHSCROLL, 10, 10, 120, 20, 11);
  // The ends are given in reverse. EM_GETSEL still reports the smaller one first, so 4 and 1 come
  // back as 1 and 4.
  SendMessageW(e, EM_SETSEL, 4, 1);
  DWORD a = 0, b = 0;
  SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 4u);
  SendMessageW(e, EM_SETSEL, 0, -1);
  // With no pointers passed, the result is read from the return value: start in the low word, end
  // in the high word.
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), MAKELONG(0, 6));
  SetFocus(e);
  // End puts the caret at 6, the two Shift+Left presses stretch the selection back to 4, and
  // Backspace then deletes "ef" as one selection.
  Input::Key(VK_END);
  Input::Key(VK_LEFT, Input::kShift);
  Input::Key(VK_LEFT, Input::kShift);
  Input::Key(VK_BACK);
  EXPECT_EQ(Text(e), L"abcd");
}

TEST_F(Edit, ReadOnlyRefusesTypingAndPasswordHidesNothingFromGetText) {
  HWND ro = Child(WC_EDITW, L"fixed", ES_READONLY, 10, 10, 120, 20, 11);
  Input::Click(At(ro, 5, 5));
  Input::Type(L"x");
  EXPECT_EQ(Text(ro), L"fixed");
  HWND pw = Child(WC_EDITW, L"", ES_PASSWORD, 10, 40, 120, 20, 12);
  EXPECT_EQ(SendMessageW(pw, EM_GETPASSWORDCHAR, 0, 0), L'*');
  Input::Click(At(pw, 5, 5));
  Input::Type(L"s3");
  EXPECT_EQ(Text(pw), L"s3");
  // A password is never copied out.
  SendMessageW(pw, EM_SETSEL, 0, -1);
  // The whole text is selected first, so an empty selection cannot be why nothing is copied. The
  // check after it needs a clipboard that held no text beforehand.
  SendMessageW(pw, WM_COPY, 0, 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST_F(Edit, ClipboardCutAndPaste) {
  HWND e = Child(WC_EDITW, L"one two", ES_AUTOHSCROLL, 10, 10, 120, 20, 11);
  // The range 0 to 4 takes in the space, so the clipboard holds "one " and the pasted result ends
  // in a space.
  SendMessageW(e, EM_SETSEL, 0, 4);
  SendMessageW(e, WM_CUT, 0, 0);
  EXPECT_EQ(Text(e), L"two");
  SendMessageW(e, EM_SETSEL, 3, 3);
  SendMessageW(e, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(e), L"twoone ");
}

TEST_F(Edit, MultiLineLines) {
  // Offsets count both characters of a break: "ab" is 0 to 1, its break 2 to 3, "cde" 4 to 6 and
  // its break 7 to 8. The closing break opens an empty third line.
  HWND e = Child(WC_EDITW, L"ab\r\ncde\r\n", ES_MULTILINE, 10, 10, 200, 80, 11);
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(e, EM_LINEINDEX, 1, 0), 4);
  // The argument is a character index, not a line number: 5 lies inside "cde", whose length is 3
  // without the break.
  EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, 5, 0), 3);
  EXPECT_EQ(SendMessageW(e, EM_LINEFROMCHAR, 8, 0), 1);
  wchar_t buf[8] = {};
  const WORD cap = 7;
  // EM_GETLINE reads the buffer's capacity from its first word, so this must be written before the
  // message is sent. The returned count, not a terminator, gives the length of the copied line.
  std::memcpy(buf, &cap, sizeof cap);
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 3);
  EXPECT_EQ(std::wstring(buf, 3), L"cde");
}

TEST_F(Edit, CtlColorBrushFillsAndReadOnlyAsksStatic) {
  Rec().brush = CreateSolidBrush(RGB(255, 200, 200));
  HWND e = Child(WC_EDITW, L"", 0, 10, 10, 120, 20, 11);
  HWND ro = Child(WC_EDITW, L"", ES_READONLY, 10, 40, 120, 20, 12);
  const QImage img = gdi::RenderWindow(parent_);
  EXPECT_EQ(img.pixel(10 + 100, 10 + 10), qRgb(255, 200, 200));
  EXPECT_EQ(img.pixel(10 + 100, 40 + 10), qRgb(255, 200, 200));
  bool edit_asked = false, ro_asked_static = false;
  for (const auto& ev : Rec().events) {
    // Both controls get the same brush, so the pixels cannot tell which message was sent. Only the
    // log can, by message and id together.
    if (ev.msg == WM_CTLCOLOREDIT && ev.id == 11) edit_asked = true;
    if (ev.msg == WM_CTLCOLORSTATIC && ev.id == 12) ro_asked_static = true;
  }
  EXPECT_TRUE(edit_asked);
  EXPECT_TRUE(ro_asked_static);
  (void)e;
  (void)ro;
}

}  // namespace
}  // namespace comctl_test

namespace comctl_test {
namespace {

class Rich : public Controls {};

TEST_F(Rich, ChangeOnlyWithEventMaskUndoOfReplaceAndColourReadBack) {
  HWND r = Child(RICHEDIT_CLASSW, L"abc", 0, 10, 10, 200, 60, 130);
  SetWindowTextW(r, L"hello world");
  SendMessageW(r, EM_SETSEL, 0, 0);
  SendMessageW(r, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L">"));
  EXPECT_TRUE(Rec().Codes(130).empty()) << "no EN_CHANGE without ENM_CHANGE";
  // The message returns the mask it replaces, which proves that no events were enabled until now.
  EXPECT_EQ(SendMessageW(r, EM_SETEVENTMASK, 0, ENM_CHANGE), static_cast<LRESULT>(ENM_NONE));
  // The caret was left after the first ">", so this one lands beside it. The undo below takes back
  // only this second insertion.
  SendMessageW(r, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L">"));
  EXPECT_EQ(Rec().Codes(130), (std::vector<UINT>{EN_CHANGE}));
  EXPECT_EQ(Text(r), L">>hello world");
  EXPECT_TRUE(SendMessageW(r, EM_UNDO, 0, 0));
  EXPECT_EQ(Text(r), L">hello world");

  // The text is now ">hello world", so 1 to 6 is exactly "hello". The range 2 to 4 read back later
  // lies wholly inside it.
  CHARRANGE cr{1, 6};
  SendMessageW(r, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  CHARFORMATW cf;
  cf.dwMask = CFM_COLOR;
  cf.crTextColor = RGB(200, 0, 0);
  SendMessageW(r, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
  CHARFORMATW got;
  cr = {2, 4};
  SendMessageW(r, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  SendMessageW(r, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got));
  EXPECT_TRUE(got.dwMask & CFM_COLOR);
  EXPECT_EQ(got.crTextColor, RGB(200, 0, 0));
  cr = {4, 9};  // partly coloured: the colour is not common to the range
  SendMessageW(r, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&cr));
  CHARFORMATW mixed;
  SendMessageW(r, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&mixed));
  // Of the range 4 to 9, "lo" is coloured and " wo" is not, so the bit is cleared to say the
  // colour is not common.
  EXPECT_FALSE(mixed.dwMask & CFM_COLOR);
}

// The caret as a person moves it: a click between letters, Shift+arrows, Home and End, a line
// up and down, a drag, and a double click that takes a word.
TEST_F(Rich, CaretFollowsClicksKeysAndDoubleClicks) {
  HWND r = Child(RICHEDIT_CLASSW, L"", ES_MULTILINE, 10, 10, 300, 80, 131);
  // This control counts the break as one position: the first line ends at 14, "wall" starts at 15
  // and the text ends at 24.
  SetWindowTextW(r, L"inlet velocity\r\nwall heat");
  auto sel = [&] {
    CHARRANGE cr{};
    SendMessageW(r, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&cr));
    return std::pair<LONG, LONG>{cr.cpMin, cr.cpMax};
  };
  POINT at3, at15;
  // A rich edit takes the point to fill in wParam and the character index in lParam.
  SendMessageW(r, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at3), 3);
  SendMessageW(r, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at15), 15);  // "wall", second line
  EXPECT_GT(at15.y, at3.y);
  EXPECT_EQ(SendMessageW(r, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at3)), 3);
  // A click just right of a boundary puts the caret on it.
  ui::test::Input::Click(At(r, at3.x + 1, at3.y + 3));
  EXPECT_EQ(GetFocus(), r);
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{3, 3}));
  ui::test::Input::Key(VK_RIGHT, ui::test::Input::kShift);
  ui::test::Input::Key(VK_RIGHT, ui::test::Input::kShift);
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{3, 5}));
  ui::test::Input::Key(VK_LEFT);  // collapses to the selection's start
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{3, 3}));
  ui::test::Input::Key(VK_END);
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{14, 14}));  // before the break
  ui::test::Input::Key(VK_DOWN);
  EXPECT_EQ(sel().first, 24);  // the second line is shorter: its end
  ui::test::Input::Key(VK_HOME);
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{15, 15}));
  ui::test::Input::Key(VK_UP);
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{0, 0}));
  ui::test::Input::Key(VK_RIGHT, ui::test::Input::kCtrl);
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{6, 6}));  // the start of the next word
  // A drag selects from the press to the release.
  POINT at0, at5;
  SendMessageW(r, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at0), 0);
  SendMessageW(r, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at5), 5);
  ui::test::Input::Drag({At(r, at0.x, at0.y + 3), At(r, at5.x, at5.y + 3)});
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{0, 5}));
  // A double click takes the word with the space after it.
  ui::test::Advance(1000);
  // Position 3 is inside "inlet", which covers 0 to 5. The space at 5 is taken too, so the
  // selection ends at 6.
  ui::test::Input::DoubleClick(At(r, at3.x, at3.y + 3));
  EXPECT_EQ(sel(), (std::pair<LONG, LONG>{0, 6}));
  // Delete removes the character after the caret.
  SendMessageW(r, EM_SETSEL, 0, 0);
  ui::test::Input::Key(VK_DELETE);
  EXPECT_EQ(Text(r), L"nlet velocity\r\nwall heat");
}

// The caret shows as a bar at the insertion point while the control has the focus.
TEST_F(Rich, CaretIsVisibleWhileFocused) {
  HWND r = Child(RICHEDIT_CLASSW, L"abc", ES_MULTILINE, 10, 10, 200, 40, 132);
  SendMessageW(r, EM_SETSEL, 3, 3);  // after the text: nothing else is drawn there
  POINT p;
  SendMessageW(r, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 3);
  // Renders afresh on each call, so it shows the focus state of that moment. The mask drops the
  // alpha byte before the comparison.
  auto below_text = [&] {
    const QImage img = gdi::RenderWindow(r);
    return img.pixel(p.x, p.y + 2) & 0xFFFFFF;
  };
  // Without the focus the spot must be white. This baseline proves that the black pixel found
  // later is the caret.
  SetFocus(parent_);
  EXPECT_EQ(below_text(), 0xFFFFFFu);
  SetFocus(r);
  EXPECT_EQ(below_text(), 0u);
}

}  // namespace
}  // namespace comctl_test
