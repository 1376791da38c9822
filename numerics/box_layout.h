// Box layout of the design space: axis-aligned boxes whose position and extent are linear functions of
// the design parameters, links naming the pairs that must not overlap, the design space that carries
// such a layout and its Latin-hypercube generator that rejects designs in which linked boxes overlap.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "numerics/design_space.h"
#include "numerics/function.h"
#include "numerics/lhd.h"

namespace ZOR {

/// One box: lowest corner along x, y, z and extents along x, y, z. A movable box computes these six
/// values from six models of the design parameters; a fixed box keeps constant values.
class LayoutBox {
 public:
  /// A movable box over six models (shared with copies of the box); all values 0 until placed.
  explicit LayoutBox(std::vector<std::shared_ptr<Function>> models);
  /// A fixed box with the given values.
  explicit LayoutBox(const std::array<double, 6>& values);

  /// Places a movable box at design x; a fixed box keeps its values.
  void evaluateAt(const std::vector<double>& x);
  /// True when the two boxes overlap by more than 1e-8 along every axis (touching boxes are apart; a
  /// NaN value counts as overlapping). Two fixed boxes never overlap.
  bool overlaps(const LayoutBox& other) const;
  /// False with the side (0..2: other lies beyond this box along x, y, z; 3..5: this box lies beyond
  /// other) when the boxes are apart; true (side untouched) when they overlap. Two fixed boxes answer
  /// false without a side.
  bool separationSide(const LayoutBox& other, int& side) const;

  /// Whether the box is fixed, its six current values, and the models of a movable box.
  bool isFixed() const { return fixed_; }
  const std::array<double, 6>& values() const { return values_; }
  const std::vector<std::shared_ptr<Function>>& models() const { return models_; }

 private:
  std::vector<std::shared_ptr<Function>> models_;
  std::array<double, 6> values_{};
  bool fixed_ = false;
};

/// Boxes in order of addition and the links between them (non-zero: must not overlap).
class BoxLayout {
 public:
  BoxLayout() = default;
  /// Copies fixed boxes with their values and movable boxes with shared models and zero values.
  BoxLayout(const BoxLayout& other);
  BoxLayout& operator=(const BoxLayout&) = delete;

  /// Appends a box; its links to the earlier boxes are 1, except between two fixed boxes.
  void addBox(std::unique_ptr<LayoutBox> box);
  /// Sets the link of boxes i and j (order does not matter); false when an index names no box or i == j.
  bool setLink(int i, int j, int value);
  /// The link of boxes i and j (0 for an index that names no box, or i == j).
  int link(int i, int j) const;
  /// Places every movable box at design x.
  void evaluateAt(const std::vector<double>& x);
  /// The first linked overlapping pair (smallest first index, then second); (-1, -1) and false if none.
  bool findOverlap(int& first, int& second) const;
  /// Whether any linked pair overlaps.
  bool hasOverlap() const;

  /// Number of boxes and box i.
  int boxCount() const { return static_cast<int>(boxes_.size()); }
  const LayoutBox& box(int i) const { return *boxes_.at(i); }

 private:
  std::vector<std::unique_ptr<LayoutBox>> boxes_;
  std::vector<std::vector<int>> links_;
};

/// The design space of the optimiser facade: a plain design space plus a box layout, whose generator
/// keeps linked boxes apart.
class PellwickDesignSpace : public DesignSpace {
 public:
  using DesignSpace::DesignSpace;
  ~PellwickDesignSpace() override;

  /// Adds a movable box whose value k is constants[k] + coefficients[k] . x; false (nothing added)
  /// unless there are six constants and six lists of one coefficient per design parameter.
  bool addLinearBox(const std::vector<double>& constants,
                    const std::vector<std::vector<double>>& coefficients);
  /// Adds a fixed box with constant values (lowest corner x, y, z, then extents).
  void addFixedBox(const std::array<double, 6>& values);
  /// Clears the link of two boxes; false when an index names no box.
  bool allowOverlap(int first, int second);
  /// Adds design constraints that keep each movable box on the side of each fixed box on which it lies
  /// in the given run; false when the index names no run.
  bool addSeparationConstraints(int run);
  /// A generator that also rejects designs in which linked boxes overlap.
  LHD20* createLHD(int count, int& status) override;

  /// The layout of the design space.
  const BoxLayout& layout() const { return layout_; }

 private:
  BoxLayout layout_;
};

/// The Latin-hypercube generator with a box layout: a point is feasible only when it satisfies the
/// design constraints and no linked boxes overlap there. Keeps its own copy of the layout.
class PellwickLHD : public LHD20 {
 public:
  PellwickLHD(int N, const std::vector<double>& lower, const std::vector<double>& upper,
              const std::vector<int>& integerFlags, const std::vector<Constraint*>& constraints,
              const std::vector<std::vector<double>>& existingRuns, const BoxLayout& layout, int& status);

 protected:
  bool isPointFeasible(double* x) override;
  bool refreshSlotFeasibility(int slot) override;
  bool isStepFeasible(int slot, double step, int d) override;

 private:
  bool layoutAllows(const std::vector<double>& x);
  BoxLayout layout_;
};

}  // namespace ZOR
