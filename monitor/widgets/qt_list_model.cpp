#include "monitor/widgets/qt_list_model.h"

#include <QColor>
#include <algorithm>

namespace ui_widgets {

QtListModel::QtListModel(std::shared_ptr<IListModel> model, QObject* parent)
    : QAbstractListModel(parent), model_(std::move(model)) {
  if (!model_) return;
  const RoleNames names = model_->roleNames();
  if (!names.empty()) first_role_ = names[0].first;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].second.str() == "color") colour_role_ = names[i].first;
    if (names[i].second.str() == "visible") visible_role_ = names[i].first;
  }
  connections_.push_back(model_->connectRowsAboutToBeInserted(
      [this](int first, int count) { beginInsertRows(QModelIndex(), first, first + std::max(count, 1) - 1); }));
  connections_.push_back(model_->connectRowsInserted([this] { endInsertRows(); }));
  connections_.push_back(model_->connectRowsAboutToBeRemoved(
      [this](int first, int count) { beginRemoveRows(QModelIndex(), first, first + std::max(count, 1) - 1); }));
  connections_.push_back(model_->connectRowsRemoved([this] { endRemoveRows(); }));
  connections_.push_back(model_->connectModelAboutToBeReset([this] { beginResetModel(); }));
  connections_.push_back(model_->connectModelReset([this] { endResetModel(); }));
  // The second integer is a count for single rows, (row, 1), and the last row for a refresh of
  // all rows, (0, rows - 1): the larger reading covers both.
  connections_.push_back(model_->connectDataChanged([this](int first, int second, const RoleList& roles) {
    const int rows = model_->rowCount();
    if (rows <= 0) return;
    const int from = std::clamp(first, 0, rows - 1);
    const int to = std::clamp(std::max(first + second - 1, second), from, rows - 1);
    QList<int> qt_roles;
    for (std::size_t i = 0; i < roles.size(); ++i) {
      qt_roles.push_back(QtRole(roles[i]));
      if (roles[i] == first_role_) qt_roles << Qt::DisplayRole << Qt::ToolTipRole;
      if (roles[i] == colour_role_) qt_roles.push_back(Qt::DecorationRole);
      if (roles[i] == visible_role_) qt_roles.push_back(Qt::CheckStateRole);
    }
    emit dataChanged(index(from), index(to), qt_roles);
  }));
}

QtListModel::~QtListModel() = default;

int QtListModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !model_) return 0;
  return std::max(model_->rowCount(), 0);
}

QVariant QtListModel::ToVariant(const ModelValue& value) {
  switch (value.index()) {
    case 1: return QVariant::fromValue<qlonglong>(std::get<1>(value));
    case 2: return std::get<2>(value);
    case 3: return std::get<3>(value);
    case 4: return QString::fromStdWString(std::get<4>(value).str());
    case 5: {
      const auto& nested = std::get<5>(value);
      return nested ? QVariant(nested->rowCount()) : QVariant();
    }
    default: return QVariant();
  }
}

QVariant QtListModel::data(const QModelIndex& index, int role) const {
  if (!model_ || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return QVariant();
  // The whole text also as the tip, for a view too narrow to show it all.
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return ToVariant(model_->data(index.row(), first_role_));
  if (role == Qt::DecorationRole && colour_role_) {
    const ModelValue colour = model_->data(index.row(), colour_role_);
    return colour.index() == 4 ? QVariant(QColor(QString::fromStdWString(std::get<4>(colour).str()))) : QVariant();
  }
  if (role == Qt::CheckStateRole && visible_role_) {
    const ModelValue on = model_->data(index.row(), visible_role_);
    return on.index() == 3 ? QVariant(std::get<3>(on) ? Qt::Checked : Qt::Unchecked) : QVariant();
  }
  if (role <= Qt::UserRole) return QVariant();
  return ToVariant(model_->data(index.row(), role - Qt::UserRole));
}

bool QtListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!model_ || !index.isValid()) return false;
  if (role == Qt::CheckStateRole && visible_role_)
    return setData(index, QVariant(value.toInt() == Qt::Checked), QtRole(visible_role_));
  if (role <= Qt::UserRole) return false;
  ModelValue v;
  switch (value.typeId()) {
    case QMetaType::Bool: v = value.toBool(); break;
    case QMetaType::Double: v = value.toDouble(); break;
    case QMetaType::Int:
    case QMetaType::LongLong: v = static_cast<std::int64_t>(value.toLongLong()); break;
    case QMetaType::QString: v = CZNQString(value.toString().toStdWString()); break;
    default: break;
  }
  // A model that refuses a value by throwing must not take the widgets down with it.
  try {
    return model_->setData(index.row(), v, role - Qt::UserRole);
  } catch (const std::exception&) {
    return false;
  }
}

Qt::ItemFlags QtListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  return visible_role_ ? flags | Qt::ItemIsUserCheckable : flags;
}

QHash<int, QByteArray> QtListModel::roleNames() const {
  QHash<int, QByteArray> names;
  if (!model_) return names;
  const RoleNames roles = model_->roleNames();
  for (std::size_t i = 0; i < roles.size(); ++i)
    names.insert(QtRole(roles[i].first), QByteArray::fromStdString(roles[i].second.str()));
  return names;
}

}  // namespace ui_widgets
