#include "TavroPlatformQt/QtPasteboard.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tavro {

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
