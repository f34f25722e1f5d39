// memory_test.cpp -- linear memory and arrays: round trips, formats, bounds, double frees, reset, and the registry's views.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "devrt_emulation.h"
#include "emu_fixture.h"

namespace pairreg {
namespace devrt {
namespace {

using pairreg_test::EmuTest;

using MemoryTest = EmuTest;

// Checks how the emulated runtime allocates, copies, binds and releases device memory and arrays.
// A test allocates through the runtime calls and then looks at the effect through a copy back to
// the host, ViewArray, IsDeviceRange or LiveAllocations. Larger sets of limits are tables of
// cases, each with its expected status. FloatDesc supplies the float formats that several tests
// share.
ChannelDesc FloatDesc(int components) {
  ChannelDesc desc;
  // The last two components are switched on together, so 3 gives the same four-float format as 4.
  EXPECT_EQ(kSuccess, CreateChannelDesc(&desc, 32, components > 1 ? 32 : 0,
                                        components > 2 ? 32 : 0, components > 2 ? 32 : 0,
                                        kChannelFloat));
  return desc;
}

TEST_F(MemoryTest, ArrayRoundTripThroughATexture) {
  const ChannelDesc desc = FloatDesc(2);
  Array array = nullptr;
  ASSERT_EQ(kSuccess, MallocArray(&array, &desc, 3, 2));
  std::vector<float> texels(3 * 2 * 2);
  // The values run from -1.0 to 4.5 in steps of 0.5. They are all different and exact in float, so
  // a misplaced texel or swapped components would show.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0.5f * static_cast<float>(i) - 1.0f;
  ASSERT_EQ(kSuccess, MemcpyToArray(array, 0, 0, texels.data(), texels.size() * sizeof(float)));

  emu::ArrayView view;
  ASSERT_TRUE(emu::ViewArray(array, &view));
  EXPECT_EQ(3u, view.width);
  EXPECT_EQ(2u, view.height);
  EXPECT_EQ(32, view.desc.y);
  EXPECT_EQ(0, std::memcmp(texels.data(), view.texels, texels.size() * sizeof(float)));

  Texture tex("mapTex");
  ASSERT_EQ(kSuccess, BindTextureToArray(&tex, array, &desc));
  EXPECT_EQ(array, tex.array);
  EXPECT_EQ(32, tex.desc.y);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) {
      // Texel centres lie at half-integers, and there the fetch must return the stored values
      // exactly.
      const emu::Texel t = emu::Fetch(tex, view, i + 0.5f, j + 0.5f);
      // Rows of 3 texels with 2 floats each: texel (2, 1) starts at (1 * 3 + 2) * 2 = 10, so it
      // reads the last two values, 4.0 and 4.5.
      EXPECT_EQ(texels[(j * 3 + i) * 2], t.x);
      EXPECT_EQ(texels[(j * 3 + i) * 2 + 1], t.y);
    }
  }
  EXPECT_EQ(kSuccess, FreeArray(array));
  // Freeing removes the array from the registry, so it can no longer be viewed.
  EXPECT_FALSE(emu::ViewArray(array, &view));
}

TEST_F(MemoryTest, LinearMemoryRoundTripStartsZeroed) {
  void *block = nullptr;
  ASSERT_EQ(kSuccess, Malloc(&block, 64));
  // Filled with 0xee so that the zeros checked below must have come from the device.
  std::vector<unsigned char> host(64, 0xee);
  ASSERT_EQ(kSuccess, MemcpyToHost(host.data(), block, 64));
  EXPECT_EQ(std::vector<unsigned char>(64, 0), host);
  ASSERT_EQ(kSuccess, Memset(static_cast<char *>(block) + 8, 0x5a, 16));
  ASSERT_EQ(kSuccess, MemcpyToHost(host.data(), block, 64));
  // The set starts at offset 8 and covers 16 bytes, so bytes 8 to 23 change while 7 and 24 stay 0.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(i >= 8 && i < 24 ? 0x5a : 0, host[i]) << i;
  EXPECT_EQ(kSuccess, Free(block));
}

TEST_F(MemoryTest, ArrayFormatsAndShapes) {
  struct Case {
    const char *name;
    int x, y, z, w;
    ChannelKind kind;
    size_t width, height;
    Status expected;
  };
  // The accepted formats are one, two or four 32-bit floats, and 65536 is the longest side. The
  // last row expects kErrorInvalidValue and not an out-of-memory status, so the side limit has to
  // apply before any total size does.
  const Case kCases[] = {
      {"one float", 32, 0, 0, 0, kChannelFloat, 5, 7, kSuccess},
      {"two floats", 32, 32, 0, 0, kChannelFloat, 5, 7, kSuccess},
      {"four floats", 32, 32, 32, 32, kChannelFloat, 1, 1, kSuccess},
      {"widest side", 32, 0, 0, 0, kChannelFloat, 65536, 1, kSuccess},
      {"three floats", 32, 32, 32, 0, kChannelFloat, 5, 7, kErrorInvalidValue},
      {"half floats", 16, 0, 0, 0, kChannelFloat, 5, 7, kErrorInvalidValue},
      {"bytes", 8, 0, 0, 0, kChannelUnsigned, 5, 7, kErrorInvalidValue},
      {"signed ints", 32, 0, 0, 0, kChannelSigned, 5, 7, kErrorInvalidValue},
      {"gap in components", 32, 0, 32, 0, kChannelFloat, 5, 7, kErrorInvalidValue},
      {"zero width", 32, 0, 0, 0, kChannelFloat, 0, 7, kErrorInvalidValue},
      {"zero height", 32, 0, 0, 0, kChannelFloat, 5, 0, kErrorInvalidValue},
      {"too wide", 32, 0, 0, 0, kChannelFloat, 65537, 1, kErrorInvalidValue},
      {"too high", 32, 0, 0, 0, kChannelFloat, 1, std::numeric_limits<size_t>::max(),
       kErrorInvalidValue},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    ChannelDesc desc;
    CreateChannelDesc(&desc, c.x, c.y, c.z, c.w, c.kind);
    Array array = nullptr;
    EXPECT_EQ(c.expected, MallocArray(&array, &desc, c.width, c.height));
    // A success must leave no error behind. Reading the status also clears it, so one row cannot
    // affect the next.
    EXPECT_EQ(c.expected, GetLastError());
    // Arrays that were made are freed at the end of their row, so each row starts again from 0.
    EXPECT_EQ(c.expected == kSuccess ? 1u : 0u, emu::LiveAllocations());
    if (c.expected == kSuccess) {
      EXPECT_EQ(kSuccess, FreeArray(array));
    }
  }
}

TEST_F(MemoryTest, NullOutPointersAreRefused) {
  const ChannelDesc desc = FloatDesc(1);
  Array array = nullptr;
  EXPECT_EQ(kErrorInvalidValue, Malloc(nullptr, 16));
  EXPECT_EQ(kErrorInvalidValue, MallocArray(nullptr, &desc, 2, 2));
  EXPECT_EQ(kErrorInvalidValue, MallocArray(&array, nullptr, 2, 2));
  EXPECT_EQ(kErrorInvalidValue, CreateChannelDesc(nullptr, 32, 0, 0, 0, kChannelFloat));
  EXPECT_EQ(kErrorInvalidValue, EventCreate(nullptr));
  EXPECT_EQ(kErrorInvalidValue, GetDeviceCount(nullptr));
  EXPECT_EQ(kErrorInvalidValue, GetDeviceProperties(nullptr, 0));
  // array is still null here, yet the expected status is the one for a bad argument and not the
  // kErrorInvalidResourceHandle that binding an unknown array gives.
  EXPECT_EQ(kErrorInvalidValue, BindTextureToArray(nullptr, array, &desc));
  EXPECT_EQ(0u, emu::LiveAllocations());
}

// More than the emulated device holds, or an array whose byte count does
// not fit in size_t, fails with a status and never reaches the host.
TEST_F(MemoryTest, OversizedRequestsAreOutOfMemory) {
  void *block = nullptr;
  // Adding anything to this size would wrap round to a small number, so the request catches a
  // limit check that adds before it compares.
  EXPECT_EQ(kErrorMemoryAllocation, Malloc(&block, std::numeric_limits<size_t>::max()));
  EXPECT_EQ(kErrorMemoryAllocation, GetLastError());
  // This is 1 TiB, which does not wrap but is more than the emulated device holds.
  EXPECT_EQ(kErrorMemoryAllocation, Malloc(&block, size_t{1} << 40));
  // Four-float texels of the widest and highest array: 64 GiB.
  const ChannelDesc desc = FloatDesc(4);
  Array array = nullptr;
  // Each side is within its own limit, so the refusal comes from the total: 2^32 texels of 16
  // bytes are 2^36 bytes.
  EXPECT_EQ(kErrorMemoryAllocation, MallocArray(&array, &desc, 65536, 65536));
  EXPECT_EQ(0u, emu::LiveAllocations());
  ASSERT_EQ(kSuccess, Malloc(&block, 0));  // a block of its own even when empty
  EXPECT_TRUE(emu::IsDeviceRange(block, 0));
  EXPECT_FALSE(emu::IsDeviceRange(block, 1));
  EXPECT_EQ(kSuccess, Free(block));
}

TEST_F(MemoryTest, CopiesAndSetsStayInsideTheirBuffers) {
  const ChannelDesc desc = FloatDesc(2);
  Array array = nullptr;
  // A texel takes 8 bytes and a row of four takes 32, so texel (1, 2) starts at 2 * 32 + 8 = 72.
  // That leaves 24 bytes, which is why 24 is accepted below and 25 is not.
  ASSERT_EQ(kSuccess, MallocArray(&array, &desc, 4, 3));  // 96 bytes
  void *block = nullptr;
  ASSERT_EQ(kSuccess, Malloc(&block, 32));
  char *bytes = static_cast<char *>(block);
  // Longer than the 97 bytes of the largest copy tried, so the host buffer is never the limit.
  std::vector<unsigned char> host(200, 0x11);
  float hostFloat = 0.0f;
  struct Case {
    const char *name;
    // Kept as a function and run in the loop, so that the last error can be read straight after
    // each call.
    std::function<Status()> copy;
    Status expected;
  };
  const Case kCases[] = {
      {"whole array", [&] { return MemcpyToArray(array, 0, 0, host.data(), 96); }, kSuccess},
      {"array tail from texel (1, 2)", [&] { return MemcpyToArray(array, 1, 2, host.data(), 24); },
       kSuccess},
      {"one byte past the array", [&] { return MemcpyToArray(array, 0, 0, host.data(), 97); },
       kErrorInvalidValue},
      {"past the end from an offset", [&] { return MemcpyToArray(array, 1, 2, host.data(), 25); },
       kErrorInvalidValue},
      {"x offset at the width", [&] { return MemcpyToArray(array, 4, 0, host.data(), 8); },
       kErrorInvalidValue},
      {"y offset at the height", [&] { return MemcpyToArray(array, 0, 3, host.data(), 8); },
       kErrorInvalidValue},
      {"huge offsets", [&] { return MemcpyToArray(array, SIZE_MAX, SIZE_MAX, host.data(), 8); },
       kErrorInvalidValue},
      {"no source", [&] { return MemcpyToArray(array, 0, 0, nullptr, 8); }, kErrorInvalidValue},
      {"unknown array",
       [&] { return MemcpyToArray(reinterpret_cast<Array>(&hostFloat), 0, 0, host.data(), 4); },
       kErrorInvalidValue},
      {"whole block to host", [&] { return MemcpyToHost(host.data(), block, 32); }, kSuccess},
      {"block tail to host", [&] { return MemcpyToHost(host.data(), bytes + 24, 8); }, kSuccess},
      {"one byte past the block", [&] { return MemcpyToHost(host.data(), bytes + 24, 9); },
       kErrorInvalidValue},
      {"before the block", [&] { return MemcpyToHost(host.data(), bytes - 1, 4); },
       kErrorInvalidValue},
      {"host memory as source", [&] { return MemcpyToHost(host.data(), &hostFloat, 4); },
       kErrorInvalidValue},
      {"no destination", [&] { return MemcpyToHost(nullptr, block, 4); }, kErrorInvalidValue},
      {"set the whole block", [&] { return Memset(block, 1, 32); }, kSuccess},
      {"set past the block", [&] { return Memset(bytes + 1, 1, 32); }, kErrorInvalidValue},
      {"set host memory", [&] { return Memset(&hostFloat, 1, 4); }, kErrorInvalidValue},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, c.copy());
    EXPECT_EQ(c.expected, GetLastError());
  }
  // hostFloat was passed as an array, as a copy source and as a target of Memset. It must still be
  // 0, since refused calls write nothing to it.
  EXPECT_EQ(0.0f, hostFloat);
  EXPECT_EQ(kSuccess, Free(block));
  EXPECT_EQ(kSuccess, FreeArray(array));
}

