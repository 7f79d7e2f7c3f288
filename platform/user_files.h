// Files the program reads from its data folder and writes for the user, opened so that nothing
// planted in their place (a FIFO, a device, a link to another file) is followed or waited on.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb {

// The user's home folder: HOME, else the user database's entry; empty when neither gives one.
std::string homeFolder();
// A path to show the user: the home folder as "~" ("~/.local/share/zebprimer/printouts.txt").
std::string withHomeAsTilde(const std::string& path);

// Reads a regular file of at most `limit` bytes whole. Opens without blocking (a FIFO is refused,
// never waited on) and checks the size before reading. False with "PATH: why" in `reason`.
bool readRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& reason);

// Reads a file, a pipe or a device whole, refusing a folder and anything longer than `limit`
// bytes (it stops reading there). False with "PATH: why" in `reason`.
bool readLimitedFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& reason);

// Creates a new file for writing; an existing file or link of that name is an error (EEXIST,
// ELOOP), never opened. The descriptor, or -1 with errno set.
int createNewFile(const std::string& path, mode_t mode = 0644);

} // namespace zeb
