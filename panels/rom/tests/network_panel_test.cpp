// The network assembly panel in the panel host: grid geometry, the link matrix, cell editing
// with typed input, commands, paste, removal and the selection boxes.
#include "panels/rom/tests/network_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/base/text.h"
#include "panels/rom/rom_strings.h"
#include "platform/uitest/readers.h"
#include "platform/comctl/comctl_basic.h"
#include "platform/gdi/gdi.h"

using namespace romtest;

TEST_F(NetworkPanelTest, AnEmptyNetworkShowsTheHeaderAndTheNewNodeRow) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Rows(), 2);
  EXPECT_EQ(Cols(), 7);
  EXPECT_EQ(frame->NewNodeRow(), 1);
  EXPECT_EQ(Cell(1, 0), L"*");
  ASSERT_NE(frame->PartBox(), nullptr);
  EXPECT_TRUE(frame->PartBox()->IsActive());
  // Each selection box carries its own picture and title.
  ASSERT_NE(frame->FaceBox(), nullptr);
  EXPECT_EQ(frame->FaceBox()->Caption(), rom_panels::RomText(5714));
  EXPECT_EQ(frame->PartBox()->Caption(), rom_panels::RomText(5715));
  EXPECT_TRUE(frame->FaceBox()->HasPicture());
  EXPECT_TRUE(frame->PartBox()->HasPicture());
  EXPECT_EQ(project->view->filters[L"CNetworkAssemblyFrame"], (std::vector<int>{20, 76}));
}

TEST_F(NetworkPanelTest, TheLinkMatrixIsLowerTriangularWithGreyCells) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) network->AddNode(name);
  network->Node(2)->AddLink(network->Node(0)->GetKey().c_str())->GetParam(rom_kinds::kLinkResistance)->SetValue(2.5);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Rows(), 5);
  ASSERT_EQ(Cols(), 10);
  EXPECT_EQ(Cell(0, 7), L"1");
  EXPECT_EQ(Cell(0, 9), L"3");
  EXPECT_EQ(Cell(3, 7), L"2.5 K/W");
  EXPECT_EQ(Cell(3, 8), L"");
  const COLORREF grey = rom_panels::CNetworkAssemblyFrame::m_disabledColor;
  EXPECT_EQ(Back(1, 7), grey);
  EXPECT_NE(Back(2, 7), grey);
  EXPECT_EQ(Back(2, 8), grey);
  EXPECT_EQ(Back(3, 9), grey);
  EXPECT_NE(Back(3, 8), grey);
  // The faces box is active with nodes; row 1 is current.
  EXPECT_TRUE(frame->FaceBox()->IsActive());
  EXPECT_EQ(rom_panels::GridGetLong(frame->GridControl(), gridkit::member::kRow), 1);
}

TEST_F(NetworkPanelTest, TypedLinksAreCreatedSetAndRemoved) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) network->AddNode(name);
  ASSERT_NE(Open(), nullptr);
  int changes = 0;
  boost::signals2::scoped_connection counting = frame->Root().changed->signal.connect([&] { ++changes; });
  TypeIntoCell(3, 7, L"5");
  EXPECT_DOUBLE_EQ(LinkValue(2, 0), 5);
  EXPECT_EQ(Cell(3, 7), L"5 K/W");
  EXPECT_GE(changes, 1);
  TypeIntoCell(3, 8, L"0");  // a new link with zero is removed again
  EXPECT_EQ(LinkValue(2, 1), -99);
  TypeIntoCell(3, 8, L"abc");  // a text that does not parse leaves no new link
  EXPECT_EQ(LinkValue(2, 1), -99);
  TypeIntoCell(3, 7, L"abc");  // and keeps an existing one
  EXPECT_DOUBLE_EQ(LinkValue(2, 0), 5);
  TypeIntoCell(3, 7, L"0");
  EXPECT_EQ(LinkValue(2, 0), -99);
  // Grey cells open no editor: typing there changes nothing.
  TypeIntoCell(1, 7, L"9");
  EXPECT_EQ(LinkValue(0, 0), -99);
  HWND editor = nullptr;
  frame->GridControl()->get_EditWindow(&editor);
  EXPECT_EQ(editor, nullptr);
}

