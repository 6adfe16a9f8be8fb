#include "platform/qt/list_table_model.h"

#include <algorithm>

#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"

namespace tarvik {
namespace {

QString ToQString(const std::string& gbk) { return QString::fromStdU16String(GbkToUtf16(gbk)); }

}  // namespace

ListTableModel::ListTableModel(WindowModel& model, int32_t index, QObject* parent)
    : QAbstractTableModel(parent), model_(model), index_(index) {
  ControlSpec spec = model_.Control(index_);
  name_ = spec.name;
  newestFirst_ = spec.newestFirst;
  for (const ListColumn& column : spec.columns) headers_.push_back(ToQString(column.title));
}

int32_t ListTableModel::ModelRow(int viewRow) const {
  return newestFirst_ ? rows_ - 1 - viewRow : viewRow;
}

int ListTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int ListTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int32_t row = ModelRow(index.row());
  if (role == Qt::DisplayRole) return ToQString(model_.ListCell(index_, row, index.column()));
  if (role == Qt::ToolTipRole) {
    std::string picture = model_.RowPreview(name_, row);
    if (picture.empty()) {
      // The whole text of a cell the column may cut short; rich text, so a
      // long reason wraps instead of running off the screen.
      QString text = ToQString(model_.ListCell(index_, row, index.column()));
      if (text.isEmpty()) return {};
      return QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped());
    }
    // Rich text loads the picture itself; the tooltip shows it scaled down.
    QString html = QStringLiteral("<img src=\"%1\" width=\"200\">")
                       .arg(QString::fromStdString(NativePath(picture)).toHtmlEscaped());
    return html;
  }
  return {};
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  if (section < 0 || section >= static_cast<int>(headers_.size())) return {};
  return headers_[section];
}

void ListTableModel::SyncRows() {
  int now = model_.ListRowCount(index_);
  if (now < rows_) {
    // The list was emptied (and perhaps refilled in part) since the last look.
    beginResetModel();
    rows_ = now;
    endResetModel();
    return;
  }
  if (now == rows_) return;
  // Shown newest first, new rows go in at the top.
  const int added = now - rows_;
  if (newestFirst_) {
    beginInsertRows(QModelIndex(), 0, added - 1);
  } else {
    beginInsertRows(QModelIndex(), rows_, now - 1);
  }
  rows_ = now;
  endInsertRows();
}

void ListTableModel::Reset() {
  beginResetModel();
  rows_ = model_.ListRowCount(index_);
  endResetModel();
}

void ListTableModel::RowsChanged(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, rows_ - 1);
  if (first > last || headers_.empty()) return;
  if (newestFirst_) {
    const int top = ModelRow(last);
    last = ModelRow(first);
    first = top;
  }
  emit dataChanged(index(first, 0), index(last, static_cast<int>(headers_.size()) - 1),
                   {Qt::DisplayRole});
}

}  // namespace tarvik
