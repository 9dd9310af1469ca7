#pragma once

#include <string_view>

namespace tavro {

// Writes all the bytes to the descriptor, going on after interruptions and short writes.
// 0 when all are written, else the error number of the write that failed (EIO when the
// system wrote nothing and named no error).
int writeAll(int fd, std::string_view bytes);

} // namespace tavro
