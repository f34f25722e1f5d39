// stack_list_test.cpp -- a stack's section list: z places with lost sections, masks, comments, and the lists refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stack_list.h"
#include "temp_dir.h"

namespace {

using pairreg_test::TempDir;

TEST(StackList, PlacesSectionsInZWithLostOnesAndMasks) {
  TempDir dir;
  const std::string list = dir.Write("sections.lst",
                                     "# a series\n"
                                     "s0.tif\n"
                                     "\n"
                                     "s1.tif  masks/s1.pbm   # folded\n"
                                     "missing\n"
                                     "/data/s3.png\n");
  std::vector<StackListEntry> sections;
  std::string error;
  ASSERT_TRUE(LoadStackList(list, &sections, &error)) << error;
  ASSERT_EQ(4u, sections.size());
  // Relative images and masks are resolved against the list's own folder, while an absolute path
  // such as /data/s3.png stays as written.
  const std::string folder = dir.path().string() + "/";
  EXPECT_EQ(folder + "s0.tif", sections[0].imagePath.path);
  EXPECT_EQ("", sections[0].maskPath.path);
  EXPECT_EQ(folder + "masks/s1.pbm", sections[1].maskPath.path);
  EXPECT_EQ("s1.tif", sections[1].image);
  EXPECT_TRUE(sections[2].missing);
  EXPECT_EQ(5, sections[2].line);
  EXPECT_EQ("/data/s3.png", sections[3].imagePath.path);
  // A lost section keeps its place in z, so the section after it stays at 3 instead of closing the
  // gap.
  for (int z = 0; z < 4; ++z) EXPECT_EQ(z, sections[z].z);
}

TEST(StackList, PassesOverAByteOrderMark) {
  TempDir dir;
  // The three bytes EF BB BF are the UTF-8 byte order mark; left in, they would become part of the
  // first image's name. The last escape ends at the "s" because that is no hex digit; a name
  // starting with a digit or a to f would be read into it.
  const std::string list = dir.Write("sections.lst", "\xEF\xBB\xBFs0.tif\ns1.tif\n");
  std::vector<StackListEntry> sections;
  std::string error;
  ASSERT_TRUE(LoadStackList(list, &sections, &error)) << error;
  ASSERT_EQ(2u, sections.size());
  EXPECT_EQ("s0.tif", sections[0].image);
}

TEST(StackList, RefusesListsItCannotStackInOneLine) {
  TempDir dir;
  struct Case {
    const char *name, *text, *says;
  };
  // A missing entry doesn't count towards the two sections needed, so s0.tif plus "missing" is
  // still one section.
  const Case cases[] = {
      {"empty", "", "names no section"},
      {"comments only", "# nothing\n\n", "names no section"},
      {"one section", "s0.tif\nmissing\n", "names one section; a stack needs two"},
      {"three names", "s0.tif\ns1.tif m1.pbm extra\n", "line 2: more than an image and its mask"},
      {"masked loss", "s0.tif\nmissing m.pbm\ns2.tif\n", "line 2: a missing section has no mask"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string list = dir.Write(std::string(c.name) + ".lst", c.text);
    std::vector<StackListEntry> sections;
    std::string error;
    EXPECT_FALSE(LoadStackList(list, &sections, &error));
    EXPECT_NE(std::string::npos, error.find(c.says)) << error;
    EXPECT_EQ(std::string::npos, error.find('\n')) << error;
    EXPECT_TRUE(sections.empty());
  }
  std::vector<StackListEntry> sections;
  std::string error;
  // This name is never written to the folder, so opening the list itself fails.
  EXPECT_FALSE(LoadStackList(dir.File("absent.lst"), &sections, &error));
  EXPECT_NE(std::string::npos, error.find("cannot read section list")) << error;
}

}  // namespace
