// File operations the backups rely on: private temporary files, a link that never replaces, a
// file's content and a folder's entries made durable, and the processes that have a file open.
#pragma once

#include "platform/sys/errors.h"

#include <QString>
#include <filesystem>
#include <vector>

namespace sys {

// Creates a new empty file "<stem>XXXXXX<suffix>" in folder, readable and writable by its owner
// only (0600), and gives its path; raises FileError naming the folder.
std::filesystem::path createPrivateFile(const std::filesystem::path& folder, const std::string& stem,
                                        const std::string& suffix);

// Gives the file at from the second name to, unless to exists already (then false, nothing
// changed); raises FileError naming both for any other failure.
bool linkNew(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the folder's entries (a rename, a new or removed file) durable; raises FileError.
void syncFolder(const std::filesystem::path& folder);
// Makes the file's content durable; raises FileError.
void syncFile(const std::filesystem::path& file);

// A process with a file open: its id and the name of its program.
struct FileUser {
    int pid = 0;
    QString program;
};

// The other processes (this one left out) that have the file at path open, as far as the system
// lets this user see them; empty when none or when the file does not exist.
std::vector<FileUser> processesUsing(const std::filesystem::path& path);

}  // namespace sys
