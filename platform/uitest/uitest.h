// The test harness of the user-interface layer: a GoogleTest main that makes every UI test
// deterministic (virtual clock, strict modal answers, offscreen Qt), a Desktop fixture that
// resets the shared state and checks for leaked windows, timers and hooks, and a watchdog that
// prints the window tree instead of letting a test hang.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/uitest/input.h"
#include "platform/uitest/modals.h"
#include "platform/winapi/winapi.h"

namespace ui::test {

/// Installs the process-wide test set-up: the virtual clock as the process clock, a storm
/// handler that fails the running test, and the watchdog thread. Called by the harness main;
/// tests with a main of their own call it first.
void InitHarness();

/// Arms the watchdog: if the running test is not done within `limit`, the window tree and the
/// queues are printed to standard error and the process exits with a failure.
void ArmWatchdog(std::chrono::seconds limit);
void DisarmWatchdog();

/// Drains the calling thread's queues (see platform::winapi::Pump); a storm fails the test.
platform::winapi::PumpResult Pump();
/// Moves the virtual clock by ms, firing timers and pumping at every deadline.
void Advance(std::int64_t ms);

/// Fixture for UI tests: the default virtual screen, an empty clipboard, no focus, capture or
/// key state; at the end the windows the test left are destroyed and reported, and timers,
/// hooks or GDI objects left behind fail the test.
class Desktop : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// A folder of this test alone (made on first use, removed with everything in it at the end),
  /// so that repeated, shuffled and simultaneous runs never share a file.
  const std::filesystem::path& Folder();
  /// Registers a window class for this test alone; it is unregistered at the end, after the
  /// test's windows are gone. Fails the test when the name is taken already.
  void RegisterClass(const wchar_t* name, WNDPROC proc, HBRUSH background = nullptr, UINT style = 0);

 private:
  platform::winapi::Counts at_start_;
  std::filesystem::path folder_;
  std::vector<std::wstring> classes_;
};

}  // namespace ui::test
