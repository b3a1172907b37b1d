// The problems of one command's input as its error lines name them: the first hundred are
// held and named, every later one only counted, so that a text of millions of bad lines costs
// no more memory than one of a hundred and its report stays readable.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace velt::tool {

inline constexpr size_t kProblemsNamed = 100;

struct InputProblem {
  int64_t line = 0;  // the line or row; 0: the input as a whole
  int column = 0;    // the CSV column; 0: none
  std::string message;
  std::string duplicate_key;  // not empty: the key came before, the message is still to write
};

class ProblemReport {
 public:
  // Names the first `named_at_most` problems (kProblemsNamed unless told fewer).
  explicit ProblemReport(size_t named_at_most = kProblemsNamed) : named_at_most_(named_at_most) {}
  // Counts one problem, and holds it while fewer than the named number are held.
  void Add(InputProblem problem);
  bool Empty() const { return total_ == 0; }
  int64_t Total() const { return total_; }
  // The keys of the held duplicate problems, each mapped to 0, for the caller to map to the
  // line or row on which the key first stands.
  std::map<std::string, int64_t, std::less<>> DuplicateKeys() const;
  // Gives each held duplicate problem its message: `message(key, first place or 0)`.
  void NameDuplicates(const std::map<std::string, int64_t, std::less<>>& first_places,
                      const std::function<std::string(const std::string&, int64_t)>& message);
  // One message line per held problem, "PREFIX: LOCATION: MESSAGE" (no location for the
  // input as a whole), then, when some were only counted, "PREFIX: N more problems not named
  // (the first 100 are)". The prefix (it names the input) and the message (it quotes the
  // input) are made printable.
  void Write(std::ostream& err, std::string_view prefix,
             const std::function<std::string(const InputProblem&)>& location) const;

 private:
  std::vector<InputProblem> named_;
  int64_t total_ = 0;
  size_t named_at_most_;
};

}  // namespace velt::tool
