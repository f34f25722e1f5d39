// failure_probe.cpp -- test program: arms failures of the emulated device, then chooses the device and aligns one generated pair.
//
// Usage: device_failure_probe [--devices N,N,...] [--fail OP:CALL:STATUS[:only]]...
//                             [--init] [--size S | --size WxH]
// OP is an operation's name ("MallocArray"); ":only" makes the call return
// its status without failing (the runtime keeps no error). A square power
// of two S aligns a demo pair; W x H images of another shape go to the
// aligner as they are, for its size check. Exits 0 when the call returns.
#include <pairreg/demopair.h>
#include <pairreg/meshalign.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "devrt_emulation.h"

namespace {

namespace emu = pairreg::devrt::emu;

[[noreturn]] void Usage(const std::string &problem) {
  std::fprintf(stderr, "device_failure_probe: %s\n", problem.c_str());
  std::exit(2);
}

emu::Op OpNamed(const std::string &name) {
  for (int op = 0; op <= static_cast<int>(emu::Op::kThreadExit); ++op) {
    if (name == emu::OpName(static_cast<emu::Op>(op))) return static_cast<emu::Op>(op);
  }
  Usage("unknown operation " + name);
}

void ArmFailure(const std::string &spec) {
  char name[64] = {}, only[8] = {};
  int call = 0, status = 0;
  if (std::sscanf(spec.c_str(), "%63[^:]:%d:%d:%7s", name, &call, &status, only) < 3)
    Usage("bad failure " + spec);
  emu::InjectFailure(OpNamed(name), call, status,
                     std::strcmp(only, "only") == 0 ? emu::FailureEffect::kStatusOnly
                                                    : emu::FailureEffect::kOperationFails);
}

std::vector<int> Counts(const char *list) {
  std::vector<int> counts;
  for (const char *p = list; *p != '\0';) {
    char *end = nullptr;
    counts.push_back(static_cast<int>(std::strtol(p, &end, 10)));
    if (end == p) Usage(std::string("bad device list ") + list);
    p = (*end == ',') ? end + 1 : end;
  }
  return counts;
}

void NoMap(void *, MapElement *, int, int, int, int, int) {}

void AlignDemoPair(int size) {
  DemoPair pair;
  char error[4096];
  if (!MakeDemoPair(size, 1, 10.0, &pair, error)) Usage(error);
  int level, width, height;
  MapElement *map = DemoIdentityMap(size, &level, &width, &height);
  GPUAlign(size, size, pair.image, nullptr, size, size, pair.reference, nullptr, level, width,
           height, 0, 0, map, NoMap, nullptr);
  std::free(map);
  FreeDemoPair(&pair);
}

void AlignFlatImages(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height, 100);
  const MapElement map[4] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  GPUAlign(width, height, pixels.data(), nullptr, width, height, pixels.data(), nullptr, 6, 2, 2,
           0, 0, map, NoMap, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
  emu::ResetControls();
  bool init = false;
  int width = 0, height = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--init") {
      init = true;
    } else if (arg == "--devices" && hasValue) {
      emu::SetDevices(Counts(argv[++i]));
    } else if (arg == "--fail" && hasValue) {
      ArmFailure(argv[++i]);
    } else if (arg == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) == 1) height = width;
    } else {
      Usage("unknown argument " + arg);
    }
  }
  if (init) GPUInit();
  if (width > 0 && width == height && (width & (width - 1)) == 0) {
    AlignDemoPair(width);
  } else if (width > 0) {
    AlignFlatImages(width, height);
  }
  return 0;
}
