// The viewer's widgets on the offscreen platform: slider clamping and echo, the settings
// dialog's apply rules, tiling, the Responses menu, re-sampling on a slider move, and the
// settings file after the windows close.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
// Mouse events of the tests go through the window system, so a click lands on the widget
// under it and gives the keyboard as a real click would.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>
#include <QTextEdit>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/system/system.h"
#include "viewer/core/command_line.h"
#include "viewer/core/settings_store.h"
#include "viewer/core/zor_reader.h"
#include "viewer/tests/model_text.h"
#include "viewer/ui/controller.h"
#include "viewer/ui/main_window.h"
#include "viewer/ui/message_box.h"
#include "viewer/ui/plot_controller.h"
#include "viewer/ui/plot_widget.h"
#include "viewer/ui/settings_dialog.h"
#include "viewer/ui/slider.h"

namespace plenaro {
namespace {

// The application lives in main, so it goes before Qt's own process-wide objects.
QApplication& application() { return *static_cast<QApplication*>(QCoreApplication::instance()); }

struct Box {
  QString title, text;
};

// Captures every message box, so no test ever waits for a click.
class BoxCapture {
 public:
  BoxCapture() {
    // The installed function captures this object, so the destructor must put the previous one
    // back before the captured pointer dangles. Boxes are recorded in the order in which they are
    // raised.
    previous_ = setWarningBoxFunction([this](QWidget*, const QString& t, const QString& x) {
      boxes.push_back({t, x});
    });
  }
  ~BoxCapture() { setWarningBoxFunction(previous_); }
  std::vector<Box> boxes;

 private:
  WarningBoxFunction previous_;
};

TEST(SliderTest, ValuesAreClampedAndEveryPositionMapsBackExactly) {
  application();
  QwtSlider s;
  std::vector<double> seen;
  QObject::connect(&s, &QwtSlider::valueChanged, [&](double v) { seen.push_back(v); });
  // Setting the range moves the value to the lower bound and emits it, which is the 2.0 at the
  // start of the list checked below.
  s.setRange(2, 4);
  EXPECT_EQ(s.value(), 2.0);
  s.setValue(10);
  EXPECT_EQ(s.value(), 4.0);
  s.setValue(11);
  EXPECT_EQ(seen, (std::vector<double>{2.0, 4.0})) << "a value that clamps to the same end emits nothing";
  s.slider()->setValue(0);
  EXPECT_EQ(s.value(), 2.0);
  s.slider()->setValue(1000);
  EXPECT_EQ(s.value(), 4.0);
  // The inner handle has 1000 steps over the range: step 250 stands for 2 + 250/1000 * (4 - 2) =
  // 2.5.
  s.slider()->setValue(250);
  EXPECT_DOUBLE_EQ(s.value(), 2.5);
  s.setRange(5, 5);
  EXPECT_EQ(s.minimum(), 2.0) << "an empty range is ignored";
  EXPECT_EQ(s.value(), 2.5);
}

// A discrete slider's range is the whole positions within its bounds, a bound a crumb off a
// whole number counting as that number; values between positions go to the nearer one.
TEST(SliderTest, ADiscreteSliderTakesTheWholePositionsOfItsBounds) {
  application();
  struct Case {
    double lower, upper;
    int first, last;
  };
  // Bounds are rounded inwards unless they are almost whole: 0.5..3.5 becomes 1..3, while
  // -0.00001..3.99999 becomes 0..4. Unlike on a continuous slider, equal bounds such as 2..2 are
  // accepted and leave a single position.
  for (const Case& c :
       {Case{0, 2, 0, 2}, Case{-0.00001, 3.99999, 0, 4}, Case{0.5, 3.5, 1, 3}, Case{2, 2, 2, 2}}) {
    SCOPED_TRACE(std::to_string(c.lower) + ".." + std::to_string(c.upper));
    QwtSlider s;
    s.setDiscrete();
    s.setRange(c.lower, c.upper);
    EXPECT_EQ(s.minimum(), c.first);
    EXPECT_EQ(s.maximum(), c.last);
    EXPECT_EQ(s.slider()->minimum(), c.first);
    EXPECT_EQ(s.slider()->maximum(), c.last);
    EXPECT_EQ(s.value(), c.first);
    // For 0..2 the value 0.5 goes to 1. For 2..2 the value 2.5 would round to 3 and is clamped
    // back to 2, hence the minimum in the expectation.
    s.setValue(c.first + 0.5);
    EXPECT_EQ(s.value(), std::min(c.first + 1, c.last)) << "a half goes away from zero";
    s.setValue(c.first + 0.4);
    EXPECT_EQ(s.value(), c.first);
    s.setValue(c.last + 7);
    EXPECT_EQ(s.value(), c.last);
    // A discrete slider's handle counts in positions, not in thousandths of the range as the
    // continuous one does.
    EXPECT_EQ(s.slider()->value(), c.last) << "the handle stands at the position itself";
  }
}

TEST(SliderTest, TypedValuesAreClampedAndReportedOnce) {
  application();
  ZORString log;
  // The log is a local object that the process-wide pointer refers to, so the pointer has to be
  // reset before this test returns.
  setProcessLog(&log);
  ZORSlider z(7, "a", nullptr);
  std::vector<std::pair<long, double>> seen;
  QObject::connect(&z, &ZORSlider::valueChanged, [&](long id, double v) { seen.push_back({id, v}); });
  z.slider()->setRange(0, 1);
  z.slider()->setValue(0.5);
  EXPECT_EQ(z.input()->text(), "0.500000");
  seen.clear();
  // Both 0.5 and 0.5000001 print as "0.500000", and the echo goes by that six-decimal text, so no
  // signal follows.
  z.slider()->setValue(0.5000001);
  EXPECT_TRUE(seen.empty()) << "a change below the sixth decimal is not echoed";

  z.input()->setText("0.500000");
  // Return reports the value even though the text is the same as what was already shown; the check
  // for an unchanged text applies to slider moves.
  emit z.input()->returnPressed();
  EXPECT_EQ(seen, (std::vector<std::pair<long, double>>{{7, 0.5}}));

  // Outside the range: the plots must use what the slider and the input show.
  struct Typed {
    const char* text;
    double reported;
  };
  // The range is 0..1. "7" comes right after "5" on purpose: the slider already stands at 1.0 and
  // does not move, yet the clamped value must still be reported, and once only.
  for (const Typed& t : {Typed{"5", 1.0}, Typed{"7", 1.0}, Typed{"-3", 0.0}, Typed{"0.25", 0.25}}) {
    SCOPED_TRACE(t.text);
    seen.clear();
    z.input()->setText(t.text);
    emit z.input()->returnPressed();
    EXPECT_EQ(seen, (std::vector<std::pair<long, double>>{{7, t.reported}}));
    EXPECT_EQ(z.slider()->value(), t.reported);
    EXPECT_EQ(z.input()->text(), QString::number(t.reported, 'f', 6));
  }
  // Puts the slider at 1.0, away from the 0.25 of the last case, as the known value which the
  // refused text below must leave alone.
  z.input()->setText("5");
  emit z.input()->returnPressed();

  seen.clear();
  z.input()->setText("abc");
  emit z.input()->returnPressed();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(log.text(), "The value abc is not valid for a: \n");
  EXPECT_EQ(z.slider()->value(), 1.0);
  setProcessLog(nullptr);
}

float distance(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(PlotWidgetTest, CameraFollowsTheMouseAndKeepsItsPlaceAcrossDataSets) {
  application();
  ZOROpenGLPlot plot(nullptr);
  // The grid has one row for each x sample and one column for each y sample, here three rows of
  // two.
  plot.setData("x", {0, 1, 2}, "y", {0, 1}, "r", {{1, 2}, {3, 4}, {5, 6}}, 0, 10);
  const PlotCamera placed = plot.camera();
  EXPECT_EQ(placed.eye, (std::array<float, 3>{1.75f, 1.75f, 1.5625f}));
  plot.setData("x", {0, 1, 2}, "y", {0, 1}, "r", {{9, 9}, {9, 9}, {9, 9}}, 0, 10);
  EXPECT_EQ(plot.camera().eye, placed.eye) << "a new data set keeps the camera";
  EXPECT_FLOAT_EQ(plot.data().zGrid[0][0], 9.0f);
  // Two x and two y samples call for a 2 by 2 grid, but this one has a single cell. The whole set
  // is refused, so the 9s of the previous set remain.
  plot.setData("x", {0, 1}, "y", {0, 1}, "r", {{1}}, 0, 10);
  EXPECT_FLOAT_EQ(plot.data().zGrid[0][0], 9.0f) << "an inconsistent set is dropped";

  const std::array<float, 3> centre{0.5f, 0.5f, 0.375f};
  const float start = distance(plot.camera().eye, centre);
  // Events are sent straight to the plot, so each is handled before the next one is made. The
  // press gives the point from which the move is measured, and the move names no button of its own
  // but lists the left one as held, as Qt does for a real drag.
  auto drag = [&](int dy) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plot, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 100 + dy), QPointF(100, 100 + dy), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plot, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 100 + dy), QPointF(100, 100 + dy),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&plot, &release);
  };
  drag(40);
  EXPECT_NE(plot.camera().eye, placed.eye);
  EXPECT_NEAR(distance(plot.camera().eye, centre), start, 1e-4) << "rotating orbits the box centre";
  // The plot has to remember that Z is down and still leave the event unaccepted, so that the
  // parents can see the key too.
  QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier);
  QCoreApplication::sendEvent(&plot, &z);
  EXPECT_FALSE(z.isAccepted()) << "keys go on to the parents";
  // Moving away is proportional to the drag: 100 pixels give 0.3, that is 0.003 a pixel.
  drag(100);
  EXPECT_NEAR(distance(plot.camera().eye, centre), start + 0.3f, 1e-3)
      << "with Z held dragging down backs away";
  // Without the release the plot would go on treating drags as zoom. The next drag must again
  // leave the distance to the centre as it is.
  QKeyEvent zUp(QEvent::KeyRelease, Qt::Key_Z, Qt::NoModifier);
  QCoreApplication::sendEvent(&plot, &zUp);
  const float after = distance(plot.camera().eye, centre);
  drag(-30);
  EXPECT_NEAR(distance(plot.camera().eye, centre), after, 1e-4);

  QString closed;
  QObject::connect(&plot, &ZOROpenGLPlot::manualClose, [&](const QString& name) { closed = name; });
  // The signal names the response, which is the z label given to setData, so a receiver can tell
  // which plot was closed.
  plot.close();
  EXPECT_EQ(closed, "r");
}

