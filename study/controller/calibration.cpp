#include "study/controller/calibration.h"

#include <cmath>
#include <limits>

CCalibration::CCalibration() = default;

CCalibration::~CCalibration() {
  m_closing.store(true);
  m_tasks.cancel();
  m_tasks.wait();
}

void CCalibration::RunTask(std::function<void()> task) {
  if (m_closing.load() || !task) return;
  m_tasks.run(std::move(task));
}

void CCalibration::Wait() { m_tasks.wait(); }

CZNQProjectSettings CCalibration::SaveSettings() const {
  CZNQProjectSettings node;
  node.SetValue(L"Extent", measurement.extent);
  node.SetValue(L"FileOffset", measurement.fileOffset);
  node.SetValue(L"ExperimentFile", measurement.experimentFile);
  node.SetValue(L"BaseOffset", measurement.baseOffset);
  return node;
}

bool CCalibration::ReadSettings(const CZNQProjectSettings& node, Measurement& out) {
  Measurement read;
  if (!node.GetDouble(L"Extent", read.extent) || !node.GetDouble(L"FileOffset", read.fileOffset) ||
      !node.GetString(L"ExperimentFile", read.experimentFile) ||
      !node.GetDouble(L"BaseOffset", read.baseOffset))
    return false;
  if (!std::isfinite(read.fileOffset) || !std::isfinite(read.baseOffset)) return false;
  if (!(read.extent > 0 && read.extent < std::numeric_limits<double>::max())) read.extent = 0;
  out = read;
  return true;
}
