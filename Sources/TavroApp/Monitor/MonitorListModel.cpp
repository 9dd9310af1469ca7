#include "TavroApp/Monitor/MonitorListModel.hpp"

#include "TavroCore/Escapes.hpp"

#include <algorithm>
#include <ctime>

namespace tavro {

namespace {

int toInt(std::size_t count)
{
    return static_cast<int>(count);
}

} // namespace

MonitorListModel::MonitorListModel(QObject* parent) : QAbstractListModel(parent)
{
    syncTimer_.setSingleShot(true);
    syncTimer_.setInterval(syncDelayMs);
    connect(&syncTimer_, &QTimer::timeout, this, &MonitorListModel::sync);
}

void MonitorListModel::setStatus(std::shared_ptr<DeviceStatus> status)
{
    if (status == status_) {
        return;
    }
    syncTimer_.stop();
    statusChanged_.disconnect();
    status_ = std::move(status);
    beginResetModel();
    rows_.clear();
    if (status_) {
        for (const MonitorEntry& entry : status_->monitor()) {
            rows_.push_back(makeRow(entry));
        }
        // Started, never restarted: steady traffic must not hold the rows back.
        statusChanged_ = status_->changed.connect([this](DeviceStatusField field) {
            if (field == DeviceStatusField::monitor && !syncTimer_.isActive()) {
                syncTimer_.start();
            }
        });
    }
    endResetModel();
    noteLastEntry();
}

void MonitorListModel::setHex(bool hex)
{
    if (hex == hex_) {
        return;
    }
    hex_ = hex;
    if (!rows_.empty()) {
        Q_EMIT dataChanged(index(0), index(toInt(rows_.size()) - 1), {Qt::DisplayRole, Qt::ToolTipRole});
    }
}

QStringList MonitorListModel::timeSamples() const
{
    QStringList samples;
    const std::time_t now = std::time(nullptr);
    for (const int hour : {10, 22}) {
        std::tm local{};
        localtime_r(&now, &local);
        local.tm_hour = hour;
        local.tm_min = 59;
        local.tm_sec = 59;
        const auto time = std::chrono::system_clock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(999);
        samples.append(QString::fromStdString(timeFormatter_.format(time)));
    }
    return samples;
}

int MonitorListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : toInt(rows_.size());
}

QVariant MonitorListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const MonitorEntry& entry = row.entry;
        const bool traffic = entry.kind == MonitorKind::rx || entry.kind == MonitorKind::tx;
        return QString::fromStdString(hex_ && traffic && !entry.bytes.empty() ? Escapes::hex(entry.bytes)
                                                                                 : entry.text);
    }
    case timeRole: return row.time;
    case kindRole: return static_cast<int>(row.entry.kind);
    default: return {};
    }
}

void MonitorListModel::sync()
{
    static const std::deque<MonitorEntry> none;
    const std::deque<MonitorEntry>& entries = status_ ? status_->monitor() : none;

    // The status appends at the end and drops at the front, so the rows still wanted begin
    // with its oldest entry. Rows that do not line up with the entries (a clear followed by
    // more new entries than there were rows) all go.
    std::size_t dropped = rows_.size();
    if (!entries.empty()) {
        const auto oldest = std::find_if(rows_.begin(), rows_.end(),
                                         [&](const Row& row) { return row.entry.id == entries.front().id; });
        dropped = static_cast<std::size_t>(oldest - rows_.begin());
    }
    const std::size_t kept = rows_.size() - dropped;
    if (kept > 0 && (kept > entries.size() || rows_.back().entry.id != entries[kept - 1].id)) {
        dropped = rows_.size();
    }
    if (dropped > 0) {
        beginRemoveRows({}, 0, toInt(dropped) - 1);
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(dropped));
        endRemoveRows();
    }
    if (entries.size() > rows_.size()) {
        beginInsertRows({}, toInt(rows_.size()), toInt(entries.size()) - 1);
        for (std::size_t next = rows_.size(); next < entries.size(); ++next) {
            rows_.push_back(makeRow(entries[next]));
        }
        endInsertRows();
    }
    noteLastEntry();
}

MonitorListModel::Row MonitorListModel::makeRow(const MonitorEntry& entry) const
{
    return Row{entry, QString::fromStdString(timeFormatter_.format(entry.time))};
}

void MonitorListModel::noteLastEntry()
{
    const std::optional<Uuid> last = rows_.empty() ? std::nullopt : std::optional(rows_.back().entry.id);
    const bool changed = last && last != lastEntry_;
    lastEntry_ = last;
    if (changed) {
        Q_EMIT lastEntryChanged();
    }
}

} // namespace tavro