TEST_F(NetworkPanelTest, NodeCellsNamesAndTheNewNodeRow) {
  network->AddNode(L"A");
  network->AddNode(L"50% load");
  ASSERT_NE(Open(), nullptr);
  TypeIntoCell(3, 1, L"B");  // the "*" row adds a node
  ASSERT_EQ(network->Size(), 3u);
  EXPECT_EQ(network->Node(2)->GetName().str(), L"B");
  EXPECT_EQ(rom_panels::GridGetLong(frame->GridControl(), gridkit::member::kRow), 3);
  TypeIntoCell(3, 2, L"12");
  EXPECT_DOUBLE_EQ(network->Node(2)->capacitance->Value(), 12);
  EXPECT_EQ(Cell(3, 2), L"12 J/K");
  TypeIntoCell(3, 2, L"-3");  // refused by the network: the cell shows what it kept
  EXPECT_DOUBLE_EQ(network->Node(2)->capacitance->Value(), 12);
  EXPECT_EQ(Cell(3, 2), L"12 J/K");
  Modal().ExpectMessageBox(L"\"A\"").Answer(IDOK);
  TypeIntoCell(3, 1, L"A");  // a name another node has
  EXPECT_EQ(network->Node(2)->GetName().str(), L"B");
  EXPECT_EQ(Cell(3, 1), L"B");
  // A name holding "%" reaches the message as data.
  Modal().ExpectMessageBox(L"\"50% load\"").Answer(IDOK);
  EXPECT_FALSE(frame->CheckNodeName(L"50% load", 2));
  EXPECT_TRUE(frame->CheckNodeName(L"50% load", 1));
  Modal().VerifyAndReset();
  // The goal column offers the three goals; the second sets goal 1.
  bool cancel = false;
  frame->OnGridBeforeEdit(1, frame->m_colGoal, cancel);
  EXPECT_FALSE(cancel);
  EXPECT_EQ(frame->Grid()->GetComboList().str(), L"Maximum|Mean|None");
}

namespace {
void PutClipboard(HWND owner, const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  HANDLE block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  auto* p = static_cast<wchar_t*>(GlobalLock(block));
  std::copy(text.c_str(), text.c_str() + text.size() + 1, p);
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}
}  // namespace

TEST_F(NetworkPanelTest, PastedRowsAddNodesAndKeepTheirLinksAndEmptyTheClipboard) {
  network->AddNode(L"A");
  ASSERT_NE(Open(), nullptr);
  // Two lines on the "*" row: the second line's first matrix cell links it to the first
  // pasted node; the paste consumes the clipboard.
  const std::wstring text = L"P1\t1\t\t\t\t\r\n\r\nP2\t2\t\t\t\t\t7\r\n";
  PutClipboard(frame->m_hWnd, text);
  ClickCell(2, 2);
  Input::Key('V', Input::kCtrl);
  ui::test::Pump();
  ASSERT_EQ(network->Size(), 3u);
  EXPECT_EQ(network->Node(1)->GetName().str(), L"P1");
  EXPECT_EQ(network->Node(2)->GetName().str(), L"P2");
  EXPECT_DOUBLE_EQ(network->Node(2)->capacitance->Value(), 2);
  EXPECT_DOUBLE_EQ(LinkValue(2, 1), 7);
  EXPECT_EQ(LinkValue(2, 0), -99);
  EXPECT_EQ(ui::test::ReadClipboardText(), L"");
  // Ctrl+Shift+V does not paste.
  PutClipboard(frame->m_hWnd, text);
  Input::Key('V', Input::kCtrl | Input::kShift);
  ui::test::Pump();
  EXPECT_EQ(network->Size(), 3u);
  // One cell on a node row renames it and drops its links and faces.
  network->Node(2)->SetFaces({CZNQString(L"f")}, {CZNQString(L"id")});
  PutClipboard(frame->m_hWnd, L"X");
  ClickCell(3, 2);
  Input::Key('V', Input::kCtrl);
  ui::test::Pump();
  EXPECT_EQ(network->Node(2)->GetName().str(), L"X");
  EXPECT_EQ(LinkValue(2, 1), -99);
  znq_shared_array<CZNQString> names, ids;
  network->Node(2)->GetFaces(names, ids);
  EXPECT_TRUE(ids.empty());
}

TEST_F(NetworkPanelTest, RemovingSelectedRowsRemovesExactlyThoseNodes) {
  for (const wchar_t* name : {L"A", L"B", L"C", L"D", L"E"}) network->AddNode(name);
  ASSERT_NE(Open(), nullptr);
  // Rows 2 and 4 (B and D): with a network that renumbers after each removal, removing by the
  // row indices in ascending order would take B and E.
  frame->Grid()->SelectRows({2, 4}, false);
  ::SetFocus(frame->Grid()->GetHwnd());
  ui::test::Pump();
  Input::Key(VK_DELETE);
  ui::test::Pump();
  ASSERT_EQ(network->Size(), 3u);
  EXPECT_EQ(network->Node(0)->GetName().str(), L"A");
  EXPECT_EQ(network->Node(1)->GetName().str(), L"C");
  EXPECT_EQ(network->Node(2)->GetName().str(), L"E");
  EXPECT_EQ(Rows(), 5);
}

