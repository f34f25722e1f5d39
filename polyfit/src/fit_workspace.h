// fit_workspace.h -- the working storage of one Polyfit call: design matrix, V, singular values and a solve vector.
#ifndef POLYFIT_FIT_WORKSPACE_H
#define POLYFIT_FIT_WORKSPACE_H

namespace polyfit {

// All blocks come from malloc; rows of A and V are separate blocks.
struct FitWorkspace {
  int rows;        // points, rows of A
  int cols;        // terms, columns of A and the order of V
  double **A;      // rows x cols, becomes U
  double **V;      // cols x cols
  double *w;       // cols singular values
  double *scratch; // cols values of the back-substitution
};

// Allocates the storage for `rows` points and `cols` terms (both at least
// 0). Returns true with every block allocated, or false with nothing left
// allocated. The contents are undefined.
bool AllocateWorkspace(FitWorkspace &work, int rows, int cols);

// Frees everything AllocateWorkspace allocated.
void FreeWorkspace(FitWorkspace &work);

}  // namespace polyfit

#endif  // POLYFIT_FIT_WORKSPACE_H
