#include "TavroOutput/CSVFile.hpp"

#include "TavroCore/FileErrorText.hpp"
#include "TavroPlatform/OwnedFd.hpp"
#include "TavroPlatform/WriteAll.hpp"
#include "TavroPlatform/SystemError.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavro {

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view lineEnd = "\r\n";

std::string failure(std::string_view action, const std::filesystem::path& path, int error)
{
    return fileErrorText(action, path, systemErrorText(error));
}

} // namespace

std::optional<std::string> appendCSVRow(const std::filesystem::path& path, std::string_view header,
                                        std::string_view row)
{
    const std::string rowBytes = std::string(row) + std::string(lineEnd);
    // Two rounds: the file may vanish between failing to create it and opening it.
    for (int round = 0; round < 2; ++round) {
        if (OwnedFd created(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            created.isOpen()) {
            const std::string headerBytes = std::string(byteOrderMark) + std::string(header) + std::string(lineEnd);
            if (const int error = writeAll(created.get(), headerBytes)) {
                // Gone again, so that the next row starts the file with a whole header.
                ::unlink(path.c_str());
                return failure("Could not write {path}", path, error);
            }
            if (const int error = appendWhole(created.get(), rowBytes)) {
                return failure("Could not write {path}", path, error);
            }
            return std::nullopt;
        }
        if (const int error = errno; error != EEXIST) {
            return failure("Could not create {path}", path, error);
        }
        if (OwnedFd existing(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)); existing.isOpen()) {
            if (const int error = appendWhole(existing.get(), rowBytes)) {
                return failure("Could not write {path}", path, error);
            }
            return std::nullopt;
        }
        if (const int error = errno; error != ENOENT || round == 1) {
            return failure("Could not open {path}", path, error);
        }
    }
    return std::nullopt; // not reached: the second round always returns
}

} // namespace tavro

