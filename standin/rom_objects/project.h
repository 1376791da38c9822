// The stand-in GUI project of the ROM panels: units (K/W, J/K, W, and temperatures shown in
// degrees Celsius), persistent ids and names of the CAD model's entities, goal-type names, and
// the view's selection with its filter.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/signals2/signal.hpp>

#include "platform/host/host_services.h"
#include "platform/host/rom_view_services.h"

namespace standin_rom {

class Body : public host_view::IZNQTopolBody, public boost::enable_shared_from_this<Body> {
 public:
  explicit Body(std::wstring id) : id_(std::move(id)) {}
  long QueryInterface(boost::any& request) override;
  long GetSelectionId(CZNQString& id) override {
    id = id_;
    return 0;
  }

 private:
  std::wstring id_;
};

/// A face, a part (named by its owner object) or a body of the stand-in CAD model.
class Entity : public IZNQHostEntity, public boost::enable_shared_from_this<Entity> {
 public:
  Entity(int kind, std::wstring id, boost::shared_ptr<Body> body, std::wstring ownerName = {})
      : kind_(kind), id_(std::move(id)), body_(std::move(body)), ownerName_(std::move(ownerName)) {}
  long QueryInterface(boost::any& request) override;
  int GetKind() override { return kind_; }
  CZNQString GetOwnerName() override { return ownerName_; }
  boost::shared_ptr<host_view::IZNQTopolBody> GetBody() override { return body_; }
  boost::shared_ptr<IZNQHostEntity> GetOwner() override { return owner; }
  bool IsSame(const boost::shared_ptr<IZNQHostEntity>& other) override { return other.get() == this; }
  void Highlight(bool on) override { highlighted = on; }
  const std::wstring& Id() const { return id_; }
  boost::shared_ptr<IZNQHostEntity> owner;
  bool highlighted = false;

 private:
  int kind_;
  std::wstring id_;
  boost::shared_ptr<Body> body_;
  std::wstring ownerName_;
};

class ViewSelection : public IZNQViewSelection, public boost::enable_shared_from_this<ViewSelection> {
 public:
  long QueryInterface(boost::any& request) override;
  void SetMode(int mode) override { this->mode = mode; }
  std::vector<boost::shared_ptr<IZNQHostEntity>> GetSelection() override { return selection; }
  void Select(const std::vector<boost::shared_ptr<IZNQHostEntity>>& entities) override;
  void ClearSelection() override { Select({}); }
  void Close() override { ++closes; }
  boost::signals2::connection ConnectSelectionChanged(std::function<void()> handler) override {
    return changed.connect(handler);
  }
  void SetSelectionFilter(const wchar_t* owner, const znq_shared_array<int>& kinds) override;
  /// The user picks in the view: the selection changes and the notification follows.
  void Pick(const std::vector<boost::shared_ptr<IZNQHostEntity>>& entities) { Select(entities); }

  int mode = 0;
  int closes = 0;
  std::vector<boost::shared_ptr<IZNQHostEntity>> selection;
  std::map<std::wstring, std::vector<int>> filters;
  boost::signals2::signal<void()> changed;
};

class Project : public IZNQGUIProject, public IZNQRomProjectServices, public boost::enable_shared_from_this<Project> {
 public:
  Project();
  long QueryInterface(boost::any& request) override;
  boost::shared_ptr<IZNQFeatureList> GetFeatureList() override;
  CZNQString FormatValue(double value, int unitKind) override;
  bool ParseValue(const CZNQString& text, int unitKind, double& value) override;
  bool GetPersistentId(const boost::shared_ptr<IZNQHostEntity>& entity, CZNQString& id) override;
  boost::shared_ptr<IZNQHostEntity> FindEntity(const CZNQString& id) override;
  znq_shared_array<CZNQString> GetFaceNames(const boost::shared_ptr<IZNQHostEntity>& face) override;
  CZNQString GetGoalTypeName(int type) override;
  boost::shared_ptr<IZNQViewSelection> GetViewSelection() override { return view; }
  boost::signals2::connection ConnectProjectNotification(ProjectNotification handler) override {
    if (!hasDocument) return {};
    return documentNotification.connect(std::move(handler));
  }
  /// The goal's own text; the stand-in has one form only.
  CZNQString GetGoalRecordText(const ZNQGoalInfo& record, int a, int b,
                               const boost::shared_ptr<IZNQHostFeatureBase>& feature) override;
  /// A modal dialog "Dependency": a formula box, the goals offered (a double-click or Insert
  /// puts one into the formula as {name}), Remove, OK and Cancel. A formula that does not read
  /// or that the parameter refuses is reported and the dialog stays.
  void EditDependency(const boost::shared_ptr<IZNQUIExcelParam>& param,
                      const std::vector<boost::shared_ptr<IZNQHostFeatureBase>>& features,
                      const std::optional<std::vector<ZNQGoalInfo>>& goals, const DependencySetter& setFormula) override;
  /// How often the editor was opened, and the goals it last offered.
  int dependencyEdits = 0;
  std::vector<ZNQGoalInfo> offeredGoals;

  /// A part (named by its owner object) with a body and faces, entered into the model.
  boost::shared_ptr<Entity> AddPart(const std::wstring& name, int faces);
  std::vector<boost::shared_ptr<Entity>> entities;
  boost::shared_ptr<ViewSelection> view;
  /// The names of the project's features (what a new feature's name must not repeat).
  std::vector<std::wstring> featureNames;
  /// The document's two-text notification; without a document there is nothing to connect to.
  bool hasDocument = true;
  boost::signals2::signal<void(const CZNQString&, const CZNQString&)> documentNotification;
};

/// The dependency editor as a window of its own rather than a modal dialog (for pictures of
/// it): the parameter's formula, the goals offered by their texts; its OK hands the formula to
/// setFormula as the modal editor does. Null when the parameter or the setter is missing.
HWND CreateDependencyEditorWindow(const boost::shared_ptr<IZNQUIExcelParam>& param,
                                  const std::vector<std::wstring>& goals,
                                  IZNQRomProjectServices::DependencySetter setFormula, HWND owner);

}  // namespace standin_rom
