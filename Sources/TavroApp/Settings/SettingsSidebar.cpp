#include "TavroApp/Settings/SettingsSidebar.hpp"

#include "TavroApp/Settings/ProfileFile.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <ranges>
#include <vector>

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

// The dot in the middle of an icon as large as the panes' symbols, so that all names line up.
QIcon dotIcon(DotState state, qreal devicePixelRatio)
{
    QPixmap canvas(QSize(16, 16) * devicePixelRatio);
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawPixmap(3, 3, StatusDot::pixmap(state, devicePixelRatio));
    return QIcon(canvas);
}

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

    modelChanged_ = model_.changed.connect([this](AppModelField field) {
        if (field == AppModelField::config) {
            syncDeviceRows();
        }
    });
    engineChanged_ = model_.engine().changed.connect([this](EngineField field) {
        if (field == EngineField::statuses) {
            watchStatuses();
        }
    });
    navigationChanged_ = navigation_.changed.connect([this](NavigationField field) {
        if (field == NavigationField::selection) {
            syncSelection();
        }
    });
    syncDeviceRows();
    watchStatuses();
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
}

std::vector<QTreeWidgetItem*> SettingsSidebar::deviceRows() const
{
    std::vector<QTreeWidgetItem*> rows;
    for (int index = 1; index < list_->indexOfTopLevelItem(appHeader_); ++index) {
        rows.push_back(list_->topLevelItem(index));
    }
    return rows;
}

QTreeWidgetItem* SettingsSidebar::row(const Pane& pane) const
{
    const QString key = paneKey(pane);
    for (int index = 0; index < list_->topLevelItemCount(); ++index) {
        if (list_->topLevelItem(index)->data(0, paneRole).toString() == key) {
            return list_->topLevelItem(index);
        }
    }
    return nullptr;
}

void SettingsSidebar::syncDeviceRows()
{
    const auto& profiles = model_.config().devices;
    auto rows = deviceRows();
    const bool sameRows = std::ranges::equal(rows, profiles, {}, deviceOf,
                                             [](const DeviceProfile& profile) { return std::optional(profile.id); });
    if (!sameRows) {
        const QSignalBlocker block(list_);
        qDeleteAll(rows);
        rows.clear();
        for (const auto& profile : profiles) {
            auto* row = new QTreeWidgetItem;
            row->setData(0, paneRole, paneKey(Pane::device(profile.id)));
            row->setSizeHint(0, QSize(0, rowHeight));
            list_->insertTopLevelItem(list_->indexOfTopLevelItem(appHeader_), row);
            rows.push_back(row);
        }
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const QString name = QString::fromStdString(profiles[index].name.str());
        if (rows[index]->text(0) != name) {
            rows[index]->setText(0, name);
        }
        showDot(rows[index], profiles[index]);
    }
    if (!sameRows) {
        syncSelection();
    }
}

void SettingsSidebar::watchStatuses()
{
    statusChanged_.clear();
    for (const auto& [id, status] : model_.engine().statuses()) {
        statusChanged_.push_back(status->changed.connect([this, id](DeviceStatusField field) {
            if (field == DeviceStatusField::state || field == DeviceStatusField::lastError) {
                showDot(id);
            }
        }));
    }
    for (const auto& profile : model_.config().devices) {
        showDot(profile.id);
    }
}

void SettingsSidebar::showDot(const Uuid& id)
{
    const auto& profiles = model_.config().devices;
    const auto rows = deviceRows();
    for (std::size_t index = 0; index < rows.size() && index < profiles.size(); ++index) {
        if (profiles[index].id == id) {
            showDot(rows[index], profiles[index]);
        }
    }
}

void SettingsSidebar::showDot(QTreeWidgetItem* row, const DeviceProfile& profile)
{
    const auto status = model_.engine().status(profile.id);
    const DotState state = StatusDot::state(profile.enabled, status.get());
    if (row->data(0, dotRole).toInt() == static_cast<int>(state) && !row->icon(0).isNull()) {
        return;
    }
    row->setData(0, dotRole, static_cast<int>(state));
    row->setIcon(0, dotIcon(state, devicePixelRatioF()));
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