TEST_F(MemoryTest, FreeingTwiceOrFreeingAForeignPointerIsRefused) {
  void *block = nullptr;
  ASSERT_EQ(kSuccess, Malloc(&block, 16));
  const ChannelDesc desc = FloatDesc(1);
  Array array = nullptr;
  ASSERT_EQ(kSuccess, MallocArray(&array, &desc, 2, 2));
  int local = 0;
  EXPECT_EQ(kErrorInvalidValue, Free(static_cast<char *>(block) + 4));  // inside, not the start
  EXPECT_EQ(kErrorInvalidValue, Free(&local));
  EXPECT_EQ(kErrorInvalidValue, FreeArray(reinterpret_cast<Array>(&local)));
  // The three refused frees above must leave both the block and the array in place.
  EXPECT_EQ(2u, emu::LiveAllocations());
  EXPECT_EQ(kSuccess, Free(block));
  // After the first free the address is no longer registered, so it is refused like a foreign
  // pointer.
  EXPECT_EQ(kErrorInvalidValue, Free(block));
  EXPECT_EQ(kErrorInvalidValue, GetLastError());
  EXPECT_EQ(kSuccess, FreeArray(array));
  EXPECT_EQ(kErrorInvalidValue, FreeArray(array));
  EXPECT_EQ(0u, emu::LiveAllocations());
  EXPECT_EQ(kSuccess, Free(nullptr));  // as the runtime: nothing to do
  EXPECT_EQ(kSuccess, FreeArray(nullptr));
}

