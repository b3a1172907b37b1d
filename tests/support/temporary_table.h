// For tests: helpers over the table of temporaries (platform/files/temporary_cleanup.h),
// built on its public calls only: register a path as it stands, count the table's entries,
// and remove a flat folder by its path.
#pragma once

#include <string>

namespace velt {

// Registers the file at `path` as it stands now: its folder opened and its identity looked
// at. Something that cannot be looked at is registered all the same and never removed. False,
// and nothing added, when the table is full or the path empty or too long.
bool RegisterTemporary(const std::string& path);
// How many paths are on the table now: the free entries are filled with entries that name
// nothing, counted and taken off again.
int RegisteredTemporaries();
// Removes the files of the folder at `path`, whatever it is now, then the folder (its
// subfolders stay, and so then does the folder), as the signal handler does. True when the
// folder is gone.
bool RemoveFlatFolder(const std::string& path);

}  // namespace velt
