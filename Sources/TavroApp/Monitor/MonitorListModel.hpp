#pragma once

#include "TavroCore/LocalTimeFormatter.hpp"
#include "TavroEngine/DeviceStatus.hpp"
#include "TavroEngine/MonitorEntry.hpp"
#include "TavroPlatform/Signal.hpp"

#include <QAbstractListModel>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tavro {

// The rows of the monitor list: one per entry of a device's monitor, oldest first. A
// status records entries one by one, up to hundreds a second; the rows follow on a short
// timer and change by difference only (rows dropped at the front, rows added at the end),
// so a view keeps its selection and scroll position and repaints a few times a second at
// most.
class MonitorListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The local time of day with milliseconds (QString).
        timeRole = Qt::UserRole + 1,
        // The entry's MonitorKind (int).
        kindRole,
    };

    // How long changes of the status gather before the rows follow them.
    static constexpr int syncDelayMs = 50;

    explicit MonitorListModel(QObject* parent = nullptr);

    // Shows another status's monitor at once (none: no rows).
    void setStatus(std::shared_ptr<DeviceStatus> status);
    // Rx and tx rows with bytes show them in hexadecimal.
    void setHex(bool hex);

    // Times of day as the rows write them, with two-digit hours before and after noon: the
    // widest texts the time column has to hold.
    QStringList timeSamples() const;

    const MonitorEntry& entry(int row) const { return rows_[static_cast<std::size_t>(row)].entry; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // Display: the text or the hex bytes; tool tip: the same in full.
    QVariant data(const QModelIndex& index, int role) const override;

Q_SIGNALS:
    // The last row is another entry than before, after rows were added or the status
    // changed; not when the list became empty.
    void lastEntryChanged();

private:
    struct Row {
        MonitorEntry entry;
        QString time;
    };

    void sync();
    Row makeRow(const MonitorEntry& entry) const;
    void noteLastEntry();

    std::shared_ptr<DeviceStatus> status_;
    Connection statusChanged_;
    QTimer syncTimer_;
    std::deque<Row> rows_;
    std::optional<Uuid> lastEntry_;
    LocalTimeFormatter timeFormatter_;
    bool hex_ = false;
};

} // namespace tavro
