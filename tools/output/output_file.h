// Where a command that writes text or CSV (dump, export-csv, sample) puts it: standard output
// ("-"), streamed as it is made, or a named file, written into a temporary beside it and put
// in its place in one step (FileWriter) only when the command finishes it whole. A file
// that is abandoned, by the command or by the stack unwinding past it, leaves the old target
// byte for byte and no temporary. Either way the output goes through a fixed buffer: no
// command holds what it writes.
#pragma once

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "platform/files/file_writer.h"
#include "platform/files/write_target.h"

namespace velt::tool {

class OutputFile {
 public:
  OutputFile();
  ~OutputFile();  // abandons a file not finished
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The bytes gathered before each write to the file.
  static constexpr size_t kBufferBytes = size_t{64} * 1024;

  // Opens `path` ("-": `standard_output`). A file is refused, with `error` ("PATH: what
  // stands there", "PATH: is the same file as the input ...", "PATH: cannot create a
  // temporary file beside ..."), where it is the file `input` (from `input_path`) or
  // FileWriter::Begin refuses it; nothing is made then.
  bool Open(const std::string& path, std::ostream& standard_output, const FileIdentity& input,
            const std::string& input_path, std::string* error);
  std::ostream& Stream() { return *stream_; }
  bool ToStandardOutput() const { return stream_ != &file_stream_; }
  // What messages call it: "standard output" or the path.
  const std::string& Name() const { return name_; }
  // True while every write so far went through; at the first that failed, false with the
  // system's reason kept for Finish. Call after each write that matters.
  bool Good();
  // Flushes; a file is then synced and put in place of its target (only now is the target
  // replaced). False and `error` when any write failed ("cannot write NAME: reason") or the
  // file could not be put in place (FileWriter::Commit's reason); the target is then as
  // it was.
  bool Finish(std::string* error);
  // Drops a file not finished: the temporary removed, the target untouched. Standard output
  // keeps what was written to it.
  void Abandon();

 private:
  // The buffer between the stream and the replacement file.
  class FileBuffer : public std::streambuf {
   public:
    explicit FileBuffer(FileWriter* file);

   protected:
    int_type overflow(int_type byte) override;
    int sync() override;

   private:
    bool Drain();
    FileWriter* file_;
    std::unique_ptr<char[]> bytes_;
  };

  FileWriter file_;
  std::unique_ptr<FileBuffer> buffer_;
  std::ostream file_stream_{nullptr};
  std::ostream* stream_ = nullptr;
  std::string name_;
  int failure_errno_ = 0;  // standard output's
  bool failed_ = false;
};

}  // namespace velt::tool
