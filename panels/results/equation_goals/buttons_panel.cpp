/*
 * Builds a dialog of push buttons in memory, arranges it to fit the panel's width and types a
 * clicked button's caption into the expression editor. Two tables indexed by id minus the first
 * button id give each button its caption and its cell, so ids, captions and places must stay in
 * step. Create makes the window, and OnInitDialog sets the symbol captions and tooltips. From then
 * on size changes and scrolling both end in Relayout, which places the children from the cells of
 * ButtonCells and the current scroll offset.
 */
#include "panels/results/equation_goals/buttons_panel.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <tuple>

#include "panels/host/window_text.h"
#include "panels/results/equation_goals/eqgoal_texts.h"
#include "panels/results/equation_goals/expression_editor.h"
#include "platform/expr/expression_parser.h"
#include "platform/units/units_converter.h"
#include "platform/znq/znq_string.h"

namespace equation_goal_panel {

namespace {

// The captions of the panel's buttons from the first plain button on (the symbol buttons get
// theirs from the parser's names).
const wchar_t* const kCaptions[] = {
    L"7", L"8", L"9", L"/", L"(", L")", L"4", L"5", L"6", L"*", L"^", L",", L"1", L"2", L"3", L"-", L"0", L".", L"+",
    L"sin", L"cos", L"tan", L"exp", L"log", L"e", L"pi", L"g", L"sqrt", L"R", L"sigma",
    L"abs", L"min", L"max", L"asin", L"acos"};

// Where each button sits (row, column), in id order: the digits and operators on the left,
// functions and constants on the right.
const int kPlaces[][2] = {
    {0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 0},
    {2, 1}, {2, 2}, {2, 3}, {3, 0}, {3, 1}, {3, 2},                  // plain buttons
    {0, 6}, {0, 7}, {0, 8}, {1, 6}, {1, 7},                          // sin cos tan exp log
    {2, 4}, {2, 5}, {3, 4}, {3, 3}, {3, 5}, {3, 6},                  // e pi g sqrt R sigma
    {1, 8}, {2, 6}, {2, 7}, {2, 8}, {3, 7}};                         // abs min max asin acos

// The template's grid in dialog units: margin, the step from one button to the next, a
// button's size, the check box's height and the width of its box with the gap before its
// caption; and the blocks of three columns it is made of.
constexpr int kMargin = 2, kStepX = 29, kStepY = 15, kButtonCx = 28, kButtonCy = 13, kCheckCy = 11, kCheckBoxCx = 14;
constexpr int kTemplateColumns = 9, kBlockColumns = 3, kBlockRows = 4;
constexpr int kButtonCount = static_cast<int>(std::size(kPlaces));
// 41263 - 41229 + 1 = 35 places. kCaptions is indexed the same way and needs the same length,
// which this check does not cover.
static_assert(kButtonCount == kLastFunction2 - kFirstPlainButton + 1);

platform::resources::DialogTemplate ButtonsTemplate() {
  platform::resources::DialogTemplate t;
  t.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
  t.exstyle = WS_EX_CONTROLPARENT;
  t.font_face = L"MS Shell Dlg";
  t.font_size = 8;
  // Nine columns with both margins: 2 + 8 * 29 + 28 + 2 = 264.
  t.cx = 264;
  t.cy = 72;
  for (int id = kFirstPlainButton; id <= kLastFunction2; ++id) {
    const int index = id - kFirstPlainButton;
    platform::resources::ControlTemplate c;
    c.id = id;
    c.cls = L"Button";
    c.text = kCaptions[index];
    // For example "sin" has index 19 and place {0, 6}, so x = 2 + 6 * 29 = 176 and y = 2. Relayout
    // later moves the button for the real width.
    c.x = kMargin + kPlaces[index][1] * kStepX;
    c.y = kMargin + kPlaces[index][0] * kStepY;
    c.cx = kButtonCx;
    c.cy = kButtonCy;
    c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    t.controls.push_back(c);
  }
  platform::resources::ControlTemplate check;
  check.id = kOptionCheck;
  check.cls = L"Button";
  check.text = L"Use to stop the calculation";
  check.x = kMargin;
  check.y = kMargin + kBlockRows * kStepY;
  check.cx = 196;
  check.cy = kCheckCy;
  check.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
  t.controls.push_back(check);
  return t;
}

std::wstring Format(const wchar_t* format, double value) {
  CZNQString text;
  text.Format(format, value);
  return text.str();
}

}  // namespace

std::vector<ButtonCell> ButtonCells(int columns) {
  std::vector<ButtonCell> cells(kButtonCount);
  // Room beyond nine columns stays unused; the buttons do not spread out.
  if (columns >= kTemplateColumns) {
    for (int i = 0; i < kButtonCount; ++i)
      cells[static_cast<std::size_t>(i)] = {kPlaces[i][0], kPlaces[i][1]};
    return cells;
  }
  if (columns >= kBlockColumns) {
    // Whole blocks per band: 1 for 3 to 5 columns, 2 for 6 to 8.
    const int perBand = columns / kBlockColumns;
    for (int i = 0; i < kButtonCount; ++i) {
      const int block = kPlaces[i][1] / kBlockColumns;
      // The first division picks the band, the remainder the block's position in it. With 6
      // columns "abs" at {1, 8} is in block 2, so it goes to band 1, position 0: row 1 * 4 + 1 =
      // 5, column 0 * 3 + 2 = 2.
      cells[static_cast<std::size_t>(i)] = {block / perBand * kBlockRows + kPlaces[i][0],
                                            block % perBand * kBlockColumns + kPlaces[i][1] % kBlockColumns};
    }
    return cells;
  }
  // Too narrow for a block: block by block, row by row.
  std::vector<int> order(static_cast<std::size_t>(kButtonCount));
  std::iota(order.begin(), order.end(), 0);
  auto key = [](int i) {
    return std::make_tuple(kPlaces[i][1] / kBlockColumns, kPlaces[i][0], kPlaces[i][1] % kBlockColumns);
  };
  // Each button has a place of its own, so no two keys are equal and the order is fully
  // determined.
  std::sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
  // A zero or negative count becomes one column, which also keeps the division below from dividing
  // by zero.
  columns = std::max(1, columns);
  // `order` lists button indices by reading position, so position k belongs to button order[k].
  // With two columns "/" comes right after the 12 buttons of the first block: k = 12 gives row 6,
  // column 0.
  for (int k = 0; k < kButtonCount; ++k)
    cells[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = {k / columns, k % columns};
  return cells;
}

// Looks the constant up in a new parser by the name that belongs to the button and evaluates it
// with the given converter, so that number and unit texts belong together. Each step that fails
// returns an empty text, which OnInitDialog takes as "no tooltip".
std::wstring ConstantTooltip(int id, const boost::shared_ptr<IZNQUIUnitsConverter>& units) {
  if (!units) return {};
  const auto parser = CreateExpressionParser();
  if (!parser) return {};
  const wchar_t* name = id == kGravityButton ? TEQExpression::gravitational_acceleration_string()
                        : id == kGasButton   ? TEQExpression::gas_constant_string()
                        : id == kSigmaButton ? TEQExpression::stefan_boltzmann_string()
                        : id == kPiButton    ? TEQExpression::pi_string()
                                             : nullptr;
  if (!name) return {};
  const auto constant = parser->FindConstant(name);
  if (!constant) return {};
  const ExpressionValue value = constant->Evaluate(units, 0);
  if (!value.valid) return {};
  auto unit = [&](int kind) { return units->GetUnitText(kind).str(); };
  switch (id) {
    case kGravityButton:
      return Text(41627) + L"\n" + Format(L"%g ", value.value) + unit(1);
    case kGasButton:
      return Text(41628) + L"\n" + Format(L"%g ", value.value) + unit(6) + L"/(mol*" + unit(20) + L")";
    case kSigmaButton:
      return Text(41629) + L"\n" + Format(L"%g ", value.value) + unit(8) + L"/(" + unit(3) + L"*" + unit(20) + L"^4)";
    // Only pi gets here, since other ids were given no name above; it is shown as a bare number
    // with %g's six significant digits.
    default:
      return Format(L"%g", value.value);
  }
}

CButtonsPanelWnd::CButtonsPanelWnd() = default;

CButtonsPanelWnd::~CButtonsPanelWnd() {
  // The tooltips were created for the panel's buttons, so they are released before the window and
  // its buttons go.
  tooltips_.clear();
  if (m_hWnd) DestroyWindow();
}

bool CButtonsPanelWnd::Create(mfc::CWnd* parent, CExpressionEditorWnd* editor,
                              const boost::shared_ptr<IZNQUIUnitsConverter>& units, bool showOptionalButton) {
  // Must be set before the window is created: OnInitDialog runs during CreateIndirect and reads it
  // for the tooltips.
  units_ = units;
  if (!CreateIndirect(ButtonsTemplate(), parent) || !m_hWnd) return false;
  ShowWindow(SW_SHOW);
  editor_ = editor;
  // The hidden button keeps its cell, so the others do not close up and a gap remains.
  if (!showOptionalButton)
    if (HWND optional = ::GetDlgItem(m_hWnd, kOptionalButton)) ::ShowWindow(optional, SW_HIDE);
  Relayout();
  return true;
}

void CButtonsPanelWnd::Relayout() {
  // Moving children or toggling the scroll bar can send WM_SIZE back into this method while it
  // runs; the flag makes such nested calls return at once.
  if (!m_hWnd || layingOut_) return;
  layingOut_ = true;
  RECT grid{kMargin, kMargin, kStepX, kStepY}, size{kButtonCx, kButtonCy, kCheckCy, kCheckBoxCx};
  ::MapDialogRect(m_hWnd, &grid);
  ::MapDialogRect(m_hWnd, &size);
  const int marginX = grid.left, marginY = grid.top, stepX = grid.right, stepY = grid.bottom;
  const int buttonCx = size.left, buttonCy = size.top, checkCy = size.right, checkBox = size.bottom;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
  const bool barShown = (::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_VSCROLL) != 0;
  // The client width as it would be without a scroll bar, so that the decision below does not
  // depend on whether the bar is showing now. A client 283 wide beside a 17 pixel bar counts as
  // 300.
  const int fullWidth = client.right + (barShown ? bar : 0);
  // n columns need 2 * marginX + (n - 1) * stepX + buttonCx, solved here for n. With margin 4,
  // step 58 and button 56, a width of 528 gives 522 / 58 = 9 columns and 527 gives 8.
  auto columnsFor = [&](int width) { return std::max(1, (width - 2 * marginX + stepX - buttonCx) / stepX); };
  // The check box as wide as its caption on one line; in a narrower panel as wide as the panel,
  // its caption broken between words over as many lines as it needs.
  HWND box = ::GetDlgItem(m_hWnd, kOptionCheck);
  const int captionCx = box ? static_cast<int>(MeasureWindowText(mfc::CWnd::FromHandle(box)).right) : 0;
  SIZE boxSize{captionCx + checkBox, checkCy};
  auto checkFor = [&](int width) {
    // At least one pixel more than the box itself, however narrow the panel gets.
    const int room = std::max(checkBox + 1, width - 2 * marginX);
    boxSize = {captionCx + checkBox, checkCy};
    if (!box || boxSize.cx <= room) return;
    boxSize.cx = room;
    const int n = ::GetWindowTextLengthW(box);
    std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
    // Cuts the string to the characters actually copied, which also drops the terminator's place.
    text.resize(static_cast<std::size_t>(::GetWindowTextW(box, text.data(), n + 1)));
    HDC dc = ::GetDC(box);
    // A fresh device context does not have the control's font selected, and the line breaks must
    // be measured in the font the caption is drawn with.
    const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(box, WM_GETFONT, 0, 0)));
    // The caption's room: the box and the gap before the text are the button's own.
    RECT need{0, 0, std::max(1, room - 18), 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &need, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    boxSize.cy = std::max(checkCy, static_cast<int>(need.bottom - need.top) + 2);
  };
  std::vector<ButtonCell> cells;
  int rows = 0;
  // Does more than return a height: it also leaves `cells`, `rows` and `boxSize` set for the given
  // width. The placing code below uses them, so the last call must be the one for the final width.
  auto heightFor = [&](int width) {
    cells = ButtonCells(columnsFor(width));
    checkFor(width);
    rows = 0;
    for (const ButtonCell& c : cells) rows = std::max(rows, c.row + 1);
    return marginY + rows * stepY + static_cast<int>(boxSize.cy) + marginY;
  };
  int height = heightFor(fullWidth);
  // Buttons that do not fit the height scroll; the bar takes its width from them.
  const bool needBar = height > client.bottom;
  // The bar may cost a column and make the content taller, so everything is computed again for the
  // narrower width.
  if (needBar) height = heightFor(fullWidth - bar);
  // Kept for ScrollTo, which limits positions by the height of the latest layout.
  contentHeight_ = height;
  if (needBar != barShown) ::ShowScrollBar(m_hWnd, SB_VERT, needBar);
  ::GetClientRect(m_hWnd, &client);
  // The old offset can be too large after the panel grew or the content shrank, so it is limited
  // again; without a bar it returns to the top.
  scroll_ = needBar ? std::clamp(scroll_, 0, std::max(0, height - static_cast<int>(client.bottom))) : 0;
  if (needBar) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // The range is inclusive and the bar stops at nMax - nPage + 1, which matches the clamp above:
    // a height of 400 in a client of 300 gives 399 - 300 + 1 = 100.
    info.nMax = height - 1;
    info.nPage = static_cast<UINT>(std::max(0, static_cast<int>(client.bottom)));
    info.nPos = scroll_;
    ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
  }
  for (int i = 0; i < kButtonCount; ++i) {
    const ButtonCell& c = cells[static_cast<std::size_t>(i)];
    if (HWND button = ::GetDlgItem(m_hWnd, kFirstPlainButton + i))
      ::MoveWindow(button, marginX + c.column * stepX, marginY + c.row * stepY - scroll_, buttonCx, buttonCy,
                   TRUE);
  }
  if (box) {
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(box, GWL_STYLE));
    // The button breaks its caption over lines only with BS_MULTILINE, so the style follows the
    // measured height and is taken away again once one line is enough.
    const DWORD lines = boxSize.cy > checkCy ? (style | BS_MULTILINE) : (style & ~static_cast<DWORD>(BS_MULTILINE));
    if (lines != style) ::SetWindowLongPtrW(box, GWL_STYLE, static_cast<LONG_PTR>(lines));
    ::MoveWindow(box, marginX, marginY + rows * stepY - scroll_, boxSize.cx, boxSize.cy, TRUE);
  }
  layingOut_ = false;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CButtonsPanelWnd::ScrollTo(int position) {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // Callers may pass any position, even negative or beyond the end.
  position = std::clamp(position, 0, std::max(0, contentHeight_ - static_cast<int>(client.bottom)));
  if (position == scroll_) return;
  // Set before the layout, which subtracts it from every child's position.
  scroll_ = position;
  Relayout();
}

