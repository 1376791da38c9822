// ui-host: the stand-in CAD host. It makes the host's main window (view area and task pane),
// opens panel modules in sites of its container through their CreateTabrix entry, and runs a
// script of host operations, printing the container's call log on request.
//
//   ui-host [--script FILE] [--picture PNG]
//
// Script lines (blank lines and lines from '#' are skipped):
//   open MODULE SITE      load MODULE ("name.dll") and make its panel in site SITE
//   find SITE             look the site up (op 1)
//   place X Y W H         place the host window (op 11)
//   close SITE            close the site (op 3)
//   calls                 print the container calls recorded since the last "calls"
//   study DOC FILE SITE   open a copy of the stand-in document folder DOC on the stand-in core
//                         and its study in the study panel of the panel host (Tabrix.dll) in
//                         site SITE, then load the study file FILE ("-" for none); relative
//                         paths are taken from the current folder, else from the source tree
//   run                   press the open study's run and wait until it has stopped (2 minutes
//                         at most); prints how many rows are solved
//   rows                  print the open study's rows: status, parameter values | goal values
//   panel                 print whether the open study has a panel registered with it
//   compare JSON SITE     calculate two configurations of the stand-in document JSON and open
//                         the compare panel of their session through the panel host in SITE
//   fmu JSON SITE [FMU]   open the FMU panel in SITE on a co-simulation feature importing FMU
//                         (by default the stand-in document's own FMU, exported by the system)
//   model PART RECIPE     build a part of the host's geometry from primitives and booleans (the
//                         recipe of cadhost::BuildPart, e.g. "box 0 0 0 40 30 10 - cyl 0 0 -1 0 0 1
//                         6 12") as body "Body1" of part PART and show it shaded in the view area;
//                         prints its face count and volume
//   cad1d FILE            load a sweep-graph model (examples/cad1d) into the host, one wall body
//                         per part, and show its walls in the view area; prints the parts, the
//                         flow paths the fluid-volume search finds and their volume
//   results KIND SITE     solve the heatsink example (once) and open the results panel of KIND
//                         (points, surfaces, goals, xy, particles, tracer, save-image,
//                         save-plot, equation-goal, check-geometry, user-params) through the panel host in SITE
//   rom KIND MODEL SITE   open a ROM panel (KIND network, pdof or export) of the stand-in core
//                         in SITE; MODEL is a compact thermal model (.xml or encrypted .xCTM)
//                         imported into the network first, "-" for none
//   cad1d-panel FILE [ARCHIVE]
//                         open the CAD-to-1D panel in the task pane over a sweep-graph model
//                         loaded into the host, find its fluid bodies, pick the inlet face at
//                         its first free end and build the network; prints the picked faces and
//                         the grids' columns; with ARCHIVE, exports the network there too
//   engineering KIND SITE open an engineering results panel ("flux-balance", ...) over the
//                         heatsink solved by the stand-in solver, through the panel host in SITE
//   explorer MODEL SITE   open the component explorer over the stand-in core's model
//                         ("heatsink" or "assembly") through the panel host in SITE
//   planes SITE           open the control planes panel over a box-shaped domain with planes
//                         on X and Y through the panel host in SITE
//   leak SITE             open the leak-tracking panel over a drilled housing part through the
//                         panel host in SITE, pick its cavity's floor and outer bottom and find
//                         the leak paths between them
//   pcb SITE              open the PCB panel over a board in memory through the panel host in
//                         SITE
//   import-data SITE      open the import-data panel over the stand-in core's enclosure assembly
//                         (data in its parts' custom properties) through the panel host in SITE
// "study", "compare", "results" and "explorer" print the grids the panel put in its site.
// Without a script: "open host_probe.dll Probe" then "calls". With --picture, the host's main
// window is drawn into PNG after the script.
// With a display (and neither --headless nor TARNWELL_HEADLESS=1, nor --picture), the host's main
// window then shows there and is used as a person uses it, with its boxes, menus and choosers,
// until it is closed.
// Exit code: 0 when every line ran, 1 when one failed, 2 on a bad command line or script.
#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/qt_display.h"
#include "platform/base/text.h"
#include "platform/gdi/gdi.h"
#include "platform/host/panel_module.h"
#include "platform/host/recording_host.h"
#include "platform/present/desktop.h"
#include "platform/winapi/modal.h"
#include "platform/winapi/module.h"
#include "controls/flex_grid.h"
#include "panels/engineering/control_planes/demo_host.h"
#include "panels/engineering/lintra/demo_board.h"
#include "standin/import_data.h"
#include "tools/cad1d-convert/panel_session.h"
#include "tools/ui-host/cad1d_model.h"
#include "tools/ui-host/tabrix_with.h"
#include "panels/study/standin_study.h"
#include "platform/cadhost/cadhost.h"
#include "platform/cadhost/part_view.h"
#include "standin/leak_tracking.h"