// Plot texts must read over the dark mesh: black glyphs in a white halo, and no partly
// transparent pixel, which the plot's pixel drawing does not blend well.
TEST(PlotWidgetTest, LabelsCarryAWhiteHalo) {
  application();
  const QImage image = internal::labelImage("662.9", QApplication::font(), 1.0);
  int glyph = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // An opaque pixel with a lightness below 60 counts as part of a glyph. Such a pixel needs a
      // neighbour on all four sides, as one on the image's border would have no room for its halo.
      if (c.alpha() < 255 || c.lightness() >= 60) continue;
      ++glyph;
      ASSERT_TRUE(x > 0 && y > 0 && x + 1 < image.width() && y + 1 < image.height())
          << "glyph cut at the edge";
    }
  }
  EXPECT_GT(glyph, 10);
  // An alpha of 0 or 255 leaves no remainder when divided by 255, so the sum counts the pixels
  // with an alpha from 1 to 254.
  int partlyClear = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) partlyClear += image.pixelColor(x, y).alpha() % 255 != 0;
  EXPECT_EQ(partlyClear, 0) << "partly transparent pixels blend badly on the plot";
  // Along the middle row, the first and last opaque pixels belong to the halo.
  const int y = image.height() / 2;
  // Both stay at -1 if the row has no visible pixel; the assertion after the loop stops the test
  // before -1 is used as a coordinate.
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixelColor(x, y).alpha() > 0) {
      if (first < 0) first = x;
      last = x;
    }
  }
  ASSERT_GE(first, 0);
  EXPECT_GT(image.pixelColor(first, y).lightness(), 200) << "the row starts in the halo";
  EXPECT_GT(image.pixelColor(last, y).lightness(), 200) << "the row ends in the halo";
}