LRESULT CButtonsPanelWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    const LRESULT result = mfc::CDialog::WindowProc(msg, wp, lp);
    // After the base class has handled the new size, as the layout reads the client area afresh.
    Relayout();
    return result;
  }
  if (msg == WM_VSCROLL || msg == WM_MOUSEWHEEL) {
    RECT line{0, 0, 0, kStepY}, client{};
    ::MapDialogRect(m_hWnd, &line);
    ::GetClientRect(m_hWnd, &client);
    int next = scroll_;
    if (msg == WM_MOUSEWHEEL) {
      // Turning the wheel away from the user gives a positive delta and scrolls up: one notch of
      // 120 moves the content by one button row.
      next -= GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA * line.bottom;
    } else {
      switch (LOWORD(wp)) {
        case SB_LINEUP:
          next -= line.bottom;
          break;
        case SB_LINEDOWN:
          next += line.bottom;
          break;
        case SB_PAGEUP:
          next -= client.bottom;
          break;
        case SB_PAGEDOWN:
          next += client.bottom;
          break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          next = static_cast<short>(HIWORD(wp));
          break;
        case SB_TOP:
          next = 0;
          break;
        case SB_BOTTOM:
          // Beyond the last valid position on purpose of reaching the end; ScrollTo cuts it to
          // content height minus client height.
          next = contentHeight_;
          break;
        default:
          break;
      }
    }
    ScrollTo(next);
    return 0;
  }
  return mfc::CDialog::WindowProc(msg, wp, lp);
}

