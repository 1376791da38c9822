// The product core's preset library as the library dialog uses it: the GUI manager (library
// store, new project from a template, feature preset applied to a project, the drop area of
// templates) and the library store of JSON entries. Entries cross as JSON text so that the
// platform does not depend on a JSON library.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::core {

class IZNQGUIProject;
class IProjectCalculationAgent;

class IZNQLibraryStore {
 public:
  virtual ~IZNQLibraryStore() = default;
  /// 4th: the entries of one source (0 or 1) in two lists, each entry a JSON text.
  virtual void Entries(int source, std::vector<std::string>& first, std::vector<std::string>& second) = 0;
  /// 5th: adds an entry.
  virtual void Add(const std::string& entry) = 0;
  /// 7th: deletes the entry of an id.
  virtual void Delete(const char* id) = 0;
};

class IGUIManager {
 public:
  virtual ~IGUIManager() = default;
  /// 19th.
  virtual std::shared_ptr<IZNQLibraryStore> LibraryStore() = 0;
  /// 20th: a new project made from a project template entry (JSON text); null when none.
  virtual std::shared_ptr<IZNQGUIProject> NewProjectFromTemplate(const std::string& entry) = 0;
  /// 21st: applies a feature preset entry (JSON text) to a project (which may be null).
  virtual void ApplyPreset(const std::shared_ptr<IZNQGUIProject>& project, const std::string& entry) = 0;
  /// The screen rectangle (left, top, right, bottom) of the templates' drop area; false when the
  /// product has none.
  virtual bool TemplateDropArea(int& left, int& top, int& right, int& bottom) = 0;
  /// 14th: opens the library for a project at a preset type.
  virtual void OpenLibrary(const std::shared_ptr<IZNQGUIProject>& /*project*/, const std::string& /*preset_type*/) {}
  /// 18th: a yes/no query read before the 16th (state not 0) or the 17th (state 0).
  virtual bool SolverQuery() { return false; }
  virtual void SolverActive(const std::shared_ptr<IZNQGUIProject>& /*project*/) {}
  virtual void SolverIdle() {}
  /// 22nd: the project's calculation agent.
  virtual std::shared_ptr<IProjectCalculationAgent> CalculationAgent(const std::shared_ptr<IZNQGUIProject>& /*project*/) {
    return nullptr;
  }
};

}  // namespace platform::core
