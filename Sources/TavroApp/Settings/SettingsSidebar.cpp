#include "TavroApp/Settings/SettingsSidebar.hpp"

#include "TavroApp/Settings/ProfileFile.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/StateIcons.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <ranges>

namespace tavro {

namespace {

constexpr int rowHeight = 24;

std::optional<Pane> paneOf(const QTreeWidgetItem* row)
{
    const QString key = row->data(0, SettingsSidebar::paneRole).toString();
    if (key.startsWith(QLatin1String("device:"))) {
        const auto id = Uuid::parse(key.mid(7).toStdString());
        return id ? std::optional(Pane::device(*id)) : std::nullopt;
    }
    for (const Pane& pane : {Pane::welcome(), Pane::permissions(), Pane::general(), Pane::about()}) {
        if (key == SettingsSidebar::paneKey(pane)) {
            return pane;
        }
    }
    return std::nullopt;
}

std::optional<Uuid> deviceOf(const QTreeWidgetItem* row)
{
    const auto pane = paneOf(row);
    return pane ? pane->deviceID() : std::nullopt;
}

// Keeps symbols, dots and names off the window's edge, with the selection inset alike.
class InsetDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem inset(option);
        inset.rect.adjust(6, 0, -6, 0);
        QStyledItemDelegate::paint(painter, inset, index);
    }
};

QToolButton* barButton(Symbol symbol, std::string_view tooltip, const char* objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(QLatin1String(objectName));
    button->setIcon(Symbols::icon(symbol));
    button->setToolTip(locText(tooltip));
    button->setAutoRaise(true);
    return button;
}

} // namespace

QString SettingsSidebar::paneKey(const Pane& pane)
{
    struct Key {
        QString operator()(const Pane::Welcome&) const { return QStringLiteral("welcome"); }
        QString operator()(const Pane::Device& device) const
        {
            return QStringLiteral("device:") + QString::fromStdString(device.id.text());
        }
        QString operator()(const Pane::Permissions&) const { return QStringLiteral("permissions"); }
        QString operator()(const Pane::General&) const { return QStringLiteral("general"); }
        QString operator()(const Pane::About&) const { return QStringLiteral("about"); }
    };
    return std::visit(Key{}, pane.value);
}

SettingsSidebar::SettingsSidebar(AppModel& model, Navigation& navigation, QWidget* parent)
    : QWidget(parent), model_(model), navigation_(navigation), list_(new QTreeWidget), menu_(new QMenu(this))
{
    list_->setObjectName(QStringLiteral("sidebar"));
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setIndentation(0);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setIconSize(QSize(16, 16));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setItemDelegate(new InsetDelegate(list_));
    // The selected row looks selected also while another window is active.
    QPalette palette = list_->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setBrush(QPalette::Inactive, role, palette.brush(QPalette::Active, role));
    }
    list_->setPalette(palette);
    list_->viewport()->installEventFilter(this);

    addHeader("Devices");
    appHeader_ = addHeader("App");
    addPaneRow("Getting Started", Symbol::handWave, Pane::welcome());
    addPaneRow("Permissions", Symbol::lockShield, Pane::permissions());
    addPaneRow("General", Symbol::gearshape, Pane::general());
    addPaneRow("About", Symbol::infoCircle, Pane::about());

    auto* add = barButton(Symbol::plus, "Add Device", "addDeviceButton");
    auto* import = barButton(Symbol::squareAndArrowDown, "Import Devices", "importDevicesButton");
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 4, 6, 6);
    bar->addWidget(add);
    bar->addWidget(import);
    bar->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list_, 1);
    column->addLayout(bar);

    auto* duplicate = menu_->addAction(locText("Duplicate"));
    duplicate->setObjectName(QStringLiteral("duplicateAction"));
    auto* exportOne = menu_->addAction(locText("Export…"));
    exportOne->setObjectName(QStringLiteral("exportAction"));
    menu_->addSeparator();
    auto* remove = menu_->addAction(locText("Delete"));
    remove->setObjectName(QStringLiteral("deleteAction"));

    connect(add, &QToolButton::clicked, this, [this] { navigation_.setShowAddDevice(true); });
    connect(import, &QToolButton::clicked, this, [this] { ProfileFile::importDevices(model_, window()); });
    connect(duplicate, &QAction::triggered, this, [this] {
        if (!menuDevice_) {
            return;
        }
        if (const auto copy = model_.duplicate(*menuDevice_)) {
            navigation_.setSelection(Pane::device(*copy));
        }
    });
    connect(exportOne, &QAction::triggered, this, [this] {
        if (menuDevice_) {
            ProfileFile::exportDevices(model_, {*menuDevice_}, window());
        }
    });
    connect(remove, &QAction::triggered, this, [this] {
        if (!menuDevice_) {
            return;
        }
        model_.remove(*menuDevice_);
        navigation_.setSelection(Pane::permissions());
    });
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { userSelected(); });
    connect(list_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { showContextMenu(position); });

    rewatch_.setSingleShot(true);
    rewatch_.setInterval(0);
    connect(&rewatch_, &QTimer::timeout, this, [this] { watchStatuses(); });

    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            syncDeviceRows();
        }
    });
    engineChanged_ = model_.engine().changed.connect([this](EngineField field) {
        if (field == EngineField::statuses && !rewatch_.isActive()) {
            rewatch_.start();
        }
    });
    navigationChanged_ = navigation_.changed.connect([this](NavigationField field) {
        if (field == NavigationField::selection) {
            syncSelection();
        }
    });
    syncDeviceRows();
    syncSelection();
}

