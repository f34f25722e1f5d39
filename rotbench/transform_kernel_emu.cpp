// transform_kernel_emu.cpp -- transformKernel on the emulated device: one worker task per row of blocks.
//
// The arithmetic is transform_math.h's, composed per pixel as the GPU
// threads do it; only its column and row halves are computed once per
// launch and once per row instead of once per thread, which gives the same
// bits. Each pixel makes one fetch through the emulated texture unit and
// one store. For the setting the benchmark binds (wrap, linear,
// normalised, one float), whole groups of eight pixels take the AVX2 twin
// of that fetch (wrapped_row.h), which returns the same bits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devrt_emulation.h"
#include "transform_kernel.h"
#include "transform_math.h"
#include "wrapped_row.h"

namespace pairreg {

namespace {

namespace emu = devrt::emu;

// What the queued job reads. The stream runs one job at a time and a launch
// starts only once the previous job is done, so one record serves every
// launch; it must outlive the launch call, hence static.
struct TransformJob {
  float *out = nullptr;
  int width = 0;
  int height = 0;
  unsigned rowsPerTask = 0;  // the block's height: a task is one row of blocks
  rotation::Rotation rotation{};
  devrt::Texture tex{"transformKernel"};
  emu::ArrayView view;
  bool vectorFetch = false;
  // Column halves of the coordinates, one per thread column of the grid:
  // ThreadPixel(bx, block.x, tx) covers 0 .. grid.x * block.x - 1 without gaps.
  std::vector<float> columnCos;
  std::vector<float> columnSin;
};

TransformJob job;

// The one setting the vector fetch repeats; its gathers index with 32 bits.
bool FitsVectorFetch(const devrt::Texture &tex, const emu::ArrayView &view) {
  const devrt::ChannelDesc &d = view.desc;
  return view.width * view.height <= static_cast<std::size_t>(INT32_MAX) && tex.normalized != 0 && tex.addressMode[0] == devrt::kAddressWrap &&
         tex.addressMode[1] == devrt::kAddressWrap && tex.filterMode == devrt::kFilterLinear &&
         d.kind == devrt::kChannelFloat && d.x == 32 && d.y == 0 && d.z == 0 && d.w == 0;
}

void TransformRow(const TransformJob &j, unsigned y, float *out) {
  const rotation::AxisTerms row = rotation::AxisTermsOf(y, j.height, j.rotation);
  const int columns = static_cast<int>(j.columnCos.size());
  int x = 0;
  if (j.vectorFetch) {
    const TexelArray source{j.view.texels, static_cast<int>(j.view.width),
                            static_cast<int>(j.view.height)};
    x = TransformRowAvx2(source, j.columnCos.data(), j.columnSin.data(), row, columns, out);
  }
  for (; x < columns; ++x) {
    const rotation::AxisTerms column{j.columnCos[x], j.columnSin[x]};
    const rotation::TexCoord t = rotation::SourceCoordinate(column, row);
    out[x] = emu::Fetch(j.tex, j.view, t.tu, t.tv).x;
  }
}

void RunRowOfBlocks(void *context, int task, int /*slot*/) {
  const TransformJob &j = *static_cast<const TransformJob *>(context);
  for (unsigned ty = 0; ty < j.rowsPerTask; ++ty) {
    const unsigned y = rotation::ThreadPixel(static_cast<unsigned>(task), j.rowsPerTask, ty);
    TransformRow(j, y, j.out + rotation::OutputIndex(0, y, j.width));
  }
}

// Bytes from `out` to one past the last element the grid writes.
std::size_t WrittenBytes(devrt::Dim3 grid, devrt::Dim3 block, int width) {
  const std::size_t rows = static_cast<std::size_t>(grid.y) * block.y;
  const std::size_t columns = static_cast<std::size_t>(grid.x) * block.x;
  return ((rows - 1) * static_cast<std::size_t>(width) + columns) * sizeof(float);
}

void PrepareJob(devrt::Dim3 grid, devrt::Dim3 block, float *out, int width, int height,
                float theta, const devrt::Texture &tex, const emu::ArrayView &view) {
  static const bool kHasAvx2 = TransformRowAvx2Supported();
  job.out = out;
  job.width = width;
  job.height = height;
  job.rowsPerTask = block.y;
  job.rotation = rotation::RotationOf(theta);
  job.tex = tex;
  job.view = view;
  job.vectorFetch = kHasAvx2 && FitsVectorFetch(tex, view);
  // Threads along z repeat the x-y plane's stores with the same values.
  const std::size_t columns = static_cast<std::size_t>(grid.x) * block.x;
  job.columnCos.resize(columns);
  job.columnSin.resize(columns);
  for (std::size_t x = 0; x < columns; ++x) {
    const rotation::AxisTerms terms =
        rotation::AxisTermsOf(static_cast<unsigned>(x), width, job.rotation);
    job.columnCos[x] = terms.timesCos;
    job.columnSin[x] = terms.timesSin;
  }
}

}  // namespace

devrt::Status LaunchTransformKernel(devrt::Dim3 grid, devrt::Dim3 block, float *out,
                                    int width, int height, float theta,
                                    const devrt::Texture &tex) {
  const devrt::Status status = emu::BeginLaunch("transformKernel", grid, block);
  if (status != devrt::kSuccess) return status;
  // A GPU would fault on these; the emulation refuses them, as the
  // thread's last error, before any store can land in host memory that is
  // not the output.
  emu::ArrayView view;
  if (!emu::ViewArray(tex.array, &view))
    return emu::FailLaunch(devrt::kErrorInvalidResourceHandle);
  if (!emu::IsDeviceRange(out, WrittenBytes(grid, block, width)))
    return emu::FailLaunch(devrt::kErrorIllegalAddress);

  PrepareJob(grid, block, out, width, height, theta, tex, view);
  emu::KernelJob work;
  work.run = RunRowOfBlocks;
  work.context = &job;
  work.tasks = static_cast<int>(grid.y);
  emu::Enqueue(work);
  return devrt::kSuccess;
}

}  // namespace pairreg
