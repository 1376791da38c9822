// A monitor dialog over the fakes in a top-level frame, and helpers that find the Qt widgets
// of a page and click them.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "monitor/panelor/monitor_dialog.h"
#include "monitor/panelor/panelor.h"
#include "monitor/panelor/views.h"
#include "monitor/tests/standins.h"
#include "platform/base/json_text.h"

namespace panelor_test {

struct MonitorFixture : ::testing::Test {
  std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
  std::shared_ptr<FakeProject> project = std::make_shared<FakeProject>();
  std::shared_ptr<FakeAgent> agent = std::make_shared<FakeAgent>();
  std::shared_ptr<ui_widgets::IGUIMainFrame> frame;

  /// Opens the monitor in a frame of its own; the project's run has the fixture's monitor.
  std::shared_ptr<Panelor::iQarnMonitorDlg> Open(bool with_calculation = true) {
    if (with_calculation) project->SetRunMonitor(monitor);
    frame = Vexui::createEmbededMainFrame(nullptr);
    EXPECT_TRUE(Panelor::DisplayMonitorApp(project, agent, monitor, frame));
    return Panelor::FindMonitorDialog(project.get());
  }
  void TearDown() override {
    if (frame) frame->Close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

/// The child of a page's widget with that object name.
template <class W = QWidget>
W* Child(const std::shared_ptr<ui_widgets::IPageWidget>& page, const char* name) {
  return page && page->Widget() ? page->Widget()->findChild<W*>(QString::fromLatin1(name)) : nullptr;
}

/// A synthesised left click on a button of a page.
inline void Click(const std::shared_ptr<ui_widgets::IPageWidget>& page, const char* name) {
  auto* button = Child<QAbstractButton>(page, name);
  ASSERT_TRUE(button) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

inline std::string Str(const ui_widgets::Json& j) {
  return j.is_string() ? j.get<std::string>() : platform::DumpJson(j);
}

}  // namespace panelor_test
