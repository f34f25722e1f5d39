// pairreg_stack_error.cpp -- command-line tool: how far a stack's maps lie from a demo stack's truths, section by section and along z.
#include <cmath>
#include <cstdio>
#include <cstring>

#include <pairreg/demostack.h>

namespace {

const char kUsage[] =
    "Usage: pairreg_stack_error FOLDER OUTDIR\n"
    "Measures the stack aligner's maps OUTDIR/maps/<section>.map against the truths\n"
    "of the demo stack in FOLDER (FOLDER/truth/<section>.map, the sections named by\n"
    "FOLDER/sections.lst). A stack fixes the volume only up to one transform that all\n"
    "sections share, so the map from stack-frame positions to specimen positions\n"
    "that fits every node of every section best (least squares) is taken out first:\n"
    "an affine map, then a smooth polynomial field over the frame. Only what another\n"
    "section shows can be aligned, so a node counts only where the nearest section\n"
    "with a truth on either side shows its specimen position too, and not within\n"
    "16 pixels of a pixel its mask (sections.lst's second column) marks. Prints, per section, its z, its RMS, 95th percentile and largest\n"
    "error in pixels and its mean error vector; then the same over the whole stack;\n"
    "the drift along z (the distance between the first and the last section's mean\n"
    "error, and the largest distance of any section's mean from the first's); and\n"
    "the shared transform as the stack frame against the specimen: its two scales,\n"
    "the most it turns a right angle (shear), its rotation, and its bend (the RMS\n"
    "and largest length of the smooth field beyond the affine map). Lost sections,\n"
    "sections without a truth (pure noise) and sections without a map are listed as\n"
    "such and not counted.\n";

// A value that prints as zero at three decimals prints without a sign.
double Tidy(double value) { return std::fabs(value) < 5e-4 ? 0.0 : value; }

const char *StatusText(StackSectionStatus status) {
  switch (status) {
    case STACK_SECTION_MEASURED: return "measured";
    case STACK_SECTION_MISSING: return "missing";
    case STACK_SECTION_NO_TRUTH: return "no-truth";
    case STACK_SECTION_NO_MAP: return "no-map";
  }
  return "?";
}

void PrintSections(const StackError &result) {
  std::printf("z\tsection\tstatus\trms_px\tp95_px\tlargest_px\tmean_dx_px\tmean_dy_px\n");
  for (int z = 0; z < result.sectionCount; ++z) {
    const StackSectionError &s = result.sections[z];
    std::printf("%d\t%s\t%s", s.z, s.name, StatusText(s.status));
    if (s.status == STACK_SECTION_MEASURED)
      std::printf("\t%.3f\t%.3f\t%.3f\t%+.3f\t%+.3f", s.error.rms, s.error.p95, s.error.largest,
                  Tidy(s.meanX), Tidy(s.meanY));
    std::printf("\n");
  }
}

void PrintWhole(const StackError &result) {
  std::printf("stack: %d of %d sections measured, %d nodes: RMS %.3f px, p95 %.3f px, largest %.3f px\n",
              result.measured, result.sectionCount, result.whole.nodes, result.whole.rms,
              result.whole.p95, result.whole.largest);
  std::printf("drift along z: first to last section %.3f px, largest from the first %.3f px\n",
              result.driftFirstLast, result.driftLargest);
  std::printf("shared transform (stack frame against specimen): scale %.4f / %.4f, shear %.3f deg, "
              "rotation %.3f deg%s, bend RMS %.3f px, largest %.3f px\n",
              result.scaleLargest, result.scaleSmallest, result.shearDegrees, Tidy(result.rotationDegrees),
              result.mirrored ? ", mirrored" : "", result.bendRms, result.bendLargest);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  static char error[4096];
  StackError result;
  if (!MeasureStackError(argv[1], argv[2], &result, error)) {
    std::fprintf(stderr, "pairreg_stack_error: %s", error);
    return 1;
  }
  PrintSections(result);
  PrintWhole(result);
  FreeStackError(&result);
  return 0;
}
