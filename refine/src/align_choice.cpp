// align_choice.cpp -- the tools' shared way of registering a pair: the search they ask for, its threads, and a seed of its own.
#include <pairreg/refine.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host_evaluator.h"
#include "host_memory.h"
#include "mesh_alignment.h"
#include "refined_align.h"

namespace {

// The name without its folders: a pair is the same pair whether a list
// names it relative to its own folder or a command line from elsewhere.
const char *LastComponent(const char *name) {
  const char *slash = std::strrchr(name, '/');
  return slash != nullptr ? slash + 1 : name;
}

// FNV-1a, 64 bits: stable across platforms and releases, unlike std::hash.
std::uint64_t Fnv1a(std::uint64_t hash, const char *text) {
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p != 0; ++p) {
    hash ^= *p;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::function<bool()> pairreg::StopQuestionOf(const AlignChoice &choice) {
  if (choice.shouldStop == nullptr) return {};
  return [&choice] { return choice.shouldStop(choice.stopContext) != 0; };
}

extern "C" unsigned long long PairRandomSeed(const char *imageName, const char *referenceName) {
  std::uint64_t hash = Fnv1a(14695981039346656037ull, LastComponent(imageName));
  hash = Fnv1a(hash ^ 0x1f, LastComponent(referenceName));  // "a" "bc" differs from "ab" "c"
  return hash & 0xffffffffffffull;
}

extern "C" void SeedRandom48(unsigned long long seed) {
  unsigned short state[3] = {static_cast<unsigned short>(seed),
                             static_cast<unsigned short>(seed >> 16),
                             static_cast<unsigned short>(seed >> 32)};
  seed48(state);
}

extern "C" void SeedPairRandom(const char *imageName, const char *referenceName) {
  SeedRandom48(PairRandomSeed(imageName, referenceName));
}

extern "C" float AlignPair(const AlignChoice *choice, int imageWidth, int imageHeight,
                           const unsigned char *image, const unsigned char *imageAux,
                           int referenceWidth, int referenceHeight,
                           const unsigned char *reference, const unsigned char *referenceAux,
                           int initialMapLevel, int initialMapWidth, int initialMapHeight,
                           int initialMapOffsetX, int initialMapOffsetY,
                           const MapElement *initialMap, MapUpdateCallback mapCallback,
                           void *userData) {
  const int threads = choice->threads > 0 ? choice->threads : 0;
  // A tool fails the one pair that does not fit in memory and goes on.
  const pairreg::AllocationFailureThrows throwing;
  if (choice->refined) {
    return pairreg::RefinedAlignOn(threads, imageWidth, imageHeight, image, imageAux,
                                   referenceWidth, referenceHeight, reference, referenceAux,
                                   initialMapLevel, initialMapWidth, initialMapHeight,
                                   initialMapOffsetX, initialMapOffsetY, initialMap,
                                   mapCallback, userData, nullptr, nullptr,
                                   pairreg::StopQuestionOf(*choice));
  }
  // CPUAlign's search on the chosen threads: the sums, and so the maps, do
  // not depend on how many there are.
  pairreg::HostEvaluator evaluator(threads);
  return pairreg::RunMeshAlignment(imageWidth, imageHeight, image, imageAux, referenceWidth,
                                   referenceHeight, reference, referenceAux, initialMapLevel,
                                   initialMapWidth, initialMapHeight, initialMapOffsetX,
                                   initialMapOffsetY, initialMap, mapCallback, userData,
                                   evaluator);
}
