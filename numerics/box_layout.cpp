// Box layout: overlap tests, links, separation constraints and the layout-aware generator.
#include "numerics/box_layout.h"

#include "numerics/polynomial.h"

namespace ZOR {

namespace {
constexpr double kTouch = 1e-8;

// The six tests in order; the first that holds names the side on which the boxes are apart.
int firstSeparatingSide(const std::array<double, 6>& a, const std::array<double, 6>& b) {
  for (int axis = 0; axis < 3; ++axis) {
    if (b[axis] >= a[axis] + a[axis + 3] - kTouch) return axis;
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (a[axis] + kTouch >= b[axis] + b[axis + 3]) return axis + 3;
  }
  return -1;
}
}  // namespace

LayoutBox::LayoutBox(std::vector<std::shared_ptr<Function>> models) : models_(std::move(models)) {}

LayoutBox::LayoutBox(const std::array<double, 6>& values) : values_(values), fixed_(true) {}

void LayoutBox::evaluateAt(const std::vector<double>& x) {
  if (fixed_) return;
  for (size_t k = 0; k < 6 && k < models_.size(); ++k) values_[k] = models_[k]->value(x);
}

bool LayoutBox::overlaps(const LayoutBox& other) const {
  if (fixed_ && other.fixed_) return false;
  return firstSeparatingSide(values_, other.values_) < 0;
}

bool LayoutBox::separationSide(const LayoutBox& other, int& side) const {
  if (fixed_ && other.fixed_) return false;
  const int s = firstSeparatingSide(values_, other.values_);
  if (s < 0) return true;
  side = s;
  return false;
}

BoxLayout::BoxLayout(const BoxLayout& other) : links_(other.links_) {
  for (const auto& box : other.boxes_) {
    if (box->isFixed()) {
      boxes_.push_back(std::make_unique<LayoutBox>(box->values()));
    } else {
      boxes_.push_back(std::make_unique<LayoutBox>(box->models()));
    }
  }
}

void BoxLayout::addBox(std::unique_ptr<LayoutBox> box) {
  const bool fixed = box->isFixed();
  boxes_.push_back(std::move(box));
  links_.push_back(std::vector<int>(boxes_.size() - 1, 0));
  for (size_t row = 0; row < links_.size(); ++row) {
    links_[row].push_back(fixed && boxes_[row]->isFixed() ? 0 : 1);
  }
}

bool BoxLayout::setLink(int i, int j, int value) {
  const int n = boxCount();
  if (i < 0 || j < 0 || i >= n || j >= n || i == j) return false;
  links_[std::min(i, j)][std::max(i, j)] = value;
  return true;
}

int BoxLayout::link(int i, int j) const {
  const int n = boxCount();
  if (i < 0 || j < 0 || i >= n || j >= n || i == j) return 0;
  return links_[std::min(i, j)][std::max(i, j)];
}

void BoxLayout::evaluateAt(const std::vector<double>& x) {
  for (auto& box : boxes_) box->evaluateAt(x);
}

bool BoxLayout::findOverlap(int& first, int& second) const {
  const int n = boxCount();
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      if (links_[i][j] != 0 && boxes_[i]->overlaps(*boxes_[j])) {
        first = i;
        second = j;
        return true;
      }
    }
  }
  first = second = -1;
  return false;
}

bool BoxLayout::hasOverlap() const {
  int first = 0, second = 0;
  return findOverlap(first, second);
}

PellwickDesignSpace::~PellwickDesignSpace() = default;

bool PellwickDesignSpace::addLinearBox(const std::vector<double>& constants,
                                       const std::vector<std::vector<double>>& coefficients) {
  const size_t n = static_cast<size_t>(designParameterCount());
  if (constants.size() != 6 || coefficients.size() != 6) return false;
  for (const auto& c : coefficients) {
    if (c.size() != n) return false;
  }
  std::vector<std::shared_ptr<Function>> models;
  for (int k = 0; k < 6; ++k)
    models.push_back(std::make_shared<LinearPolynomial>(constants[k], coefficients[k]));
  layout_.addBox(std::make_unique<LayoutBox>(std::move(models)));  // linked to every earlier box
  return true;
}

