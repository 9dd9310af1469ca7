/*
 * Reads the picture into memory, shrinks it there and writes it back as PNG through QSaveFile, so
 * the old file stays in place until commit() succeeds.
 */
#include "TavroApp/Site/ImageScaling.hpp"

#include "TavroApp/Site/RenderError.hpp"

#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace tavro {

void downscale(const std::filesystem::path& file, int largestSide)
{
    const QString path = QString::fromStdString(file.string());
    QImage image(path);
    // A picture already within the limit returns before anything is opened for writing, so it is
    // not encoded again.
    if (image.isNull() || std::max(image.width(), image.height()) <= largestSide) {
        return;
    }
    // With a limit of 1600, 1960 x 1320 becomes about 1600 x 1077.
    const QImage scaled =
        image.scaled(QSize(largestSide, largestSide), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QSaveFile target(path);
    const auto failed = [&](const QString& reason) {
        return RenderError("Verkleinern von " + file.string() + " fehlgeschlagen: " + reason.toStdString());
    };
    if (!target.open(QIODevice::WriteOnly)) {
        throw failed(target.errorString());
    }
    QImageWriter writer(&target, "png");
    if (!writer.write(scaled)) {
        throw failed(writer.errorString());
    }
    if (!target.commit()) {
        throw failed(target.errorString());
    }
}

} // namespace tavro