TEST_F(MemoryTest, ResetReleasesEverythingOfTheDevice) {
  // Both functions have the same signature, so one loop makes the same checks on each, with new
  // allocations in every pass.
  for (Status (*reset)() : {&DeviceReset, &ThreadExit}) {
    void *blocks[3];
    for (void *&b : blocks) ASSERT_EQ(kSuccess, Malloc(&b, 100));
    const ChannelDesc desc = FloatDesc(2);
    Array array = nullptr;
    ASSERT_EQ(kSuccess, MallocArray(&array, &desc, 8, 8));
    Event event = nullptr;
    ASSERT_EQ(kSuccess, EventCreate(&event));
    // Three blocks and one array; the event is not counted.
    EXPECT_EQ(4u, emu::LiveAllocations());

    ASSERT_EQ(kSuccess, reset());
    EXPECT_EQ(0u, emu::LiveAllocations());
    EXPECT_FALSE(emu::IsDeviceRange(blocks[0], 1));
    // Handles from before the reset are unknown afterwards: blocks and arrays give
    // kErrorInvalidValue, events kErrorInvalidResourceHandle.
    EXPECT_EQ(kErrorInvalidValue, Free(blocks[1]));
    EXPECT_EQ(kErrorInvalidValue, FreeArray(array));
    EXPECT_EQ(kErrorInvalidResourceHandle, EventRecord(event));
  }
}

