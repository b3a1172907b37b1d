// Tests of the write loop: every byte in order, nothing asked for no bytes, and the errno of
// a failed write, also after a short write that stopped at the file-size limit.
#include "platform/files/whole_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/forked_child.h"
#include "tests/support/temp_folder.h"

namespace velt {
namespace {

using testing::ChildPipes;
using testing::ForkedChild;

std::string Read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// `size` bytes that differ from their neighbours, so a byte out of place shows.
std::string Counting(size_t size) {
  std::string bytes(size, '\0');
  for (size_t index = 0; index < size; ++index) bytes[index] = static_cast<char>(index % 251);
  return bytes;
}

TEST(WriteWhole, EveryByteGoesOutInOrder) {
  testing::TempFolder folder("velt-whole-");
  const std::string path = folder / "out";
  const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(descriptor, 0);
  const std::string bytes = Counting(300000);
  EXPECT_EQ(WriteWhole(descriptor, bytes.data(), bytes.size()), 0);
  close(descriptor);
  EXPECT_EQ(Read(path), bytes);
}

TEST(WriteWhole, NoBytesAskNothingOfTheDescriptor) {
  EXPECT_EQ(WriteWhole(-1, "x", 0), 0);
  EXPECT_EQ(WriteWhole(-1, "x", 1), EBADF);
}

TEST(WriteWhole, AFailedWriteGivesItsErrnoAndWritesNothing) {
  testing::TempFolder folder("velt-whole-");
  const std::string path = folder / "read-only";
  std::ofstream(path, std::ios::binary) << "old";
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(WriteWhole(descriptor, "new", 3), EBADF);
  close(descriptor);
  EXPECT_EQ(Read(path), "old");
}

TEST(WriteWhole, AShortWriteAtTheFileSizeLimitEndsInEfbig) {
  testing::TempFolder folder("velt-whole-");
  const std::string path = folder / "limited";
  const std::string bytes = Counting(1500);
  ForkedChild child;
  ASSERT_TRUE(child.Start([&](const ChildPipes& pipes) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, RLIM_INFINITY};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) return 3;
    // 1000 bytes go in a short write; the next write has no room at all.
    const int failure = WriteWhole(descriptor, bytes.data(), bytes.size());
    close(descriptor);
    pipes.Say(failure == EFBIG ? "EFBIG\n" : "errno " + std::to_string(failure) + "\n");
    return 0;
  }));
  EXPECT_EQ(child.ReadLine(), "EFBIG");
  const int status = child.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Read(path), bytes.substr(0, 1000));
}

}  // namespace
}  // namespace velt