namespace ui_host {
bool WriteHostPicture(host::RecordingContainer& container, const std::string& path);
bool OpenTabrixPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                     const boost::shared_ptr<IZNQUnknown>& hostObject, const std::wstring& site, HWND& panel,
                     std::string& error);
struct FmuSession;
std::shared_ptr<FmuSession> OpenFmuPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                                         const std::filesystem::path& standinJson, const std::filesystem::path& fmu,
                                         const std::wstring& binDir, const std::wstring& site, HWND& panel,
                                         std::string& error);
struct ExplorerSession;
std::shared_ptr<ExplorerSession> OpenExplorerPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                                                   const std::string& model, const std::wstring& site, HWND& panel,
                                                   std::string& error);
boost::shared_ptr<engineering::control_planes::DemoPlanesHost> OpenPlanesPanel(host::RecordingContainer& container,
                                                                               std::vector<HMODULE>& modules,
                                                                               const std::wstring& site, HWND& panel,
                                                                               std::string& error);
std::shared_ptr<engineering::lintra::DemoBoard> OpenPcbPanel(host::RecordingContainer& container,
                                                            std::vector<HMODULE>& modules, const std::wstring& site,
                                                            HWND& panel, std::string& error);
std::shared_ptr<standin::LeakTrackingSetup> OpenLeakPanel(host::RecordingContainer& container,
                                                          std::vector<HMODULE>& modules, const std::wstring& site,
                                                          HWND& panel, std::string& summary, std::string& error);
std::shared_ptr<standin::ImportDataHost> OpenImportDataPanel(host::RecordingContainer& container,
                                                            std::vector<HMODULE>& modules, const std::wstring& site,
                                                            HWND& panel, std::string& error);
struct CompareSession;
struct ResultsHost;
std::shared_ptr<ResultsHost> MakeResultsHost();
bool OpenResultsPanel(ResultsHost& results, host::RecordingContainer& container, std::vector<HMODULE>& modules,
                      const std::filesystem::path& example, const std::string& kind, const std::wstring& site,
                      HWND& panel, std::string& error);
std::shared_ptr<CompareSession> OpenComparePanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                                                 const std::filesystem::path& standinJson, const std::wstring& site,
                                                 HWND& panel, std::string& error);
struct RomSession;
std::shared_ptr<RomSession> OpenRomPanel(host::RecordingContainer& container, std::vector<HMODULE>& modules,
                                         const std::string& kind, const std::filesystem::path& model,
                                         const std::wstring& site, HWND& panel, std::string& error);
std::size_t RomNodes(const std::shared_ptr<RomSession>& session);
struct EngineeringHost;
std::shared_ptr<EngineeringHost> MakeEngineeringHost();
bool OpenEngineeringPanel(EngineeringHost& host, host::RecordingContainer& container, std::vector<HMODULE>& modules,
                          const std::filesystem::path& example, const std::string& kind, const std::wstring& site,
                          HWND& panel, std::string& error);
}

namespace {

struct Host {
  boost::shared_ptr<host::RecordingContainer> container = host::MakeRecordingContainer();
  std::vector<HMODULE> modules;
  std::size_t printed = 0;
  std::unique_ptr<ParametricStudy::StandinStudy> study;
  HWND studyPanel = nullptr;
  std::vector<std::shared_ptr<ui_host::CompareSession>> compares;
  std::vector<std::shared_ptr<ui_host::FmuSession>> fmus;
  cadhost::IKdMill* cad = nullptr;  // the host's geometry, made by the first "model"
  HWND partView = nullptr;
  std::shared_ptr<ui_host::ResultsHost> results = ui_host::MakeResultsHost();
  std::vector<std::shared_ptr<ui_host::RomSession>> roms;
  std::shared_ptr<ui_host::EngineeringHost> engineering = ui_host::MakeEngineeringHost();
  std::vector<std::shared_ptr<ui_host::ExplorerSession>> explorers;
  std::vector<boost::shared_ptr<engineering::control_planes::DemoPlanesHost>> planesHosts;
  std::vector<std::shared_ptr<engineering::lintra::DemoBoard>> boards;
  std::vector<std::shared_ptr<standin::ImportDataHost>> importData;
  std::vector<cad1d_convert::PanelSessionPtr> cad1dPanels;
  std::vector<std::filesystem::path> cad1dFolders;  // removed once their panels are gone
  std::vector<std::shared_ptr<standin::LeakTrackingSetup>> leaks;