// Runs a real MainWindow on a private copy of the demo model, so the settings file written beside
// it belongs to one test. The window is a member because its destruction is a step of its own:
// that is when the last settings are stored.
class ViewerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application();
    internal::releaseModelSettings();
    dir_ = testing::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    model_ = dir_ / "rsmresults.dat";
    std::filesystem::copy_file(std::filesystem::path(TARNWELL_SOURCE_DIR) / "examples/models/viewer_demo.dat",
                               model_);
    modelFileName() = model_.wstring();
    // Both maps are process-wide and are not emptied in TearDown, so entries made by an earlier
    // test are removed here before a window can read them.
    initialDesignValues().clear();
    plotAxesByResponse().clear();
  }
  void TearDown() override {
    // The order matters: the window stores its settings while it is destroyed, so it goes before
    // the store is released, and the store goes before the model name is cleared.
    window_.reset();
    internal::releaseModelSettings();
    modelFileName().clear();
  }
  MainWindow& openWindow() {
    // When a test opens a second window without a reset, the new one is built first and the old
    // one is destroyed by this assignment, still before the new one opens its model.
    window_ = std::make_unique<MainWindow>();
    window_->resize(1000, 800);
    window_->show();
    // openModel is called after show, and the events it leaves queued are then delivered, so a
    // test starts from a window that is laid out and sampled.
    window_->openModel(modelFileName());
    QApplication::processEvents();
    return *window_;
  }
  std::vector<QMdiSubWindow*> visiblePlots() {
    std::vector<QMdiSubWindow*> shown;
    // Creation order keeps index 0 on the first response whichever window is active or on top.
    // isHidden asks whether the plot itself was hidden, not whether its parents can be seen.
    for (QMdiSubWindow* s : window_->plotArea()->subWindowList(QMdiArea::CreationOrder))
      if (!s->isHidden()) shown.push_back(s);
    return shown;
  }
  // QSettings cannot be copied; returning it this way works because C++17 builds the result
  // directly in the caller's object. A caller that writes through it gets the values to disk at
  // the latest when that object is destroyed.
  QSettings settingsFile() {
    return QSettings(QString::fromStdString((dir_ / "rsoviewerresults.dat").string()), QSettings::IniFormat);
  }

  BoxCapture boxes_;
  std::filesystem::path dir_, model_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(ViewerWindowTest, OpensOnePlotPerResponseAndListsThemInTheResponsesMenu) {
  MainWindow& w = openWindow();
  EXPECT_EQ(w.windowTitle(), "Response Surface Viewer");
  EXPECT_TRUE(w.windowMenu()->isEnabled());
  QStringList names;
  for (QAction* a : w.responsesMenu()->actions()) names << a->text();
  EXPECT_EQ(names, (QStringList{"Pressure drop (Pa)", "Heat flow (W)"})) << "Cost Function gets no plot";
  const auto shown = visiblePlots();
  ASSERT_EQ(shown.size(), 2u);
  // The error bound is part of the window title alone. The menu, hidePlot and the settings keys
  // use the plain response name.
  EXPECT_EQ(shown[0]->windowTitle(), "Pressure drop (Pa) (+/- 1.2%)");
  EXPECT_EQ(shown[1]->windowTitle(), "Heat flow (W) (+/- 3.1%)");
  EXPECT_EQ(w.controller()->sliders().size(), 3u);
  // Velocity and Temperature are on the axes of every shown plot: only Pitch can move.
  EXPECT_FALSE(w.controller()->sliders()[0]->isEnabled());
  EXPECT_TRUE(w.controller()->sliders()[2]->isEnabled());
  EXPECT_TRUE(boxes_.boxes.empty());

  // Hiding through the menu hides the plot, and the menu shows it the next time it opens.
  QAction* pressure = w.responsesMenu()->actions()[0];
  pressure->setChecked(false);
  // setChecked does not emit triggered, as a user's click would, so the test emits it by hand to
  // make the menu act.
  emit w.responsesMenu()->triggered(pressure);
  EXPECT_EQ(visiblePlots().size(), 1u);
  pressure->setChecked(true);
  // The check mark was set without triggering the action, so the plot is still hidden. aboutToShow
  // must bring the mark back in line with the plot.
  emit w.responsesMenu()->aboutToShow();
  EXPECT_FALSE(pressure->isChecked());
  EXPECT_TRUE(w.responsesMenu()->actions()[1]->isChecked());
  pressure->setChecked(true);
  emit w.responsesMenu()->triggered(pressure);
  EXPECT_EQ(visiblePlots().size(), 2u);

  // With every plot hidden no slider changes anything shown: all are disabled.
  w.controller()->hidePlot("Pressure drop (Pa)");
  w.controller()->hidePlot("Heat flow (W)");
  for (ZORSlider* s : w.controller()->sliders())
    EXPECT_FALSE(s->isEnabled()) << s->label()->text().toStdString();
  // Heat flow has Velocity and Temperature on its axes, so with this plot alone on show the
  // Temperature slider stays disabled and Pitch comes back.
  w.controller()->showPlot("Heat flow (W)");
  EXPECT_FALSE(w.controller()->sliders()[1]->isEnabled());
  EXPECT_TRUE(w.controller()->sliders()[2]->isEnabled());
}

TEST_F(ViewerWindowTest, HorizontalTilingStacksTheShownPlotsAndFollowsResizes) {
  MainWindow& w = openWindow();
  w.slotTileHorizontally();
  // An ASSERT inside this lambda ends the lambda, not the test. It is there to keep the loop from
  // judging a wrong set of plots.
  auto check = [&] {
    const auto shown = visiblePlots();
    ASSERT_EQ(shown.size(), 2u);
    const QSize area = w.plotArea()->viewport()->size();
    int y = 0;
    for (QMdiSubWindow* s : shown) {
      // Each of the two plots has the full width and half the height, rounded down. The next one
      // has to start exactly where the previous one ends, without a gap or an overlap.
      EXPECT_EQ(s->geometry(), QRect(0, y, area.width(), area.height() / 2));
      y += s->height();
    }
  };
  check();
  // No tiling slot is called here: the window must remember the chosen mode and tile again by
  // itself when the resize event is delivered.
  w.resize(900, 700);
  QApplication::processEvents();
  check();
  // The hidden plot must not keep its half of the area; the remaining one gets all of it.
  w.controller()->hidePlot("Heat flow (W)");
  w.slotTileHorizontally();
  ASSERT_EQ(visiblePlots().size(), 1u);
  EXPECT_EQ(visiblePlots()[0]->geometry(), QRect(QPoint(0, 0), w.plotArea()->viewport()->size()));
  w.slotTileAutoLayout();
  EXPECT_EQ(w.tileMode(), MainWindow::TileAutoLayout);
}

