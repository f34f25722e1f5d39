// transform_kernel_test.cpp -- the emulated transformKernel launched directly: the angle-0 average, other block shapes against the model, refused launches.
#include <gtest/gtest.h>

#include <vector>

#include "devrt.h"
#include "devrt_emulation.h"
#include "rotation_model.h"
#include "transform_kernel.h"
#include "transform_math.h"

namespace {

namespace devrt = pairreg::devrt;
using rotbench_test::Gray;

// The benchmark's texture settings.
void WrapLinearNormalised(devrt::Texture *tex) {
  // Both axes wrap, so a sample off one edge blends in texels from the opposite edge; the modulo
  // arithmetic in the angle-0 test depends on this.
  tex->addressMode[0] = tex->addressMode[1] = devrt::kAddressWrap;
  tex->filterMode = devrt::kFilterLinear;
  tex->normalized = 1;
}

// A source bound to a texture (with the benchmark's settings unless told
// otherwise) and a cleared output, on the emulated device.
class BoundSource {
 public:
  // Does all the device set-up in one go and records failure in ok_, because gtest's fatal
  // assertions cannot be used in a constructor. A test must therefore check ok() before it calls
  // Launch.
  explicit BoundSource(const Gray &image,
                       void (*settings)(devrt::Texture *) = WrapLinearNormalised)
      : image_(image), tex_("tex") {
    devrt::emu::ResetControls();
    // Counts one float per pixel, matching the converted texels and not the element type of
    // image.pixels. The same figure sizes the output and the upload: 8 x 8 pixels give 256 bytes.
    const std::size_t bytes = image.pixels.size() * sizeof(float);
    const std::vector<float> texels(image.pixels.begin(), image.pixels.end());
    devrt::ChannelDesc desc;
    devrt::CreateChannelDesc(&desc, 32, 0, 0, 0, devrt::kChannelFloat);
    void *out = nullptr;
    // The chain stops at the first failure, so Memset is not reached with a null pointer. The zero
    // fill matters later: the refused-launch tests recognise an untouched output by its zeros.
    ok_ = devrt::Malloc(&out, bytes) == 0 && devrt::Memset(out, 0, bytes) == 0 &&
          devrt::MallocArray(&array_, &desc, image.width, image.height) == 0 &&
          devrt::MemcpyToArray(array_, 0, 0, texels.data(), bytes) == 0;
    out_ = static_cast<float *>(out);
    // The texture is fresh from its constructor here, so a callback changes just the fields it
    // assigns and the others keep their initial values. The clamping test relies on that.
    settings(&tex_);
    ok_ = ok_ && devrt::BindTextureToArray(&tex_, array_, &desc) == 0;
  }
  // Output and array are not released one by one; the destructor resets the whole device instead.
  // Keep one BoundSource alive at a time, since destroying a second would reset the device under
  // the first.
  ~BoundSource() { devrt::emu::ResetControls(); devrt::DeviceReset(); }

  bool ok() const { return ok_; }

  // The output size passed on is the image's, while grid and block come from the caller unchecked.
  // That lets a test ask for more threads than the output has pixels.
  devrt::Status Launch(devrt::Dim3 grid, devrt::Dim3 block, float theta) {
    return pairreg::LaunchTransformKernel(grid, block, out_, image_.width, image_.height, theta,
                                          tex_);
  }

  // These let a test repeat a fetch outside the kernel, with the very texture and array the launch
  // used.
  const devrt::Texture &tex() const { return tex_; }
  devrt::Array array() const { return array_; }

  // The whole output, once the queued work is done.
  std::vector<float> Output() const {
    std::vector<float> host(image_.pixels.size(), -1.0f);
    // A failed copy yields an empty vector, so the callers' size or content comparison fails
    // instead of judging the -1 filler.
    if (devrt::MemcpyToHost(host.data(), out_, host.size() * sizeof(float)) != 0) host.clear();
    return host;
  }

