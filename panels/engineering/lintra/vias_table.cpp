// One kind's table of the PCB panel without its window.
#include "panels/engineering/lintra/vias_table.h"

#include <cstdio>

#include "platform/units/units_converter.h"

namespace engineering::lintra {

// The "%f" format prints six decimals: a diameter of 0.0002 m reads 0.200000 in millimetres and
// 7.874000 in mils.
std::wstring FormatLength(double metres, int unit) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", metres * LengthFactor(unit));
  return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

ViasTable::ViasTable(boost::shared_ptr<IZNQLintraGroups> host, int kind, std::function<std::wstring(int)> text)
    : host_(std::move(host)), kind_(kind), text_(std::move(text)) {}

// Replaces the whole local copy of the groups. Without a host the copy is empty, which leaves the
// header as the table's one row.
void ViasTable::Refill() { groups_ = host_ ? host_->GetGroups(kind_) : std::vector<GroupRecord>{}; }

std::wstring ViasTable::Text(int row, int col) const {
  const auto t = [this](int id) { return text_ ? text_(id) : std::to_wstring(id); };
  if (row == 0) {
    static constexpr int headers[kColumns] = {12010, 61672, 12083, 12104, 32538, 621, 622, 645};
    return col >= 0 && col < kColumns ? t(headers[col]) : L"";
  }
  // A row below 1 wraps to a meaningless index here, so the row test on the next line has to come
  // before groups_ is indexed.
  const std::size_t i = static_cast<std::size_t>(row - 1);
  if (row < 1 || i >= groups_.size()) return L"";
  const GroupRecord& g = groups_[i];
  const int unit = host_ ? host_->GetLengthUnits() : 0;
  switch (col) {
    case kName: return g.group.name;
    case kCount: {
      // The host formats the count as a whole number of its own.
      const double count = static_cast<double>(g.group.positions.size());
      if (units_) return units_->FormatValue(count, kCountKind, false, false).str();
      return std::to_wstring(g.group.positions.size());
    }
    case kDiameter: return FormatLength(2 * g.group.radius, unit);
    case kMaterial: {
      if (!g.material.empty()) return g.material;
      // An empty material stands for the board's default. It is shown as the default's name
      // followed by text 519, or as an empty cell when the kind has no named default.
      const auto name = host_ ? host_->GetDefaultName(MaterialKind()) : std::nullopt;
      return name ? *name + L" " + t(519) : L"";
    }
    case kLayers: {
      const int layers = host_ ? static_cast<int>(host_->GetLayerThicknesses().size()) : 0;
      // Layer indices are zero-based and inclusive. On a five-layer board 0 to 4 covers 5 layers
      // and gets text 623, while 1 to 4 covers 4 and is printed one-based as "2 - 5".
      if (g.group.lastLayer - g.group.firstLayer + 1 == layers) return t(623);
      return std::to_wstring(g.group.firstLayer + 1) + L" - " + std::to_wstring(g.group.lastLayer + 1);
    }
    case kTicked: return L"";
    case kSecondLength: return FormatLength(g.secondLength, unit);
    case kChoice: return t(g.firstChoice ? 50537 : 50538);
    default: return L"";
  }
}

bool ViasTable::CanEdit(int row, int col) const {
  return row >= 1 && static_cast<std::size_t>(row - 1) < groups_.size() &&
         (col == kMaterial || col == kTicked || col == kChoice);
}

std::wstring ViasTable::ComboList(int col) {
  const auto t = [this](int id) { return text_ ? text_(id) : std::to_wstring(id); };
  if (col == kChoice) return t(50537) + L"|" + t(50538);
  if (col != kMaterial || !host_) return L"";
  // The list is kept in materials_ because Edit translates the picked row through it. The
  // drop-down must therefore be built here before a material edit is stored.
  materials_ = BuildChoiceList(host_->GetDefaultName(MaterialKind()), t(519), host_->GetChoiceNames(MaterialKind()));
  return materials_.comboList;
}

void ViasTable::Write() {
  if (!host_) return;
  // The whole list goes to the host first and the commit follows, since it is the commit that
  // makes the host take the written groups over.
  host_->SetGroups(kind_, groups_);
  host_->CommitLayerChange();
}

bool ViasTable::Edit(int row, int col, int index) {
  if (!CanEdit(row, col)) return false;
  GroupRecord& g = groups_[static_cast<std::size_t>(row - 1)];
  if (col == kMaterial) {
    // Read through the list the drop-down showed: without a default entry, row 0 is the first
    // name, not the default.
    const ChoicePick pick = PickOf(materials_, index);
    if (pick.kind == ChoicePick::kNothing) return false;
    if (pick.kind == ChoicePick::kDefault) {
      g.material.clear();
    } else {
      // The names are fetched again rather than remembered, so the entry is checked against the
      // current count in case the host now offers fewer.
      const auto names = host_->GetChoiceNames(MaterialKind());
      if (pick.entry >= static_cast<int>(names.size())) return false;
      g.material = names[static_cast<std::size_t>(pick.entry)];
    }
  } else if (col == kTicked) {
    g.ticked = index == 1;
  } else {
    if (index != 0 && index != 1) return false;
    const bool first = index == 0;
    // Picking the choice already stored writes nothing and returns false, unlike the check box,
    // which is written on every edit.
    if (first == g.firstChoice) return false;
    g.firstChoice = first;
  }
  Write();
  return true;
}

bool ViasTable::CanSplit(int row1, int row2) const {
  return row1 >= 1 && row1 == row2 && static_cast<std::size_t>(row1 - 1) < groups_.size() &&
         !groups_[static_cast<std::size_t>(row1 - 1)].group.positions.empty();
}

bool ViasTable::CanMerge(int row1, int row2) const {
  // Row 1 has no group above it to merge into. For row1 = 3 the group above is row 2, at index
  // row1 - 2 = 1.
  if (row1 <= 1 || row2 < row1 || static_cast<std::size_t>(row2 - 1) >= groups_.size()) return false;
  const ViaGroup& above = groups_[static_cast<std::size_t>(row1 - 2)].group;
  // Every selected group is compared with the one group above the selection, not with its
  // neighbour, so a chain of groups that merely match pairwise does not qualify.
  for (int r = row1; r <= row2; ++r)
    if (!AreCompatible(groups_[static_cast<std::size_t>(r - 1)].group, above)) return false;
  return true;
}

bool ViasTable::Split(int row, const Bounds& bounds) {
  if (!CanSplit(row, row) || !host_) return false;
  const std::size_t i = static_cast<std::size_t>(row - 1);
  const std::vector<Point2> positions(groups_[i].group.positions.begin(), groups_[i].group.positions.end());
  const Partition parts = SplitPositions(positions, host_->GetLayoutFrame(), bounds);
  if (parts.inside.empty() || parts.outside.empty()) return false;
  std::vector<std::wstring> names;
  for (const auto& g : groups_) names.push_back(g.group.name);
  // Copying the whole record gives the new group the same material, second length, tick and
  // choice. Only the name and the positions are then replaced.
  GroupRecord split = groups_[i];
  split.group.name = MakeUniqueGroupName(groups_[i].group.name, names);
  split.group.positions = parts.inside;
  groups_[i].group.positions = parts.outside;
  // The new group joins the run of groups compatible with the split one that follows it.
  std::size_t at = i + 1;
  while (at < groups_.size() && AreCompatible(groups_[at].group, groups_[i].group)) ++at;
  // With A, B, C, D where only D differs, splitting B starts at index 2, passes C and stops at D,
  // so the new group lands at index 3.
  groups_.insert(groups_.begin() + static_cast<std::ptrdiff_t>(at), split);
  Write();
  return true;
}

bool ViasTable::Merge(int row1, int row2) {
  if (!CanMerge(row1, row2) || !host_) return false;
  // Each group goes into the merge under its index, so its record is found again whatever
  // the names.
  std::vector<ViaGroup> plain;
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    plain.push_back(groups_[i].group);
    plain.back().name = std::to_wstring(i);
  }
  const std::vector<ViaGroup> merged = MergeGroups(plain, row1 - 1, row2 - 1);
  // An unchanged number of groups means nothing was joined, so the groups stay as they are and the
  // host is not written to.
  if (merged.size() == plain.size()) return false;
  std::vector<GroupRecord> out;
  // Each surviving name is an index into the old list. The record found there keeps its real name,
  // material and flags, and takes only its positions from the merge. Merging rows 3 and 4 of A, B,
  // C, D leaves A with three groups' vias, and B.
  for (const auto& m : merged) {
    const std::size_t i = std::stoul(m.name);
    out.push_back(groups_[i]);
    out.back().group.positions = m.positions;
  }
  groups_ = std::move(out);
  Write();
  return true;
}

}  // namespace engineering::lintra