TEST_F(ViewerWindowTest, MovingASliderResamplesEveryShownPlot) {
  MainWindow& w = openWindow();
  auto grids = [&] {
    // The grids are copied, so a later sampling cannot change what was saved for comparison.
    std::vector<std::vector<std::vector<float>>> all;
    for (ZORPlotController* p : w.controller()->plots())
      all.push_back(static_cast<ZOROpenGLPlotController*>(p)->plot()->data().zGrid);
    return all;
  };
  const auto before = grids();
  ASSERT_EQ(before[0].size(), 40u);
  QwtSlider* pitch = w.controller()->sliders()[2]->slider();
  // Moves the inner QSlider, as dragging the handle would, so the change takes the whole path:
  // handle, slider value, design parameter, plots.
  pitch->slider()->setValue(900);
  EXPECT_NEAR(w.controller()->designParameters()[2]->value(), 0.046, 1e-8);  // bounds are single precision
  // The parameter above changed at once, but sampling is left to the event loop; before this call
  // the plots still have their old grids.
  QApplication::processEvents();
  const auto at900 = grids();
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NE(at900[i], before[i]) << "plot " << i;

  // A burst of moves within one pass of the event loop: the plots follow once, to the newest.
  pitch->slider()->setValue(500);
  QApplication::processEvents();
  // Saves the grids for position 500 as the reference, then the slider returns to 900. After that,
  // old and new states can be told apart: at900 means not sampled yet, at500 means sampled with
  // the last of the three moves.
  const auto at500 = grids();
  pitch->slider()->setValue(900);
  QApplication::processEvents();
  pitch->slider()->setValue(100);
  pitch->slider()->setValue(700);
  pitch->slider()->setValue(500);
  EXPECT_TRUE(grids() == at900) << "nothing is sampled while the moves are still coming";
  QApplication::processEvents();
  EXPECT_TRUE(grids() == at500) << "the newest value wins";
}

TEST_F(ViewerWindowTest, SettingsDialogApplyRules) {
  MainWindow& w = openWindow();
  // The dialog belongs to the window and starts on the first response, which is why plots[0] is
  // the one that changes at the first Apply.
  Settings3DDialog* d = w.settingsDialog();
  d->showSettings();
  EXPECT_EQ(d->mpSampleCountOnX->value(), 40);
  EXPECT_TRUE(d->mpApplyCountOnX->isChecked());
  EXPECT_FALSE(d->mpApplyDesignOnX->isChecked());

  // Equal axes: a warning, nothing stored, the dialog stays open.
  d->mpDesignOnX->setCurrentText("Pitch");
  d->mpDesignOnY->setCurrentText("Pitch");
  d->mpOk->click();
  // Must hold before boxes[0] is read. The count of one is checked again further down to show that
  // the valid choices raised no other warning.
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].title, "Invalid settings");
  EXPECT_EQ(boxes_.boxes[0].text, "The design parameters on the x and y axes must not be equal.");
  EXPECT_TRUE(d->isVisible());
  const auto& plots = w.controller()->plots();
  // The refused choice must not reach the plot, not even the x axis, which would have been valid
  // taken alone.
  EXPECT_EQ(plots[0]->settings()->designOnX(), "Velocity");

  // Only the chosen response changes its axes unless "apply to all" says otherwise.
  d->mpDesignOnY->setCurrentText("Temperature");
  d->mpSampleCountOnX->setValue(20);
  d->mpApply->click();
  EXPECT_EQ(plots[0]->settings()->designOnX(), "Pitch");
  EXPECT_EQ(plots[1]->settings()->designOnX(), "Velocity");
  // The count goes to the second plot because its "apply to all" box is checked by default, while
  // the box for the x parameter is not. One Apply can therefore change a single plot in one
  // respect and all plots in another.
  EXPECT_EQ(plots[1]->settings()->sampleCountOnX(), 20) << "sample counts go to all plots by default";
  d->mpApplyDesignOnX->setChecked(true);
  d->mpApplyAutoscale->setChecked(true);
  d->mpApply->click();
  EXPECT_EQ(plots[1]->settings()->designOnX(), "Pitch");
  EXPECT_TRUE(plots[0]->settings()->autoscale());
  EXPECT_TRUE(plots[1]->settings()->autoscale());
  // Pitch and Temperature now span every shown plot; Velocity's slider comes alive.
  EXPECT_TRUE(w.controller()->sliders()[0]->isEnabled());
  // The roles swap with the axes: Pitch now spans both plots and its slider is disabled, whereas
  // Velocity has become a fixed value that can be moved.
  EXPECT_FALSE(w.controller()->sliders()[2]->isEnabled());
  d->mpOk->click();
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(boxes_.boxes.size(), 1u);

  // Names that differ only in letter case are different parameters here.
  DesignParameter lowerCase("pitch", 0.0, 1.0, 0.0);
  // The dialog gets the address of a local parameter and lives longer than it does, so slotClear
  // at the end of the test empties the dialog before the parameter goes.
  d->slotAddDesignParameter(&lowerCase);
  d->showSettings();
  d->mpDesignOnX->setCurrentText("Pitch");
  d->mpDesignOnY->setCurrentText("pitch");
  // Confirms that the y box really took the lower-case entry. If it had stayed on another name,
  // the OK below would succeed without testing letter case at all.
  ASSERT_EQ(d->mpDesignOnY->currentText(), "pitch");
  d->mpOk->click();
  EXPECT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_FALSE(d->isVisible());
  d->slotClear();
}

// The form's parts carry the names and texts by which they are known.
TEST_F(ViewerWindowTest, SettingsDialogFormNamesAndTexts) {
  MainWindow& w = openWindow();
  Settings3DDialog* d = w.settingsDialog();
  EXPECT_EQ(d->objectName(), "Settings3DDialogBase");
  EXPECT_EQ(d->windowTitle(), "Settings");
  struct Named {
    const char* objectName;
    const char* text;
  };
  for (const Named& n :
       {Named{"mpBoxResponseOnZ", "Settings for plot"}, Named{"mpBoxDesignOnX", "Design parameter on x axis"},
        Named{"mpBoxDesignOnY", "Design parameter on y axis"},
        Named{"groupBox4", "Apply to all response plots"}}) {
    // findChild searches the whole form by object name, so renaming a part breaks this lookup even
    // if the member that points to it is unchanged.
    auto* box = d->findChild<QGroupBox*>(n.objectName);
    ASSERT_NE(box, nullptr) << n.objectName;
    EXPECT_EQ(box->title(), n.text);
  }
  for (const Named& n :
       {Named{"mpTextDesignOnX", "Parameter:"}, Named{"mpTextSampleCountOnX", "Sample count:"},
        Named{"mpTextDesignOnY", "Parameter:"}, Named{"mpTextSampleCountOnY", "Sample count:"}}) {
    auto* label = d->findChild<QLabel*>(n.objectName);
    ASSERT_NE(label, nullptr) << n.objectName;
    EXPECT_EQ(label->text(), n.text);
  }
  for (const Named& n :
       {Named{"mpApplyDesignOnX", "design parameter on x axis"},
        Named{"mpApplyCountOnX", "sample count on x axis"},
        Named{"mpApplyDesignOnY", "design parameter on y axis"},
        Named{"mpApplyCountOnY", "sample count on y axis"}, Named{"mpApplyAutoscale", "autoscale"},
        Named{"mpOk", "&OK"}, Named{"mpApply", "&Apply"}, Named{"mpCancel", "&Cancel"}}) {
    // Check boxes and push buttons share the base class QAbstractButton, so one loop covers both.
    // The ampersands are part of the text and mark the shortcut keys.
    auto* button = d->findChild<QAbstractButton*>(n.objectName);
    ASSERT_NE(button, nullptr) << n.objectName;
    EXPECT_EQ(button->text(), n.text);
  }
  for (const char* layout : {"gridLayout", "hboxLayout", "hboxLayout1", "gridLayout1", "hboxLayout2"}) {
    EXPECT_NE(d->findChild<QLayout*>(layout), nullptr) << layout;
  }
  // The limits match the range the settings accept, 3 to 100, so a count chosen here is not
  // replaced by the default when it is read back.
  EXPECT_EQ(d->mpSampleCountOnY->minimum(), 3);
  EXPECT_EQ(d->mpSampleCountOnY->maximum(), 100);
  // Enter in a dialog presses its default button, which is Apply here and not OK.
  EXPECT_TRUE(d->mpApply->isDefault());
  EXPECT_FALSE(d->mpOk->isDefault());
}