TEST_F(NetworkPanelTest, TheContextMenuOffersRemoveOnlyWithSelectedNodeRows) {
  network->AddNode(L"A");
  ASSERT_NE(Open(), nullptr);
  ClickCell(2, 2);  // the "*" row holds no node
  Modal().ExpectMenu().Dismiss();
  frame->OnGridContextMenu(POINT{500, 300});
  ASSERT_FALSE(Modal().Records().empty());
  auto items = Modal().Records().back().items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, 5062u);
  EXPECT_EQ(items[1].id, 5064u);
  Modal().VerifyAndReset();
  ClickCell(1, 2);
  Modal().ExpectMenu().Choose(6345);
  frame->OnGridContextMenu(POINT{500, 300});
  items = Modal().Records().back().items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].id, 6345u);
  EXPECT_EQ(network->Size(), 0u);
  Modal().VerifyAndReset();
}

namespace {
// The model encrypted with the openssl program under the default pass phrase, as base64 text.
bool EncryptModel(const std::filesystem::path& folder, const std::string& xml, const std::filesystem::path& out) {
  if (std::system("openssl version >/dev/null 2>&1") != 0) return false;
  std::ofstream(folder / "plain.xml", std::ios::binary) << xml;
  // MD5 of the default pass phrase: its first five bytes, eleven zero bytes.
  const std::string cmd =
      "key=$(printf '%s' LANTERN_HAYSTACKS | openssl md5 -r | cut -c1-10)0000000000000000000000 && "
      "openssl enc -rc4 -provider legacy -provider default -K $key -a -in '" +
      (folder / "plain.xml").string() + "' -out '" + out.string() + "'";
  return std::system(cmd.c_str()) == 0;
}
}  // namespace

TEST_F(NetworkPanelTest, ImportingAnEncryptedCompactModelFillsTheGrid) {
  ASSERT_NE(Open(), nullptr);
  const auto file = Folder() / "board.xCTM";
  if (!EncryptModel(Folder(),
                    "<Q5LarCTM><model><nodes><node name=\"J\"/><node name=\"C\"/></nodes>"
                    "<resistances><resistance fromNode=\"J\" toNode=\"C\" value=\"1.25\"/></resistances>"
                    "<capacitances><capacitance fromNode=\"C\" value=\"3\"/></capacitances></model></Q5LarCTM>",
                    file))
    GTEST_SKIP() << "the openssl program is not installed";
  Modal().ExpectOpenFile().Answer(platform::WidePath(file));
  frame->OnCommand(15105);
  EXPECT_EQ(network->Size(), 0u) << "the import waits for the command to end";
  ui::test::Advance(10);
  ui::test::Pump();
  ASSERT_EQ(network->Size(), 2u);
  EXPECT_DOUBLE_EQ(LinkValue(1, 0), 1.25);
  EXPECT_EQ(Cell(2, frame->NodeIndexToColumn(0)), L"1.25 K/W");
  EXPECT_EQ(Cell(2, frame->m_colCapacitance), L"3 J/K");
  EXPECT_EQ(rom_panels::GridGetLong(frame->GridControl(), gridkit::member::kRow), 2);
  Modal().VerifyAndReset();
}

TEST_F(NetworkPanelTest, AnImportThatCannotBeReadIsReportedAndChangesNothing) {
  network->AddNode(L"Kept");
  ASSERT_NE(Open(), nullptr);
  const auto file = Folder() / "broken.xCTM";
  if (!EncryptModel(Folder(), "<Q5LarCTM><model><nodes><node name=\"J\"/>", file))
    GTEST_SKIP() << "the openssl program is not installed";
  // Decrypted but not well formed: the import reports it instead of leaving a deferred call
  // with an escaping exception.
  Modal().ExpectOpenFile().Answer(platform::WidePath(file));
  Modal().ExpectMessageBox(L"cannot be read").Answer(IDOK);
  frame->OnCommand(15105);
  ui::test::Advance(10);
  ui::test::Pump();
  EXPECT_EQ(network->Size(), 1u);
  // A file that is no base64 is refused by the reader.
  std::ofstream(Folder() / "text.xCTM") << "not an encrypted model";
  Modal().ExpectOpenFile().Answer(platform::WidePath(Folder() / "text.xCTM"));
  Modal().ExpectMessageBox(L"Decryption Error 2").Answer(IDOK);
  frame->OnCommand(15105);
  ui::test::Pump();
  EXPECT_EQ(network->Size(), 1u);
  // Cancelling the dialog changes nothing.
  Modal().ExpectOpenFile().Cancel();
  frame->OnCommand(15105);
  ui::test::Pump();
  Modal().VerifyAndReset();
}

