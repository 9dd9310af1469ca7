#pragma once

#include "TavroCore/Trigger.hpp"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavro {

// A trigger's keyboard shortcut: its text, "Record" and, while there is one, "Delete".
// Recording takes every key press of the application, before any shortcut of the
// application sees it, until a key with control, option, shift or command (stored, and
// recording ends), Escape (recording ends, nothing changes) or "Cancel". The stored key
// code and modifiers are those the global hot-key registration grabs for that very key in
// the current keyboard layout. Recording also ends when the field is hidden or destroyed.
class HotKeyField final : public QWidget {
public:
    using Edited = std::function<void(std::optional<HotKeySpec> hotKey)>;

    explicit HotKeyField(Edited edited, QWidget* parent = nullptr);
    ~HotKeyField() override;

    // Shows the stored shortcut; none shows "none (shortcut)".
    void setHotKey(std::optional<HotKeySpec> hotKey);

    bool isRecording() const { return recording_; }
    void start();
    // Ends recording, if any; the shortcut stays as it is.
    void stop();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void keyPressed(const QKeyEvent& event);
    void refresh();

    Edited edited_;
    std::optional<HotKeySpec> hotKey_;
    bool recording_ = false;
    QLabel* text_;
    QPushButton* record_;
    QPushButton* delete_;
};

} // namespace tavro
