// write_ome_zarr_test.cpp -- WriteOmeZarr on a small volume of 8 and 16 bits: metadata, chunks unpacked with zlib, the pyramid's means, a missing section, failures and a resumed write.
#include <gtest/gtest.h>
#include <pairreg/omezarr.h>
#include <zlib.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "folder_listing.h"
#include "temp_dir.h"

namespace {

using pairreg::OmeZarrSection;
using pairreg::OmeZarrVolume;
using pairreg::ZarrSample;
using pairreg_test::TempDir;
namespace fs = std::filesystem;

// Wide enough for two chunk columns and, one level down, an odd edge.
constexpr int kWidth = 601, kHeight = 300, kSections = 4, kMissing = 1;

// The x * y term keeps rows from being shifted copies of each other, so a swapped axis or wrong
// row length shows. For z 2, y 7, x 515 the sum is 3605 + 91 + 122 + 3605 = 7423, which becomes
// 255 for 8 bits and 720031 % 65536 = 64671 for 16, a value that needs both bytes. The largest
// product stays far below the 32-bit limit.
std::uint32_t Value(int z, int y, int x, ZarrSample sample) {
  const std::uint32_t v = static_cast<std::uint32_t>(x * 7 + y * 13 + z * 61 + x * y);
  return sample == ZarrSample::kUint8 ? v % 256 : (v * 97) % 65536;
}

// The expected metadata texts depend on these numbers: shape [4, 300, 601] and a scale of [50, 4,
// 4] whose y and x parts double at each level.
OmeZarrVolume Volume(ZarrSample sample) {
  OmeZarrVolume volume;
  volume.width = kWidth;
  volume.height = kHeight;
  volume.sections = kSections;
  volume.sample = sample;
  volume.voxel = {50, 4, 4, "nanometer"};
  volume.source = "test";
  return volume;
}

// An empty string means success, also for the missing section, which sets only its flag and
// delivers no pixels. Pixels are appended row by row with x running fastest, so the section must
// arrive with empty vectors.
std::string Fill(int z, ZarrSample sample, OmeZarrSection *out) {
  out->missing = z == kMissing;
  if (out->missing) return "";
  out->width = kWidth;
  out->height = kHeight;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (sample == ZarrSample::kUint8)
        out->u8.push_back(static_cast<std::uint8_t>(Value(z, y, x, sample)));
      else
        out->u16.push_back(static_cast<std::uint16_t>(Value(z, y, x, sample)));
    }
  return "";
}

// The lambda copies the pointer, not the vector, so `asked` must outlive the write. It then holds
// the requested section numbers in call order, which is how a test sees what a resumed write
// skips.
pairreg::OmeZarrSource Source(ZarrSample sample, std::vector<int> *asked = nullptr) {
  return [=](int z, OmeZarrSection *out) {
    if (asked != nullptr) asked->push_back(z);
    return Fill(z, sample, out);
  };
}

// The caller must know the exact unpacked size. Damaged data, too much data and too little all
// give an empty string, so callers assert that the result is not empty before indexing into it.
std::string Unpack(const std::string &packed, std::size_t size) {
  std::string raw(size, '\0');
  uLongf length = size;
  if (uncompress(reinterpret_cast<Bytef *>(raw.data()), &length,
                 reinterpret_cast<const Bytef *>(packed.data()), packed.size()) != Z_OK ||
      length != size)
    return "";
  return raw;
}

// The index counts samples, not bytes. 16-bit samples are put together low byte first, as the
// "<u2" in the metadata promises, whatever the byte order of the machine.
std::uint32_t Sample(const std::string &raw, std::size_t index, ZarrSample sample) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(raw.data());
  if (sample == ZarrSample::kUint8) return bytes[index];
  return bytes[2 * index] | (bytes[2 * index + 1] << 8);
}

// Every file under `folder` by its relative name, with its bytes.
std::map<std::string, std::string> Files(const TempDir &dir, const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const auto &entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(folder).string()] = dir.Read(entry.path().string());
  return files;
}

// Each TEST_P below runs once per sample type, so its expectations must hold for one and for two
// bytes per sample.
class WriteOmeZarrTest : public testing::TestWithParam<ZarrSample> {};

