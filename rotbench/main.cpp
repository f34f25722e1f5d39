// main.cpp -- rotbench: times the rotation of "left.pgm" on the device and writes "out.pgm"; takes no arguments.
#include "rotation_benchmark.h"

int main() { return pairreg::rotbench::RunRotationBenchmark(); }
