#include "Support/TempFolder.hpp"
#include "TavroApp/Site/ImageScaling.hpp"
#include "TavroApp/Site/RenderError.hpp"

#include <QImage>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tavro {
namespace {

using ::testing::HasSubstr;

void writeImage(const std::filesystem::path& file, QSize size)
{
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "png"));
}

QSize sizeOf(const std::filesystem::path& file)
{
    return QImage(QString::fromStdString(file.string())).size();
}

TEST(ImageScaling, TheLargerSideBecomesTheLimitAndSmallerImagesStay)
{
    test::TempFolder folder;
    const struct {
        QSize before;
        QSize after;
    } cases[] = {
        {{1960, 1320}, {1600, 1077}},
        {{1640, 1040}, {1600, 1014}},
        {{1240, 1440}, {1240, 1440}},
        {{1000, 3200}, {500, 1600}},
    };
    for (const auto& [before, after] : cases) {
        const auto file = folder / "picture.png";
        writeImage(file, before);
        downscale(file, 1600);
        EXPECT_EQ(sizeOf(file), after) << before.width() << "x" << before.height();
    }
    test::writeText(folder / "notes.png", "not an image");
    downscale(folder / "notes.png", 1600);
    EXPECT_EQ(test::readText(folder / "notes.png"), "not an image");
}

// The folder marked immutable, which even root cannot write into; unmarked on leaving.
class ImmutableFolder {
public:
    explicit ImmutableFolder(const std::filesystem::path& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY))
    {
        int flags = 0;
        marked_ = fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
                  (flags |= FS_IMMUTABLE_FL, ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
    }
    ~ImmutableFolder()
    {
        int flags = 0;
        if (marked_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool marked() const { return marked_; }

private:
    int fd_;
    bool marked_ = false;
};

TEST(ImageScaling, AnImageThatCannotBeReplacedIsAnErrorAndStaysAsItWas)
{
    test::TempFolder folder;
    const auto file = folder / "monitor.png";
    writeImage(file, {1640, 1040});
    {
        const ImmutableFolder locked(folder.path());
        ASSERT_TRUE(locked.marked()) << "this file system cannot mark a folder immutable";
        try {
            downscale(file, 1600);
            ADD_FAILURE() << "scaled";
        } catch (const RenderError& error) {
            EXPECT_THAT(error.what(), HasSubstr("Verkleinern von " + file.string() + " fehlgeschlagen"));
        }
    }
    EXPECT_EQ(sizeOf(file), QSize(1640, 1040));
}

} // namespace
} // namespace tavro
