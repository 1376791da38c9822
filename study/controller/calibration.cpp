#include "study/controller/calibration.h"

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
