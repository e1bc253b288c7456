// Where the programs find the shipped catalog definition and, started from the desktop menu,
// the user's records.
#pragma once

#include "framework/command_line.h"

#include <QString>
#include <QStringList>

namespace framework {

// The option the desktop launchers start a program with: work in the user's data folder rather
// than in the current one.
inline constexpr char kUserDataOption[] = "--user-data";

// The user's data folder that the three programs share: recordkeepers under $XDG_DATA_HOME, or
// under ~/.local/share when that is unset or not an absolute path.
QString userDataFolder();

// The folder of the shipped catalog definition (tbl.csv, tblstrc.csv): the installed copy beside
// the running program (../share/recordkeepers/データ構造 from its bin folder) when there is one,
// else the copy in the source checkout the program was built from.
QString shippedCatalogFolder();

// Runs before the window is made. Started with kUserDataOption, the program works in the user's
// data folder: it is created private (0700) when missing and made the current folder, and the
// shipped catalog is built into SQDB.DB there when the file has none. Started with a folder, the
// program works in that folder (which must exist). Without either nothing changes (SQDB.DB of
// the current folder). False after telling the user, in a message box, why the program cannot
// start there.
bool enterStartFolder(const StartOptions& options);
// The same for a command line (the program's name first) that may hold kUserDataOption.
bool enterStartFolder(const QStringList& arguments);

}  // namespace framework