// Binds the members to their controls; until this has run their handles are null, which the other
// methods test before use.
void CButtonsPanelWnd::DoDataExchange(mfc::CDataExchange* dx) {
  mfc::DDX_Control(dx, kOptionCheck, check_);
  mfc::DDX_Control(dx, kPiButton, pi_);
  mfc::DDX_Control(dx, kSigmaButton, sigma_);
  mfc::DDX_Control(dx, kSqrtButton, sqrt_);
}

BOOL CButtonsPanelWnd::OnInitDialog() {
  // The base call runs the data exchange, so pi_, sigma_ and sqrt_ have their windows only after
  // it.
  mfc::CDialog::OnInitDialog();
  // The font is a member because WM_SETFONT does not hand over ownership: the buttons go on using
  // the handle while they exist.
  CreateSystemUIFont(symbolFont_);
  const auto font = reinterpret_cast<WPARAM>(static_cast<HFONT>(symbolFont_.m_hObject));
  if (pi_.m_hWnd) {
    if (font) pi_.SendMessage(WM_SETFONT, font, TRUE);
    // OnButton inserts whatever caption the button shows, so setting the parser's own name here
    // also decides what a click types.
    pi_.SetWindowText(TEQExpression::pi_string());
  }
  if (sigma_.m_hWnd) {
    if (font) sigma_.SendMessage(WM_SETFONT, font, TRUE);
    sigma_.SetWindowText(TEQExpression::stefan_boltzmann_string());
  }
  if (sqrt_.m_hWnd) {
    if (font) sqrt_.SendMessage(WM_SETFONT, font, TRUE);
    sqrt_.SetWindowText(TEQExpression::sqrt_string());
  }
  // Without a converter or a parser the panel still opens and its buttons work; just the tooltips
  // are left out.
  if (!units_ || !CreateExpressionParser()) return TRUE;
  tooltips_.reserve(4);
  for (int id : {static_cast<int>(kGravityButton), static_cast<int>(kGasButton), static_cast<int>(kSigmaButton),
                 static_cast<int>(kPiButton)}) {
    const std::wstring text = ConstantTooltip(id, units_);
    HWND target = ::GetDlgItem(m_hWnd, id);
    if (text.empty() || !target) continue;
    // The panel keeps a shared pointer to each tooltip until its destructor clears the list.
    if (auto tip = CreateTooltip(target, text.c_str())) tooltips_.push_back(tip);
  }
  return TRUE;
}

