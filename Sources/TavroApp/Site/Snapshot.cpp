/*
 * Places the view in a hidden window, lets the event loop run until it has settled, paints the
 * window into an image and saves that through QSaveFile, so a failed write leaves an earlier
 * picture alone.
 */
#include "TavroApp/Site/Snapshot.hpp"

#include "TavroApp/Site/RenderError.hpp"
#include "TavroApp/Site/RenderLoop.hpp"

#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QVBoxLayout>

namespace tavro {

using namespace std::chrono_literals;

std::filesystem::path snapshot(std::unique_ptr<QWidget> view, QSize size, const std::filesystem::path& file,
                               const std::function<bool()>& until, std::chrono::milliseconds timeout)
{
    // The backdrop: a window of exactly that size in the window colour, never on screen.
    QWidget backdrop;
    backdrop.setAttribute(Qt::WA_DontShowOnScreen);
    backdrop.setAutoFillBackground(true);
    backdrop.setFixedSize(size);
    auto* layout = new QVBoxLayout(&backdrop);
    layout->setContentsMargins(0, 0, 0, 0);
    view->setWindowFlags(Qt::Widget); // a dialog too is drawn inside the backdrop
    // The layout makes the backdrop the view's parent, which deletes it on return or on an
    // exception.
    layout->addWidget(view.release());
    backdrop.show();

    runEventLoopFor(800ms);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Checked every 200 ms, so the wait can pass the deadline by about one step. Without a
    // condition the loop is skipped.
    while (until && !until() && std::chrono::steady_clock::now() < deadline) {
        runEventLoopFor(200ms);
    }
    runEventLoopFor(300ms);
    // Applies layout changes still pending, which would otherwise be missing from the picture.
    layout->activate();

    constexpr int pixelsPerPoint = 2;
    QImage image(size * pixelsPerPoint, QImage::Format_RGBA8888);
    if (image.isNull()) {
        throw RenderError("Bitmap");
    }
    // The image has 1960 x 1320 pixels for a size of 980 x 660; the ratio lets the widgets paint
    // in the smaller units.
    image.setDevicePixelRatio(pixelsPerPoint);
    image.fill(backdrop.palette().color(QPalette::Window));
    backdrop.render(&image);

    QSaveFile target(QString::fromStdString(file.string()));
    if (!target.open(QIODevice::WriteOnly)) {
        throw RenderError(file.string() + ": " + target.errorString().toStdString());
    }
    QImageWriter writer(&target, "png");
    if (!writer.write(image)) {
        throw RenderError("PNG");
    }
    if (!target.commit()) {
        throw RenderError(file.string() + ": " + target.errorString().toStdString());
    }
    return file;
}

} // namespace tavro
