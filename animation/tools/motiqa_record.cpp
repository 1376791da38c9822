// motiqa-record: opens the animation editor over the stand-in heatsink animation in a panel,
// presses Record on its toolbar and lets the animation run to its end, then reads the written
// file back and prints its frame count.
//
//   motiqa-record OUTPUT.gif|OUTPUT.avi [DURATION-MS [FRAMES-PER-SECOND]]
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <QGuiApplication>
#include <QImageReader>
#include <boost/make_shared.hpp>

#include "animation/motiqa_app.h"
#include "animation/motiqa_ctrl.h"
#include "animation/snapshot/panel_host.h"
#include "platform/base/program_usage.h"
#include "platform/base/text.h"
#include "platform/comctl/comctl.h"
#include "standin/animation/heatsink_animation.h"

namespace {

class RecordLook : public motiqa::ILookObject {
 public:
  bool GetColor(int, COLORREF& c) override {
    c = RGB(250, 250, 250);
    return true;
  }
  bool GetFlag(int, bool& f) override {
    f = false;
    return true;
  }
  int GetCadType() override { return -1; }
  SIZE GetButtonSize() override { return SIZE{20, 20}; }
};

const char kUsage[] =
    "Usage: motiqa-record OUTPUT.gif|OUTPUT.avi [DURATION-MS [FRAMES-PER-SECOND]]\n"
    "Records the stand-in heat-up animation through the editor's Record button into OUTPUT,\n"
    "then reads it back and prints its frame count. Draws off screen; needs no display.\n"
    "  DURATION-MS        the animation's length, 1 to 600000 (default 2000)\n"
    "  FRAMES-PER-SECOND  1 to 1000 (default 10), at most 10000 frames in all\n"
    "  --help             shows this text\n";

int Usage(const std::string& problem) { return platform::RefuseCommandLine("motiqa-record", problem, kUsage); }

/// The whole of `text` as a number from `low` to `high`; nothing when it is not one.
std::optional<int> NumberIn(const char* text, int low, int high) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A leading "-" and a letter is an option; "-5" is a number out of range, said below.
    if (argv[i][0] == '-' && (argv[i][1] == '-' || std::isalpha(static_cast<unsigned char>(argv[i][1])))) return Usage(std::string("unknown option ") + argv[i]);
  }
  if (argc < 2) return Usage("no OUTPUT given");
  if (argc > 4) return Usage("too many arguments");
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  // The editor names the file by its kind: any other ending would be written under another name.
  if (out.extension() != ".gif" && out.extension() != ".avi")
    return Usage("OUTPUT must end in .gif or .avi: " + std::string(argv[1]));
  const auto duration = argc > 2 ? NumberIn(argv[2], 1, 600000) : std::optional<int>(2000);
  if (!duration) return Usage(std::string("DURATION-MS must be a whole number from 1 to 600000: ") + argv[2]);
  const auto fps = argc > 3 ? NumberIn(argv[3], 1, 1000) : std::optional<int>(10);
  if (!fps) return Usage(std::string("FRAMES-PER-SECOND must be a whole number from 1 to 1000: ") + argv[3]);
  if (static_cast<long long>(*duration) * *fps > 10000LL * 1000)
    return Usage("DURATION-MS x FRAMES-PER-SECOND / 1000 must be at most 10000 frames");
  // Everything is drawn into the file: no screen is needed, whatever the session has.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  InitCommonControls();
  motiqa::SetLookProvider([] { return boost::shared_ptr<motiqa::ILookObject>(boost::make_shared<RecordLook>()); });
  auto animation = standin::animation::MakeHeatsinkAnimation();
  animation->SetDuration(*duration);
  animation->Settings().frameRate = *fps;
  animation->Settings().format = out.extension() == ".avi" ? 2 : 3;
  animation->Settings().filePath = platform::WidePath(out);
  auto container = boost::make_shared<motiqa::testing::PanelContainer>();
  motiqa::ShowAnimationDialog(L"Heat-up", animation, true, false, false, container);
  motiqa::CAnimationFrame* frame = motiqa::CMotiqaApp::Get().activeFrame;
  if (!frame) {
    std::fprintf(stderr, "motiqa-record: the animation view did not open\n");
    return 1;
  }
  // The Record button of the toolbar.
  frame->SendMessage(WM_COMMAND, motiqa::ID_RECORD, 0);
  const bool started = animation->IsRecording();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(*duration) + std::chrono::seconds(30);
  while ((animation->IsRecording() || animation->IsPlaying()) && std::chrono::steady_clock::now() < deadline) {
    platform::winapi::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const bool timedOut = animation->IsRecording() || animation->IsPlaying();
  container->lastSite->Close();
  platform::winapi::Pump();
  animation->SetHandler(nullptr);
  if (!started || timedOut || !animation->lastRecordingOk) {
    std::string why = animation->lastRecordingError;
    if (!started)
      why = "the editor did not start recording";
    else if (timedOut)
      why = "the recording did not end in time";
    else if (why.empty())
      why = "no reason given";
    std::fprintf(stderr, "motiqa-record: the recording into %s failed: %s\n", out.string().c_str(), why.c_str());
    return 1;
  }
  // The file the editor wrote, which is the one read back and reported.
  const std::filesystem::path written = animation->lastRecordingPath.empty() ? out : platform::PathFromWide(animation->lastRecordingPath);
  int frames = animation->lastRecordingFrames;
  if (written.extension() == ".gif") {
    QImageReader reader(QString::fromStdString(written.string()));
    frames = reader.imageCount();
  }
  if (frames <= 0) {
    std::fprintf(stderr, "motiqa-record: %s holds no frames\n", written.string().c_str());
    return 1;
  }
  std::printf("%s: %d frames\n", written.string().c_str(), frames);
  return 0;
}