TEST_F(NetworkPanelTest, TheResultNodeButtonAndItsMenu) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) network->AddNode(name);
  network->SetResultNodeIndex(1);
  ASSERT_NE(Open(), nullptr);
  auto* toolbar = frame->Toolbar();
  ASSERT_NE(toolbar, nullptr);
  const auto ids = toolbar->ButtonIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), 5702), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), 5703), ids.end());
  mfc::CString tip;
  ASSERT_TRUE(toolbar->GetButtonText(5704, tip));
  EXPECT_EQ(std::wstring(tip.GetString()), rom_panels::RomText(5717));
  // The menu lists the three nodes with node 1 marked; picking node 2 rebuilds the button.
  int changes = 0;
  boost::signals2::scoped_connection counting = frame->Root().changed->signal.connect([&] { ++changes; });
  Modal().ExpectMenu().Choose(5703);
  NMTOOLBARW notify;
  notify.iItem = 5702;
  toolbar->OnDropDown(notify);
  ASSERT_FALSE(Modal().Records().empty());
  const auto items = Modal().Records().back().items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[1].checked);
  EXPECT_FALSE(items[0].checked);
  EXPECT_EQ(network->GetResultNodeIndex(), 2);
  EXPECT_EQ(changes, 1);
  const auto rebuilt = toolbar->ButtonIds();
  EXPECT_NE(std::find(rebuilt.begin(), rebuilt.end(), 5703), rebuilt.end());
  // The toolbar's idle update checks the result node's button.
  toolbar->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
  EXPECT_TRUE(toolbar->SendMessage(TB_GETSTATE, 5703) & TBSTATE_CHECKED);
  // An update from neither a toolbar nor a menu gets no check.
  struct PlainUI : mfc::CCmdUI {
    void SetCheck(int) override { ++checks; }
    int checks = 0;
  } plain;
  plain.m_nID = 5703;
  toolbar->UpdateCommandUI(&plain);
  EXPECT_EQ(plain.checks, 0);
  // An existing feature: no name field and no numbering button.
  EXPECT_FALSE(toolbar->HasNameField());
  EXPECT_EQ(std::find(rebuilt.begin(), rebuilt.end(), 118), rebuilt.end());
  Modal().VerifyAndReset();
}

TEST_F(NetworkPanelTest, FacesPickedInTheViewReachTheCurrentNodeAndTheirPartsTheNetwork) {
  network->AddNode(L"A");
  network->AddNode(L"B");
  auto housing = project->AddPart(L"Housing", 3);
  auto lid = project->AddPart(L"Lid", 1);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(frame->FaceBox()->IsActive());
  EXPECT_EQ(project->view->filters[L"CNetworkAssemblyFrame"], (std::vector<int>{2}));
  ClickCell(2, 2);  // node B current
  // Three faces: two of the housing, one of the lid.
  std::vector<boost::shared_ptr<IZNQHostEntity>> faces = {project->entities[1], project->entities[2],
                                                          project->entities[5]};
  project->view->Pick(faces);
  znq_shared_array<CZNQString> names, ids;
  network->Node(1)->GetFaces(names, ids);
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0].str(), L"Housing/1");
  // The name stays as it is; the face label's picture (from the panels' own pictures) marks it.
  EXPECT_EQ(Cell(2, 1), L"B");
  EXPECT_NE(rom_panels::GridGetCellLong(frame->GridControl(), gridkit::kCellPicture, 2, 1), 0);
  EXPECT_EQ(rom_panels::GridGetCellLong(frame->GridControl(), gridkit::kCellPictureAlignment, 2, 1),
            rom_panels::kAlignLeftCenter);
  EXPECT_EQ(rom_panels::GridGetCellLong(frame->GridControl(), gridkit::kCellPicture, 1, 1), 0) << "A has no faces";
  network->GetParts(names, ids);
  ASSERT_EQ(ids.size(), 2u) << "each owning part once";
  EXPECT_EQ(names[0].str(), L"Housing");
  EXPECT_EQ(names[1].str(), L"Lid");
  // A selection without faces leaves the node with none.
  project->view->Pick({housing});
  network->Node(1)->GetFaces(names, ids);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(rom_panels::GridGetCellLong(frame->GridControl(), gridkit::kCellPicture, 2, 1), 0) << "label gone";
  (void)lid;
}