 private:
  Gray image_;
  devrt::Texture tex_;
  devrt::Array array_ = nullptr;
  float *out_ = nullptr;
  bool ok_ = false;
};

devrt::Dim3 Dim(unsigned x, unsigned y) {
  devrt::Dim3 d;
  d.x = x;
  d.y = y;
  return d;
}

// Without a half-pixel offset, angle 0 samples halfway between each pixel
// and its up-left neighbours: the mean of four, wrapping at the edges.
TEST(TransformKernel, AngleZeroAveragesTheFourUpLeftNeighbours) {
  // Every side is a multiple of 8, so 8 x 8 blocks cover the image exactly: 16 x 8 launches a 2 x
  // 1 grid. Every side is also a power of two, so dividing by it is exact in float.
  const struct {
    int width, height;
  } kSizes[] = {{8, 8}, {16, 8}, {8, 32}, {64, 64}};
  for (const auto &size : kSizes) {
    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
    const Gray image = rotbench_test::VariedImage(size.width, size.height);
    BoundSource source(image);
    ASSERT_TRUE(source.ok());
    ASSERT_EQ(0, source.Launch(Dim(size.width / 8, size.height / 8), Dim(8, 8), 0.0f));
    const std::vector<float> out = source.Output();
    ASSERT_EQ(image.pixels.size(), out.size());
    for (int y = 0; y < size.height; ++y)
      for (int x = 0; x < size.width; ++x) {
        // Adding the width less one before the modulo keeps the operand from going negative: with
        // width 8, x = 0 gives 7 % 8 = 7, the last column.
        const int left = (x + size.width - 1) % size.width;
        const int up = (y + size.height - 1) % size.height;
        // Dividing by 4 just lowers the exponent, so the additions are the place where rounding
        // could enter. The comparison below is exact, with no tolerance.
        const float mean = (image.At(left, up) + image.At(x, up) + image.At(left, y) +
                            image.At(x, y)) / 4.0f;
        EXPECT_EQ(mean, out[y * size.width + x]) << "pixel " << x << ", " << y;
      }
  }
}

// Tasks follow the rows of blocks, whatever the block's shape; every
// thread's value still equals the model's exactly.
TEST(TransformKernel, AnyBlockShapeMatchesTheModelExactly) {
  // In each row grid times block equals the image size, for example 3 * 4 = 12 columns and 2 * 5 =
  // 10 rows. None of the widths is a multiple of 8, so code that takes columns eight at a time has
  // some left over in every case.
  const struct {
    const char *name;
    int width, height;
    unsigned gridX, gridY, blockX, blockY;
  } kShapes[] = {
      {"one thread", 1, 1, 1, 1, 1, 1},
      {"one block row", 12, 10, 1, 10, 12, 1},
      {"4 x 5 blocks", 12, 10, 3, 2, 4, 5},
      {"tall blocks", 20, 24, 5, 1, 4, 24},
  };
  for (const auto &c : kShapes) {
    SCOPED_TRACE(c.name);
    const Gray image = rotbench_test::VariedImage(c.width, c.height);
    BoundSource source(image);
    ASSERT_TRUE(source.ok());
    ASSERT_EQ(0, source.Launch(Dim(c.gridX, c.gridY), Dim(c.blockX, c.blockY), 0.5f));
    const std::vector<float> out = source.Output();
    ASSERT_EQ(image.pixels.size(), out.size());
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        EXPECT_EQ(static_cast<float>(rotbench_test::ModelPixel(image, x, y, 0.5f)),
                  out[y * c.width + x])
            << "pixel " << x << ", " << y;
  }
}

// Any other setting reads through the emulated texture unit as it stands.
TEST(TransformKernel, OtherTextureSettingsFetchThroughTheEmulatedUnit) {
  const Gray image = rotbench_test::VariedImage(20, 16);
  // The lambda captures nothing, which is what lets it convert to the plain function pointer the
  // constructor takes. It leaves addressMode alone.
  BoundSource source(image, [](devrt::Texture *tex) {
    tex->filterMode = devrt::kFilterLinear;
    tex->normalized = 1;  // and clamped, as created
  });
  ASSERT_TRUE(source.ok());
  ASSERT_EQ(0, source.Launch(Dim(2, 2), Dim(10, 8), 0.5f));
  const std::vector<float> out = source.Output();
  devrt::emu::ArrayView view;
  ASSERT_TRUE(devrt::emu::ViewArray(source.array(), &view));
  // The expected value uses the same rotation maths as the model's namespace offers and then the
  // emulator's own fetch. A mismatch thus points at how the kernel reads its texture.
  const pairreg::rotation::Rotation rotation = pairreg::rotation::RotationOf(0.5f);
  // Counts pixels where the wrapping model disagrees with the clamped fetch. If it stayed at zero,
  // the loop would pass even for a kernel that ignored the address mode.
  int clampedEdges = 0;
  for (unsigned y = 0; y < 16; ++y)
    for (unsigned x = 0; x < 20; ++x) {
      const pairreg::rotation::TexCoord t =
          pairreg::rotation::ThreadSourceCoordinate(x, y, 20, 16, rotation);
      const float expected = devrt::emu::Fetch(source.tex(), view, t.tu, t.tv).x;
      EXPECT_EQ(expected, out[y * 20 + x]) << "pixel " << x << ", " << y;
      if (static_cast<float>(rotbench_test::ModelPixel(image, x, y, 0.5f)) != expected)
        ++clampedEdges;
    }
  // The corners reach outside the image, where clamping and wrapping differ.
  EXPECT_GT(clampedEdges, 0);
}

TEST(TransformKernel, RefusedLaunchWritesNothingAndLeavesItsStatus) {
  // The first two cases have a zero in one dimension. The last has 64 * 32 = 2048 threads in a
  // block and also spans more than the 8 x 8 output; the check accepts any non-zero status.
  const struct {
    const char *name;
    devrt::Dim3 grid, block;
  } kCases[] = {
      {"empty grid", Dim(0, 1), Dim(8, 8)},
      {"empty block", Dim(1, 1), Dim(0, 8)},
      {"block over 1024 threads", Dim(1, 1), Dim(64, 32)},
  };
  for (const auto &c : kCases) {
    SCOPED_TRACE(c.name);
    BoundSource source(rotbench_test::VariedImage(8, 8));
    ASSERT_TRUE(source.ok());
    const devrt::Status status = source.Launch(c.grid, c.block, 0.5f);
    EXPECT_NE(0, status);
    // Asked for before Output(), whose copy is a further device call.
    EXPECT_EQ(status, devrt::GetLastError());
    // 64 is 8 * 8 pixels, all still holding the zeros from the constructor.
    EXPECT_EQ(std::vector<float>(64, 0.0f), source.Output());
  }
}

TEST(TransformKernel, GridPastTheOutputIsRefused) {
  BoundSource source(rotbench_test::VariedImage(8, 8));
  ASSERT_TRUE(source.ok());
  // Two blocks of 8 make 16 columns for an output of 8. Half of the threads would land inside it,
  // so the all-zero check below shows that the launch is refused as a whole and not cut short at
  // the edge.
  EXPECT_EQ(devrt::kErrorIllegalAddress, source.Launch(Dim(2, 1), Dim(8, 8), 0.5f));
  EXPECT_EQ(devrt::kErrorIllegalAddress, devrt::GetLastError());
  EXPECT_EQ(std::vector<float>(64, 0.0f), source.Output());
}

}  // namespace
