// jpeg_test.cpp -- the JPEG readers: gray and colour files made with libjpeg, and bad files that fail without ending the process.
#include <gtest/gtest.h>

#include <pairreg/picfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "image_fixtures.h"
#include "temp_dir.h"

namespace {

using picfile_test::MakeJpeg;
using picfile_test::ReadWith;
using picfile_test::SizeWith;

// Smooth content, so that a lossy round trip stays close.
std::string Gradient(int width, int height, int components) {
  // The sizes used here keep every sample within a byte: the largest is 40 + 126 + 63 = 229, in
  // the 64 x 64 image. A larger image could wrap from 255 to 0, and such a sharp edge would not
  // survive the lossy round trip closely.
  std::string samples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < components; ++c) {
        samples += static_cast<char>(40 + x * 2 + y + c * 30);
      }
    }
  }
  return samples;
}

// Compares only up to the shorter string, so a lost tail goes unnoticed unless the caller checks
// sizes as well. The casts matter where char is signed: 127 and 128 must differ by 1, not by 255.
int LargestDifference(const std::string &a, const std::string &b) {
  int largest = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int d = std::abs(static_cast<unsigned char>(a[i]) -
                           static_cast<unsigned char>(b[i]));
    if (d > largest) largest = d;
  }
  return largest;
}

TEST(JpegReader, MissingFileFailsToOpen) {
  pairreg_test::TempDir dir;
  const std::string path = dir.File("absent.jpg");
  EXPECT_EQ("Could not open file " + path + " for reading\n",
            ReadWith(ReadJpgImage, path).error);
  EXPECT_EQ("Could not open file " + path + " for reading\n",
            SizeWith(ReadJpgImageSize, path).error);
}

TEST(JpegReader, GrayFileReadsBackClosely) {
  pairreg_test::TempDir dir;
  const std::string path = dir.File("gray.jpg");
  const std::string pixels = Gradient(37, 21, 1);
  ASSERT_TRUE(MakeJpeg(path, 37, 21, 1, pixels));
  const auto result = ReadWith(ReadJpgImage, path);
  ASSERT_EQ(1, result.ok) << result.error;
  EXPECT_EQ(37, result.width);
  EXPECT_EQ(21, result.height);
  // JPEG is lossy, so the samples are compared within a tolerance and not for equality.
  EXPECT_LE(LargestDifference(pixels, result.pixels), 4);
  const auto size = SizeWith(ReadJpgImageSize, path);
  EXPECT_EQ(1, size.ok);
  EXPECT_EQ(37, size.width);
  EXPECT_EQ(21, size.height);
}

TEST(JpegReader, ColourFileIsDeliveredAsItsLuminance) {
  pairreg_test::TempDir dir;
  const std::string path = dir.File("colour.jpg");
  const int width = 33, height = 17;
  const std::string rgb = Gradient(width, height, 3);
  ASSERT_TRUE(MakeJpeg(path, width, height, 3, rgb));
  const auto result = ReadWith(ReadJpgImage, path);
  ASSERT_EQ(1, result.ok) << result.error;
  EXPECT_EQ(width, result.width);
  EXPECT_EQ(height, result.height);
  // Must come before the comparison, which would pass on an empty result.
  ASSERT_EQ(static_cast<std::size_t>(width * height), result.pixels.size());
  std::string luminance;
  for (int i = 0; i < width * height; ++i) {
    const double r = static_cast<unsigned char>(rgb[3 * i]);
    const double g = static_cast<unsigned char>(rgb[3 * i + 1]);
    const double b = static_cast<unsigned char>(rgb[3 * i + 2]);
    // These are the weights JPEG files use for luminance, and 0.5 rounds to nearest. The first
    // pixel is (40, 70, 100): 11.96 + 41.09 + 11.4 + 0.5 = 64.95, stored as 64.
    luminance += static_cast<char>(0.299 * r + 0.587 * g + 0.114 * b + 0.5);
  }
  EXPECT_LE(LargestDifference(luminance, result.pixels), 6);
}