BOOL CButtonsPanelWnd::OnCommand(WPARAM wp, LPARAM lp) {
  const UINT id = LOWORD(wp);
  // The range ends just before the option check box (41264), whose clicks go to the base class.
  if (HIWORD(wp) == BN_CLICKED && id >= kFirstPlainButton && id <= kLastFunction2) {
    OnButton(id);
    return TRUE;
  }
  return mfc::CDialog::OnCommand(wp, lp);
}

void CButtonsPanelWnd::OnButton(UINT id) {
  HWND control = m_hWnd ? ::GetDlgItem(m_hWnd, static_cast<int>(id)) : nullptr;
  std::wstring text;
  if (control) {
    wchar_t buffer[128] = {};
    ::GetWindowTextW(control, buffer, 128);
    text = buffer;
  }
  // A click does nothing without a caption to insert or before Create has stored the editor.
  if (text.empty() || !editor_) return;
  // Ids in the two function ranges get an empty argument list, so "sin" is inserted as "sin()";
  // other captions such as "7" go in as they stand.
  if ((id >= kFirstFunction && id <= kLastFunction) || (id >= kFirstFunction2 && id <= kLastFunction2)) text += L"()";
  editor_->InsertText(text);
}

// Reads as unchecked while the control does not exist.
bool CButtonsPanelWnd::GetCheck() { return check_.m_hWnd && check_.SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CButtonsPanelWnd::SetCheck(bool state) {
  if (check_.m_hWnd) check_.SendMessage(BM_SETCHECK, state ? BST_CHECKED : BST_UNCHECKED, 0);
}

// How far the check box reaches below the panel's bottom edge, in pixels: a box ending at screen
// row 620 in a panel ending at 600 gives 20, one ending at 580 gives -20. The box moves with the
// scroll offset, so the result does too.
int CButtonsPanelWnd::GetOverflowHeight() {
  if (!m_hWnd || !check_.m_hWnd) return 0;
  RECT box{}, panel{};
  ::GetWindowRect(check_.m_hWnd, &box);
  ::GetWindowRect(m_hWnd, &panel);
  return box.bottom - panel.bottom;
}

}  // namespace equation_goal_panel
