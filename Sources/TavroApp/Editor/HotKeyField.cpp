#include "TavroApp/Editor/HotKeyField.hpp"

#include "TavroApp/Editor/HotKeyChord.hpp"
#include "TavroApp/Widgets/LocText.hpp"
#include "TavroApp/Widgets/TextStyle.hpp"
#include "TavroPlatform/X11HotKeyLookup.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace tavro {

namespace {

// What the key types with the modifiers held, shift among them; Qt has worked that out
// from the layout already. Empty for keys that type nothing printable (F5, Return).
std::string characters(const QKeyEvent& event)
{
    const auto key = static_cast<char32_t>(event.key());
    if (event.key() <= 0 || event.key() >= Qt::Key_Escape || !QChar::isPrint(key)) {
        return {};
    }
    return QString::fromUcs4(&key, 1).toStdString();
}

} // namespace

HotKeyField::HotKeyField(Edited edited, QWidget* parent)
    : QWidget(parent),
      edited_(std::move(edited)),
      text_(TextStyle::plainLabel(QStringLiteral("hotKeyText"))),
      record_(new QPushButton),
      delete_(new QPushButton)
{
    record_->setObjectName(QStringLiteral("hotKeyRecord"));
    delete_->setObjectName(QStringLiteral("hotKeyDelete"));
    delete_->setText(locText("Delete"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text_, 1);
    row->addWidget(record_);
    row->addWidget(delete_);
    connect(record_, &QPushButton::clicked, this, [this] { recording_ ? stop() : start(); });
    connect(delete_, &QPushButton::clicked, this, [this] {
        hotKey_.reset();
        refresh();
        edited_(std::nullopt);
    });
    refresh();
}

HotKeyField::~HotKeyField()
{
    stop();
}

void HotKeyField::setHotKey(std::optional<HotKeySpec> hotKey)
{
    if (hotKey_ != hotKey) {
        hotKey_ = std::move(hotKey);
        refresh();
    }
}

void HotKeyField::start()
{
    if (!recording_) {
        recording_ = true;
        qApp->installEventFilter(this);
        refresh();
    }
}

void HotKeyField::stop()
{
    if (recording_) {
        qApp->removeEventFilter(this);
        recording_ = false;
        refresh();
    }
}

bool HotKeyField::eventFilter(QObject*, QEvent* event)
{
    // A key combination goes to the application's shortcuts first, as a shortcut override;
    // taking that too keeps, say, Ctrl+Return from applying the editor.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        keyPressed(static_cast<const QKeyEvent&>(*event));
        return true;
    }
    return false;
}

void HotKeyField::hideEvent(QHideEvent* event)
{
    stop();
    QWidget::hideEvent(event);
}

void HotKeyField::keyPressed(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape) {
        stop();
        return;
    }
    // The key table is read from the X server only for keys that may be a shortcut. Keys
    // made without an X keycode (the offscreen platform's) are swallowed like any other
    // key that is no shortcut.
    const std::uint32_t modifiers = hotKeyModifiersForState(event.nativeModifiers());
    if (modifiers == 0 || event.nativeScanCode() == 0) {
        return;
    }
    auto hotKey = recordedHotKey(hotKeyCodeForKey(event.nativeScanCode()), modifiers, characters(event));
    if (!hotKey) {
        return;
    }
    stop();
    hotKey_ = hotKey;
    refresh();
    edited_(std::move(hotKey));
}

void HotKeyField::refresh()
{
    if (recording_) {
        text_->setText(locText("Press key combination…"));
        TextStyle::setTone(text_, TextStyle::Tone::warning);
    } else {
        text_->setText(hotKey_ ? QString::fromStdString(hotKey_->display.str()) : locText("none (shortcut)"));
        TextStyle::setTone(text_, TextStyle::Tone::primary);
    }
    record_->setText(locText(recording_ ? "Cancel" : "Record"));
    delete_->setVisible(hotKey_.has_value());
}

} // namespace tavro