TEST(JpegReader, UndecodableFilesFailWithLibjpegsMessage) {
  pairreg_test::TempDir dir;
  const std::string good = dir.File("good.jpg");
  ASSERT_TRUE(MakeJpeg(good, 64, 64, 1, Gradient(64, 64, 1)));
  const std::string whole = dir.Read(good);
  // The text is libjpeg's own wording, without the prefix and path that the reader puts around it.
  struct Case { const char *name; std::string bytes; const char *libjpegText; };
  const Case cases[] = {
      {"empty file", "", "Empty input file"},
      {"not a jpeg", "P5\n1 1\n255\nx", "Not a JPEG file"},
      {"cut inside the header", whole.substr(0, 40), "Premature end of JPEG file"},
      {"cut inside the pixels", whole.substr(0, whole.size() * 2 / 3),
       "Premature end of JPEG file"},
      // libjpeg reads ahead into the marker that should follow the data,
      // so even a file missing only its end marker counts as cut short.
      {"no end marker", whole.substr(0, whole.size() - 2), "Premature end of JPEG file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write("bad.jpg", c.bytes);
    const auto result = ReadWith(ReadJpgImage, path);
    EXPECT_EQ(0, result.ok);
    // Position 0 means that the message starts with this text, not merely that it contains it.
    EXPECT_EQ(0u, result.error.find(std::string("JPEG error (") + c.libjpegText))
        << result.error;
    EXPECT_NE(std::string::npos, result.error.find(") in file " + path + "\n"))
        << result.error;
    EXPECT_EQ('\n', result.error.back());
    // The first newline is also the last character, so the message is exactly one line.
    EXPECT_EQ(result.error.size() - 1, result.error.find('\n'));
  }
  // The size reader stops after the header, so only header faults reach it.
  const std::string foreign = dir.Write("foreign.jpg", "GIF89a not a jpeg");
  // This file fails at its very first bytes, which the size reader has to look at too.
  const auto size = SizeWith(ReadJpgImageSize, foreign);
  EXPECT_EQ(0, size.ok);
  EXPECT_NE(std::string::npos, size.error.find("Not a JPEG file")) << size.error;
}

TEST(JpegReader, ManyFailuresLeakNothingAndStayQuiet) {
  // Under the sanitizer build a leaked block, row table or decompression
  // object shows up here; the process living on is the point of the test.
  pairreg_test::TempDir dir;
  // A start-of-image marker and the start of an APP0 segment, then nothing. The file passes as a
  // JPEG at first, so each reader fails with its decompression object already in use.
  const std::string path = dir.Write("bad.jpg", std::string("\xff\xd8\xff\xe0", 4));
  // libjpeg's default handlers print to stderr, so any output here would mean that a message
  // bypassed the error buffer.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(0, ReadWith(ReadJpgImage, path).ok);
    EXPECT_EQ(0, SizeWith(ReadJpgImageSize, path).ok);
  }
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// Rewrites the height and width of the first SOF0 segment of a JPEG.
std::string WithFrameSize(std::string jpeg, int width, int height) {
  // After the two marker bytes come two bytes of length and one of precision, so the height starts
  // at offset 5 and the width at offset 7, high byte first. 65500 is 0xFFDC and is stored as FF
  // DC. Without a baseline frame the result is empty.
  const std::size_t sof = jpeg.find("\xff\xc0");
  if (sof == std::string::npos) return "";
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xff);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xff);
  return jpeg;
}

TEST(JpegReader, PixelCountPastIntIsRefusedBeforeAllocating) {
  pairreg_test::TempDir dir;
  const std::string small = dir.File("small.jpg");
  ASSERT_TRUE(MakeJpeg(small, 16, 16, 1, Gradient(16, 16, 1)));
  // 65500 is the largest side libjpeg accepts, so the refusal has to come from the reader itself.
  // The product 4,290,250,000 is about twice what a 32-bit int can hold.
  const std::string huge = dir.Write("huge.jpg", WithFrameSize(dir.Read(small), 65500, 65500));
  EXPECT_EQ("Image " + huge + " has an unsupported size (65500 x 65500 pixels)\n",
            ReadWith(ReadJpgImage, huge).error);
  // The size reader still succeeds, since each side alone fits an int and no pixels are delivered.
  const auto size = SizeWith(ReadJpgImageSize, huge);
  EXPECT_EQ(1, size.ok);
  EXPECT_EQ(65500, size.width);
  EXPECT_EQ(65500, size.height);
}

TEST(JpegReader, CmykFileIsRefusedByName) {
  pairreg_test::TempDir dir;
  const std::string path = dir.File("cmyk.jpg");
  // Four components make this a CMYK file. Only the pixel reader refuses it; the size is still
  // reported.
  ASSERT_TRUE(MakeJpeg(path, 8, 8, 4, Gradient(8, 8, 4)));
  const auto result = ReadWith(ReadJpgImage, path);
  EXPECT_EQ(0, result.ok);
  EXPECT_EQ("Image file " + path + " is a CMYK jpg; save it as gray or RGB.\n", result.error);
  EXPECT_EQ(1, SizeWith(ReadJpgImageSize, path).ok);
}

TEST(JpegReader, MessageForAVeryLongPathStaysInBoundsWithLibjpegsText) {
  pairreg_test::TempDir dir;
  // Twenty folders of 200 characters: a path of about 4040 characters.
  std::filesystem::path deep = dir.path();
  // Each name stays below the usual limit of 255 characters, so the length comes from the depth:
  // 20 * 201 = 4020 characters plus the temporary folder and the file name.
  for (int i = 0; i < 20; ++i) deep /= std::string(200, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  const std::string path = (deep / "bad.jpg").string();
  ASSERT_GT(path.size(), 4000u);
  { std::ofstream(path) << "P5 not a jpeg"; }
  // The reader is given no buffer size, so its message must fit 4096 bytes by convention. The 64
  // extra '#' bytes act as a guard that shows any write past that.
  std::string buffer(4096 + 64, '#');
  unsigned char *image = nullptr;
  int width = 0, height = 0;
  EXPECT_EQ(0, ReadJpgImage(path.c_str(), &image, &width, &height, buffer.data()));
  const std::string line(buffer.c_str());
  // Strictly less than 4096, because the terminating null needs a place as well.
  EXPECT_LT(line.size(), 4096u);
  EXPECT_EQ(0u, line.find("JPEG error (Not a JPEG file")) << line.substr(0, 80);
  // The path is what gets cut: libjpeg's text stands in front, and the dots and the newline still
  // fit at the end.
  EXPECT_EQ("...\n", line.substr(line.size() - 4));
  EXPECT_EQ(std::string(64, '#'), buffer.substr(4096));
}

}  // namespace
