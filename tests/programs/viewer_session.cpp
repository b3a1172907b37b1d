// Test program: one run of the whole viewer in the current folder on the virtual display, for
// end-to-end cases that need a process of their own (another user, another process holding
// the data file). Each argument is one typed line (Enter is added). Prints the picture at
// each wait for keys ("wait N" then its 25 lines), the last picture ("final"), and the exit
// code ("exit N").
#include <iostream>
#include <string>
#include <vector>

#include "tests/support/viewer_session.h"

int main(int argc, char** argv) {
  std::vector<std::string> lines;
  for (int i = 1; i < argc; ++i) lines.push_back(std::string(argv[i]) + "\r");
  velt::testing::ViewerSession session(".");
  const int code = session.Run(lines);
  for (size_t i = 0; i < session.Waits().size(); ++i) {
    std::cout << "wait " << i << "\n" << session.Waits()[i].picture;
  }
  std::cout << "final\n" << session.FinalPicture() << "exit " << code << "\n";
  return 0;
}