TEST_F(ViewerWindowTest, TheSettingsFileHoldsTheChoicesAfterTheWindowsClose) {
  {
    MainWindow& w = openWindow();
    Settings3DDialog* d = w.settingsDialog();
    d->mpResponseOnZ->setCurrentIndex(1);
    // Called after the response was changed to the second one, so the fields edited below belong
    // to Heat flow.
    d->showSettings();
    d->mpDesignOnX->setCurrentText("Pitch");
    d->mpSampleCountOnY->setValue(25);
    // With the box unchecked the 25 stays with Heat flow. Pressure drop must therefore still have
    // 40 in the file.
    d->mpApplyCountOnY->setChecked(false);
    d->mpApply->click();
    w.controller()->hidePlot("Pressure drop (Pa)");
    // Destroying the window stores its state. This has to come before the store is released, or
    // the choices above would not be in the file that is read next.
    window_.reset();
  }
  internal::releaseModelSettings();
  {
    QSettings file = settingsFile();
    EXPECT_EQ(file.value("3D/Heat flow (W)/DesignOnX").toString(), "Pitch");
    EXPECT_EQ(file.value("3D/Heat flow (W)/DesignOnY").toString(), "Temperature");
    EXPECT_EQ(file.value("3D/Heat flow (W)/SampleCountOnY").toInt(), 25);
    EXPECT_EQ(file.value("3D/Pressure drop (Pa)/SampleCountOnY").toInt(), 40);
    EXPECT_EQ(file.value("3D/Pressure drop (Pa)/DesignOnX").toString(), "Velocity");
    // Compared as text and not as a bool, which fixes the form in the file to the word "false".
    EXPECT_EQ(file.value("3D/ApplyCountOnY").toString(), "false");
    // Whether a plot is shown is stored under the bare response name, while its axes and counts
    // lie under "3D/" and that name.
    EXPECT_EQ(file.value("Pressure drop (Pa)").toString(), "false");
    EXPECT_EQ(file.value("Heat flow (W)").toString(), "true");
    // The cost function has no plot, so neither kind of key may appear for it.
    EXPECT_FALSE(file.contains("Cost Function"));
    EXPECT_FALSE(file.contains("3D/Cost Function/DesignOnX"));
  }
  // Opened again, the hidden plot stays hidden and the axes come back.
  MainWindow& again = openWindow();
  const auto shown = visiblePlots();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->windowTitle(), "Heat flow (W) (+/- 3.1%)");
  // plots() lists hidden plots too, so Heat flow is still at index 1 although it is the single
  // visible one.
  EXPECT_EQ(again.controller()->plots()[1]->settings()->designOnX(), "Pitch");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "rsoviewerresults.dat"));
}

TEST_F(ViewerWindowTest, BadAxesInTheSettingsFileFallBackToTheDefaults) {
  {
    // The block ends the life of this QSettings, which writes the values out before the window
    // opens and reads them.
    QSettings file = settingsFile();
    file.setValue("3D/Heat flow (W)/DesignOnX", "Pitch");
    // Names in the settings file are matched with their letter case, so "pitch" is no parameter of
    // this model. The y axis cannot fall back to Pitch, which x already has, and gets Velocity.
    file.setValue("3D/Heat flow (W)/DesignOnY", "pitch");
    file.setValue("3D/Heat flow (W)/SampleCountOnX", 0);
    file.setValue("3D/Pressure drop (Pa)/DesignOnX", "Nothing");
    // A count that cannot be used is replaced on its own; the axes of the same plot are judged
    // separately.
    file.setValue("3D/Pressure drop (Pa)/SampleCountOnY", -3);
  }
  MainWindow& w = openWindow();
  Settings3D* heat = w.controller()->plots()[1]->settings();
  EXPECT_EQ(heat->designOnX(), "Pitch");
  EXPECT_EQ(heat->designOnY(), "Velocity");
  EXPECT_EQ(heat->sampleCountOnX(), 40);
  Settings3D* pressure = w.controller()->plots()[0]->settings();
  EXPECT_EQ(pressure->designOnX(), "Velocity");
  EXPECT_EQ(pressure->sampleCountOnY(), 40);
  auto* plot = static_cast<ZOROpenGLPlotController*>(w.controller()->plots()[1])->plot();
  // Checks the sampled data as well as the setting: the 0 from the file must not have reached the
  // sampling.
  EXPECT_EQ(plot->data().xSamples.size(), 40u);
}

