// The product core as the study controller reaches it: the host document, project and
// configuration it attaches once, and the operations it calls on them (data files, model and
// design-table values, parameter files, project copies, paths, calculation identities).
// Operations the core does not offer yet are forwarded to replaceable hooks.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/core_interfaces.h"
#include "study/controller/study_interfaces.h"  // CalculationIdentity

struct HostDataContext;

/// A project's folder and the project files the study reads (kinds 9, 12, 14, 19, 24, 25).
struct HostProjectPaths {
  std::wstring folder;
  std::vector<std::pair<int, std::wstring>> files;  // kind, name relative to the folder
};

/// The controller's link to the product core.
class CStudyHostCore {
 public:
  /// The application's active document (its operation 3); may answer null.
  using ActiveDocument = std::function<std::shared_ptr<platform::core::IZNQDocument>()>;
  /// Receives the flyout notices (true opened, false closed) in place of the document's
  /// operations 18 and 19, which the core does not offer.
  using FlyoutNotice = std::function<void(bool opened)>;

  explicit CStudyHostCore(ActiveDocument activeDocument = {}) : m_activeDocument(std::move(activeDocument)) {}

  /// Attaches document, project and configuration when none is attached yet: only when all
  /// three exist is anything kept; otherwise the next call tries again. True when attached.
  bool Attach();
  bool IsAttached() const { return static_cast<bool>(m_project); }
  /// Releases the project, the configuration and the document, in that order.
  void Detach();
  std::shared_ptr<platform::core::IZNQGUIProject> GetHostProject() const { return m_project; }
  std::shared_ptr<platform::core::IZNQDocument> GetDocument() const { return m_document; }
  std::shared_ptr<platform::core::IZNQConfiguration> GetConfiguration() const { return m_configuration; }
  /// The attached configuration's name (configuration op 2); empty when none.
  std::wstring ConfigurationName() const;

  /// Asks the host project to write its data file for a request code (op 74), attaching first.
  /// False without a host project or when the core could not write it.
  bool RequestHostDataFile(const std::filesystem::path& file, int code);
  /// A dimension's or CAD variable's current value (op 97); nothing when the host has none.
  std::optional<double> ModelValue(const std::wstring& document, const std::wstring& name);
  /// A design-table entry's current value (op 99); nothing when the host has none.
  std::optional<double> DesignTableValue(const std::wstring& name);
  /// Applies a parameter file to a project (op 66); false with the core's reason (op 20).
  static bool ApplyParameterFile(platform::core::IZNQGUIProject& project, const std::filesystem::path& file,
                                 const std::wstring& reference, int mode, std::wstring& error);
  /// The project's folder and files (op 26); nothing when the project gives no path object.
  static std::optional<HostProjectPaths> Paths(platform::core::IZNQGUIProject& project);
  /// The scenario identity a project was made for (op 108); empty for the host project.
  static std::wstring ScenarioIdentity(const platform::core::IZNQGUIProject& project);

  /// The document's folder (op 3); empty when none is attached.
  std::wstring DocumentPath() const;
  /// The document's configuration names (manager op 41); empty when none is attached.
  std::vector<std::wstring> ConfigurationNames() const;
  /// A copy of the host project below folder (op 23); null with the core's reason in error.
  std::shared_ptr<platform::core::IZNQGUIProject> CopyProject(const std::filesystem::path& folder,
                                                              std::wstring& error);
  /// A new project in a configuration (op 50); null with the core's reason in error.
  std::shared_ptr<platform::core::IZNQGUIProject> NewProject(const std::wstring& name,
                                                             const std::wstring& configuration,
                                                             std::wstring& error);

  /// The host project's measurement time: the project's input (op 6), its time settings (the
  /// input's op 19), and when they answer time-dependent (op 6) their physical time (op 8).
  /// Nothing without a host project, an input or time settings, or when they are not
  /// time-dependent.
  std::optional<double> MeasurementTime() const;

  /// The flyout notices; nothing while no document is attached.
  void OnFlyoutOpened();
  void OnFlyoutClosed();
  void SetFlyoutNoticeHandler(FlyoutNotice handler) { m_flyoutNotice = std::move(handler); }

  /// A calculation's 16-byte identity (op 12); nothing when the core refuses it.
  static std::optional<CalculationIdentity> IdentityOf(
      const platform::core::IZNQCalculationControl& calculation);
  /// Asks a calculation to stop (op 8 with 0); true when the core accepted.
  static bool Stop(platform::core::IZNQCalculationControl& calculation);

  /// Makes the data-file requests of a reader context go to this host.
  void BindRequests(HostDataContext& context);

 private:
  ActiveDocument m_activeDocument;
  std::shared_ptr<platform::core::IZNQDocument> m_document;
  std::shared_ptr<platform::core::IZNQGUIProject> m_project;
  std::shared_ptr<platform::core::IZNQConfiguration> m_configuration;
  FlyoutNotice m_flyoutNotice;
};
