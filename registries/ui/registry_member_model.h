#pragma once
// The member list of a registry window as a list model: one row per member
// of the current subset, read from the registry's index only for the rows
// the view paints, so that a registry of any size shows at once.
#include <QAbstractListModel>

namespace kv {

class TRegistryWindow;

class TRegistryMemberModel final : public QAbstractListModel {
  Q_OBJECT

 public:
  TRegistryMemberModel(TRegistryWindow& engine, QObject* parent) : QAbstractListModel(parent), engine_(engine) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The count or the names changed.
  void Reset();

 private:
  TRegistryWindow& engine_;
};

}  // namespace kv