TEST_F(ViewerWindowTest, AxesAndStartValuesFromTheParameterFile) {
  // The temporary QSettings is destroyed at the end of this statement, which writes the value. It
  // marks Heat flow as hidden, so that the axes entry below has something to override.
  settingsFile().setValue("Heat flow (W)", false);
  // The lookup goes by the upper-case response name, and the parameter names in the entry match in
  // any letter case: "PITCH" and "velocity" become Pitch and Velocity. The settings file is
  // stricter.
  plotAxesByResponse().insert("HEAT FLOW (W)", {"HEAT FLOW (W)", "PITCH", "velocity"});
  // One unknown name makes the entry unusable: the valid PITCH for y does not save it, x keeps its
  // default Velocity, and the log names the culprit.
  plotAxesByResponse().insert("PRESSURE DROP (PA)", {"PRESSURE DROP (PA)", "NOPE", "PITCH"});
  // 5.0005 exceeds the upper bound 5.0 by 0.0005, which is within the tolerance of 0.001. The
  // slider then clamps it, so the parameter ends at exactly 5.0.
  initialDesignValues().insert("Velocity", 5.0005);
  initialDesignValues().insert("Temperature", 360.001);
  MainWindow& w = openWindow();
  Settings3D* heat = w.controller()->plots()[1]->settings();
  EXPECT_EQ(heat->designOnX(), "Pitch");
  EXPECT_EQ(heat->designOnY(), "Velocity");
  EXPECT_FALSE(w.controller()->plotIsHidden("Heat flow (W)")) << "a valid axes entry shows the plot";
  EXPECT_EQ(w.controller()->plots()[0]->settings()->designOnX(), "Velocity");
  EXPECT_NE(w.logView()->toPlainText().indexOf(
                "Warning: For plot Pressure drop (Pa), no design parameter named NOPE is present."),
            -1);
  // Within the upper bound plus 0.001 the value is taken, and the slider's end passes it on.
  EXPECT_EQ(w.controller()->designParameters()[0]->value(), 5.0);
  EXPECT_EQ(w.controller()->sliders()[0]->slider()->value(), 5.0);
  EXPECT_EQ(w.controller()->designParameters()[1]->value(), 320.0) << "past it: the optimum value";
}

