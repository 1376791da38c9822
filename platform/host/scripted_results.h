// Scripted stand-ins of the host's 3D-view objects the results panels use: the points
// manipulator (it records the selections it is given and lets a test select points as the user
// would in the view), marker sets and the auxiliary view that makes them, the view and its
// overlay button bar, and the project's option store and view settings. UI thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>

#include "platform/host/results_plots.h"

namespace host {

class ScriptedPointsManipulator : public ITEQPointsManipulator,
                                  public boost::enable_shared_from_this<ScriptedPointsManipulator>,
                                  public CZNQAPIBaseClass<ScriptedPointsManipulator> {
 public:
  long QueryInterface(boost::any& request) override;
  void SelectPoints(const znq_shared_array<int>& points, int kind) override;
  void Update() override { ++updates; }
  void SetEventsHandler(ITEQPointsManipulatorEventsHandler* handler, int kind) override;
  void Close() override { ++closes; }
  /// The user selects points in the 3D view: the handlers of every kind hear it.
  void UserSelects(const std::vector<int>& points);
  std::vector<std::pair<std::vector<int>, int>> selections;  ///< SelectPoints calls, in order
  std::map<int, ITEQPointsManipulatorEventsHandler*> handlers;
  int updates = 0, closes = 0;
};

class ScriptedMarkerSet : public MarkerSet,
                          public boost::enable_shared_from_this<ScriptedMarkerSet>,
                          public CZNQAPIBaseClass<ScriptedMarkerSet> {
 public:
  struct Point {
    float x, y, z;
    COLORREF colour;
    float size;
  };
  long QueryInterface(boost::any& request) override;
  void SetStyle(int s) override { style = s; }
  void SetOptionB(int v) override { optionB = v; }
  void SetOptionC(int v) override { optionC = v; }
  void SetVisible(bool v) override { visible = v; }
  void Clear() override {
    points.clear();
    ++clears;
  }
  void AddPoint(float x, float y, float z, int, COLORREF colour, float size) override {
    points.push_back({x, y, z, colour, size});
  }
  std::wstring name;
  int style = 0, optionB = 0, optionC = 0, clears = 0;
  bool visible = false;
  std::vector<Point> points;
};

class ScriptedAuxiliaryView : public IZNQAuxiliaryView,
                              public boost::enable_shared_from_this<ScriptedAuxiliaryView>,
                              public CZNQAPIBaseClass<ScriptedAuxiliaryView> {
 public:
  long QueryInterface(boost::any& request) override;
  void CreateMarkerSet(boost::shared_ptr<MarkerSet>& out, const wchar_t* name) override;
  void RedrawMarkers() override { ++redraws; }
  std::vector<boost::shared_ptr<ScriptedMarkerSet>> sets;
  int redraws = 0;
};

class ScriptedHostView : public IZNQHostView,
                         public boost::enable_shared_from_this<ScriptedHostView>,
                         public CZNQAPIBaseClass<ScriptedHostView> {
 public:
  long QueryInterface(boost::any& request) override;
  void UpdateView() override { ++updates; }
  void RefreshView() override { ++refreshes; }
  int updates = 0, refreshes = 0;
};

class ScriptedButtonBar : public IZNQViewButtonBar,
                          public boost::enable_shared_from_this<ScriptedButtonBar>,
                          public CZNQAPIBaseClass<ScriptedButtonBar> {
 public:
  long QueryInterface(boost::any& request) override;
  void AddButton(long id, int, const boost::any&, int, const wchar_t* text) override;
  void RemoveButton(long id) override { buttons.erase(id); }
  boost::shared_ptr<void> SubscribeButtonClicked(boost::function<void(long)> handler) override;
  void ShowButtons(bool show) override { shown.push_back(show); }
  void RefreshButtons() override { ++refreshes; }
  void UpdateButtons() override { ++updates; }
  /// The user clicks the button: every live subscriber hears its id.
  void Click(long id);
  std::map<long, std::wstring> buttons;
  std::vector<bool> shown;
  int refreshes = 0, updates = 0;

 private:
  std::vector<std::pair<boost::weak_ptr<void>, boost::function<void(long)>>> handlers_;
};

class ScriptedOptionStore : public IZNQOptionStore,
                            public boost::enable_shared_from_this<ScriptedOptionStore>,
                            public CZNQAPIBaseClass<ScriptedOptionStore> {
 public:
  long QueryInterface(boost::any& request) override;
  bool GetOption(int number, int& value) override;
  bool SetOption(int number, int value, bool& changed) override;
  std::map<int, int> options;
};

class ScriptedViewSettings : public IZNQViewSettings,
                             public boost::enable_shared_from_this<ScriptedViewSettings>,
                             public CZNQAPIBaseClass<ScriptedViewSettings> {
 public:
  long QueryInterface(boost::any& request) override;
  int GetViewMode() override { return mode; }
  void SetViewMode(int m) override { mode = m; }
  bool GetViewFlagA() override { return flagA; }
  void SetViewFlagA(bool on) override { flagA = on; }
  bool GetViewFlagB() override { return flagB; }
  void SetViewFlagB(bool on) override { flagB = on; }
  void Apply() override { ++applies; }
  int mode = 0, applies = 0;
  bool flagA = false, flagB = false;
};

}  // namespace host