// A reset releases only the current device's allocations.
TEST_F(MemoryTest, ResetKeepsOtherDevices) {
  emu::SetDevices({2, 2});
  void *first = nullptr, *second = nullptr;
  ASSERT_EQ(kSuccess, Malloc(&first, 8));
  // Malloc uses the current device, so first belongs to device 0 and second to device 1, which is
  // the one reset below.
  ASSERT_EQ(kSuccess, SetDevice(1));
  ASSERT_EQ(kSuccess, Malloc(&second, 8));
  ASSERT_EQ(kSuccess, DeviceReset());
  EXPECT_TRUE(emu::IsDeviceRange(first, 8));
  EXPECT_FALSE(emu::IsDeviceRange(second, 8));
  // Device 1 is still current here, so a block can be freed while another device is selected.
  EXPECT_EQ(kSuccess, Free(first));
}

TEST_F(MemoryTest, DeviceRanges) {
  void *block = nullptr;
  ASSERT_EQ(kSuccess, Malloc(&block, 16));
  const char *b = static_cast<const char *>(block);
  int local = 0;
  struct Case {
    const char *name;
    const void *pointer;
    size_t bytes;
    bool inside;
  };
  // The whole range has to lie in the 16 bytes: from b + 3, 10 bytes end at 13 and are inside,
  // while 14 end at 17 and are not. An empty range just past the last byte still counts as inside,
  // and the huge length must not wrap round to a small address.
  const Case kCases[] = {
      {"whole block", b, 16, true},      {"empty range at the end", b + 16, 0, true},
      {"interior", b + 3, 10, true},     {"one byte too many", b + 3, 14, false},
      {"starts before", b - 1, 2, false}, {"huge length", b, SIZE_MAX, false},
      {"host memory", &local, 4, false}, {"null", nullptr, 0, false},
  };
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.inside, emu::IsDeviceRange(c.pointer, c.bytes));
  }
  EXPECT_EQ(kSuccess, Free(block));
}

