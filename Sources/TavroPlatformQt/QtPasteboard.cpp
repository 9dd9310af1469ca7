#include "TavroPlatformQt/QtPasteboard.hpp"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtGui/qguiapplication_platform.h>

// After Qt: the X headers define macros (None, Bool) that clash with it.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <cstring>

namespace tavro {

// Notes the requestor of every request for the clipboard's data that reaches Qt, before Qt
// answers it. Questions about the clipboard itself (its formats, its time) fetch nothing.
class QtPasteboard::RequestWatch final : public QAbstractNativeEventFilter {
public:
    explicit RequestWatch(Display* display)
    {
        char* names[] = {const_cast<char*>("CLIPBOARD"), const_cast<char*>("TARGETS"),
                         const_cast<char*>("TIMESTAMP")};
        Atom atoms[std::size(names)] = {};
        XInternAtoms(display, names, int(std::size(names)), False, atoms);
        clipboard_ = atoms[0];
        targets_ = atoms[1];
        timestamp_ = atoms[2];
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~RequestWatch() override
    {
        if (QCoreApplication::instance()) {
            QCoreApplication::instance()->removeNativeEventFilter(this);
        }
    }

    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_SELECTION_REQUEST) {
            return false;
        }
        xcb_selection_request_event_t request;
        std::memcpy(&request, event, sizeof request);
        if (request.selection == clipboard_ && request.target != targets_ && request.target != timestamp_) {
            requestors.push_back(request.requestor);
        }
        return false; // Qt answers it
    }

    std::vector<std::uint64_t> requestors;

private:
    Atom clipboard_ = 0;
    Atom targets_ = 0;
    Atom timestamp_ = 0;
};

QtPasteboard::QtPasteboard()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (x11 && x11->display()) {
        watch_ = std::make_unique<RequestWatch>(x11->display());
    }
}

QtPasteboard::~QtPasteboard() = default;

std::vector<PasteboardItem> QtPasteboard::contents()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || data->formats().isEmpty()) {
        return {};
    }
    PasteboardItem item;
    for (const QString& format : data->formats()) {
        const QByteArray bytes = data->data(format);
        // Formats that Qt only synthesises (an image as a QImage) give no bytes; the
        // formats they come from are saved in their own right.
        if (!bytes.isEmpty()) {
            item.emplace(format.toStdString(), Bytes(bytes.begin(), bytes.end()));
        }
    }
    return {std::move(item)};
}

void QtPasteboard::setText(std::string_view text)
{
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())),
                                          QClipboard::Clipboard);
    if (watch_) {
        watch_->requestors.clear();
    }
}

std::vector<std::uint64_t> QtPasteboard::textFetchedBy()
{
    return watch_ ? watch_->requestors : std::vector<std::uint64_t>();
}

bool QtPasteboard::servesOwnContents()
{
    return QGuiApplication::clipboard()->ownsClipboard();
}

void QtPasteboard::restore(const std::vector<PasteboardItem>& items)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    for (const PasteboardItem& item : items) {
        auto* data = new QMimeData;
        for (const auto& [type, bytes] : item) {
            data->setData(QString::fromStdString(type),
                          QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        }
        clipboard->setMimeData(data, QClipboard::Clipboard); // takes ownership
    }
}

} // namespace tavro