TEST_F(NetworkPanelTest, LinkTooltipsNameBothNodesAndPauseAfterASelectionChange) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) network->AddNode(name);
  ASSERT_NE(Open(), nullptr);
  ui::test::Advance(600);
  ui::test::Pump();
  ASSERT_TRUE(frame->HoverEnabled());
  RECT cell{};
  ASSERT_TRUE(frame->Grid()->GetCellRect(3, frame->NodeIndexToColumn(0), cell));
  Input::Move(Input::At(frame->Grid()->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  ui::test::Pump();
  const auto tip = [this] { return rom_panels::GridGetText(frame->GridControl(), gridkit::member::kToolTipText); };
  EXPECT_EQ(tip(), rom_panels::RomTextWith(5724, L"A (1)", L"C (3)"));
  // Over the grey upper triangle the tip is empty.
  ASSERT_TRUE(frame->Grid()->GetCellRect(1, frame->NodeIndexToColumn(2), cell));
  Input::Move(Input::At(frame->Grid()->GetHwnd(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  ui::test::Pump();
  EXPECT_EQ(tip(), L"");
  // A selection change pauses the tips for 500 ms.
  ClickCell(2, 2);
  EXPECT_FALSE(frame->HoverEnabled());
  ui::test::Advance(499);
  ui::test::Pump();
  EXPECT_FALSE(frame->HoverEnabled());
  ui::test::Advance(2);
  ui::test::Pump();
  EXPECT_TRUE(frame->HoverEnabled());
}

TEST_F(NetworkPanelTest, OkValidatesThenCommitsTheFeature) {
  ASSERT_NE(Open(), nullptr);
  Modal().ExpectMessageBox(rom_panels::RomText(5710)).Answer(IDOK);
  frame->OnCommand(5502);
  EXPECT_EQ(network->commits, 0);
  network->AddNode(L"A");
  Modal().ExpectMessageBox(rom_panels::RomText(5711)).Answer(IDOK);
  frame->OnCommand(5502);
  EXPECT_EQ(network->commits, 0);
  Modal().VerifyAndReset();
  network->Node(0)->SetGoal(0);
  frame->OnCommand(5502);
  EXPECT_EQ(network->commits, 1);
}

TEST_F(NetworkPanelTest, ANewFeatureHasANameFieldWithItsNumberingToken) {
  // The host object is a feature the project does not know yet.
  services.host_object->Answer<IZNQUIFeature>(
      boost::make_shared<host::ScriptedUIFeature>(services.log, L"Thermal network 7"));
  network->AddNode(L"A");
  network->Node(0)->SetGoal(0);
  ASSERT_NE(Open(), nullptr);
  auto* toolbar = frame->Toolbar();
  ASSERT_TRUE(toolbar->HasNameField());
  const auto ids = toolbar->ButtonIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), 118), ids.end()) << "the numbering button";
  EXPECT_EQ(toolbar->GetNameText(), L"Thermal network 1") << "the network's name";
  // The token goes in at the caret: after the fourth of six characters.
  toolbar->SetNameText(L"Boards");
  ::SendMessageW(toolbar->NameField(), EM_SETSEL, 4, 4);
  frame->OnCommand(118);
  EXPECT_EQ(toolbar->GetNameText(), L"Boar" + rom_panels::RomText(48) + L"ds");
  // OK with an empty name: message 121, nothing committed.
  toolbar->SetNameText(L"");
  Modal().ExpectMessageBox(rom_panels::RomText(121)).Answer(IDOK);
  frame->OnCommand(5502);
  EXPECT_EQ(network->commits, 0);
  Modal().VerifyAndReset();
  // Blanks around a name are trimmed; the name is set, then the feature committed.
  toolbar->SetNameText(L"  Module net  ");
  frame->OnCommand(5502);
  CZNQString name;
  network->GetName(name);
  EXPECT_EQ(name.str(), L"Module net");
  EXPECT_EQ(network->commits, 1);
}

// The numbering token of a new feature's name takes the first number no feature has.
TEST_F(NetworkPanelTest, TheNumberingTokenBecomesTheFirstFreeNumberOnOk) {
  services.host_object->Answer<IZNQUIFeature>(
      boost::make_shared<host::ScriptedUIFeature>(services.log, L"Thermal network 7"));
  network->AddNode(L"A");
  network->Node(0)->SetGoal(0);
  project->featureNames = {L"Boar1ds", L"Boar2ds"};
  ASSERT_NE(Open(), nullptr);
  auto* toolbar = frame->Toolbar();
  ASSERT_TRUE(toolbar->HasNameField());
  toolbar->SetNameText(L"Boards");
  ::SendMessageW(toolbar->NameField(), EM_SETSEL, 4, 4);
  frame->OnCommand(118);
  frame->OnCommand(5502);
  CZNQString name;
  network->GetName(name);
  EXPECT_EQ(name.str(), L"Boar3ds");
  EXPECT_EQ(network->commits, 1);
}

TEST_F(NetworkPanelTest, TheFxSquareIsTheRightEndOfTheCurrentCell) {
  network->AddNode(L"A");
  ASSERT_NE(Open(), nullptr);
  auto* grid = frame->GridControl();
  rom_panels::GridPutLong(grid, gridkit::member::kRow, 1);
  rom_panels::GridPutLong(grid, gridkit::member::kCol, frame->m_colParam504);
  const long left = rom_panels::GridGetCellLong(grid, gridkit::kCellLeft, 1, frame->m_colParam504);
  const long right = left + rom_panels::GridGetCellLong(grid, gridkit::kCellWidth, 1, frame->m_colParam504);
  const long height = rom_panels::GridGetCellLong(grid, gridkit::kCellHeight, 1, frame->m_colParam504);
  struct Case {
    long x;
    bool over;
  } cases[] = {{right - height, false}, {right - height + 1, true}, {right - 1, true}, {right, false}, {left, false}};
  for (const auto& c : cases) {
    frame->OnGridMouseMove(0, 0, static_cast<float>(c.x), 0);
    EXPECT_EQ(frame->IsOverCellButton(), c.over) << c.x;
  }
}

// The panel begins its view operation with its number when it opens and ends it when it closes.
TEST_F(NetworkPanelTest, TheViewOperationBeginsAndEndsWithThePanelsNumber) {
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(services.view_service->panel_operations, (std::vector<int>{112}));
  boost::shared_ptr<host::IZNQModelViewControlSite> site;
  ASSERT_EQ(container->FindSite(site, L"network"), znq_result::ok);
  container->CloseSite(site->GetSiteWindow());
  ui::test::Pump();
  EXPECT_EQ(services.view_service->panel_operations, (std::vector<int>{112, -112}));
}

// The "Fx" square of a node's power cell opens the dependency editor, offering the goals of the
// nodes that have one. A formula given there drives the parameter: its cell shows the
// dependency and takes no typing. A formula that does not read is reported and the dialog
// stays; a goal is inserted from the list; Remove gives the constant back.
TEST_F(NetworkPanelTest, TheFxSquareOpensTheDependencyEditor) {
  network->AddNode(L"Die");
  network->AddNode(L"Sink");
  network->Node(1)->SetGoal(0);
  ASSERT_NE(Open(), nullptr);
  const int col = frame->m_colParam504;
  auto power = network->Node(0)->power;
  const auto clickSquare = [&] {
    ClickCell(1, col);  // the cell is current: the square is at its right end
    RECT cell{};
    ASSERT_TRUE(frame->Grid()->GetCellRect(1, col, cell));
    Input::Click(Input::At(frame->Grid()->GetHwnd(), cell.right - (cell.bottom - cell.top) / 2,
                           (cell.top + cell.bottom) / 2));
    ui::test::Pump();
  };
  const auto goalsListed = [](ui::test::DialogDriver& d) {
    std::vector<std::wstring> items;
    const auto n = ::SendMessageW(d.Item(1002), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      ::SendMessageW(d.Item(1002), LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  };
  Modal().ExpectDialog(L"Dependency").Do([&](ui::test::DialogDriver& d) {
    EXPECT_EQ(goalsListed(d), (std::vector<std::wstring>{L"Sink"}));
    d.SetText(1001, L"2*(3+0.5)");
    d.Click(IDOK);
  });
  clickSquare();
  Modal().VerifyAndReset();
  ASSERT_EQ(project->dependencyEdits, 1);
  ASSERT_EQ(project->offeredGoals.size(), 1u);
  EXPECT_TRUE(project->offeredGoals[0].isMaximum);
  EXPECT_EQ(project->offeredGoals[0].type, 11);
  EXPECT_TRUE(power->HasDependency());
  EXPECT_DOUBLE_EQ(power->Value(), 7);
  EXPECT_EQ(Cell(1, col), rom_panels::RomText(45068));
  TypeIntoCell(1, col, L"3");
  EXPECT_DOUBLE_EQ(power->Value(), 7) << "a parameter with a dependency takes no typing";
  // A formula that does not read: reported, the dialog stays until Cancel.
  Modal().ExpectDialog(L"Dependency").Do([&](ui::test::DialogDriver& d) {
    EXPECT_EQ(d.Text(1001), L"2*(3+0.5)");
    d.SetText(1001, L"2*(3");
    d.Click(IDOK);
    EXPECT_FALSE(d.Ended());
    d.Click(IDCANCEL);
  });
  Modal().ExpectMessageBox(L"cannot be read").Answer(IDOK);
  clickSquare();
  Modal().VerifyAndReset();
  EXPECT_EQ(power->GetDependencyFormula().str(), L"2*(3+0.5)");
  // A goal from the list: the formula names it, the value waits for the goal.
  Modal().ExpectDialog(L"Dependency").Do([&](ui::test::DialogDriver& d) {
    d.SetText(1001, L"");
    ::SendMessageW(d.Item(1002), LB_SETCURSEL, 0, 0);
    d.Click(1003);
    EXPECT_EQ(d.Text(1001), L"{Sink}");
    d.Click(IDOK);
  });
  clickSquare();
  Modal().VerifyAndReset();
  EXPECT_EQ(power->GetDependencyFormula().str(), L"{Sink}");
  // Remove: the constant is back and can be typed again.
  Modal().ExpectDialog(L"Dependency").Do([&](ui::test::DialogDriver& d) { d.Click(1004); });
  clickSquare();
  Modal().VerifyAndReset();
  EXPECT_FALSE(power->HasDependency());
  TypeIntoCell(1, col, L"3");
  EXPECT_DOUBLE_EQ(power->Value(), 3);
}

TEST_F(NetworkPanelTest, ARowChangeShowsTheNewNodesFacesAndTheStarRowOpensOnlyItsNameCell) {
  network->AddNode(L"A");
  network->AddNode(L"B");
  project->AddPart(L"Housing", 3);
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(frame->FaceBox()->IsActive());
  ClickCell(1, 2);  // node A current
  project->view->Pick({project->entities[1]});
  ClickCell(2, 2);  // node B has no faces: the view's selection is emptied, not A's face kept
  EXPECT_TRUE(project->view->selection.empty());
  znq_shared_array<CZNQString> names, ids;
  network->Node(0)->GetFaces(names, ids);
  EXPECT_EQ(ids.size(), 1u) << "A keeps its face";
  ClickCell(1, 2);  // back to A: its face is selected in the view again
  ASSERT_EQ(project->view->selection.size(), 1u);
  EXPECT_TRUE(project->view->selection[0]->IsSame(project->entities[1]));
  // The "*" row: another of its cells only moves to the name cell; the name cell opens the editor.
  ClickCell(3, 2);
  EXPECT_EQ(rom_panels::GridGetLong(frame->GridControl(), gridkit::member::kRow), 3);
  EXPECT_EQ(rom_panels::GridGetLong(frame->GridControl(), gridkit::member::kCol), 1);
  HWND editor = nullptr;
  frame->GridControl()->get_EditWindow(&editor);
  EXPECT_EQ(editor, nullptr);
  EXPECT_FALSE(IsWindowEnabled(GetParent(frame->FaceBox()->List()))) << "no node: the faces box is off";
  ClickCell(3, 1);
  frame->GridControl()->get_EditWindow(&editor);
  EXPECT_NE(editor, nullptr);
}

TEST_F(NetworkPanelTest, ATypedResistanceTheNetworkRefusesMakesNoLinkAndSaysWhy) {
  for (const wchar_t* name : {L"A", L"B", L"C"}) network->AddNode(name);
  ASSERT_NE(Open(), nullptr);
  Modal().ExpectMessageBox(L"The value \"-5\" is refused: a resistance must be a positive number.").Answer(IDOK);
  TypeIntoCell(3, 7, L"-5");
  EXPECT_EQ(LinkValue(2, 0), -99) << "no 0 K/W link";
  EXPECT_EQ(Cell(3, 7), L"");
  TypeIntoCell(3, 7, L"5");
  Modal().ExpectMessageBox(L"\"-5\" is refused").Answer(IDOK);
  TypeIntoCell(3, 7, L"-5");  // an existing link keeps its value
  EXPECT_DOUBLE_EQ(LinkValue(2, 0), 5);
  EXPECT_EQ(Cell(3, 7), L"5 K/W");
  Modal().VerifyAndReset();
}

TEST_F(NetworkPanelTest, UnnamedLinesPastedOnTheNewNodeRowEachBecomeANode) {
  network->AddNode(L"A");
  ASSERT_NE(Open(), nullptr);
  // Three lines without names; the third links to the first pasted node with a resistance the
  // network refuses, which leaves no link.
  PutClipboard(frame->m_hWnd, L"\t1\r\n\t2\r\n\t3\t\t\t\t\t-4\r\n");
  ClickCell(2, 2);
  Input::Key('V', Input::kCtrl);
  ui::test::Pump();
  ASSERT_EQ(network->Size(), 4u);
  // The first is "New Node"; the network takes no second node of that name, so the others get
  // free names.
  EXPECT_EQ(network->Node(1)->GetName().str(), L"New Node");
  std::set<std::wstring> names;
  for (std::size_t i = 0; i < network->Size(); ++i) names.insert(network->Node(i)->GetName().str());
  EXPECT_EQ(names.size(), 4u) << "every node has a name of its own";
  EXPECT_DOUBLE_EQ(network->Node(1)->capacitance->Value(), 1);
  EXPECT_DOUBLE_EQ(network->Node(2)->capacitance->Value(), 2);
  EXPECT_DOUBLE_EQ(network->Node(3)->capacitance->Value(), 3);
  EXPECT_EQ(LinkValue(3, 1), -99);
}

TEST_F(NetworkPanelTest, AnImportWithRefusedValuesSaysWhatWasLeftOut) {
  ASSERT_NE(Open(), nullptr);
  const auto file = Folder() / "board.xCTM";
  if (!EncryptModel(Folder(),
                    "<Q5LarCTM><model><nodes><node name=\"J\"/><node name=\"C\"/><node name=\"B\"/></nodes>"
                    "<resistances><resistance fromNode=\"J\" toNode=\"C\" value=\"-2\"/>"
                    "<resistance fromNode=\"C\" toNode=\"B\" value=\"1.5\"/></resistances></model></Q5LarCTM>",
                    file))
    GTEST_SKIP() << "the openssl program is not installed";
  Modal().ExpectOpenFile().Answer(platform::WidePath(file));
  Modal()
      .ExpectMessageBox(L"The compact thermal model is imported without 1 of its values:\n"
                        L"The resistance between \"J\" and \"C\" is left out: the network refuses the value \"-2\".")
      .Answer(IDOK);
  frame->OnCommand(15105);
  ui::test::Advance(10);
  ui::test::Pump();
  ASSERT_EQ(network->Size(), 3u);
  EXPECT_EQ(LinkValue(1, 0), -99);
  EXPECT_DOUBLE_EQ(LinkValue(2, 1), 1.5);
  Modal().VerifyAndReset();
}

TEST_F(NetworkPanelTest, ANodeWithoutALinkIsNamedAndNothingIsCommitted) {
  // The network's own check answers 3 for a node that no link reaches.
  struct Unlinked : standin_rom::NetworkAssembly {
    int Validate(CZNQString& s0, CZNQString&, CZNQString&, CZNQString&) override {
      s0 = CZNQString(L"Sink 50%");
      return 3;
    }
  };
  auto unlinked = boost::make_shared<Unlinked>();
  unlinked->AddNode(L"Sink 50%");
  services.host_object->Answer<IZNQNetworkAssembly>(unlinked);
  ASSERT_NE(Open(), nullptr);
  Modal().ExpectMessageBox(L"The node \"Sink 50%\" has no link.").Answer(IDOK);
  frame->OnCommand(5502);
  EXPECT_EQ(unlinked->commits, 0);
  Modal().VerifyAndReset();
}

TEST_F(NetworkPanelTest, AValueWithTextAfterTheNumberIsRefused) {
  for (const wchar_t* name : {L"A", L"B"}) network->AddNode(name);
  ASSERT_NE(Open(), nullptr);
  TypeIntoCell(2, 2, L"3");
  TypeIntoCell(2, 2, L"2.5abc");
  EXPECT_DOUBLE_EQ(network->Node(1)->capacitance->Value(), 3);
  EXPECT_EQ(Cell(2, 2), L"3 J/K");
  TypeIntoCell(2, 7, L"2.5abc");  // no link either
  EXPECT_EQ(LinkValue(1, 0), -99);
}

TEST_F(NetworkPanelTest, InATaskPaneOf320PixelsTheGridIsSeenAndTheFlyoutsLabelsAreWhole) {
  for (const wchar_t* name : {L"A", L"B"}) network->AddNode(name);
  ASSERT_NE(Open(320), nullptr);
  RECT grid{};
  ::GetClientRect(frame->Grid()->GetHwnd(), &grid);
  EXPECT_GE(grid.right, 150) << "the nodes, their links and the \"*\" row can be seen";
  EXPECT_TRUE(::IsWindowVisible(frame->Grid()->GetHwnd()));
  const auto overflows = present::TextOverflows(control->m_hWnd);
  EXPECT_TRUE(overflows.empty()) << (overflows.empty() ? "" : overflows.front());
  // A click in the grid reaches its cells.
  ClickCell(1, 1);
  EXPECT_EQ(rom_panels::GridGetLong(frame->GridControl(), gridkit::member::kRow), 1);
}

// In the narrowest task panes the names stay whole within the grid and no capacitance shows as a
// sliver beside them (the scroll bar brings it in); widened again, the names take their own width.
TEST_F(NetworkPanelTest, InANarrowPaneTheNamesStayWithinTheGridAndTakeTheirWidthBackAfter) {
  for (const wchar_t* name : {L"Junction", L"Die attach", L"Heat sink"}) network->AddNode(name);
  ASSERT_NE(Open(), nullptr);
  long wide = 0;
  ASSERT_EQ(frame->GridControl()->get_ColWidth(frame->m_colName, &wide), S_OK);
  for (const int width : {260, 320, 1250}) {
    SCOPED_TRACE(width);
    SetPaneWidth(*container, control->m_hWnd, width);
    EXPECT_EQ(LeadingColumnsFault(frame->Grid()->GetHwnd()), "");
  }
  long after = 0;
  ASSERT_EQ(frame->GridControl()->get_ColWidth(frame->m_colName, &after), S_OK);
  EXPECT_EQ(after, wide) << "the names' own width in a wide pane";
}
