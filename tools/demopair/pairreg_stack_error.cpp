// pairreg_stack_error.cpp -- command-line tool: how far a stack's maps lie from a demo stack's truths, section by section and along z.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <pairreg/demostack.h>

#include "command_line.h"

namespace {

// Prints how far a stack's maps lie from the truths of a demo stack, as a table by section
// followed by figures for the whole stack. main picks one of two library calls, depending on
// whether a reference run was named, and both fill the same StackError, so the printing does not
// differ. PrintSections must find the result still allocated, as must PrintWhole, which looks up
// the worst pair in the same array of sections; it is freed after both. The computing is done in
// the library, and the code here only parses and formats.
const char kUsage[] =
    "Usage: pairreg_stack_error FOLDER OUTDIR [--against UNDISTORTED_OUTDIR]\n"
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
    "such and not counted.\n"
    "The adjacent misalignment is how far the stack disagrees with the truth on where\n"
    "a section lies against the previous measured one: where both show the same\n"
    "specimen position, the distance between the two positions the stack gives it,\n"
    "after the shared transform (the difference of the two sections' errors there),\n"
    "taken at every measured node of either section that the other shows. It is 0\n"
    "for a perfect stack, and for one whose sections share one error. Each section's\n"
    "row adds the previous measured section's z and the pair's RMS (\"-\" for the\n"
    "first); a last line gives the RMS, 95th percentile and largest over all pairs\n"
    "and the worst pair.\n"
    "  --against UNDISTORTED_OUTDIR  FOLDER was made by pairreg_demo_stack --specimen\n"
    "          from real slices, and UNDISTORTED_OUTDIR is pairreg_stack's output for\n"
    "          the undistorted slices (--offset 0 --rotate 0 --deform 0): section z\n"
    "          corresponds to its stack.tsv row z. Since real slices are registered\n"
    "          only roughly, the truth is the undistorted run: section z's truth\n"
    "          (distorted pixel -> slice pixel) composed with that run's map of slice z\n"
    "          (slice pixel -> its frame) says where each node belongs, in the\n"
    "          undistorted run's frame. Nodes whose slice position lies beyond the\n"
    "          slice or within 32 pixels of its edge are left out. The figures then\n"
    "          say how far the run on distorted sections departs from the run on the\n"
    "          undistorted ones.\n";

// A value that prints as zero at three decimals prints without a sign.
double Tidy(double value) { return std::fabs(value) < 5e-4 ? 0.0 : value; }

// The words are the third column of the table, which a script may match, so changing one changes
// the output format. There is no default case, which lets a compiler that checks enum switches
// warn when a status is added without a word.
const char *StatusText(StackSectionStatus status) {
  switch (status) {
    case STACK_SECTION_MEASURED: return "measured";
    case STACK_SECTION_MISSING: return "missing";
    case STACK_SECTION_NO_TRUTH: return "no-truth";
    case STACK_SECTION_NO_MAP: return "no-map";
  }
  // Reached only by a value that is none of the four above; it keeps the function from running off
  // its end without a result.
  return "?";
}

// Writes tab-separated rows under one header of ten columns. A measured section fills all ten; any
// other row stops after its status, so a reader of the table must allow for rows of three columns.
void PrintSections(const StackError &result) {
  std::printf("z\tsection\tstatus\trms_px\tp95_px\tlargest_px\tmean_dx_px\tmean_dy_px\tadjacent_z\tadjacent_rms_px\n");
  for (int z = 0; z < result.sectionCount; ++z) {
    const StackSectionError &s = result.sections[z];
    std::printf("%d\t%s\t%s", s.z, s.name, StatusText(s.status));
    // The error figures are read only for a measured section. The two means are printed with their
    // sign to show the direction, and Tidy turns a value such as -0.0003 into 0, which gives
    // +0.000 and not -0.000.
    if (s.status == STACK_SECTION_MEASURED)
      std::printf("\t%.3f\t%.3f\t%.3f\t%+.3f\t%+.3f", s.error.rms, s.error.p95, s.error.largest,
                  Tidy(s.meanX), Tidy(s.meanY));
    // A measured section without positions in common with an earlier one, such as the first, gets
    // a dash in both columns. This keeps its row at ten columns and does not pass off a missing
    // figure as an error of zero.
    if (s.status == STACK_SECTION_MEASURED && s.adjacent.nodes > 0)
      std::printf("\t%d\t%.3f", s.adjacentTo, s.adjacent.rms);
    else if (s.status == STACK_SECTION_MEASURED)
      std::printf("\t-\t-");
    std::printf("\n");
  }
}

// Prints the summary in a fixed order: the whole stack, the drift, the shared transform and last
// the adjacent pairs, because only that part can be absent and ends the function early.
void PrintWhole(const StackError &result) {
  std::printf("stack: %d of %d sections measured, %d nodes: RMS %.3f px, p95 %.3f px, largest %.3f px\n",
              result.measured, result.sectionCount, result.whole.nodes, result.whole.rms,
              result.whole.p95, result.whole.largest);
  std::printf("drift along z: first to last section %.3f px, largest from the first %.3f px\n",
              result.driftFirstLast, result.driftLargest);
  // The larger scale comes first. The word "mirrored" is added after the rotation only when the
  // flag is set, so the line normally has no trace of it.
  std::printf("shared transform (stack frame against specimen): scale %.4f / %.4f, shear %.3f deg, "
              "rotation %.3f deg%s, bend RMS %.3f px, largest %.3f px\n",
              result.scaleLargest, result.scaleSmallest, result.shearDegrees, Tidy(result.rotationDegrees),
              result.mirrored ? ", mirrored" : "", result.bendRms, result.bendLargest);
  // A negative index says that there is no worst pair, hence no pair at all. The return has to
  // come before the lookup below, which would otherwise read in front of the array.
  if (result.adjacentWorst < 0) {
    std::printf("adjacent misalignment: no pair of measured sections shows a common position\n");
    return;
  }
  // adjacentWorst is an index into sections, and the entry found is the later section of the pair;
  // its adjacentTo gives the earlier one. The two need not be neighbours: if z 5 is missing, the
  // pair may read z 4-6.
  const StackSectionError &worst = result.sections[result.adjacentWorst];
  std::printf("adjacent misalignment: %d pairs, %d positions: RMS %.3f px, p95 %.3f px, largest %.3f px; "
              "worst pair z %d-%d RMS %.3f px\n",
              result.adjacentPairs, result.adjacent.nodes, result.adjacent.rms, result.adjacent.p95,
              result.adjacent.largest, worst.adjacentTo, worst.z, worst.adjacent.rms);
}

struct Request {
  std::vector<const char *> names;  // FOLDER OUTDIR
  const char *against = nullptr;    // UNDISTORTED_OUTDIR, or null
};

Request ParseOrThrow(int argc, char **argv) {
  Request request;
  request.names = ReadNames(argc, argv, [&](int *i) {
    request.against = OptionValue("--against", argc, argv, i);
    return request.against != nullptr;
  });
  // main indexes names 0 and 1 without a test of its own, so exactly two must be there.
  if (request.names.size() != 2)
    ThrowBadArguments("expected FOLDER OUTDIR, got " + std::to_string(request.names.size()) +
                      " arguments");
  return request;
}

}  // namespace

int main(int argc, char **argv) {
  const Request request =
      ParseCommandLineOrExit("pairreg_stack_error", kUsage, [&] { return ParseOrThrow(argc, argv); });
  // All three point into argv and need no copy; against is null unless a reference run was given.
  const char *folder = request.names[0], *outdir = request.names[1], *against = request.against;
  static char error[4096];
  StackError result;
  // Both calls return 0 on failure and leave the reason in error. Without a reference run the demo
  // stack's truths are the measure; with one, the truths are first carried into that run's frame.
  const int measured = against == nullptr ? MeasureStackError(folder, outdir, &result, error)
                                          : MeasureStackErrorAgainst(folder, outdir, against, &result, error);
  if (!measured) {
    std::fprintf(stderr, "pairreg_stack_error: %s", error);
    return 1;
  }
  // Printing starts only after the whole measurement has succeeded, so a failed run leaves no
  // partial table on stdout.
  PrintSections(result);
  PrintWhole(result);
  // Has to follow both print functions, since they read the sections that belong to the result.
  FreeStackError(&result);
  return 0;
}