QTreeWidgetItem* SettingsSidebar::addHeader(std::string_view title)
{
    // Headers and rows are all top-level items: a disabled header, drawn dimmed and deaf to
    // clicks, would disable rows below it.
    auto* header = new QTreeWidgetItem(list_, {locText(title)});
    header->setFlags(Qt::NoItemFlags);
    QFont font = list_->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.9);
    header->setFont(0, font);
    // Dimmed, but darker than a disabled item's text.
    header->setForeground(0, TextStyle::color(TextStyle::Tone::secondary));
    header->setSizeHint(0, QSize(0, 28));
    header->setTextAlignment(0, Qt::AlignLeft | Qt::AlignBottom);
    return header;
}

void SettingsSidebar::addPaneRow(std::string_view title, Symbol symbol, const Pane& pane)
{
    auto* row = new QTreeWidgetItem(list_, {locText(title)});
    row->setIcon(0, Symbols::icon(symbol));
    row->setData(0, paneRole, paneKey(pane));
    row->setSizeHint(0, QSize(0, rowHeight));
    paneRows_.push_back(row);
}

QTreeWidgetItem* SettingsSidebar::row(const Pane& pane) const
{
    if (const auto id = pane.deviceID()) {
        const auto found = watches_.find(*id);
        return found == watches_.end() ? nullptr : deviceRows_[found->second.rows.front()].item;
    }
    const QString key = paneKey(pane);
    const auto found = std::ranges::find_if(paneRows_, [&key](const QTreeWidgetItem* row) {
        return row->data(0, paneRole).toString() == key;
    });
    return found == paneRows_.end() ? nullptr : *found;
}

