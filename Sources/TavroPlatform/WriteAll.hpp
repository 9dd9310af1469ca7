#pragma once

#include <string_view>

namespace tavro {

// Writes all the bytes to the descriptor, going on after interruptions and short writes.
// 0 when all are written, else the error number of the write that failed (EIO when the
// system wrote nothing and named no error).
int writeAll(int fd, std::string_view bytes);

// writeAll() to a regular file open for appending, all the bytes or none of them: when the
// writing fails part-way, as on a full disk, the bytes that this call wrote are cut off
// again, so that nothing appended later continues a fragment. They are cut only while they
// lie together at the end of the file: another writer's bytes that came after or between
// them (on a file system without locks) are never cut. A write that wrote nothing cuts
// nothing. The result is writeAll()'s.
int appendWhole(int fd, std::string_view bytes);

} // namespace tavro