// A discrete design parameter's axis: one tick per position, read as the value the position
// stands for; without the values, the positions, and the title says so.
TEST_F(ViewerWindowTest, DiscreteAxesShowTheListedValues) {
  // An empty list of expected texts means that the axis is not compared with a fixed list; it does
  // not mean that the axis has no labels.
  struct Case {
    const char* name;
    std::vector<std::string> section;  // the lines after the model's own sections
    std::vector<QString> xTexts, yTexts;
    double materialLast = 2;  // the last position of the first parameter
  };
  const Case cases[] = {
      {"words and numbers",
       {"", "Discrete Values", "Material;    Al;    Cu;    steel", "Layers;    1;    2.5;    4;    8"},
       {"Al", "Cu", "steel", "Material"},
       {"1", "2.5", "4", "8", "Layers"}},
      {"no values given", {"", "Discrete Values", "Material"}, {"0", "1", "2", "Material (position)"}, {}},
      {"an older file", {}, {}, {}},
      // Of 41 positions every eighth is labelled, the first and the last among them.
      {"many positions",
       {"", "Discrete Values", "Material"},
       {"0", "8", "16", "24", "32", "40", "Material (position)"},
       {},
       40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ModelOutline outline;
    outline.designs = {{"Material", 0, c.materialLast}, {"Layers", 0, 3}};
    outline.polynomials = {{"A", 1.0, {2.0, 1.0}, {{1.0, 0.0}, {0.0, 1.0}}}};
    outline.errors = {{"A", 0.1}};
    auto lines = testing::modelLines(outline);
    // The section is appended behind a complete model, so the case with no extra lines is an
    // ordinary file without discrete parameters.
    lines.insert(lines.end(), c.section.begin(), c.section.end());
    testing::writeLines(model_, lines);
    MainWindow& w = openWindow();
    // The message reads boxes[0] only when the assertion fails, and then there is at least one
    // box, so the index is valid.
    ASSERT_TRUE(boxes_.boxes.empty()) << boxes_.boxes[0].text.toStdString();
    ASSERT_EQ(w.controller()->plots().size(), 1u);
    ZOROpenGLPlot* plot = static_cast<ZOROpenGLPlotController*>(w.controller()->plots()[0])->plot();
    // Index 0 is the x axis and 1 the y axis. The last text of each list is the axis title, the
    // ones before it are the tick labels.
    const std::vector<QString> x = plot->axisTexts(0), y = plot->axisTexts(1);
    if (!c.xTexts.empty()) {
      EXPECT_EQ(x, c.xTexts);
    }
    if (!c.yTexts.empty()) {
      EXPECT_EQ(y, c.yTexts);
    }
    // Picks an axis that must have stayed continuous: x when the file has no section at all,
    // otherwise y, where Layers is missing from the section. Where both parameters have values
    // there is none to check.
    if (c.section.empty() || c.yTexts.empty()) {
      // A continuous axis: evenly spaced numbers between the bounds, and the title alone.
      const std::vector<QString>& continuous = c.section.empty() ? x : y;
      ASSERT_FALSE(continuous.empty());
      EXPECT_FALSE(continuous.back().contains("position"));
    }
    if (c.section.empty()) {
      EXPECT_EQ(x, (std::vector<QString>{"0.5", "1", "1.5", "2", "Material"}));
    }
  }
}

// A discrete parameter's slider stands only at its positions, one key press a position, and its
// input shows the value the position stands for; typed values name a position.
TEST_F(ViewerWindowTest, DiscreteSlidersStepThroughTheirPositionsAndShowTheirValues) {
  testing::ModelOutline outline;
  // The continuous x and y come first and take the two axes of the plot, which leaves the three
  // discrete parameters free to move, so their sliders are enabled.
  outline.designs = {{"x", 0, 1}, {"y", 0, 1}, {"Material", 0, 2}, {"Layers", 0, 3}, {"Fins", 0, 3}};
  // The quadratic matrix needs one row and one column for each of the five design parameters.
  // Zeros suffice, as this test is about sliders and not about the surface.
  std::vector<std::vector<double>> quadratic(5, std::vector<double>(5, 0.0));
  outline.polynomials = {{"A", 1.0, {2.0, 1.0, 3.0, 0.5, 0.25}, quadratic}};
  outline.errors = {{"A", 0.1}};
  auto lines = testing::modelLines(outline);
  // Material has words, Layers has numbers that differ from their positions, and Fins is discrete
  // without values. These are the three ways in which an input can show a position.
  lines.insert(lines.end(), {"", "Discrete Values", "Material;    Al;    Cu;    steel",
                             "Layers;    1;    2.5;    4;    8", "Fins"});
  testing::writeLines(model_, lines);
  MainWindow& w = openWindow();
  ASSERT_TRUE(boxes_.boxes.empty()) << boxes_.boxes[0].text.toStdString();
  ASSERT_EQ(w.controller()->sliders().size(), 5u);
  const auto& parameters = w.controller()->designParameters();

  // The optimum values (the middles) stand at the nearest positions: 1, 1.5 to 2, 1.5 to 2.
  struct Start {
    int slider;
    double value;
    const char* text;
  };
  // Layers runs over 0..3, so its middle 1.5 goes to position 2, whose listed value is 4. Fins has
  // the same middle but no list and shows "position 2". Material's middle 1 is a position already,
  // "Cu".
  for (const Start& s : {Start{2, 1, "Cu"}, Start{3, 2, "4"}, Start{4, 2, "position 2"}}) {
    SCOPED_TRACE(s.text);
    ZORSlider* z = w.controller()->sliders()[s.slider];
    ASSERT_TRUE(z->isEnabled());
    EXPECT_EQ(z->input()->text(), s.text);
    EXPECT_EQ(z->slider()->value(), s.value);
    EXPECT_EQ(parameters[s.slider]->value(), s.value);
    EXPECT_EQ(z->slider()->slider()->minimum(), 0);
    EXPECT_EQ(z->slider()->slider()->maximum(), static_cast<int>(outline.designs[s.slider].upper))
        << "one handle step per position";
  }
  EXPECT_EQ(w.controller()->sliders()[0]->input()->text(), "0.500000") << "a continuous slider as before";

  // Keys on a slider: one position a press, and no further than the last.
  ZORSlider* material = w.controller()->sliders()[2];
  QSlider* handle = material->slider()->slider();
  handle->setFocus();
  struct Press {
    Qt::Key key;
    double value;
    const char* text;
  };
  // The presses build on one another from position 1: Right gives 2, a second Right stays at 2,
  // Left gives 1, Home gives 0, and PageUp moves a single position to 1.
  for (const Press& p :
       {Press{Qt::Key_Right, 2, "steel"}, Press{Qt::Key_Right, 2, "steel"}, Press{Qt::Key_Left, 1, "Cu"},
        Press{Qt::Key_Home, 0, "Al"}, Press{Qt::Key_PageUp, 1, "Cu"}}) {
    SCOPED_TRACE(p.text);
    QTest::keyClick(handle, p.key);
    EXPECT_EQ(material->slider()->value(), p.value);
    EXPECT_EQ(material->input()->text(), p.text);
    EXPECT_EQ(parameters[2]->value(), p.value);
  }

  // Typed texts: a listed value (in any case, or as the same number), "position N", and for a
  // parameter without a list any number; everything else is refused and changes nothing.
  struct Typed {
    int slider;
    const char* text;
    double value;
    const char* shown;
    bool refused;
  };
  // The rows build on one another: a refused text must leave the value of the row before it for
  // the same slider. For Layers, "2.50" equals the listed 2.5 and gives position 1, "8" gives
  // position 3, and "3" is refused because it is a position but not a listed value. For Fins, 1.4
  // goes to 1 and 7 is clamped to 3.
  const Typed typed[] = {
      {2, "STEEL", 2, "steel", false},
      {2, "position 0", 0, "Al", false},
      {2, "brass", 0, "brass", true},
      {2, "1", 0, "1", true},
      {3, "2.50", 1, "2.5", false},
      {3, "8", 3, "8", false},
      {3, "3", 3, "3", true},
      {4, "3", 3, "position 3", false},
      {4, "1.4", 1, "position 1", false},
      {4, "7", 3, "position 3", false},
      {4, "Position 0", 0, "position 0", false},
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    ZORSlider* z = w.controller()->sliders()[t.slider];
    // The log keeps growing over all rows, so the refusals are counted before and after and the
    // difference is checked.
    const int refusals = w.logView()->toPlainText().count("is not valid");
    z->input()->setFocus();
    // With the old text selected, the first typed key replaces it; otherwise the new text would be
    // added to what the input shows.
    z->input()->selectAll();
    QTest::keyClicks(z->input(), t.text);
    QTest::keyClick(z->input(), Qt::Key_Return);
    EXPECT_EQ(z->slider()->value(), t.value);
    EXPECT_EQ(z->input()->text(), t.shown);
    // The design parameter has to agree with the slider after a refusal too, while the input goes
    // on showing the refused text for correction.
    EXPECT_EQ(parameters[t.slider]->value(), t.value);
    EXPECT_EQ(w.logView()->toPlainText().count("is not valid"), refusals + (t.refused ? 1 : 0));
  }
}

TEST_F(ViewerWindowTest, ModelsThatCannotMakeA3DPlotAreRefusedWithABox) {
  struct Case {
    const char* name;
    testing::ModelOutline model_text;
    const char* box;
  };
  testing::ModelOutline oneDesign;
  oneDesign.designs = {{"x", 0, 1}};
  // The linear list has one entry for each design parameter and the matrix is square in that
  // number, so this model is well formed and is refused for its single parameter alone.
  oneDesign.polynomials = {{"A", 1.0, {2.0}, {{1.0}}}};
  oneDesign.errors = {{"A", 0.1}};
  testing::ModelOutline costOnly;
  costOnly.designs = {{"x", 0, 1}, {"y", 0, 1}};
  costOnly.polynomials = {{"Cost Function", 1.0, {2.0, 1.0}, {{1.0, 0.0}, {0.0, 1.0}}}};
  costOnly.errors = {{"Cost Function", 0.1}};
  for (const Case& c :
       {Case{"one design parameter", oneDesign,
             "For 3D plots at least two design parameters should be specified."},
        Case{"only the cost function", costOnly, "No response parameters have been specified."}}) {
    SCOPED_TRACE(c.name);
    // The capture belongs to the fixture and would still have the box of the previous case, so it
    // is emptied to make the count of one hold for each case.
    boxes_.boxes.clear();
    testing::writeLines(model_, testing::modelLines(c.model_text));
    MainWindow& w = openWindow();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].title, "Response Surface Viewer");
    EXPECT_EQ(boxes_.boxes[0].text, c.box);
    EXPECT_FALSE(w.windowMenu()->isEnabled());
    // A refused model leaves nothing half built: no plot windows, no sliders and a disabled window
    // menu.
    EXPECT_TRUE(w.plotArea()->subWindowList().isEmpty());
    EXPECT_TRUE(w.controller()->sliders().empty());
    EXPECT_NE(w.logView()->toPlainText().indexOf("Warning: The file"), -1);
    // The log puts the reason in the middle of a sentence, so its first letter is lower case
    // there: "For 3D plots" in the box is "for 3D plots" in the log.
    EXPECT_NE(w.logView()->toPlainText().indexOf(QString(" could not be read: ") +
                                                 QString(c.box).left(1).toLower() + QString(c.box).mid(1)),
              -1)
        << w.logView()->toPlainText().toStdString();
  }
}