bool SettingsSidebar::eventFilter(QObject* watched, QEvent* event)
{
    // The list selects a row on a press of any button; a right click only opens the row's
    // menu, so that an open editor keeps its unapplied changes.
    const bool mouseButton = event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick;
    if (watched == list_->viewport() && mouseButton
        && static_cast<const QMouseEvent*>(event)->button() == Qt::RightButton) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsSidebar::syncDeviceRows()
{
    const auto& profiles = model_.config().devices;
    if (!std::ranges::equal(deviceRows_, profiles, {}, &DeviceRow::id, &DeviceProfile::id)) {
        replaceDeviceRows();
    }
    for (std::size_t index = 0; index < profiles.size(); ++index) {
        DeviceRow& row = deviceRows_[index];
        row.enabled = profiles[index].enabled;
        const QString name = QString::fromStdString(profiles[index].name.str());
        if (row.item->text(0) != name) {
            row.item->setText(0, name);
            // The whole name, for where the row ends it in "…".
            row.item->setToolTip(0, name);
        }
    }
    for (const auto& [id, watch] : watches_) {
        showDots(id);
    }
}

void SettingsSidebar::replaceDeviceRows()
{
    const QSignalBlocker block(list_);
    const int scrolled = list_->verticalScrollBar()->value();
    // The device rows follow the "Devices" header; taken from the last, each removal moves
    // only the few rows below them.
    for (auto index = static_cast<int>(deviceRows_.size()); index > 0; --index) {
        delete list_->takeTopLevelItem(index);
    }
    deviceRows_.clear();
    std::map<Uuid, StatusWatch> watches;
    QList<QTreeWidgetItem*> items;
    for (const auto& profile : model_.config().devices) {
        auto* item = new QTreeWidgetItem;
        item->setData(0, paneRole, paneKey(Pane::device(profile.id)));
        item->setSizeHint(0, QSize(0, rowHeight));
        items.push_back(item);
        const auto [entry, added] = watches.try_emplace(profile.id);
        if (added) {
            if (auto kept = watches_.extract(profile.id)) {
                entry->second = std::move(kept.mapped());
                entry->second.rows.clear();
            } else {
                watchStatus(profile.id, entry->second);
            }
        }
        entry->second.rows.push_back(deviceRows_.size());
        deviceRows_.push_back(DeviceRow{.id = profile.id, .enabled = profile.enabled, .item = item});
    }
    list_->insertTopLevelItems(1, items);
    watches_ = std::move(watches);
    syncSelection();
    list_->verticalScrollBar()->setValue(scrolled);
}

void SettingsSidebar::watchStatuses()
{
    for (auto& [id, watch] : watches_) {
        if (model_.engine().status(id) != watch.status) {
            watchStatus(id, watch);
            showDots(id);
        }
    }
}

void SettingsSidebar::watchStatus(const Uuid& id, StatusWatch& watch)
{
    watch.status = model_.engine().status(id);
    watch.changed = watch.status ? watch.status->changed.connect([this, id](DeviceStatusField field) {
        if (field == DeviceStatusField::state || field == DeviceStatusField::lastError) {
            showDots(id);
        }
    })
                                 : Connection();
}

void SettingsSidebar::showDots(const Uuid& id)
{
    const auto found = watches_.find(id);
    if (found == watches_.end()) {
        return;
    }
    for (const std::size_t index : found->second.rows) {
        showDot(deviceRows_[index], found->second.status.get());
    }
}

void SettingsSidebar::showDot(const DeviceRow& row, const DeviceStatus* status)
{
    const DotState state = StatusDot::state(row.enabled, status);
    const QVariant shown = row.item->data(0, dotRole);
    if (shown.isValid() && shown.toInt() == static_cast<int>(state)) {
        return;
    }
    row.item->setData(0, dotRole, static_cast<int>(state));
    row.item->setIcon(0, StateIcons::listDot(state));
}

void SettingsSidebar::syncSelection()
{
    const QSignalBlocker block(list_);
    const auto& selection = navigation_.selection();
    QTreeWidgetItem* selected = selection ? row(*selection) : nullptr;
    if (selected) {
        list_->setCurrentItem(selected);
    } else {
        list_->clearSelection();
        list_->setCurrentItem(nullptr);
    }
}

void SettingsSidebar::userSelected()
{
    const auto rows = list_->selectedItems();
    navigation_.setSelection(rows.isEmpty() ? std::nullopt : paneOf(rows.constFirst()));
}

void SettingsSidebar::showContextMenu(const QPoint& position)
{
    const QTreeWidgetItem* clicked = list_->itemAt(position);
    menuDevice_ = clicked ? deviceOf(clicked) : std::nullopt;
    if (menuDevice_) {
        menu_->popup(list_->viewport()->mapToGlobal(position));
    }
}
} // namespace tavro
