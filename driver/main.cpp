// main.cpp -- the registration driver's entry: reads "pairs.lst" and registers its pairs in an endless loop.
#include <cstdio>

#include "aligner.h"
#include "graphics_window.h"
#include "pair_list.h"
#include "registration_loop.h"
#include "wall_clock.h"

int main(int argc, char **argv) {
  (void)argc;
  (void)argv;
  SetUpAligner();
  // The process only ends by a failure or a kill: progress goes out line by
  // line, so that a reader on a pipe sees it at once and a kill loses none.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const double now = WallClockOrExit();
  std::printf("%s: Reading image pair list.\n", GetTimestamp(now));
  char message[256];
  if (!ReadPairList("pairs.lst", &pairs, &nPairs, message, sizeof message)) {
    std::fputs(message, stderr);
    return 1;
  }
  // Held in a static so that the record stays reachable for the life of the process.
  static GraphicsWindow *window = new GraphicsWindow;
  RegistrationThread(window);
  return 0;
}
