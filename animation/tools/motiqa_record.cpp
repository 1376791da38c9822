// motiqa-record: opens the animation editor over the stand-in heatsink animation in a panel,
// presses Record on its toolbar and lets the animation run to its end, then reads the written
// file back and prints its frame count.
//
//   motiqa-record OUTPUT.gif|OUTPUT.avi [duration-ms] [frames-per-second]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <QGuiApplication>
#include <QImageReader>
#include <boost/make_shared.hpp>

#include "animation/motiqa_app.h"
#include "animation/motiqa_ctrl.h"
#include "animation/snapshot/panel_host.h"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: motiqa-record OUTPUT.gif|OUTPUT.avi [duration-ms] [frames-per-second]\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  const int duration = argc > 2 ? std::atoi(argv[2]) : 2000;
  const int fps = argc > 3 ? std::atoi(argv[3]) : 10;
  InitCommonControls();
  motiqa::SetLookProvider([] { return boost::shared_ptr<motiqa::ILookObject>(boost::make_shared<RecordLook>()); });
  auto animation = standin::animation::MakeHeatsinkAnimation();
  animation->SetDuration(duration);
  animation->Settings().frameRate = fps;
  animation->Settings().format = out.extension() == ".avi" ? 2 : 3;
  animation->Settings().filePath = out.wstring();
  auto container = boost::make_shared<motiqa::testing::PanelContainer>();
  motiqa::ShowAnimationDialog(L"Heat-up", animation, true, false, false, container);
  motiqa::CAnimationFrame* frame = motiqa::CMotiqaApp::Get().activeFrame;
  if (!frame) {
    std::fprintf(stderr, "motiqa-record: the animation view did not open\n");
    return 1;
  }
  // The Record button of the toolbar.
  frame->SendMessage(WM_COMMAND, motiqa::ID_RECORD, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(duration) + std::chrono::seconds(30);
  while ((animation->IsRecording() || animation->IsPlaying()) && std::chrono::steady_clock::now() < deadline) {
    platform::winapi::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  container->lastSite->Close();
  platform::winapi::Pump();
  animation->SetHandler(nullptr);
  if (!animation->lastRecordingOk) {
    std::fprintf(stderr, "motiqa-record: the recording failed: %s\n", animation->lastRecordingError.c_str());
    return 1;
  }
  int frames = animation->lastRecordingFrames;
  if (out.extension() == ".gif") {
    QImageReader reader(QString::fromStdString(out.string()));
    frames = reader.imageCount();
  }
  std::printf("%s: %d frames\n", out.string().c_str(), frames);
  return frames > 0 ? 0 : 1;
}
