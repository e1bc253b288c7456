// Folders and paths: a private folder made sure of, the current folder, and paths from and to
// QString (UTF-8 file names).
#pragma once

#include <QString>
#include <filesystem>

namespace sys {

// Makes sure the folder exists, creating missing parents; folders it creates are private (0700).
// Raises FileError naming the path.
void ensureFolder(const std::filesystem::path& folder);
// The process's current directory.
std::filesystem::path currentFolder();
// A path from a QString (UTF-8 file names) and back.
std::filesystem::path toPath(const QString& s);
QString fromPath(const std::filesystem::path& p);
// A path as the user would type it: "~" for the home folder (from HOME) when it starts there,
// the path as it is otherwise.
QString typedPath(const QString& path);


}  // namespace sys
