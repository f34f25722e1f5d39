// pair_loading.h -- a pair's images and initial map read and checked the same way by pairalign and the batch, before any long work.
#ifndef PAIRREG_BATCH_PAIR_LOADING_H
#define PAIRREG_BATCH_PAIR_LOADING_H

#include <string>

#include "pair_inputs.h"

struct PairFiles {
  std::string image, reference;                          // the names a map header stores
  std::string imagePath, referencePath, initialMapPath;  // the files to read
};

struct LoadedPair {
  Image image, reference;
  InitialMap initial;
};

// Reads the pair's files into `pair` and checks everything the engine would
// refuse with an abort or turn into a meaningless map. Returns "" or the
// first reason the pair cannot be registered, one line.
std::string LoadPair(const PairFiles &files, LoadedPair *pair);

// Whether `output` can be written after the registration without replacing
// one of the pair's inputs; `what` names the output in the reason ("map").
std::string CheckPairOutput(const PairFiles &files, const std::string &output, const char *what);

#endif  // PAIRREG_BATCH_PAIR_LOADING_H