TEST_F(MemoryTest, BindingChecksTheArrayAndItsFormat) {
  const ChannelDesc one = FloatDesc(1), two = FloatDesc(2);
  Array array = nullptr;
  ASSERT_EQ(kSuccess, MallocArray(&array, &one, 4, 4));
  Texture tex("imgTex");
  int local = 0;
  // The array exists but holds one float per texel, so a two-float descriptor is a wrong value. An
  // array the registry does not know is a wrong handle instead.
  EXPECT_EQ(kErrorInvalidValue, BindTextureToArray(&tex, array, &two));
  EXPECT_EQ(kErrorInvalidResourceHandle,
            BindTextureToArray(&tex, reinterpret_cast<Array>(&local), &one));
  EXPECT_EQ(kErrorInvalidValue, BindTextureToArray(&tex, array, nullptr));
  EXPECT_EQ(nullptr, tex.array);  // failures leave the record alone
  ASSERT_EQ(kSuccess, BindTextureToArray(&tex, array, &one));
  EXPECT_EQ(array, tex.array);
  ASSERT_EQ(kSuccess, FreeArray(array));
  // Once freed, the same handle is refused just as the foreign pointer was.
  EXPECT_EQ(kErrorInvalidResourceHandle, BindTextureToArray(&tex, array, &one));
}

}  // namespace
}  // namespace devrt
}  // namespace pairreg
