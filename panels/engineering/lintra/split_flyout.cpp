// The split rectangle of a groups tab: the bounds grid of the flyout and the preview in the view.
#include "panels/engineering/lintra/split_flyout.h"

#include <cmath>
#include <cwchar>

#include "common/services/product_settings.h"
#include "common/services/text_helpers.h"

namespace engineering::lintra {

std::wstring FormatBound(double metres, int unit) {
  wchar_t text[64];
  // Below a picometre a bound is the rounding of a drag's arithmetic: shown as 0.
  std::swprintf(text, 64, L"%.6g", std::fabs(metres) < 1e-12 ? 0.0 : metres * LengthFactor(unit));
  return text;
}

std::optional<double> ParseBound(const std::wstring& text, int unit) {
  const auto v = services::ParseTypedNumber(text);
  if (!v) return std::nullopt;
  const double metres = *v / LengthFactor(unit);
  if (!std::isfinite(metres)) return std::nullopt;
  return metres;
}

CLintraViasPinsTab::CFlexGridBox::CFlexGridBox(CLintraViasPinsTab& tab) : tab_(tab) {}

CLintraViasPinsTab::CFlexGridBox::~CFlexGridBox() {
  // The connections first: a late move of the preview finds nobody; then the viewer, the
  // preview (out of the view: the panel that showed it is gone) and the grid.
  connections_.clear();
  if (preview_) preview_->Show(false);
  viewer_.reset();
  preview_.reset();
  grid.reset();
}

bool CLintraViasPinsTab::CFlexGridBox::Create(ParametricStudy::Flyout::Content* content) {
  if (!content || !CMVFlexGrid::Create(content) || !grid || !grid->GetGrid()) return false;
  parent_ = content;
  return Control::Create(content);
}

int CLintraViasPinsTab::CFlexGridBox::GetMinPaneWidth() { return services::ScaleForDpi(360); }

void CLintraViasPinsTab::CFlexGridBox::SetRect(const RECT& rect) {
  if (!HasWindow()) return;
  grid->Move(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  grid->UpdateWallPaper();
}

bool CLintraViasPinsTab::CFlexGridBox::Init() {
  IZNQLintraGroups* board = tab_.Board();
  if (!board) return false;
  const auto outline = board->GetBoardOutline();
  if (!outline) return false;
  outline_ = *outline;
  viewer_ = board->GetBoardViewer();
  if (!viewer_) return false;
  const auto transform = board->GetBoardTransform();
  if (!transform) return false;
  transform_ = *transform;
  return true;
}

std::wstring CLintraViasPinsTab::CFlexGridBox::Format(double metres) const {
  return FormatBound(metres, tab_.Board() ? tab_.Board()->GetLengthUnits() : 0);
}

std::optional<double> CLintraViasPinsTab::CFlexGridBox::Parse(const std::wstring& text) const {
  return ParseBound(text, tab_.Board() ? tab_.Board()->GetLengthUnits() : 0);
}

void CLintraViasPinsTab::CFlexGridBox::WriteRows() {
  if (!HasWindow()) return;
  for (int row = 0; row < 4; ++row) grid->SetTextMatrix(row, 1, Format(bounds_[static_cast<std::size_t>(row)]).c_str());
}

RectangleRecord CLintraViasPinsTab::CFlexGridBox::GetPreviewRectangle() const {
  const auto centre = ToWorld(transform_, {(bounds_[0] + bounds_[2]) / 2, (bounds_[1] + bounds_[3]) / 2, 0});
  const XForm& e = transform_;
  return RectangleRecord{centre[0], centre[1], centre[2], e[6], e[7], e[8], e[0], e[1], e[2],
                         bounds_[3] - bounds_[1], bounds_[2] - bounds_[0]};
}

void CLintraViasPinsTab::CFlexGridBox::PlacePreview() {
  if (!preview_) return;
  preview_->SetRectangle(GetPreviewRectangle());
  if (viewer_) viewer_->Redraw();
}

void CLintraViasPinsTab::CFlexGridBox::Fill() {
  if (!HasWindow()) return;
  if (setUp_) {
    grid->SetRows(4);
    grid->SetCols(2);
    grid->SetFixedRows(0);
    grid->SetFixedCols(1);
    grid->SetExtendLastCol(true);
    grid->SetEditable(2);
    const int names[4] = {421, 423, 422, 424};
    for (int row = 0; row < 4; ++row) grid->SetTextMatrix(row, 0, LintraText(names[row]).c_str());
    grid->SetValidateEditHandler([this](int row, int col, bool& cancel) { OnValidateEdit(row, col, cancel); });
    grid->SetAfterEditHandler([this](int row, int col) { OnAfterEdit(row, col); });
  }
  bounds_ = outline_;  // each opening starts from the whole board
  if (!preview_ && viewer_) {
    preview_ = viewer_->CreateRectanglePreview(L"CLintraViasPinsTab::CFlexGridBox");
    if (preview_) {
      preview_->Setup();
      preview_->SetLook(255, 0xE1E1E1, 0.175f);
      preview_->SetLineLook(8, 10.0f);
      connections_.emplace_back(preview_->ConnectMoved([this] { OnPreviewMoved(); }));
    }
  }
  WriteRows();
  grid->AutoSize(true, false);
  if (preview_) {
    preview_->SetRectangle(GetPreviewRectangle());
    preview_->Show(true);
    if (viewer_) viewer_->Redraw();
  }
}

void CLintraViasPinsTab::CFlexGridBox::HidePreview() {
  if (!preview_) return;
  preview_->Show(false);
  if (viewer_) viewer_->Redraw();
}

void CLintraViasPinsTab::CFlexGridBox::OnValidateEdit(int row, int col, bool& cancel) {
  cancel = true;
  if (col != 1 || row < 0 || row > 3 || !HasWindow()) return;
  const auto v = Parse(grid->GetEditText().str());
  if (!v) return;
  // A minimum stays strictly below its maximum, a maximum strictly above its minimum.
  cancel = row < 2 ? !(*v < bounds_[static_cast<std::size_t>(row + 2)]) : !(*v > bounds_[static_cast<std::size_t>(row - 2)]);
}

void CLintraViasPinsTab::CFlexGridBox::OnAfterEdit(int row, int col) {
  if (col != 1 || row < 0 || row > 3 || !HasWindow()) return;
  const auto v = Parse(grid->GetText(row, col).str());
  if (!v) return;
  double& bound = bounds_[static_cast<std::size_t>(row)];
  if (!(*v == bound)) {  // a NaN counts as different
    bound = *v;
    PlacePreview();
  }
  grid->SetTextMatrix(row, 1, Format(bound).c_str());
}

void CLintraViasPinsTab::CFlexGridBox::OnPreviewMoved() {
  if (!preview_) return;
  RectangleRecord r{};
  if (!preview_->GetRectangle(r)) return;
  // The centre back on the board: the bounds are board layout coordinates, whatever the
  // board's placement in the world.
  const auto c = ToBoard(transform_, {r[0], r[1], r[2]});
  if (!c || !std::isfinite(r[9]) || !std::isfinite(r[10])) return;
  const double height = r[9], width = r[10];
  bounds_ = {(*c)[0] - width / 2, (*c)[1] - height / 2, (*c)[0] + width / 2, (*c)[1] + height / 2};
  WriteRows();
}

}  // namespace engineering::lintra
