// The bridge from a list model to Qt's item models: the seven notifications become Qt's
// begin/end pairs, roles become Qt::UserRole + role (the first role also answers DisplayRole,
// a role named "color" the decoration and a boolean role named "visible" the check mark).
// Private to the widget layer and its tests.
#pragma once

#include <QAbstractListModel>
#include <memory>

#include "monitor/widgets/ui_widgets.h"

namespace ui_widgets {

class QtListModel : public QAbstractListModel {
 public:
  explicit QtListModel(std::shared_ptr<IListModel> model, QObject* parent = nullptr);
  ~QtListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::shared_ptr<IListModel>& model() const { return model_; }
  /// The Qt role of a model role.
  static int QtRole(int role) { return Qt::UserRole + role; }
  /// A model value as a QVariant (a nested list model as its row count).
  static QVariant ToVariant(const ModelValue& value);

 private:
  std::shared_ptr<IListModel> model_;
  Connections connections_;
  int first_role_ = 1;
  int colour_role_ = 0;
  int visible_role_ = 0;
};

}  // namespace ui_widgets
