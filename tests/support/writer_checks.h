// For the tests of the writers that replace a file (platform/files, platform/records): a
// file's bytes read and written whole, the check that a failed write left its target and
// folder as they were, the things a test puts in a target's place while a writer works, and
// an end signal sent to a child in the middle of a write.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files/write_target.h"

namespace velt::testing {

// The bytes of the file at `path`; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The folder `folder` holds `target`, byte for byte `old_bytes`, and nothing else, and no
// temporary is on the table of temporaries.
void ExpectOldTargetAlone(const std::string& folder, const std::string& target,
                          const std::string& old_bytes);

// Something put at a path in place of a regular file: as a message names it ("a FIFO"), how
// it is made, and what then stands there.
struct Intruder {
  const char* what;
  std::function<bool(const std::string& path)> make;
  EntryKind kind;
};
// A FIFO, a socket, a folder, and a symlink to `link_to` (a name beside the path: a regular
// file there is the sharpest case, one a writer could be tempted to follow).
std::vector<Intruder> IntrudersOfAFile(const std::string& link_to);

// Runs `write` in a child whose temporaries go at an end signal. `write` begins a write beside
// a target in `folder` and calls `hold` while its writer is open, its temporary written in
// part (false when it cannot get that far); then the folder must hold one entry more than
// before, and the child, sent `number`, must end by that signal.
void ExpectEndSignalEndsTheWrite(
    const std::string& folder, int number,
    const std::function<bool(const std::function<void()>& hold)>& write);

}  // namespace velt::testing
