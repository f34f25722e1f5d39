// tile_sums_portable.cpp -- a tile's sums in plain C++, composed from the kernel's shared arithmetic.
#include "similarity_math.h"
#include "tile_sums.h"

namespace pairreg {

namespace sm = simmath;

namespace {

// The row pass of the map filter: map rows jFirst .. jLast filtered along x
// at the tile's 32 columns, one row of 32 after another.
void MapRowPass(const TileInputs &in, int x0, int jFirst, int jLast,
                const TileScratch &s) {
  for (int j = jFirst; j <= jLast; ++j) {
    const float *rowX = in.mapX + j * in.nodesX;
    const float *rowY = in.mapY + j * in.nodesX;
    float *outX = s.rowX + (j - jFirst) * sm::kTileSide;
    float *outY = s.rowY + (j - jFirst) * sm::kTileSide;
    for (int c = 0; c < sm::kTileSide; ++c) {
      const int i0 = in.colI0[x0 + c], i1 = in.colI1[x0 + c];
      const float alpha = in.colAlpha[x0 + c];
      outX[c] = sm::Lerp(rowX[i0], rowX[i1], alpha);
      outY[c] = sm::Lerp(rowY[i0], rowY[i1], alpha);
    }
  }
}

// Weight, image and reference values of the 32 pixels of tile row py;
// kWeighted takes the weight planes into the weights.
template <bool kWeighted>
void SampleRow(const TileInputs &in, int x0, int py, int jFirst,
               const TileScratch &s, sm::PixelTerms *out) {
  const float *top = s.rowX + (in.rowJ0[py] - jFirst) * sm::kTileSide;
  const float *bottom = s.rowX + (in.rowJ1[py] - jFirst) * sm::kTileSide;
  const float *topY = s.rowY + (in.rowJ0[py] - jFirst) * sm::kTileSide;
  const float *bottomY = s.rowY + (in.rowJ1[py] - jFirst) * sm::kTileSide;
  const float beta = in.rowBeta[py];
  const sm::TexelPlane reference = {in.reference, 1, in.refWidth,
                                    in.refHeight};
  // The point fetch at the pixel centre is the pixel itself: tiles lie
  // inside the image.
  const float *image = in.image + py * in.width + x0;
  const float *imageWeight =
      kWeighted && in.imageWeight != nullptr ? in.imageWeight + py * in.width + x0 : nullptr;
  for (int c = 0; c < sm::kTileSide; ++c) {
    const float mx = sm::Lerp(top[c], bottom[c], beta);
    const float my = sm::Lerp(topY[c], bottomY[c], beta);
    const sm::LinearTap tx =
        sm::LinearTapAt(sm::ReferenceCoordinate(mx, in.spacing), in.refWidth);
    const sm::LinearTap ty =
        sm::LinearTapAt(sm::ReferenceCoordinate(my, in.spacing), in.refHeight);
    out[c].a = image[c];
    out[c].b = sm::FilterTaps(reference, tx, ty);
    out[c].w = sm::PixelWeight(mx, my, in.limitX, in.limitY);
    if (kWeighted) {
      out[c].w = sm::MaskedWeight(
          out[c].w, imageWeight != nullptr ? imageWeight[c] : 1.0f,
          in.leastReferenceWeight != nullptr
              ? in.leastReferenceWeight[LeastWeightAt(tx.base, ty.base, in.refWidth,
                                                      in.refHeight)]
              : 1.0f);
    }
  }
}

using RowSampler = void (*)(const TileInputs &, int, int, int, const TileScratch &,
                            sm::PixelTerms *);

// The pixels of two tile rows, ty and ty + 16, looked up by thread pixel.
struct RowPairSampler {
  const sm::PixelTerms (*rows)[sm::kTileSide];
  unsigned x0, y0;
  sm::PixelTerms operator()(unsigned px, unsigned py) const {
    return rows[(py - y0) / sm::kBlockSide][px - x0];
  }
};

}  // namespace

void TileSumsPortable(const TileInputs &in, int bx, int by,
                      const TileScratch &s, float *out) {
  const int x0 = bx * sm::kTileSide, y0 = by * sm::kTileSide;
  const int jFirst = in.rowJ0[y0];
  MapRowPass(in, x0, jFirst, in.rowJ1[y0 + sm::kTileSide - 1], s);
  const RowSampler sampleRow =
      in.imageWeight != nullptr || in.leastReferenceWeight != nullptr ? SampleRow<true>
                                                                 : SampleRow<false>;
  sm::PixelTerms rows[2][sm::kTileSide];
  for (int ty = 0; ty < sm::kBlockSide; ++ty) {
    sampleRow(in, x0, y0 + ty, jFirst, s, rows[0]);
    sampleRow(in, x0, y0 + ty + sm::kBlockSide, jFirst, s, rows[1]);
    // rows[0] is tile row ty, rows[1] tile row ty + 16: the sampler's base
    // row is y0 + ty.
    const RowPairSampler sample = {rows, static_cast<unsigned>(x0),
                                   static_cast<unsigned>(y0 + ty)};
    for (int tx = 0; tx < sm::kBlockSide; ++tx) {
      float sums[sm::kSums];
      sm::ThreadSums(sample, sm::ThreadBaseX(bx, tx), sm::ThreadBaseY(by, ty),
                     sums);
      sm::StoreThreadSums(s.sdata, sm::kBlockSide * ty + tx, sums);
    }
  }
  sm::ReduceBlockSequential(s.sdata);
  for (int k = 0; k < sm::kSums; ++k) out[k] = s.sdata[sm::kBlockThreads * k];
}

}  // namespace pairreg
