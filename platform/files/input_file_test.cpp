// Tests of standard output's identity: the file a redirection names, as IdentityOf names it,
// and none when standard output is closed. Each case runs in a forked child, whose standard
// output the test may change.
#include "platform/files/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/support/forked_child.h"
#include "tests/support/temp_folder.h"

namespace velt {
namespace {

using testing::ChildPipes;
using testing::ForkedChild;

// What StandardOutputIdentity says in a child whose standard output is `path` (opened for
// appending, as ">>" does; closed when `path` is empty), compared with IdentityOf(`compared`).
std::string IdentityInChild(const std::string& path, const std::string& compared) {
  ForkedChild child;
  if (!child.Start([&](const ChildPipes& pipes) {
        if (path.empty()) {
          close(STDOUT_FILENO);
        } else {
          const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
          if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) return 2;
          close(fd);
        }
        const FileIdentity identity = StandardOutputIdentity();
        pipes.Say(!identity.known                            ? "not known\n"
                  : SameFile(identity, IdentityOf(compared)) ? "the same file\n"
                                                             : "another file\n");
        return 0;
      })) {
    return "no child";
  }
  std::string said = child.ReadLine();
  child.Wait();
  return said;
}

TEST(StandardOutputIdentity, TheRedirectedFileOrNone) {
  testing::TempFolder folder("velt-stdout-");
  const std::string file = folder / "a.OPT";
  const std::string other = folder / "b.OPT";
  std::ofstream(file) << "x";
  std::ofstream(other) << "y";
  const std::string link = folder / "link";
  ASSERT_EQ(symlink("a.OPT", link.c_str()), 0);
  EXPECT_EQ(IdentityInChild(file, file), "the same file");
  EXPECT_EQ(IdentityInChild(link, file), "the same file");
  EXPECT_EQ(IdentityInChild(file, other), "another file");
  EXPECT_EQ(IdentityInChild("", file), "not known");
}

}  // namespace
}  // namespace velt
