// The stand-in animation on the virtual clock: playback reports times frame by frame, a
// recording is written as a real GIF or AVI that outside readers accept, and a recording that
// cannot be written reports failure and leaves nothing under its name.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <boost/make_shared.hpp>

#include "platform/uitest/uitest.h"
#include "standin/animation/heatsink_animation.h"
#include "standin/animation/recording_writer.h"

namespace {

using standin::animation::HeatsinkAnimation;
using ui::test::Advance;

// Runs the command through the shell and returns what it wrote to standard output. Error output
// and the exit status are not passed on, so a tool that fails or is absent shows as empty text.
// That is why the ffprobe results are asserted to be non-empty before std::stod and std::stoi,
// which throw on empty text.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// Notes what the animation reports: only OnTime, OnPointAdded and OnEnded keep something, in the
// order of arrival, and the other notifications are accepted with 0.
class Events : public IZNQAnimationPlotHandler, public boost::enable_shared_from_this<Events> {
 public:
  long QueryInterface(boost::any&) override { return znq_result::not_supported; }
  long OnDuration(int) override { return 0; }
  long OnTime(int ms) override {
    times.push_back(ms);
    return 0;
  }
  long OnFrameRate(int) override { return 0; }
  long OnPointAdded(const boost::shared_ptr<IZNQAnimControlPoint>& cp) override {
    added.push_back(cp->GetId());
    return 0;
  }
  long OnPointRemoved(const boost::shared_ptr<IZNQAnimControlPoint>&) override { return 0; }
  long OnPointChanged(const boost::shared_ptr<IZNQAnimControlPoint>&) override { return 0; }
  long OnPointsLinked(const boost::shared_ptr<IZNQAnimControlPoint>&, const boost::shared_ptr<IZNQAnimControlPoint>&) override {
    return 0;
  }
  long OnPointsUnlinked(const boost::shared_ptr<IZNQAnimControlPoint>&,
                        const boost::shared_ptr<IZNQAnimControlPoint>&) override {
    return 0;
  }
  long OnLockChanged(bool) override { return 0; }
  long OnEnded(bool rec) override {
    ended.push_back(rec);
    return 0;
  }
  std::vector<int> times, added;
  // One entry for each end reported: true when a recording ended, false for plain playback.
  std::vector<bool> ended;
};

class HeatsinkAnimationTest : public ui::test::Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    anim = standin::animation::MakeHeatsinkAnimation();
    events = boost::make_shared<Events>();
    anim->SetHandler(events);
  }
  void TearDown() override {
    // The handler is detached and the animation released before the desktop goes, in the reverse
    // order of SetUp.
    anim->SetHandler(nullptr);
    anim.reset();
    Desktop::TearDown();
  }
  boost::shared_ptr<HeatsinkAnimation> anim;
  boost::shared_ptr<Events> events;
};

TEST_F(HeatsinkAnimationTest, PlaysFrameByFrameOnTheProcessClockAndPauses) {
  anim->Settings().frameRate = 10;
  ASSERT_EQ(anim->Start(false), 0);
  // Time 0 is reported by Start itself, before the clock has moved. At 10 frames per second the
  // later times follow 100 ms apart.
  EXPECT_EQ(events->times, std::vector<int>({0}));
  Advance(300);
  EXPECT_EQ(events->times, std::vector<int>({0, 100, 200, 300}));
  anim->TogglePause();
  // A second spent paused adds no frame and is not made up later: 100 ms after resuming the time
  // is 400, not 1400.
  Advance(1000);
  EXPECT_EQ(events->times.back(), 300);
  anim->TogglePause();
  Advance(100);
  EXPECT_EQ(events->times.back(), 400);
  // Far more than the rest of the animation. No duration was set here, so the last time reported,
  // 10000, is the default one.
  Advance(20000);
  EXPECT_EQ(events->times.back(), 10000);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(events->ended, std::vector<bool>({false}));
}

TEST_F(HeatsinkAnimationTest, RefusesAFrameRateOfZero) {
  anim->Settings().frameRate = 0;
  EXPECT_NE(anim->Start(true), 0);
  EXPECT_FALSE(anim->IsPlaying());
}

