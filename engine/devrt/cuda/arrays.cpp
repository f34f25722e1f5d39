// arrays.cpp -- texel formats, 2-D arrays, and row-major copies from the host into them.
#include <algorithm>

#include "cuda_backend.h"

namespace pairreg {
namespace devrt {

namespace {

cudaArray_t ToCuda(Array array) { return reinterpret_cast<cudaArray_t>(array); }

cudaChannelFormatKind ToCudaKind(ChannelKind kind) {
  switch (kind) {
    case kChannelSigned: return cudaChannelFormatKindSigned;
    case kChannelUnsigned: return cudaChannelFormatKindUnsigned;
    case kChannelFloat: return cudaChannelFormatKindFloat;
  }
  return cudaChannelFormatKindNone;
}

struct ArrayShape {
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t texelBytes = 0;
};

cudaError_t ReadShape(cudaArray_t array, ArrayShape *shape) {
  cudaChannelFormatDesc format;
  cudaExtent extent;
  unsigned flags = 0;
  const cudaError_t error = cudaArrayGetInfo(&format, &extent, &flags, array);
  if (error != cudaSuccess) return error;
  shape->width = extent.width;
  shape->height = std::max<std::size_t>(extent.height, 1);  // 0 for a 1-D array
  shape->texelBytes =
      static_cast<std::size_t>(format.x + format.y + format.z + format.w) / 8;
  return cudaSuccess;
}

// The row-major span of `bytes` from texel (xOffset, yOffset) must lie inside
// the array and hold whole texels.
bool SpanFits(const ArrayShape &shape, std::size_t xOffset, std::size_t yOffset,
              std::size_t bytes) {
  if (shape.texelBytes == 0 || bytes % shape.texelBytes != 0) return false;
  if (xOffset >= shape.width || yOffset >= shape.height) return false;
  const std::size_t first = yOffset * shape.width + xOffset;
  return bytes / shape.texelBytes <= shape.width * shape.height - first;
}

cudaChannelFormatDesc ToCudaFormat(const ChannelDesc &desc) {
  return cudaCreateChannelDesc(desc.x, desc.y, desc.z, desc.w,
                               ToCudaKind(desc.kind));
}

}  // namespace

Status CreateChannelDesc(ChannelDesc *desc, int x, int y, int z, int w,
                         ChannelKind kind) {
  desc->x = x;
  desc->y = y;
  desc->z = z;
  desc->w = w;
  desc->kind = kind;
  return kSuccess;
}

Status MallocArray(Array *array, const ChannelDesc *desc, std::size_t width,
                   std::size_t height, unsigned flags) {
  if (desc == nullptr) return cuda::Reject(cudaErrorInvalidValue);
  const cudaChannelFormatDesc format = ToCudaFormat(*desc);
  cudaArray_t created = nullptr;
  const cudaError_t error =
      cudaMallocArray(&created, &format, width, height, flags);
  *array = reinterpret_cast<Array>(created);
  return cuda::FromCuda(error);
}

Status FreeArray(Array array) {
  return cuda::FromCuda(cudaFreeArray(ToCuda(array)));
}

// The runtime copies rectangles only, so a row-major span is cut into at
// most three: the rest of the first row, whole rows, the start of the last
// row. A whole array from (0, 0) is one rectangle.
Status MemcpyToArray(Array array, std::size_t xOffset, std::size_t yOffset,
                     const void *hostSource, std::size_t bytes) {
  ArrayShape shape;
  const cudaError_t shapeError = ReadShape(ToCuda(array), &shape);
  if (shapeError != cudaSuccess) return cuda::FromCuda(shapeError);
  if (!SpanFits(shape, xOffset, yOffset, bytes))
    return cuda::Reject(cudaErrorInvalidValue);
  const std::size_t rowBytes = shape.width * shape.texelBytes;
  const unsigned char *source = static_cast<const unsigned char *>(hostSource);
  std::size_t position = yOffset * shape.width + xOffset;
  std::size_t left = bytes / shape.texelBytes;
  while (left > 0) {
    const std::size_t column = position % shape.width;
    const bool wholeRows = column == 0 && left >= shape.width;
    const std::size_t rows = wholeRows ? left / shape.width : 1;
    const std::size_t perRow =
        wholeRows ? shape.width : std::min(left, shape.width - column);
    const cudaError_t error = cudaMemcpy2DToArray(
        ToCuda(array), column * shape.texelBytes, position / shape.width,
        source, rowBytes, perRow * shape.texelBytes, rows,
        cudaMemcpyHostToDevice);
    if (error != cudaSuccess) return cuda::FromCuda(error);
    position += rows * perRow;
    left -= rows * perRow;
    source += rows * perRow * shape.texelBytes;
  }
  return kSuccess;
}

}  // namespace devrt
}  // namespace pairreg
