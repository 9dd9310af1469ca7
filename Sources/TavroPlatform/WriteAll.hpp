#pragma once

#include <string_view>

namespace tavro {

// Writes all the bytes to the descriptor, going on after interruptions and short writes.
// 0 when all are written, else the error number of the write that failed (EIO when the
// system wrote nothing and named no error).
int writeAll(int fd, std::string_view bytes);

// writeAll() to a file open for appending, all the bytes or none of them: when the writing
// fails part-way, as on a full disk, the bytes that this call wrote are cut off again, so
// that nothing appended later continues a fragment. A write that wrote nothing cuts
// nothing. The caller holds the file's lock (lockExclusively()), which every writer of the
// file takes, so that no other writer's bytes follow this call's when they are cut. The
// result is writeAll()'s.
int appendWhole(int fd, std::string_view bytes);

} // namespace tavro
