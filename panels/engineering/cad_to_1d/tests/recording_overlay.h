// A host view that records what the panel draws: each object with its kind, points and whether
// it is shown, alive while the panel holds it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "panels/engineering/cad_to_1d/view_overlay.h"

namespace engineering::cad_to_1d::testing {

class RecordingOverlay : public IViewOverlay {
 public:
  struct Object : IViewObject {
    std::string kind;
    int colour = 0;
    std::size_t values = 0;  // floats of a polyline, points of a set
    std::wstring text;
    const IZNQTopolBody* body = nullptr;  // of a highlight
    bool shown = false;
    void Show(bool show) override { shown = show; }
  };
  void BeginUpdate() override {
    ++open;
    calls.push_back("begin");
  }
  void EndUpdate() override {
    --open;
    calls.push_back("end");
  }
  void Redraw() override {
    ++redraws;
    calls.push_back("redraw");
  }
  ViewObjectPtr Highlight(const boost::shared_ptr<IZNQTopolBody>& body, int colour) override {
    if (failHighlight) throw std::runtime_error("the view cannot highlight");
    auto object = Make("highlight", colour, 0);
    std::static_pointer_cast<Object>(object)->body = body.get();
    return object;
  }
  ViewObjectPtr Polyline(const std::vector<float>& segments, int colour, int) override {
    return Make("polyline", colour, segments.size());
  }
  ViewObjectPtr Points(const std::vector<ZNQ3DPoint>& points, int colour) override {
    return Make("points", colour, points.size());
  }
  ViewObjectPtr Text(const std::wstring& text, const ZNQ3DPoint&) override {
    auto object = Make("text", 0, 0);
    std::static_pointer_cast<Object>(object)->text = text;
    return object;
  }
  void Refresh() override { ++refreshes; }

  /// The objects of a kind that are still alive (and, with `shownOnly`, shown).
  std::vector<std::shared_ptr<Object>> Alive(const std::string& kind, bool shownOnly = false) const {
    std::vector<std::shared_ptr<Object>> out;
    for (const auto& weak : made)
      if (auto object = weak.lock(); object && object->kind == kind && (!shownOnly || object->shown))
        out.push_back(object);
    return out;
  }
  int MadeCount(const std::string& kind) const {
    int n = 0;
    for (const auto& k : kinds) n += k == kind;
    return n;
  }

  int open = 0;
  int redraws = 0;
  bool failHighlight = false;  // the next highlights throw
  std::vector<std::string> calls;  // begin, end and redraw in order
  int refreshes = 0;
  std::vector<std::weak_ptr<Object>> made;
  std::vector<std::string> kinds;

 private:
  ViewObjectPtr Make(const std::string& kind, int colour, std::size_t values) {
    auto object = std::make_shared<Object>();
    object->kind = kind;
    object->colour = colour;
    object->values = values;
    made.push_back(object);
    kinds.push_back(kind);
    return object;
  }
};

}  // namespace engineering::cad_to_1d::testing