void PellwickDesignSpace::addFixedBox(const std::array<double, 6>& values) {
  layout_.addBox(std::make_unique<LayoutBox>(values));
}

bool PellwickDesignSpace::allowOverlap(int first, int second) { return layout_.setLink(first, second, 0); }

bool PellwickDesignSpace::addSeparationConstraints(int run) {
  if (run < 0 || run >= runCount()) return false;
  layout_.evaluateAt(runDesigns()[run]);
  const int n = designParameterCount();
  for (int m = 0; m < layout_.boxCount(); ++m) {
    const LayoutBox& movable = layout_.box(m);
    if (movable.isFixed()) continue;
    for (int f = 0; f < layout_.boxCount(); ++f) {
      const LayoutBox& fixed = layout_.box(f);
      if (!fixed.isFixed()) continue;
      int side = -1;
      if (movable.separationSide(fixed, side) || side < 0) continue;
      std::array<Polynomial*, 6> model{};
      for (int k = 0; k < 6; ++k) model[k] = dynamic_cast<Polynomial*>(movable.models()[k].get());
      std::vector<double> weights(static_cast<size_t>(n), 0.0);
      if (side < 3) {
        // Position plus extent along the axis stays at or below the fixed box's position.
        for (int j = 0; j < n; ++j) {
          weights[j] = model[side]->linearCoefficient(j) + model[side + 3]->linearCoefficient(j);
        }
        addLinearDesignConstraint(
            weights, fixed.values()[side] - model[side]->constantTerm() - model[side + 3]->constantTerm(),
            false);
      } else {
        // Position along the axis stays at or above the fixed box's far face.
        const int axis = side - 3;
        for (int j = 0; j < n; ++j) weights[j] = model[axis]->linearCoefficient(j);
        addLinearDesignConstraint(
            weights, fixed.values()[axis] + fixed.values()[side] - model[axis]->constantTerm(), true);
      }
    }
  }
  return true;
}

LHD20* PellwickDesignSpace::createLHD(int count, int& status) {
  std::vector<Constraint*> constraints;
  for (int i = 0; i < designConstraintCount(); ++i) constraints.push_back(designConstraint(i));
  return new PellwickLHD(count, getLowerBounds(), getUpperBounds(), getIntegerFlags(), constraints,
                         runDesigns(), layout_, status);
}

}  // namespace ZOR

namespace ZOR {

PellwickLHD::PellwickLHD(int N, const std::vector<double>& lower, const std::vector<double>& upper,
                         const std::vector<int>& integerFlags, const std::vector<Constraint*>& constraints,
                         const std::vector<std::vector<double>>& existingRuns, const BoxLayout& layout,
                         int& status)
    : LHD20(), layout_(layout) {
  construct(N, lower, upper, integerFlags, constraints, existingRuns, status);
}

bool PellwickLHD::layoutAllows(const std::vector<double>& x) {
  layout_.evaluateAt(x);
  return !layout_.hasOverlap();
}

bool PellwickLHD::isPointFeasible(double* x) {
  if (!LHD20::isPointFeasible(x)) return false;
  return layoutAllows(std::vector<double>(x, x + dimensionCount()));
}

bool PellwickLHD::refreshSlotFeasibility(int slot) {
  if (!LHD20::refreshSlotFeasibility(slot)) return false;
  return layoutAllows(slotPoint(slot));
}

bool PellwickLHD::isStepFeasible(int slot, double step, int d) {
  if (!LHD20::isStepFeasible(slot, step, d)) return false;
  std::vector<double> x = slotPoint(slot);
  x.at(d) += step;
  return layoutAllows(x);
}

}  // namespace ZOR