TEST_F(ViewerWindowTest, AFileThatCannotBeReadIsShownInABox) {
  auto lines = testing::modelLines([] {
    testing::ModelOutline model_text;
    model_text.designs = {{"x", 0, 1}, {"y", 0, 1}};
    model_text.polynomials = {{"A", 1.0, {2.0, 1.0}, {{1.0, 0.0}, {0.0, 1.0}}}};
    model_text.errors = {{"A", 0.1}};
    return model_text;
  }());
  lines[8] = "one";  // the constant term
  testing::writeLines(model_, lines);
  MainWindow& w = openWindow();
  ASSERT_EQ(boxes_.boxes.size(), 1u);
  EXPECT_EQ(boxes_.boxes[0].title, "Response Surface Viewer");
  EXPECT_NE(boxes_.boxes[0].text.indexOf("A non-optional real number  was expected in file"), -1);
  EXPECT_NE(boxes_.boxes[0].text.indexOf("line 9 and column 1."), -1);
  EXPECT_FALSE(w.windowMenu()->isEnabled());
  // The error code is looked for in the log, in addition to the position that the box gives.
  EXPECT_NE(w.logView()->toPlainText().indexOf(", errorcode 31"), -1);
}

// The stored values are written back whether or not a model opened: beside the model file, and
// without a model file one level above the working folder.
TEST_F(ViewerWindowTest, SettingsAreWrittenBackAlsoForAFileThatDidNotOpen) {
  testing::ModelOutline costOnly;
  costOnly.designs = {{"x", 0, 1}, {"y", 0, 1}};
  costOnly.polynomials = {{"Cost Function", 1.0, {2.0, 1.0}, {{1.0, 0.0}, {0.0, 1.0}}}};
  costOnly.errors = {{"Cost Function", 0.1}};
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  // The functions run one after the other on the same path. The first removes the model, and the
  // later two create it again with their own content.
  const std::vector<Case> cases = {
      {"a missing file", [&] { std::filesystem::remove(model_); }},
      {"a file that cannot be read",
       [&] {
         testing::writeLines(model_, {"Polynomial Models:", "", "one"});
       }},
      {"a model without a response to plot",
       [&] { testing::writeLines(model_, testing::modelLines(costOnly)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    {
      MainWindow& w = openWindow();
      EXPECT_FALSE(w.windowMenu()->isEnabled());
      // The window goes before the release below, so that what it stores on closing still reaches
      // the file.
      window_.reset();
    }
    internal::releaseModelSettings();
    EXPECT_TRUE(std::filesystem::exists(dir_ / "rsoviewerresults.dat"));
    // Deletes the file so that the next case cannot pass on what this one left behind.
    std::filesystem::remove(dir_ / "rsoviewerresults.dat");
  }
}

TEST_F(ViewerWindowTest, WithoutAModelFileTheWindowIsEmptyAndItsSettingsGoAboveTheWorkingFolder) {
  // Undoes what SetUp did with the name; the copied model stays in the folder but is not opened.
  modelFileName().clear();
  const QString previous = QDir::currentPath();
  std::filesystem::create_directories(dir_ / "work");
  // With dir_/work as the working folder, one level up is dir_ itself, so the settings land inside
  // this test's own folder.
  QDir::setCurrent(QString::fromStdString((dir_ / "work").string()));
  {
    MainWindow& w = openWindow();
    EXPECT_FALSE(w.windowMenu()->isEnabled());
    EXPECT_TRUE(w.controller()->sliders().empty());
    EXPECT_NE(w.logView()->toPlainText().indexOf("Response Surface Viewer 1.00.04"), -1);
    window_.reset();
    // Released while dir_/work is still the working folder, because without a model the settings
    // path is relative to it. The old folder is restored afterwards for the tests that follow.
    internal::releaseModelSettings();
  }
  QDir::setCurrent(previous);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "work" / "rsoviewerresults.dat"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "rsoviewerresults.dat"));
}

// The plot's keys through the window as a person gives them: a click on the plot, then keys
// to whatever has the keyboard. Needs OpenGL, so it runs under Xvfb (the offscreen
// platform has none and skips it).
class PlotKeyboardTest : public ViewerWindowTest {};

TEST_F(PlotKeyboardTest, AClickGivesThePlotTheKeysForCopyAndZoom) {
  if (!ZOROpenGLPlotController::openGLAvailable()) GTEST_SKIP() << "no OpenGL on this display";
  MainWindow& w = openWindow();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  (void)QTest::qWaitForWindowActive(&w);  // without a window manager the window may stay inactive
  auto* controller = static_cast<ZOROpenGLPlotController*>(w.controller()->plots()[1]);
  ZOROpenGLPlot* plot = controller->plot();
  ASSERT_TRUE(plot->isVisible());
  QTest::qWait(100);
  // The click goes to the window at the plot's centre, not to the plot directly, so it also shows
  // that nothing else lies over the plot and takes it.
  const QPoint middle = plot->mapTo(&w, plot->rect().center());
  QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, middle);
  // An inactive window has no application-wide focus widget. The window's own focus widget is then
  // the one that would receive the keys once it becomes active.
  auto focused = [&]() -> QWidget* {
    return QApplication::focusWidget() ? QApplication::focusWidget() : w.focusWidget();
  };
  ASSERT_EQ(focused(), plot) << "the click leaves the keyboard with "
                             << (focused() ? focused()->metaObject()->className() : "nobody");

  // Emptied first, so that an image found afterwards can have come only from the key press below.
  QApplication::clipboard()->clear();
  QTest::keyClick(focused(), Qt::Key_C, Qt::ControlModifier);
  const QPixmap copied = QApplication::clipboard()->pixmap();
  EXPECT_FALSE(copied.isNull()) << "Ctrl+C puts the plot's image on the clipboard";
  // The image may have more pixels than the widget has units on a scaled display, so the sizes are
  // compared without the device's pixel ratio.
  EXPECT_EQ(copied.deviceIndependentSize().toSize(), plot->size());

  // Dragging down with Z held backs the camera away along its view; it does not turn.
  const PlotCamera before = plot->camera();
  // Press and release are sent separately, so that Z counts as held during the whole drag.
  QTest::keyPress(focused(), Qt::Key_Z);
  QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, middle);
  QTest::mouseMove(&w, middle + QPoint(0, 40));
  QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, middle + QPoint(0, 40));
  QTest::keyRelease(focused(), Qt::Key_Z);
  EXPECT_EQ(plot->camera().back, before.back) << "with Z held the drag does not orbit";
  // The eye moves along the camera's back direction by 40 pixels * 0.003 = 0.12, checked for each
  // coordinate.
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(plot->camera().eye[k], before.eye[k] + 0.12f * before.back[k], 1e-4);
}

}  // namespace
}  // namespace plenaro

int main(int argc, char** argv) {
  // application() returns this object, so it has to exist before the first test runs. As a local
  // of main it is destroyed on return, ahead of objects with static lifetime.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  // The result is kept in a variable because one more call has to be made after the tests and
  // before app is destroyed by the return.
  const int rc = RUN_ALL_TESTS();
  // The GL driver goes with the display when the application ends.
  platform::KeepLoadedLibrariesResident();
  return rc;
}