TEST_P(WriteOmeZarrTest, WritesMetadataChunksAndPyramid) {
  const ZarrSample sample = GetParam();
  TempDir dir;
  const std::string out = dir.File("out.zarr");
  ASSERT_EQ(pairreg::WriteOmeZarr(out, Volume(sample), Source(sample)), "");

  const std::string dtype = sample == ZarrSample::kUint8 ? "|u1" : "<u2";
  EXPECT_EQ(dir.Read(out + "/0/.zarray"),
            "{\n  \"zarr_format\": 2,\n  \"shape\": [4, 300, 601],\n  \"chunks\": [1, 300, 512],\n"
            "  \"dtype\": \"" + dtype + "\",\n  \"compressor\": {\"id\": \"zlib\", \"level\": 1},\n"
            "  \"fill_value\": 0,\n  \"order\": \"C\",\n  \"filters\": null,\n"
            "  \"dimension_separator\": \".\"\n}\n");
  // Each level halves y and x and rounds up, while z stays at 4: 601 becomes 301 and then 151, 300
  // becomes 150 and then 75. The pyramid ends at level 2.
  EXPECT_NE(dir.Read(out + "/1/.zarray").find("\"shape\": [4, 150, 301]"), std::string::npos);
  EXPECT_NE(dir.Read(out + "/2/.zarray").find("\"shape\": [4, 75, 151]"), std::string::npos);
  EXPECT_FALSE(fs::exists(out + "/3"));
  const std::string attributes = dir.Read(out + "/.zattrs");
  for (const char *part : {"\"version\": \"0.4\"", "{\"name\": \"z\", \"type\": \"space\", \"unit\": \"nanometer\"}",
                           "\"scale\": [50, 4, 4]", "\"scale\": [50, 8, 8]",
                           "\"scale\": [50, 16, 16]", "\"pairreg\": {\"volume\": 1}"})
    EXPECT_NE(attributes.find(part), std::string::npos) << part;
  EXPECT_EQ(dir.Read(out + "/.zgroup"), "{\n  \"zarr_format\": 2\n}\n");

  // The second chunk of level 0 holds x 512..600 and is padded with 0.
  const std::size_t bytes = sample == ZarrSample::kUint8 ? 1 : 2;
  // Chunk names are z.y.x, so 2.0.1 is section 2, second column. Its rows are 512 samples long
  // although only 89 are real: position 3 is x 515, and position 100 would be x 612, past the
  // edge.
  const std::string edge = Unpack(dir.Read(out + "/0/2.0.1"), 300 * 512 * bytes);
  ASSERT_FALSE(edge.empty());
  EXPECT_EQ(Sample(edge, 7 * 512 + 3, sample), Value(2, 7, 515, sample));
  EXPECT_EQ(Sample(edge, 7 * 512 + 100, sample), 0u);

  // Level 1's last column averages the two pixels its block has.
  const std::string level1 = Unpack(dir.Read(out + "/1/3.0.0"), 150 * 301 * bytes);
  ASSERT_FALSE(level1.empty());
  // Integer mean rounded to nearest, halves upward. At the 8-bit edge below the values are 17 and
  // 118: (2 * 135 + 2) / 4 = 68 for a mean of 67.5.
  auto mean = [&](std::vector<std::uint32_t> values) {
    std::uint32_t sum = 0;
    for (std::uint32_t v : values) sum += v;
    return (2 * sum + values.size()) / (2 * values.size());
  };
  // Row 5, column 9 of level 1 covers rows 10 and 11, columns 18 and 19 of level 0.
  EXPECT_EQ(Sample(level1, 5 * 301 + 9, sample),
            mean({Value(3, 10, 18, sample), Value(3, 10, 19, sample), Value(3, 11, 18, sample),
                  Value(3, 11, 19, sample)}));
  EXPECT_EQ(Sample(level1, 5 * 301 + 300, sample),
            mean({Value(3, 10, 600, sample), Value(3, 11, 600, sample)}));

  // Chunk file names begin with the section number and a dot, so no file at any level may begin
  // with "1.". Zarr readers take an absent chunk as fill_value, here 0.
  for (const auto &[name, content] : Files(dir, out))
    EXPECT_NE(fs::path(name).filename().string().rfind(std::to_string(kMissing) + ".", 0), 0u)
        << name << " is a chunk of the missing section";
  EXPECT_EQ(pairreg_test::Listing(dir).count(".out.zarr.partial"), 0u);
}

