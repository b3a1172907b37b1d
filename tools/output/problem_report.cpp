// The bounded list of an input's problems and its error lines.
#include "tools/output/problem_report.h"

#include "tools/base/message_text.h"

namespace velt::tool {

// Holds the first problems of an input while the total goes on counting past them. A duplicate is
// added with its key and no message: DuplicateKeys hands out the keys, the caller finds where each
// first stands, and NameDuplicates turns those places into messages. That has to happen before
// Write, which prints whatever message a problem then has.
void ProblemReport::Add(InputProblem problem) {
  ++total_;
  if (named_.size() < named_at_most_) named_.push_back(std::move(problem));
}

std::map<std::string, int64_t, std::less<>> ProblemReport::DuplicateKeys() const {
  std::map<std::string, int64_t, std::less<>> keys;
  for (const InputProblem& problem : named_) {
    // emplace leaves an existing entry alone, so a key held several times is listed once.
    if (!problem.duplicate_key.empty()) keys.emplace(problem.duplicate_key, 0);
  }
  return keys;
}

void ProblemReport::NameDuplicates(
    const std::map<std::string, int64_t, std::less<>>& first_places,
    const std::function<std::string(const std::string&, int64_t)>& message) {
  for (InputProblem& problem : named_) {
    if (problem.duplicate_key.empty()) continue;
    const auto found = first_places.find(problem.duplicate_key);
    problem.message =
        message(problem.duplicate_key, found != first_places.end() ? found->second : 0);
  }
}

void ProblemReport::Write(std::ostream& err, std::string_view prefix,
                          const std::function<std::string(const InputProblem&)>& location) const {
  for (const InputProblem& problem : named_) {
    MessageLine line(err);
    line << prefix;
    if (problem.line > 0) line << ": " << location(problem);
    line << ": " << problem.message;
  }
  // With 102 problems added and 100 held, more is 2.
  if (total_ > static_cast<int64_t>(named_.size())) {
    const int64_t more = total_ - static_cast<int64_t>(named_.size());
    MessageLine(err) << prefix << ": " << more << (more == 1 ? " more problem" : " more problems")
                     << " not named (the first " << named_at_most_
                     << (named_at_most_ == 1 ? " is)" : " are)");
  }
}

}  // namespace velt::tool
