// any_image_test.cpp -- pairalign, the batch, pairreg_warp and the stack on sections of any size, depth and format, with masks and at reduced scale, measured against known truth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <pairreg/demopair.h>
#include <pairreg/picfile.h>

#include "pair_files.h"
#include "program_run.h"
#include "section_fixtures.h"
#include "temp_dir.h"

namespace {

using pairreg_test::ProgramRun;
using pairreg_test::RunToEnd;
using pairreg_test::TempDir;

// The arguments may be bare file names, since the tests write their inputs into `dir` and the
// program is run with that directory.
ProgramRun Pairalign(const TempDir &dir, const std::vector<std::string> &args) {
  return RunToEnd(PAIRALIGN_PROGRAM, args, dir.path().string(), 600);
}

// A demo pair, freed with its holder.
struct Scene {
  // Zeroed first, because the destructor hands it to FreeDemoPair even when making the pair has
  // failed.
  DemoPair pair{};
  Scene(int size, unsigned long seed, unsigned defects = DEMO_DEFECTS_NONE) {
    char error[4096];
    // The ASSERT macros return from the function they stand in, which a constructor does not
    // allow. A failure is therefore recorded and the test carries on.
    EXPECT_EQ(1, MakeDemoPairWithDefects(size, seed, DEMO_PAIR_MAX_DISPLACEMENT,
                                         DEMO_PAIR_SECTIONS, defects, &pair, error))
        << error;
  }
  ~Scene() { FreeDemoPair(&pair); }
};

// The top-left width x height pixels of a side x side image as a binary PGM.
// Both images of a pair cut at the origin keep the pair's true map.
std::string CutPgm(const unsigned char *pixels, int side, int width, int height) {
  // The header is text and the pixels follow its last newline at once, one byte each, as 255 is
  // the largest value.
  std::string bytes =
      "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  // Rows lie `side` bytes apart in the source but `width` bytes apart in the file: a 1000-pixel
  // cut of a 1024-pixel scene skips 24 bytes per row. Neither width nor height may exceed `side`.
  for (int y = 0; y < height; ++y)
    bytes.append(reinterpret_cast<const char *>(pixels) + static_cast<std::size_t>(y) * side,
                 width);
  return bytes;
}

// An identity initial map of level 8 over a width x height image.
std::string IdentityOver(int width, int height) {
  // Level 8 puts nodes 256 pixels apart. The longer side is rounded up to whole cells, plus one
  // node to close the last cell: 1000 pixels give 4 cells and 5 nodes, reaching to 1024.
  const int nodes = (std::max(width, height) + 255) / 256 + 1;
  return pairreg_test::IdentityMapBytes(8, nodes);
}

// Owns the nodes that ReadMap allocates and releases them with std::free. Pass it by reference,
// because each holder's destructor frees the pointer it holds.
struct ReadBack {
  // Starts as null so that users can tell a map that was never read, and so that the destructor
  // has nothing to free then.
  MapElement *nodes = nullptr;
  int level = 0, width = 0, height = 0, offsetX = 0, offsetY = 0;
  explicit ReadBack(const std::string &path) {
    char error[4096];
    EXPECT_EQ(1, ReadMap(path.c_str(), &nodes, &level, &width, &height, &offsetX, &offsetY,
                         nullptr, nullptr, error))
        << error;
  }
  ~ReadBack() { std::free(nodes); }
  // Flattens the nodes row by row into x, y pairs, so that two maps can be compared for exact
  // equality with one vector comparison.
  std::vector<float> Values() const {
    std::vector<float> values;
    for (int k = 0; k < width * height; ++k) {
      values.push_back(nodes[k].x);
      values.push_back(nodes[k].y);
    }
    return values;
  }
};

// The map's error against the pair's truth at the truth nodes that `keep`
// accepts, given each node's pixel position.
template <typename Keep>
MapError ErrorWhere(const DemoPair &pair, const std::string &mapPath, Keep keep) {
  const ReadBack map(mapPath);
  MapError result{};
  // A map that could not be read, like a filter that accepts no node, gives an all-zero result. A
  // zero rms passes any upper bound, so check the node count as well where that matters.
  if (map.nodes == nullptr) return result;
  std::vector<double> distances;
  for (int j = 0; j < pair.truthHeight; ++j)
    for (int i = 0; i < pair.truthWidth; ++i) {
      // Truth nodes stand 64 pixels apart and hold positions in units of that spacing. They are
      // multiplied by 64 below, to be compared in pixels with what MapPositionAt yields.
      const double x = 64.0 * i, y = 64.0 * j;
      if (!keep(x, y)) continue;
      const MapElement &truth = pair.truth[j * pair.truthWidth + i];
      double mx, my;
      MapPositionAt(map.nodes, map.level, map.width, map.height, map.offsetX, map.offsetY, x, y,
                    &mx, &my);
      distances.push_back(std::hypot(mx - 64.0 * truth.x, my - 64.0 * truth.y));
    }
  double squares = 0;
  for (double d : distances) squares += d * d;
  // Sorting serves both the percentile and the largest error, which is then simply the last
  // element.
  std::sort(distances.begin(), distances.end());
  result.nodes = static_cast<int>(distances.size());
  if (distances.empty()) return result;
  result.rms = std::sqrt(squares / distances.size());
  // Nearest-rank percentile: for 325 distances 0.95 * 325 = 308.75, rounded up to rank 309, which
  // is index 308. Rounding up also keeps the index valid for a single distance, where it is 0.
  result.p95 = distances[static_cast<std::size_t>(std::ceil(0.95 * distances.size())) - 1];
  result.largest = distances.back();
  return result;
}

// Registers the pair's top-left cuts, the image's width x height and the
// reference's, in `dir`; returns the map's path.
std::string RegisterCut(const TempDir &dir, const DemoPair &pair, const std::string &name,
                        int width, int height, int refWidth, int refHeight,
                        const std::vector<std::string> &options = {}) {
  dir.Write(name + "-image.pgm", CutPgm(pair.image, pair.size, width, height));
  dir.Write(name + "-reference.pgm", CutPgm(pair.reference, pair.size, refWidth, refHeight));
  // The start map has to cover both images, so each of its sides comes from the larger of the two.
  dir.Write(name + "-start.map", IdentityOver(std::max(width, refWidth), std::max(height, refHeight)));
  std::vector<std::string> args = {name + "-image.pgm", name + "-reference.pgm",
                                   name + "-start.map", name + ".map"};
  // Options follow the four positional file names.
  args.insert(args.end(), options.begin(), options.end());
  const ProgramRun run = Pairalign(dir, args);
  // A function that returns a string cannot use ASSERT, so a failed run still returns the path.
  // Reading that map then reports its own failure.
  EXPECT_EQ(0, run.exitStatus) << name << ": " << run.err;
  return dir.File(name + ".map");
}

// Within the image: node positions up to its last pixel's far edge.
auto Inside(int width, int height) {
  // The bounds are inclusive, so nodes on the far edge count when the size is a multiple of 64. A
  // 1000 x 700 cut takes x up to 960 and y up to 640, that is 16 x 11 = 176 nodes.
  return [width, height](double x, double y) { return x <= width && y <= height; };
}

// The scene's own difficulty sets the standard: each cut is judged against a square registration
// of the same tissue, not against a fixed number of pixels.
TEST(AnySize, CutsOfOneSceneMatchAsWellAsThePowerOfTwoPair) {
  const Scene scene(2048, 23);
  TempDir dir;
  struct Case {
    const char *name;
    int width, height, refWidth, refHeight;
    int square;  // the power-of-two pair of the same scene that holds the cut
  };
  const Case cases[] = {
      {"camera", 1000, 700, 1000, 700, 1024},
      {"part-of-a-larger-reference", 1536, 1024, 2048, 2048, 2048},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cut =
        RegisterCut(dir, scene.pair, c.name, c.width, c.height, c.refWidth, c.refHeight);
    // The suffix keeps the square's files from overwriting those of the cut, whose map is read
    // further down.
    const std::string square = RegisterCut(dir, scene.pair, std::string(c.name) + "-square",
                                           c.square, c.square, c.square, c.square);
    const ReadBack map(cut);
    EXPECT_EQ(5, map.level);
    // Level 5 has a spacing of 32 pixels, and partial cells round up: 1000 pixels need 32 cells
    // and 33 nodes, 700 pixels need 22 cells and 23 nodes.
    EXPECT_EQ((c.width + 31) / 32 + 1, map.width);
    EXPECT_EQ((c.height + 31) / 32 + 1, map.height);
    // Each pair over its own image, edges and all.
    const MapError cutError = ErrorWhere(scene.pair, cut, Inside(c.width, c.height));
    const MapError squareError = ErrorWhere(scene.pair, square, Inside(c.square, c.square));
    EXPECT_GT(cutError.nodes, 100);
    EXPECT_LE(cutError.rms, 1.2 * squareError.rms)
        << "cut " << cutError.rms << " px, square " << squareError.rms << " px";
  }
}

// A strip four cells high: its coarsest searched level is the one whose
// cells its height holds, and the canvas around it is mostly padding.
TEST(AnySize, AStripRegistersAlongItsWholeLength) {
  const Scene scene(4160, 29);
  TempDir dir;
  const std::string strip = RegisterCut(dir, scene.pair, "strip", 4100, 256, 4100, 256);
  const std::string square = RegisterCut(dir, scene.pair, "square", 4096, 4096, 4096, 4096);
  const ReadBack map(strip);
  EXPECT_EQ((4100 + 31) / 32 + 1, map.width);
  EXPECT_EQ(256 / 32 + 1, map.height);
  const MapError stripError = ErrorWhere(scene.pair, strip, Inside(4100, 256));
  const MapError squareError = ErrorWhere(scene.pair, square, Inside(4096, 4096));
  // Truth nodes every 64 pixels: 0 to 4096 along the strip makes 65, and 0 to 256 across it makes
  // 5. An exact count shows that the whole length is measured.
  EXPECT_EQ(65 * 5, stripError.nodes);
  // Two of its five rows of nodes lie on an edge, against 2 of 65 in the
  // square: it cannot match the square's figure, but must stay close.
  EXPECT_LE(stripError.rms, 2.5 * squareError.rms)
      << "strip " << stripError.rms << " px, square " << squareError.rms << " px";
  // The rms alone could hide a local miss: one node that is 5 pixels off among 325 adds at most
  // about 0.28 pixels to it.
  EXPECT_LE(stripError.largest, 2.0);
}

// The image file's pixels, row-major.
std::vector<unsigned char> PixelsOf(const std::string &path, int *width, int *height) {
  char error[4096];
  EXPECT_EQ(1, ReadImageSize(path.c_str(), width, height, error)) << error;
  unsigned char *pixels = nullptr;
  EXPECT_EQ(1, ReadImage(path.c_str(), &pixels, width, height, 0, *width - 1, 0, *height - 1,
                         error))
      << error;
  std::vector<unsigned char> copy;
  if (pixels != nullptr) copy.assign(pixels, pixels + static_cast<std::size_t>(*width) * *height);
  std::free(pixels);
  return copy;
}

// The correlation of two images of one size over their pixels at least
// `margin` from every edge.
double InnerCorrelation(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b,
                        int width, int height, int margin) {
  double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
  for (int y = margin; y < height - margin; ++y)
    for (int x = margin; x < width - margin; ++x) {
      const double u = a[static_cast<std::size_t>(y) * width + x];
      const double v = b[static_cast<std::size_t>(y) * width + x];
      n += 1, sa += u, sb += v, saa += u * u, sbb += v * v, sab += u * v;
    }
  const double cov = sab - sa * sb / n;
  return cov / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
}

// A strip's map, as the search on its own rectangle writes it, serves every
// reader: the warp lays the strip over its reference, and the stack takes
// it as the pair's initial map and registers and solves the strips.
TEST(AnySize, AStripsMapServesTheWarpAndTheStack) {
  const Scene scene(1152, 5);
  TempDir dir;
  const int width = 1100, height = 256;
  dir.Write("a.pgm", CutPgm(scene.pair.image, scene.pair.size, width, height));
  dir.Write("b.pgm", CutPgm(scene.pair.reference, scene.pair.size, width, height));
  dir.Write("start.map", IdentityOver(width, height));
  const ProgramRun align = Pairalign(dir, {"a.pgm", "b.pgm", "start.map", "ab.map"});
  ASSERT_EQ(0, align.exitStatus) << align.err;

  const ProgramRun warp =
      RunToEnd(WARP_PROGRAM, {"a.pgm", "ab.map", "warped.pgm"}, dir.path().string());
  ASSERT_EQ(0, warp.exitStatus) << warp.err;
  int w = 0, h = 0;
  const std::vector<unsigned char> warped = PixelsOf(dir.File("warped.pgm"), &w, &h);
  ASSERT_EQ(width, w);
  ASSERT_EQ(height, h);
  const std::vector<unsigned char> moving = PixelsOf(dir.File("a.pgm"), &w, &h);
  const std::vector<unsigned char> reference = PixelsOf(dir.File("b.pgm"), &w, &h);
  // Deformed by up to 20 pixels, the strip matches its reference only once
  // warped (as well as two sections of their noise and grain can).
  const double before = InnerCorrelation(moving, reference, width, height, 24);
  const double after = InnerCorrelation(warped, reference, width, height, 24);
  EXPECT_GT(after, 0.6) << "before " << before;
  EXPECT_GT(after, before + 0.3) << "before " << before;

  std::filesystem::create_directories(dir.path() / "initial");
  std::filesystem::copy_file(dir.File("ab.map"), dir.File("initial/a--b.map"));
  dir.Write("sections.lst", "a.pgm\nb.pgm\n");
  const ProgramRun stack = RunToEnd(STACK_PROGRAM, {"sections.lst", "out", "--initial", "initial"},
                                    dir.path().string(), 600);
  ASSERT_EQ(0, stack.exitStatus) << stack.err;
  EXPECT_EQ(1, pairreg_test::CountLines(stack.err, "2 sections solved, 0 unmatched")) << stack.err;
  for (const char *map : {"out/pairs/a--b.map", "out/maps/a.map", "out/maps/b.map"}) {
    SCOPED_TRACE(map);
    const ReadBack read(dir.File(map));
    EXPECT_EQ(5, read.level);
    EXPECT_EQ((width + 31) / 32 + 1, read.width);
    EXPECT_EQ((height + 31) / 32 + 1, read.height);
  }
}

// A lattice value in [-1, 1] from a hash of its coordinates.
double LatticeValue(long i, long j, unsigned salt) {
  // The casts make negative coordinates wrap in a defined way, so the lattice also extends to the
  // left of and above the origin.
  unsigned long h = static_cast<unsigned long>(i) * 73856093ul ^
                    static_cast<unsigned long>(j) * 19349663ul ^ salt * 83492791ul;
  h ^= h >> 13;
  h *= 0x5bd1e995ul;
  h ^= h >> 15;
  // The remainder runs from 0 to 2000, which gives steps of 0.001 from -1 to 1, both ends
  // included.
  return static_cast<double>(h % 2001) / 1000.0 - 1.0;
}

// Smooth value noise of lattice spacing `scale`, defined everywhere.
double ValueNoise(double x, double y, double scale, unsigned salt) {
  const double u = x / scale, v = y / scale;
  // floor rather than a plain cast, which would round toward zero. At y = -3.1 and scale 7, v is
  // about -0.443, so j is -1 and fv about 0.557, still within 0 to 1.
  const long i = static_cast<long>(std::floor(u)), j = static_cast<long>(std::floor(v));
  const double fu = u - i, fv = v - j;
  // This easing curve has zero slope at 0 and at 1, so neighbouring cells join without a crease
  // along the lattice lines.
  const double su = fu * fu * (3 - 2 * fu), sv = fv * fv * (3 - 2 * fv);
  const double top = LatticeValue(i, j, salt) +
                     su * (LatticeValue(i + 1, j, salt) - LatticeValue(i, j, salt));
  const double bottom = LatticeValue(i, j + 1, salt) +
                        su * (LatticeValue(i + 1, j + 1, salt) - LatticeValue(i, j + 1, salt));
  return top + sv * (bottom - top);
}

// Texture with structure at several scales and no period, defined
// everywhere, so that a shifted copy is exact to the last grey level.
double Texture(double x, double y) {
  // The amplitudes add up to 105, so grey values stay between 23 and 233 and are never clipped by
  // the byte they are stored in. Each layer has its own salt, so the layers do not share a
  // pattern.
  return 128 + 40 * ValueNoise(x, y, 7, 1) + 35 * ValueNoise(x, y, 19, 2) +
         30 * ValueNoise(x, y, 53, 3);
}

// Samples the texture at pixel centres, hence the 0.5. The shift goes into the sampling position
// instead of resampling finished pixels, so a fractional shift brings no interpolation blur.
std::string ShiftedTexturePgm(int width, int height, double dx, double dy) {
  std::string bytes = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bytes.push_back(static_cast<char>(std::lround(Texture(x + 0.5 + dx, y + 0.5 + dy))));
  return bytes;
}

TEST(AnySize, ATranslationOfOddSizesIsFoundAtEveryNode) {
  TempDir dir;
  const double dx = 5.3, dy = -3.6;
  // The image shows the reference's point p + (dx, dy) at p.
  dir.Write("image.pgm", ShiftedTexturePgm(777, 555, dx, dy));
  // Another size than the image in both directions, so that code mixing up the two images'
  // dimensions would show here.
  dir.Write("reference.pgm", ShiftedTexturePgm(901, 613, 0, 0));
  dir.Write("start.map", IdentityOver(901, 613));
  const ProgramRun run = Pairalign(dir, {"image.pgm", "reference.pgm", "start.map", "out.map"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  // Searched from the level whose cells the shorter side (555) holds.
  const std::vector<std::string> lines = pairreg_test::Lines(run.err);
  // Five level lines are checked below, and a sixth line is only counted. The assertion also keeps
  // the indexing in the loop within bounds.
  ASSERT_EQ(6u, lines.size()) << run.err;
  // Mesh sizes follow from 777 x 555, rounded up to whole cells. At level 7 the spacing is 128:
  // 777 pixels take 7 cells and 8 nodes, 555 pixels take 5 cells and 6 nodes.
  const char *const levels[] = {"level 9, mesh 3 x 3 nodes, 1024 sweeps",
                                "level 8, mesh 5 x 4 nodes, 512 sweeps",
                                "level 7, mesh 8 x 6 nodes, 256 sweeps",
                                "level 6, mesh 14 x 10 nodes, refined",
                                "level 5, mesh 26 x 19 nodes, refined"};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(0u, lines[k].find(std::string("pairalign: ") + levels[k])) << lines[k];
  const ReadBack map(dir.File("out.map"));
  ASSERT_NE(nullptr, map.nodes);
  // Nodes hold positions in units of the map's spacing. At spacing 32, node i = 2 should map to 64
  // + 5.3 = 69.3 pixels, stored as about 2.166.
  const double spacing = std::ldexp(1.0, map.level);
  double worst = 0;
  for (int j = 0; j < map.height; ++j)
    for (int i = 0; i < map.width; ++i) {
      const MapElement &node = map.nodes[j * map.width + i];
      worst = std::max({worst, std::fabs(node.x * spacing - (i * spacing + dx)),
                        std::fabs(node.y * spacing - (j * spacing + dy))});
    }
  // The limit is in pixels, per axis, and holds for the outermost nodes too. With spacing 32 the
  // last column lies at 800, beyond the image's 777 pixels.
  EXPECT_LE(worst, 0.05);
}

TEST(AnyFormat, DeepAndColourFilesGiveTheMapOfTheirEightBitImage) {
  const Scene scene(256, 17);
  TempDir dir;
  using anyimage_test::Samples;
  Samples gray{256, 256, 1, {}};
  for (int k = 0; k < 256 * 256; ++k) gray.values.push_back(scene.pair.image[k]);
  const std::string reference = CutPgm(scene.pair.reference, 256, 256, 256);
  struct Case {
    const char *folder;
    std::vector<std::string> options;
  };
  // 65535 is 255 * 257, the factor used for the 16-bit files below. With this range, deep samples
  // scale back to the eight-bit values they came from.
  const Case cases[] = {{"pgm8", {}},
                        {"tiff16", {"--range", "0", "65535"}},
                        {"png16", {"--range", "0", "65535"}},
                        {"rgb", {}}};
  for (const Case &c : cases) {
    std::filesystem::create_directories(dir.path() / c.folder);
    dir.Write(std::string(c.folder) + "/reference", reference);
    dir.Write(std::string(c.folder) + "/start.map", IdentityOver(256, 256));
  }
  // Each file is called "image", so that every pair is seeded alike.
  dir.Write("pgm8/image", CutPgm(scene.pair.image, 256, 256, 256));
  anyimage_test::TiffLayout tiled;
  // Tiles of 64 pixels split the 256-pixel side into four, so the reader has to put the image
  // together from several tiles.
  tiled.tile = 64;
  ASSERT_TRUE(anyimage_test::WriteTiff(dir.File("tiff16/image"),
                                       anyimage_test::Spread(gray, 1, 257), tiled));
  ASSERT_TRUE(anyimage_test::WritePng(dir.File("png16/image"), anyimage_test::Spread(gray, 1, 257),
                                      16, PNG_COLOR_TYPE_GRAY));
  ASSERT_TRUE(anyimage_test::WritePng(dir.File("rgb/image"), anyimage_test::Spread(gray, 3, 1), 8,
                                      PNG_COLOR_TYPE_RGB));
  std::vector<std::vector<float>> maps;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string folder = c.folder;
    std::vector<std::string> args = {folder + "/image", folder + "/reference",
                                     folder + "/start.map", folder + "/out.map"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramRun run = Pairalign(dir, args);
    // Stopping at the first failure keeps maps[k] in step with cases[k] for the comparison below.
    ASSERT_EQ(0, run.exitStatus) << run.err;
    maps.push_back(ReadBack(dir.File(folder + "/out.map")).Values());
  }
  // Equality is exact, with no tolerance: a single grey level decoded differently could shift the
  // result. The plain eight-bit PGM at index 0 is the baseline.
  for (std::size_t k = 1; k < maps.size(); ++k) EXPECT_EQ(maps[0], maps[k]) << cases[k].folder;
}

// A detector that saturates 1 % of a 16-bit section must not flatten the
// rest into a few gray levels: the map stays as good as the 8-bit pair's,
// and pairalign says how it stretched.
TEST(AnyFormat, ASaturatedSixteenBitSectionRegistersAsItsEightBitImageAndWarns) {
  const Scene scene(256, 17);
  TempDir dir;
  anyimage_test::Samples saturated{256, 256, 1, {}};
  for (int k = 0; k < 256 * 256; ++k)
    saturated.values.push_back(k % 97 == 0 ? 65535u : 1000u + 200u * scene.pair.image[k]);
  dir.Write("saturated.pgm", anyimage_test::PgmBytes(saturated, 65535));
  dir.Write("image.pgm", CutPgm(scene.pair.image, 256, 256, 256));
  dir.Write("reference.pgm", CutPgm(scene.pair.reference, 256, 256, 256));
  dir.Write("start.map", IdentityOver(256, 256));
  const ProgramRun plain = Pairalign(dir, {"image.pgm", "reference.pgm", "start.map", "plain.map"});
  ASSERT_EQ(0, plain.exitStatus) << plain.err;
  EXPECT_EQ(std::string::npos, plain.err.find("warning")) << plain.err;
  const ProgramRun run = Pairalign(dir, {"saturated.pgm", "reference.pgm", "start.map", "out.map"});
  ASSERT_EQ(0, run.exitStatus) << run.err;
  EXPECT_NE(std::string::npos, run.err.find("pairalign: warning: saturated.pgm: 1.03 % of the pixels sit at 65535"))
      << run.err;
  const auto all = [](double, double) { return true; };
  const double plainRms = ErrorWhere(scene.pair, dir.File("plain.map"), all).rms;
  EXPECT_LE(ErrorWhere(scene.pair, dir.File("out.map"), all).rms, 1.5 * plainRms + 0.5);
}

// Nodes further than one mesh spacing (64 pixels) from both defects' bands.
auto AwayFromDefects(const DemoPair &pair) {
  // The pair is captured by reference, so it must outlive the returned filter. The distance is
  // signed and measured from the band's centre line, hence fabs and half the width.
  return [&pair](double x, double y) {
    for (const DemoDefect *defect : {&pair.fold, &pair.crack})
      if (defect->present &&
          std::fabs(DemoDefectDistance(defect, x, y)) <= defect->width / 2 + 64)
        return false;
    return true;
  };
}

std::string PbmOf(const unsigned char *mask, int side) {
  anyimage_test::Samples unusable{side, side, 1, {}};
  // The two formats have opposite senses: the pair's mask marks unusable pixels with 0, while the
  // bitmap marks them with 1.
  for (int k = 0; k < side * side; ++k) unusable.values.push_back(mask[k] == 0 ? 1 : 0);
  return anyimage_test::PbmBytes(unusable);
}

TEST(Masks, AMaskedFoldAndCrackLeaveTheRestAsAccurateAsAPairWithout) {
  const Scene damaged(1024, 41, DEMO_DEFECT_FOLD | DEMO_DEFECT_CRACK);
  // The same size and seed as the damaged pair, so it serves as the yardstick for what the masked
  // run can reach.
  const Scene clean(1024, 41);
  ASSERT_NE(nullptr, damaged.pair.mask);
  TempDir dir;
  dir.Write("mask.pbm", PbmOf(damaged.pair.mask, 1024));
  const std::string masked =
      RegisterCut(dir, damaged.pair, "masked", 1024, 1024, 1024, 1024, {"--mask-image", "mask.pbm"});
  const std::string unmasked = RegisterCut(dir, damaged.pair, "unmasked", 1024, 1024, 1024, 1024);
  const std::string without = RegisterCut(dir, clean.pair, "clean", 1024, 1024, 1024, 1024);
  // One filter, built from the damaged pair's bands, is used for all three errors, so the clean
  // pair is measured at the same node positions.
  const auto away = AwayFromDefects(damaged.pair);
  const MapError maskedError = ErrorWhere(damaged.pair, masked, away);
  const MapError unmaskedError = ErrorWhere(damaged.pair, unmasked, away);
  const MapError cleanError = ErrorWhere(clean.pair, without, away);
  EXPECT_GT(maskedError.nodes, 80);
  // Tissue parted across a fold still pulls the spline in the cells next to
  // it: the nodes one spacing away stay within 1.6 times the clean pair's
  // error.
  EXPECT_LE(maskedError.rms, 1.6 * cleanError.rms)
      << "masked " << maskedError.rms << " px, without defects " << cleanError.rms << " px";
  // The mask is what keeps the defects from pulling the mesh.
  EXPECT_GT(unmaskedError.rms, 2.0 * maskedError.rms)
      << "unmasked " << unmaskedError.rms << " px, masked " << maskedError.rms << " px";
}

TEST(Scale, AQuarterResolutionMapHasTheFullResolutionLayoutAndStaysClose) {
  const Scene scene(4096, 53);
  TempDir dir;
  const std::string full = RegisterCut(dir, scene.pair, "full", 4096, 4096, 4096, 4096);
  const std::string quarter =
      RegisterCut(dir, scene.pair, "quarter", 4096, 4096, 4096, 4096, {"--scale", "2"});
  const ReadBack map(quarter);
  // The map must not reveal the scale it was computed at: still level 5, with 4096 / 32 + 1 = 129
  // nodes a side, so users of full-resolution maps can read it unchanged.
  EXPECT_EQ(5, map.level);
  EXPECT_EQ(4096 / 32 + 1, map.width);
  EXPECT_EQ(4096 / 32 + 1, map.height);
  const auto all = Inside(4096, 4096);
  const MapError fullError = ErrorWhere(scene.pair, full, all);
  const MapError quarterError = ErrorWhere(scene.pair, quarter, all);
  EXPECT_LE(quarterError.rms, 2.0 * fullError.rms)
      << "quarter " << quarterError.rms << " px, full " << fullError.rms << " px";
}

// Each case spoils one thing and keeps the other inputs valid, so the refusal can be tied to that
// one cause. The text in `says` must appear in the message, so that it points to the culprit.
TEST(BadInput, IsRefusedInOneLineAndNothingIsWritten) {
  TempDir dir;
  dir.Write("image.pgm", pairreg_test::PgmBytes(256, 1.5));
  dir.Write("reference.pgm", pairreg_test::PgmBytes(256));
  dir.Write("start.map", IdentityOver(256, 256));
  // Only the 60-pixel side is below the limit of 64; the other, at 80, would pass.
  dir.Write("tiny.pgm", pairreg_test::PgmBytes(60, 0.0, 80));
  // The explicit length keeps the zero bytes, at the first of which the string would otherwise
  // end. What remains is a little-endian TIFF header whose directory offset is zero, so it holds
  // no image.
  dir.Write("empty.tif", std::string("II*\0\0\0\0\0", 8));
  // Two bytes per sample, both 0x12, so every sample is 0x1212 = 4626 whichever byte is read
  // first.
  dir.Write("flat16.pgm", "P5\n256 256\n65535\n" + std::string(2 * 256 * 256, '\x12'));
  // All zeros marks every pixel usable, so the size is the only thing wrong with this mask.
  anyimage_test::Samples ones{100, 100, 1, std::vector<uint32_t>(100 * 100, 0)};
  dir.Write("small-mask.pbm", anyimage_test::PbmBytes(ones));
  struct Case {
    const char *name;
    std::vector<std::string> args;
    const char *says;
  };
  const Case cases[] = {
      {"an image under 64 pixels", {"tiny.pgm", "reference.pgm", "start.map", "out.map"}, "60 x 80"},
      {"an empty TIFF", {"image.pgm", "empty.tif", "start.map", "out.map"}, "empty.tif"},
      {"a mask of another size",
       {"image.pgm", "reference.pgm", "start.map", "out.map", "--mask-image", "small-mask.pbm"},
       "100 x 100"},
      {"a constant 16-bit image", {"flat16.pgm", "reference.pgm", "start.map", "out.map"},
       "same value"},
      {"a scale that leaves too few pixels",
       {"image.pgm", "reference.pgm", "start.map", "out.map", "--scale", "3"}, "--scale 3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun run = Pairalign(dir, c.args);
    EXPECT_EQ(1, run.exitStatus);
    EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << run.err;
    EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
    // All cases name the same output in one directory, so a map left behind by one case would fail
    // the later ones as well.
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.map")));
  }
}

TEST(AnySize, TheBatchFindsMasksByNameAndWritesPairalignsMap) {
  const Scene scene(1024, 61, DEMO_DEFECT_FOLD);
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "masks");
  std::filesystem::create_directories(dir.path() / "cmaps");
  // Neither image contains the other: this one is wider and the reference is taller. The start map
  // below therefore takes 1000 from one and 720 from the other.
  dir.Write("img.pgm", CutPgm(scene.pair.image, 1024, 1000, 700));
  dir.Write("ref.pgm", CutPgm(scene.pair.reference, 1024, 960, 720));
  anyimage_test::Samples unusable{1000, 700, 1, {}};
  // The mask is cut like the image: its rows stay 1024 apart in the source, while only the first
  // 1000 values of each are kept.
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 1000; ++x) unusable.values.push_back(scene.pair.mask[y * 1024 + x] == 0);
  dir.Write("masks/img.pbm", anyimage_test::PbmBytes(unusable));
  dir.Write("cmaps/start.map", IdentityOver(1000, 720));
  // The list gives no folder or extension for the start map and does not mention a mask. The batch
  // has to find cmaps/start.map and masks/img.pbm from the bare names.
  dir.Write("pairs.lst", "img.pgm ref.pgm start\n");
  const ProgramRun batch = RunToEnd(BATCH_PROGRAM, {"pairs.lst", "out"}, dir.path().string(), 600);
  ASSERT_EQ(0, batch.exitStatus) << batch.err;
  const ProgramRun single = Pairalign(
      dir, {"img.pgm", "ref.pgm", "cmaps/start.map", "single.map", "--mask-image", "masks/img.pbm"});
  ASSERT_EQ(0, single.exitStatus) << single.err;
  // The single run is told its mask explicitly, so exact equality ties the batch's map to the same
  // inputs and settings.
  EXPECT_EQ(ReadBack(dir.File("single.map")).Values(), ReadBack(dir.File("out/img.map")).Values());

  // Rendered in the reference's frame, at the size of the reference the map names.
  const ProgramRun warp =
      RunToEnd(WARP_PROGRAM, {"img.pgm", "out/img.map", "warped.pgm"}, dir.path().string());
  ASSERT_EQ(0, warp.exitStatus) << warp.err;
  int width = 0, height = 0;
  char error[4096];
  ASSERT_EQ(1, ReadImageSize(dir.File("warped.pgm").c_str(), &width, &height, error)) << error;
  // 960 x 720 differs from the image's 1000 x 700 in both directions, so output in the image's own
  // frame would fail. The warp is never given the reference file, so the size must come from the
  // map.
  EXPECT_EQ(960, width);
  EXPECT_EQ(720, height);
}

}  // namespace