TEST_P(WriteOmeZarrTest, KilledWriteResumesToTheSameBytes) {
  const ZarrSample sample = GetParam();
  TempDir dir;
  const std::string whole = dir.File("whole.zarr"), out = dir.File("out.zarr");
  ASSERT_EQ(pairreg::WriteOmeZarr(whole, Volume(sample), Source(sample)), "");

  // SIGKILL cannot be caught, so the child gets no chance to clean up. It dies when asked for
  // section 3, after sections 0 to 2 have been delivered.
  const pid_t child = fork();
  if (child == 0) {
    pairreg::WriteOmeZarr(out, Volume(sample), [&](int z, OmeZarrSection *section) {
      if (z == 3) raise(SIGKILL);
      return Fill(z, sample, section);
    });
    // Reached only if the signal never came; the WIFSIGNALED check then fails. _exit keeps the
    // child from running the rest of the test program.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_FALSE(fs::exists(out));
  EXPECT_NE(dir.Read(pairreg::OmeZarrProgressFile(out)).find("\n3\n"), std::string::npos);

  std::vector<int> asked;
  ASSERT_EQ(pairreg::WriteOmeZarr(out, Volume(sample), Source(sample, &asked)), "");
  // The missing section 1 is not asked for again either: it counts as done although it has no
  // pixels.
  EXPECT_EQ(asked, std::vector<int>{3});
  EXPECT_EQ(Files(dir, out), Files(dir, whole));
}

// As the ranks of an MPI job write it: sections out of order, a write
// stopped after two of them resumed with only the others.
TEST_P(WriteOmeZarrTest, SectionsWrittenOutOfOrderAndResumedGiveTheSameBytes) {
  const ZarrSample sample = GetParam();
  TempDir dir;
  const std::string whole = dir.File("whole.zarr"), out = dir.File("out.zarr");
  ASSERT_EQ(pairreg::WriteOmeZarr(whole, Volume(sample), Source(sample)), "");
  const OmeZarrVolume volume = Volume(sample);
  // The section is written before it is recorded as complete, since a resumed write skips whatever
  // the record claims. A failing ASSERT here leaves only the lambda, not the test.
  const auto write = [&](int z, std::vector<bool> *complete) {
    OmeZarrSection section;
    ASSERT_EQ(Fill(z, sample, &section), "");
    ASSERT_EQ(pairreg::WriteOmeZarrSection(out, volume, z, std::move(section)), "");
    (*complete)[z] = true;
    ASSERT_EQ(pairreg::RecordOmeZarrSections(out, volume, *complete), "");
  };
  std::vector<bool> complete;
  ASSERT_EQ(pairreg::BeginOmeZarr(out, volume, &complete), "");
  ASSERT_EQ(complete, std::vector<bool>(volume.sections, false));
  // Section 1 is the missing one, so the record must also carry a section without pixels.
  write(3, &complete);
  write(1, &complete);

  std::vector<bool> resumed;
  ASSERT_EQ(pairreg::BeginOmeZarr(out, volume, &resumed), "");
  EXPECT_EQ(resumed, complete);
  // Only sections 2 and 0 are left, written in falling order.
  for (int z = volume.sections - 1; z >= 0; --z)
    if (!resumed[z]) write(z, &resumed);
  ASSERT_EQ(pairreg::FinishOmeZarr(out), "");
  EXPECT_EQ(Files(dir, out), Files(dir, whole));
}

INSTANTIATE_TEST_SUITE_P(Samples, WriteOmeZarrTest,
                         testing::Values(ZarrSample::kUint8, ZarrSample::kUint16));

TEST(WriteOmeZarr, AFailedWriteLeavesNothing) {
  TempDir dir;
  const std::string out = dir.File("out.zarr");
  // Sections 0 and 1 succeed before the error, so there is partial output to remove. Unlike after
  // a kill, nothing is kept for a resume, and the source's text comes back unchanged.
  const auto failing = [](int z, OmeZarrSection *section) {
    return z == 2 ? std::string("section 2 cannot be read") : Fill(z, ZarrSample::kUint8, section);
  };
  EXPECT_EQ(pairreg::WriteOmeZarr(out, Volume(ZarrSample::kUint8), failing),
            "section 2 cannot be read");
  EXPECT_TRUE(pairreg_test::Listing(dir).empty());
}

TEST(WriteOmeZarr, RefusesAForeignFolderAndReplacesItsOwn) {
  TempDir dir;
  const std::string out = dir.File("out.zarr");
  fs::create_directory(out);
  dir.Write("out.zarr/notes.txt", "mine");
  const std::string refused =
      pairreg::WriteOmeZarr(out, Volume(ZarrSample::kUint8), Source(ZarrSample::kUint8));
  EXPECT_NE(refused.find("is not a volume pairreg wrote"), std::string::npos) << refused;
  EXPECT_EQ(dir.Read(out + "/notes.txt"), "mine");
  // The check alone gives the same text as the write, so a caller can learn of a refusal before
  // any section is computed.
  EXPECT_EQ(pairreg::CheckOmeZarrTarget(out), refused);
  EXPECT_NE(pairreg::CheckOmeZarrTarget(dir.File("absent/out.zarr")).find("does not exist"),
            std::string::npos);

  fs::remove_all(out);
  OmeZarrVolume smaller = Volume(ZarrSample::kUint8);
  // The first volume has two sections and the second four, so the shape read afterwards proves
  // that the old metadata was replaced.
  smaller.sections = 2;
  ASSERT_EQ(pairreg::WriteOmeZarr(out, smaller, Source(ZarrSample::kUint8)), "");
  ASSERT_EQ(pairreg::WriteOmeZarr(out, Volume(ZarrSample::kUint8), Source(ZarrSample::kUint8)), "");
  EXPECT_NE(dir.Read(out + "/0/.zarray").find("\"shape\": [4, 300, 601]"), std::string::npos);
  EXPECT_EQ(pairreg_test::Listing(dir).count(".out.zarr.partial.old"), 0u);
}

}  // namespace