  ~Host() {
    if (partView) DestroyWindow(partView);
    if (cad) cad->Release();
    container.reset();  // the panels go with their sites before their modules
    study.reset();      // the study after its panel, which holds its controller
    compares.clear();
    fmus.clear();
    results.reset();
    roms.clear();
    engineering.reset();
    explorers.clear();
    planesHosts.clear();
    boards.clear();
    importData.clear();
    cad1dPanels.clear();
    for (const auto& folder : cad1dFolders) {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
    leaks.clear();
    for (HMODULE m : modules) FreeLibrary(m);
  }

  // A script's path: from the current folder when it is there, else from the source tree.
  static std::filesystem::path Resolve(const std::string& path) {
    const std::filesystem::path p(path);
    if (p.is_absolute() || std::filesystem::exists(p)) return p;
    return std::filesystem::path(TARNWELL_SOURCE_DIR) / p;
  }

  // One script line; false when it failed (the reason on stderr).
  bool Run(const std::string& line) {
    std::istringstream in(line);
    std::string op;
    in >> op;
    if (op == "open") {
      std::string module, site;
      if (!(in >> module >> site)) return Bad(line);
      auto opened = host::OpenPanelModule(*container, platform::FromUtf8(module),
                                          platform::ToUtf16(platform::FromUtf8(site)));
      if (opened.module) modules.push_back(opened.module);
      if (!opened.panel) return Fail(opened.error);
      platform::winapi::Pump();
      RECT r{};
      GetClientRect(opened.panel, &r);
      const bool in_pane = GetParent(GetParent(opened.panel)) == container->TaskPane();
      std::cout << "opened " << site << (in_pane ? " in the task pane " : " outside the task pane ")
                << r.right << 'x' << r.bottom << '\n';
      return true;
    }
    if (op == "find") {
      std::string site;
      if (!(in >> site)) return Bad(line);
      boost::shared_ptr<host::IZNQModelViewControlSite> found;
      const long r = container->FindSite(found, platform::FromUtf8(site));
      std::cout << "find " << site << (r == znq_result::ok ? " found" : " missing") << '\n';
      return true;
    }
    if (op == "place") {
      int x, y, w, h;
      if (!(in >> x >> y >> w >> h)) return Bad(line);
      container->PlaceHostWindow(x, y, w, h);
      platform::winapi::Pump();
      return true;
    }
    if (op == "close") {
      std::string site;
      if (!(in >> site)) return Bad(line);
      boost::shared_ptr<host::IZNQModelViewControlSite> found;
      if (container->FindSite(found, platform::FromUtf8(site)) != znq_result::ok || !found)
        return Fail("no open site " + site);
      container->CloseSite(found->GetSiteWindow());
      platform::winapi::Pump();
      return true;
    }
    if (op == "study") {
      std::string doc, file, site;
      if (!(in >> doc >> file >> site)) return Bad(line);
      if (study) return Fail("a study is open already");
      std::string error;
      // The study module asks its container for the panel: the host opens the panel host's
      // panel for the controller in a site of the task pane.
      auto openPanel = [this](const boost::shared_ptr<IZNQParametricStudyDlg>& controller, const std::wstring& title,
                              std::string& why) {
        return ui_host::OpenTabrixPanel(*container, modules, ParametricStudy::StandinStudy::HostObject(controller),
                                        title, studyPanel, why);
      };
      study = ParametricStudy::StandinStudy::Open(
          Resolve(doc), file == "-" ? std::filesystem::path() : Resolve(file), platform::FromUtf8(site), openPanel,
          error);
      if (!study) return Fail(error);
      platform::winapi::Pump();
      RECT r{};
      GetClientRect(studyPanel, &r);
      const bool in_pane = GetParent(GetParent(studyPanel)) == container->TaskPane();
      std::cout << "opened study " << site << (in_pane ? " in the task pane " : " outside the task pane ")
                << r.right << 'x' << r.bottom << " with " << Grids(studyPanel) << " grids\n";
      return true;
    }
    if (op == "compare") {
      std::string json, site;
      if (!(in >> json >> site)) return Bad(line);
      std::string error;
      HWND panel = nullptr;
      auto opened = ui_host::OpenComparePanel(*container, modules, Resolve(json), platform::FromUtf8(site), panel,
                                              error);
      if (!opened) return Fail(error);
      compares.push_back(opened);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened compare " << site << (in_pane ? " in the task pane" : " outside the task pane") << " with "
                << Grids(panel) << " grids\n";
      return true;
    }
    if (op == "fmu") {
      // fmu JSON SITE [FMU]: the FMU panel on a co-simulation feature importing FMU (by default the
      // project's own FMU, exported by the system first).
      std::string json, site, fmu;
      if (!(in >> json >> site)) return Bad(line);
      in >> fmu;
      std::string error;
      HWND panel = nullptr;
      const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe").parent_path();
      auto opened = ui_host::OpenFmuPanel(*container, modules, Resolve(json), fmu.empty() ? std::filesystem::path() : Resolve(fmu),
                                          platform::WidePath(self), platform::FromUtf8(site), panel, error);
      if (!opened) return Fail(error);
      fmus.push_back(opened);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened fmu " << site << (in_pane ? " in the task pane" : " outside the task pane") << " with "
                << Grids(panel) << " grids\n";
      return true;
    }
    if (op == "results") {
      std::string kind, site;
      if (!(in >> kind >> site)) return Bad(line);
      std::string error;
      HWND panel = nullptr;
      if (!ui_host::OpenResultsPanel(*results, *container, modules, Resolve("examples/standin/heatsink"), kind,
                                     platform::FromUtf8(site), panel, error))
        return Fail(error);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened results " << kind << ' ' << site << (in_pane ? " in the task pane" : " outside the task pane")
                << " with " << Grids(panel) << " grids\n";
      return true;
    }
    if (op == "engineering") {
      std::string kind, site;
      if (!(in >> kind >> site)) return Bad(line);
      std::string error;
      HWND panel = nullptr;
      if (!ui_host::OpenEngineeringPanel(*engineering, *container, modules, Resolve("examples/standin/heatsink"), kind,
                                         platform::FromUtf8(site), panel, error))
        return Fail(error);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened engineering " << kind << ' ' << site
                << (in_pane ? " in the task pane" : " outside the task pane") << " with " << Grids(panel) << " grids\n";
      return true;
    }
    if (op == "rom") {
      std::string kind, model, site;
      if (!(in >> kind >> model >> site)) return Bad(line);
      std::string error;
      HWND panel = nullptr;
      auto opened = ui_host::OpenRomPanel(*container, modules, kind,
                                          model == "-" ? std::filesystem::path() : Resolve(model),
                                          platform::FromUtf8(site), panel, error);
      if (!opened) return Fail(error);
      roms.push_back(opened);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened rom " << kind << ' ' << site << (in_pane ? " in the task pane" : " outside the task pane")
                << " with " << Grids(panel) << " grids and " << ui_host::RomNodes(opened) << " nodes\n";
      return true;
    }
    if (op == "planes") {
      std::string site;
      if (!(in >> site)) return Bad(line);
      std::string error;
      HWND panel = nullptr;
      auto opened = ui_host::OpenPlanesPanel(*container, modules, platform::FromUtf8(site), panel, error);
      if (!opened) return Fail(error);
      planesHosts.push_back(opened);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened planes " << site << (in_pane ? " in the task pane" : " outside the task pane") << " with "
                << Grids(panel) << " grids\n";
      return true;
    }
    if (op == "leak") {
      std::string site;
      if (!(in >> site)) return Bad(line);
      std::string error, summary;
      HWND panel = nullptr;
      auto opened = ui_host::OpenLeakPanel(*container, modules, platform::FromUtf8(site), panel, summary, error);
      if (!opened) return Fail(error);
      leaks.push_back(opened);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened leak " << site << (in_pane ? " in the task pane" : " outside the task pane") << " with "
                << Grids(panel) << " grids; " << summary << "\n";
      return true;
    }
    if (op == "pcb") {
      std::string site;
      if (!(in >> site)) return Bad(line);
      std::string error;
      HWND panel = nullptr;
      auto opened = ui_host::OpenPcbPanel(*container, modules, platform::FromUtf8(site), panel, error);
      if (!opened) return Fail(error);
      boards.push_back(opened);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened pcb " << site << (in_pane ? " in the task pane" : " outside the task pane") << " with "
                << Grids(panel) << " grids\n";
      return true;
    }
    if (op == "import-data") {
      std::string site;
      if (!(in >> site)) return Bad(line);
      std::string error;
      HWND panel = nullptr;
      auto opened = ui_host::OpenImportDataPanel(*container, modules, platform::FromUtf8(site), panel, error);
      if (!opened) return Fail(error);
      importData.push_back(opened);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened import-data " << site << (in_pane ? " in the task pane" : " outside the task pane")
                << " with " << Grids(panel) << " grids" << (opened->log->topLevelLookups > 0 ? ", model scanned" : "")
                << "\n";
      return true;
    }
    if (op == "explorer") {
      std::string model, site;
      if (!(in >> model >> site)) return Bad(line);
      std::string error;
      HWND panel = nullptr;
      auto opened = ui_host::OpenExplorerPanel(*container, modules, model, platform::FromUtf8(site), panel, error);
      if (!opened) return Fail(error);
      explorers.push_back(opened);
      platform::winapi::Pump();
      const bool in_pane = GetParent(GetParent(panel)) == container->TaskPane();
      std::cout << "opened explorer " << site << (in_pane ? " in the task pane" : " outside the task pane") << " with "
                << Grids(panel) << " grids\n";
      return true;
    }
    if (op == "run") {
      if (!study) return Fail("no study is open");
      if (!study->PressRun()) return Fail("the study has no events handler");
      if (!study->WaitForRun(std::chrono::minutes(2))) return Fail("the run did not end");
      platform::winapi::Pump();
      std::cout << "run ended with " << study->Solved() << " rows solved\n";
      return true;
    }
    if (op == "tab") {
      if (!study) return Fail("no study is open");
      int tab = -1;
      in >> tab;
      if (!study->SelectTab(tab)) return Fail("the panel has no page " + std::to_string(tab));
      platform::winapi::Pump();
      std::cout << "page " << tab << " shown\n";
      return true;
    }
    if (op == "panel") {
      if (!study) return Fail("no study is open");
      std::cout << (study->HasPanel() ? "the study has its panel\n" : "the study has no panel\n");
      return true;
    }
    if (op == "rows") {
      if (!study) return Fail("no study is open");
      study->PrintRows(std::cout);
      return true;
    }
    if (op == "model") {
      std::string part, recipe;
      in >> part;
      std::getline(in, recipe);
      if (part.empty() || recipe.empty()) return Bad(line);
      if (!cad) cad = cadhost::CreateApplication();
      std::string error;
      cadhost::IBody2* body = cadhost::BuildPart(cad, recipe, error);
      if (!body) return Fail("model " + part + ": " + error);
      const std::wstring name = platform::FromUtf8(part);
      cadhost::SetPartBody(body, L"Body1", name);
      long faces = 0;
      double props[12] = {};
      body->GetFaceCount(&faces);
      body->IGetMassProperties(1.0, props);
      if (partView) DestroyWindow(partView);
      partView = cadhost::ShowPartView(container->ViewArea(), body, name + L" (Body1)");
      body->Release();
      if (!partView) return Fail("model " + part + ": the part cannot be shown");
      std::cout << "model " << part << ": " << faces << " faces, volume " << props[3] << '\n';
      return true;
    }
    if (op == "cad1d") {
      std::string file;
      if (!(in >> file)) return Bad(line);
      if (!cad) cad = cadhost::CreateApplication();
      std::string report, error;
      if (partView) DestroyWindow(partView);
      partView = nullptr;
      if (!ui_host::ShowCad1dModel(Resolve(file), container->ViewArea(), partView, report, error))
        return Fail("cad1d " + file + ": " + error);
      std::cout << report << '\n';
      return true;
    }
    if (op == "cad1d-panel") {
      std::string file, archive;
      if (!(in >> file)) return Bad(line);
      in >> archive;
      std::error_code ec;
      std::string error;
      // A folder of its own: the panel keeps its tolerance table beside the model.
      const auto folder = ui_host::MakeWorkFolder("ui-host-cad1d-panel", error);
      if (folder.empty()) return Fail("cad1d-panel: " + error);
      cad1dFolders.push_back(folder);
      // The logic's texts come from the resource library beside this program.
      const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
      auto session = cad1d_convert::OpenPanelOnModel(Resolve(file), container->TaskPane(), folder,
                                                      ec ? std::filesystem::current_path() : self.parent_path(), error);
      if (!session) return Fail("cad1d-panel " + file + ": " + error);
      auto& panel = cad1d_convert::PanelOf(*session);
      platform::winapi::Pump();
      std::cout << "cad1d-panel " << file << ": " << SendMessageW(panel.Control(7156), 0x018B, 0, 0)
                << " picked faces, " << panel.UpperGrid()->GetCols() - 1 << " components, "
                << panel.LowerGrid()->GetCols() - 1 << " junctions\n";
      if (!archive.empty()) {
        const std::filesystem::path target = std::filesystem::absolute(archive);
        panel.SetExportPathChooser([target] { return target; });
        HWND button = panel.Control(7151);
        SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(7151, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        if (!std::filesystem::is_regular_file(target, ec)) return Fail("cad1d-panel: no archive at " + archive);
        std::cout << "cad1d-panel exported " << archive << '\n';
      }
      cad1dPanels.push_back(std::move(session));
      return true;
    }
    if (op == "calls") {
      const auto& calls = container->Calls();
      for (; printed < calls.size(); ++printed) std::cout << calls[printed] << '\n';
      return true;
    }
    return Bad(line);
  }

  // The grid windows under a panel's window.
  static int Grids(HWND panel) {
    int count = 0;
    EnumChildWindows(
        panel,
        [](HWND child, LPARAM counter) -> BOOL {
          wchar_t name[32] = {};
          GetClassNameW(child, name, 32);
          if (std::wstring(name) == L"TarnwellGrid") ++*reinterpret_cast<int*>(counter);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
  }

  static bool Fail(const std::string& why) {
    std::cerr << "ui-host: " << why << '\n';
    return false;
  }
  static bool Bad(const std::string& line) {
    std::cerr << "ui-host: cannot read script line \"" << line << "\"\n";
    throw std::invalid_argument(line);
  }
};

}  // namespace

namespace {
constexpr const char* kUsage =
    "usage: ui-host [--script FILE] [--picture PNG] [--headless] | --help\n"
    "Opens the stand-in CAD host, runs the script's host operations (by default the probe panel's\n"
    "\"open host_probe.dll Probe\" and \"calls\") and prints what they report. --picture writes the\n"
    "host's main window into PNG after the script (its folders are made); without it and without\n"
    "--headless the window then shows on the display until it is closed.\n";
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> script = {"open host_probe.dll Probe", "calls"};
  std::string picture;
  bool headless = false;
  for (int i = 1; i < argc; ++i) {
    const bool value = i + 1 < argc;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::cout << kUsage;
      return 0;
    }
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
      continue;
    }
    if (std::strcmp(argv[i], "--picture") == 0 && value) {
      picture = argv[++i];
      continue;
    }
    if (std::strcmp(argv[i], "--script") == 0 && value) {
      std::ifstream file(argv[++i]);
      if (!file) {
        std::cerr << "ui-host: cannot read " << argv[i] << '\n';
        return 2;
      }
      script.clear();
      for (std::string line; std::getline(file, line);) {
        const auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        script.push_back(line.substr(start));
      }
    } else {
      std::cerr << "ui-host: unknown argument " << argv[i] << '\n' << kUsage;
      return 2;
    }
  }
  // Headless or drawing a picture, the host needs no display; shown, it needs one.
  const char* headlessEnv = std::getenv("TARNWELL_HEADLESS");
  const bool drawsOnly = headless || !picture.empty() || (headlessEnv && *headlessEnv && std::strcmp(headlessEnv, "0") != 0);
  if (!platform::PrepareQtDisplay(
          drawsOnly ? platform::QtDisplayUse::kDrawsIntoFiles : platform::QtDisplayUse::kInteractive, "ui-host"))
    return 1;
  present::EnsureRuntimeDir();
  QGuiApplication app(argc, argv);
  gdi::EnsureGuiApp();
  const bool shown = picture.empty() && present::ShowWindows(headless);
  platform::winapi::SetModalDriver(shown ? platform::winapi::InteractiveDriver() : platform::winapi::HeadlessDriver());
  int code = 0;
  try {
    Host h;
    for (const auto& line : script)
      if (!h.Run(line)) code = 1;
    if (!picture.empty() && !ui_host::WriteHostPicture(*h.container, picture)) code = 1;
    if (HWND main = h.container->HostWindow(); shown && IsWindow(main)) {
      present::Desktop desktop(main);
      desktop.Sync();
      desktop.Follow();
      MSG m;
      while (IsWindow(main) && GetMessageW(&m, nullptr, 0, 0) > 0) {
        // Keys move through the panels' controls as through a dialog's.
        if (IsHostDialogMessage(&m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
  } catch (const std::invalid_argument&) {
    return 2;
  }
  return code;
}
