// stack_refusal_test.cpp -- pairreg_stack on input it cannot use: one line, status 1, nothing written.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "folder_listing.h"
#include "stack_fixture.h"

namespace pairreg_test {
namespace {

struct Case {
  const char *name;
  const char *list;     // sections.lst's text
  const char *outdir;
  const char *message;  // part of the one line
};

TEST(StackRefusal, BadInputGivesOneLineStatusOneAndWritesNothing) {
  const Case cases[] = {
      {"an empty list", "# nothing\n\n", "out", "names no section"},
      {"one section", "a.pgm\n", "out", "needs two"},
      {"an unreadable section", "a.pgm\nnot-an-image.pgm\n", "out", "not-an-image.pgm"},
      {"a section that is not there", "a.pgm\nabsent.pgm\n", "out", "absent.pgm"},
      {"two sections of one name", "a.pgm\nother/a.pgm\n", "out", "both write maps/a.map"},
      {"a mask that is not there", "a.pgm\nb.pgm absent.pbm\n", "out",
       "line 2: absent.pbm: cannot open"},
      {"a name with a space", "a.pgm\nmy b.pgm\n", "out",
       "line 2: my: cannot open: No such file or directory, nor with an image extension (.tif, "
       ".tiff, .pgm, .jpg, .jpeg, .png, in either case) (first column (image): my; "
       "second column (mask): b.pgm; names are split at spaces)"},
      {"an output folder that cannot be made", "a.pgm\nb.pgm\n", "no/such/folder", "no/such"},
      {"an output folder that is a file", "a.pgm\nb.pgm\n", "b.pgm", "b.pgm"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "other");
    ASSERT_NO_FATAL_FAILURE(WriteTwoSections(dir));
    std::filesystem::copy_file(dir.File("a.pgm"), dir.File("other/a.pgm"));
    dir.Write("not-an-image.pgm", "P5\n12 x\n");
    dir.Write("sections.lst", k.list);
    const auto before = Listing(dir);
    const ProgramRun run = RunToEnd(kStack, {"sections.lst", k.outdir}, dir.path().string());
    EXPECT_EQ(run.exitStatus, 1);
    ASSERT_EQ(Lines(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find(k.message), std::string::npos) << run.err;
    EXPECT_EQ(Listing(dir), before);
  }
}

}  // namespace
}  // namespace pairreg_test
