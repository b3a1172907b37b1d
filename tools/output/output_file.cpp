// The output file of dump, export-csv and sample: the target's checks, the buffer that feeds
// the replacement file, and errno kept from the moment standard output first fails (later
// calls, the record file's among them, may change it).
#include "tools/output/output_file.h"

#include <cerrno>

#include "tools/base/input_paths.h"
#include "tools/output/standard_output.h"

namespace velt::tool {

OutputFile::FileBuffer::FileBuffer(FileWriter* file) : file_(file), bytes_(new char[kBufferBytes]) {
  setp(bytes_.get(), bytes_.get() + kBufferBytes);
}

bool OutputFile::FileBuffer::Drain() {
  const size_t size = static_cast<size_t>(pptr() - pbase());
  setp(bytes_.get(), bytes_.get() + kBufferBytes);
  return size == 0 || file_->Write(bytes_.get(), size);
}

OutputFile::FileBuffer::int_type OutputFile::FileBuffer::overflow(int_type byte) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  *pptr() = traits_type::to_char_type(byte);
  pbump(1);
  return byte;
}

int OutputFile::FileBuffer::sync() { return Drain() ? 0 : -1; }

OutputFile::OutputFile() = default;
OutputFile::~OutputFile() = default;  // the replacement file abandons itself

bool OutputFile::Open(const std::string& path, std::ostream& standard_output,
                      const FileIdentity& input, const std::string& input_path,
                      std::string* error) {
  Abandon();
  failure_errno_ = 0;
  failed_ = false;
  if (IsStandardStream(path)) {
    stream_ = &standard_output;
    name_ = "standard output";
    return true;
  }
  name_ = path;
  std::string detail;
  if (!TargetIsNotInput(input, input_path, path, &detail) || !file_.Begin(path, &detail)) {
    *error = path + ": " + detail;
    return false;
  }
  buffer_ = std::make_unique<FileBuffer>(&file_);
  file_stream_.rdbuf(buffer_.get());  // clears the stream's state
  stream_ = &file_stream_;
  return true;
}

bool OutputFile::Good() {
  if (!ToStandardOutput()) return file_stream_.good();
  if (failed_) return false;
  if (*stream_) return true;
  failure_errno_ = errno;
  failed_ = true;
  return false;
}

bool OutputFile::Finish(std::string* error) {
  if (!ToStandardOutput()) {
    file_stream_.flush();  // a failed write is kept by the file, and named by Commit
    return file_.Commit(error);
  }
  if (Good()) {
    errno = 0;
    stream_->flush();
    Good();
  }
  if (!failed_) return true;
  *error = "cannot write " + name_ + ": " + SystemErrorText(failure_errno_);
  return false;
}

void OutputFile::Abandon() { file_.Abandon(); }

}  // namespace velt::tool