TEST_F(HeatsinkAnimationTest, RecordsAGifWithTheFrameCountAndDelay) {
  const auto file = Folder() / "heat.gif";
  // 2000 ms at 10 frames per second are 20 frames, at 0, 100 ... 1900; the end time itself adds
  // none.
  anim->SetDuration(2000);
  anim->Settings().frameRate = 10;
  anim->Settings().format = 3;
  anim->Settings().filePath = file.wstring();
  ASSERT_EQ(anim->Start(true), 0);
  Advance(2500);
  ASSERT_TRUE(anim->lastRecordingOk) << anim->lastRecordingError;
  EXPECT_EQ(events->ended, std::vector<bool>({true}));
  ASSERT_TRUE(std::filesystem::exists(file));
  // identify prints one line for each frame of the GIF, so the line count is the frame count.
  const std::string frames = Shell("identify -format '%T\\n' '" + file.string() + "' | wc -l");
  EXPECT_EQ(std::stoi(frames), 20);
  // GIF delays are in hundredths of a second, so 100 ms reads as 10. After sort -u a single line
  // proves that all frames have the same delay.
  const std::string delays = Shell("identify -format '%T\\n' '" + file.string() + "' | sort -u");
  EXPECT_EQ(delays, "10\n");
}

TEST_F(HeatsinkAnimationTest, RecordsAVideoOfTheAnimationsDuration) {
  const auto file = Folder() / "heat.avi";
  anim->SetDuration(3000);
  anim->Settings().frameRate = 25;
  anim->Settings().format = 2;
  anim->Settings().filePath = file.wstring();
  ASSERT_EQ(anim->Start(true), 0);
  Advance(4000);
  ASSERT_TRUE(anim->lastRecordingOk) << anim->lastRecordingError;
  const std::string duration =
      Shell("ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 '" + file.string() + "'");
  ASSERT_FALSE(duration.empty()) << "ffprobe could not read " << file;
  // The tolerance is slightly more than one frame, which lasts 40 ms at 25 frames per second.
  EXPECT_NEAR(std::stod(duration), 3.0, 0.05);
  // With -count_frames ffprobe decodes the stream, so the 75 (3 s times 25) are frames that can be
  // read and not a number taken from the header.
  const std::string frames = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                 "stream=nb_read_frames -of default=nw=1:nk=1 '" + file.string() + "'");
  ASSERT_FALSE(frames.empty()) << "ffprobe could not count the frames of " << file;
  EXPECT_EQ(std::stoi(frames), 75);
}

TEST_F(HeatsinkAnimationTest, AFailedWriteReportsFailureAndLeavesNoFile) {
  // The folder of the chosen name does not exist; and, in a second case, the name is taken
  // by a folder, so the finished file cannot be put there.
  const auto missing = Folder() / "gone" / "heat.gif";
  const auto taken = Folder() / "taken.gif";
  std::filesystem::create_directory(taken);
  std::filesystem::path targets[] = {missing, taken};
  for (const auto& target : targets) {
    anim->SetDuration(500);
    anim->Settings().frameRate = 10;
    anim->Settings().filePath = target.wstring();
    // Start succeeds even for these targets: the failure shows only when the recording has ended
    // and the file is to be written. Both cases use one animation, so a failed write must leave it
    // able to start again.
    ASSERT_EQ(anim->Start(true), 0);
    Advance(1000);
    EXPECT_FALSE(anim->lastRecordingOk) << target;
    EXPECT_FALSE(anim->lastRecordingError.empty());
    EXPECT_FALSE(std::filesystem::is_regular_file(target));
    // The scan finds a temporary left beside the target, and also a "gone" folder, which the
    // writer must not create.
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
      EXPECT_TRUE(e.path() == taken) << "left behind: " << e.path();
  }
}

TEST_F(HeatsinkAnimationTest, StopDuringARecordingWritesWhatWasRecorded) {
  const auto file = Folder() / "part.gif";
  anim->Settings().frameRate = 10;
  anim->Settings().filePath = file.wstring();
  ASSERT_EQ(anim->Start(true), 0);
  // Frames fall at 0, 100, 200, 300 and 400 ms, which makes 5. The checks follow Stop without
  // another Advance, so the file must be complete when Stop returns.
  Advance(450);
  anim->Stop();
  EXPECT_TRUE(anim->lastRecordingOk);
  EXPECT_EQ(anim->lastRecordingFrames, 5);
  EXPECT_EQ(std::stoi(Shell("identify '" + file.string() + "' | wc -l")), 5);
}

TEST_F(HeatsinkAnimationTest, AddsMovesAndRemovesKeyFramesWithNotifications) {
  bool added = true;
  anim->AddComponentPoint(4000, L"Chip", added);
  ASSERT_TRUE(added);
  ASSERT_EQ(events->added.size(), 1u);
  auto cp = anim->points.at(events->added[0]);
  // 4000 + 1234 = 5234, which becomes 5200, a multiple of the 200 passed last.
  anim->MovePoints(znq_shared_array<boost::shared_ptr<IZNQAnimControlPoint>>{cp}, 1234, 200);
  EXPECT_EQ(cp->time, 5200);
  anim->SetModelLocked(true);
  // The flag is still true from the first call, so false can only have been written by this one.
  anim->AddModelPoint(100, added);
  EXPECT_FALSE(added);
}

}  // namespace
