/*
 * Answers a list view straight from the engine and keeps no copy of titles or marks: rows count
 * from 0 but members from 1, so row 0 asks for member 1.
 */
#include "registries/ui/registry_member_model.h"

#include "registries/registry_window.h"

namespace kv {

int TRegistryMemberModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : engine_.Count();
}

QVariant TRegistryMemberModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return QString::fromStdString(engine_.TitleAt(index.row() + 1));
    case Qt::CheckStateRole: return engine_.Marked(index.row() + 1) ? Qt::Checked : Qt::Unchecked;
    default: return {};
  }
}

bool TRegistryMemberModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole) return false;
  engine_.SetMark(index.row() + 1, value.toInt() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags TRegistryMemberModel::flags(const QModelIndex& index) const {
  return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

void TRegistryMemberModel::Reset() {
  // The empty pair is enough: the rows live in the engine, so views only have to drop their
  // indexes and read again.
  beginResetModel();
  endResetModel();
}

}  // namespace kv
