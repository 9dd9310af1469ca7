#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavro {

namespace detail {

struct SlotBase {
    bool connected = true;
};

struct SlotList {
    std::vector<std::shared_ptr<SlotBase>> slots;

    void remove(const SlotBase* slot)
    {
        std::erase_if(slots, [slot](const auto& entry) { return entry.get() == slot; });
    }
};

} // namespace detail

// A scoped connection to a Signal: the slot is disconnected when this is destroyed or
// disconnect() is called, whichever comes first. Outliving the signal is harmless.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<detail::SlotList> list, std::shared_ptr<detail::SlotBase> slot)
        : list_(std::move(list)), slot_(std::move(slot))
    {
    }
    Connection(Connection&& other) noexcept = default;
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other) {
            disconnect();
            list_ = std::move(other.list_);
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { disconnect(); }

    void disconnect()
    {
        if (!slot_) {
            return;
        }
        slot_->connected = false;
        if (auto list = list_.lock()) {
            list->remove(slot_.get());
        }
        slot_.reset();
        list_.reset();
    }

    bool connected() const { return slot_ && slot_->connected; }

private:
    std::weak_ptr<detail::SlotList> list_;
    std::shared_ptr<detail::SlotBase> slot_;
};

// Change notification for observable objects, used on one thread (the main thread).
// A slot may disconnect itself or any other slot, or connect new ones, while the signal
// notifies: a slot disconnected during notification is not called afterwards, and a slot
// connected during notification is first called at the next notification.
template <class... Args>
class Signal {
public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    [[nodiscard]] Connection connect(std::function<void(Args...)> handler)
    {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        list_->slots.push_back(slot);
        return Connection(list_, std::move(slot));
    }

    void notify(const Args&... args) const
    {
        const auto snapshot = list_->slots;
        for (const auto& entry : snapshot) {
            if (entry->connected) {
                static_cast<const Slot&>(*entry).handler(args...);
            }
        }
    }

private:
    struct Slot : detail::SlotBase {
        std::function<void(Args...)> handler;
    };

    std::shared_ptr<detail::SlotList> list_ = std::make_shared<detail::SlotList>();
};

// Stores value in field and tells the signal's slots which field changed; an equal value
// changes nothing and tells no one.
template <class T, class Field>
void storeNotifying(T& field, T value, const Signal<Field>& signal, Field which)
{
    if (field == value) {
        return;
    }
    field = std::move(value);
    signal.notify(which);
}

} // namespace tavro
