// bindings.h -- what the module's binding files share: the array types they take and give, and the one way they raise.
#ifndef PAIRREG_PYTHON_BINDINGS_H
#define PAIRREG_PYTHON_BINDINGS_H

#include <nanobind/nanobind.h>
#include <nanobind/ndarray.h>
#include <nanobind/stl/optional.h>
#include <nanobind/stl/string.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <pairreg/warp.h>

namespace nb = nanobind;

// The Python layer checks dtypes and shapes first, with messages of its
// own; these types only keep a direct caller of _core from reading
// memory wrongly.
template <typename T>
using Image = nb::ndarray<const T, nb::ndim<2>, nb::c_contig, nb::device::cpu>;
using Nodes = nb::ndarray<const float, nb::shape<-1, -1, 3>, nb::c_contig, nb::device::cpu>;
using Points = nb::ndarray<const double, nb::shape<-1, 2>, nb::c_contig, nb::device::cpu>;

// A map as _core hands it over: level, offset x, offset y, nodes (h, w, 3).
using MapTuple = nb::tuple;

// Hands a vector's data to numpy without copying it.
template <typename T>
nb::ndarray<nb::numpy, T> ToNumpy(std::vector<T> &&data, std::initializer_list<std::size_t> shape) {
  auto *owned = new std::vector<T>(std::move(data));
  nb::capsule owner(owned, [](void *p) noexcept { delete static_cast<std::vector<T> *>(p); });
  return nb::ndarray<nb::numpy, T>(owned->data(), shape, owner);
}

// The grid over a Python map's nodes; valid while `nodes` lives.
MapGrid GridOf(int level, int offsetX, int offsetY, const Nodes &nodes);

// A map as _core hands it over, its nodes copied.
MapTuple MapToPython(const MapElement *nodes, int level, int width, int height, int offsetX,
                     int offsetY);

// Raise with the GIL held: a one-line problem of the input, or of a file.
[[noreturn]] void RaiseValue(const std::string &problem);
[[noreturn]] void RaiseOs(const std::string &problem);
// Raises ValueError when `problem` is not "".
void RequireValue(const std::string &problem);

// The searches draw from the process-wide drand48 sequence, seeded for each
// pair: registrations from several Python threads take turns at it (taken
// with the GIL released), each from its own seed. A turn asked from inside
// a callback of the run that holds the sequence (a stack's section reader
// or progress) could never come: it raises RuntimeError instead of waiting.
std::unique_lock<std::mutex> TakeRandomSequence();

// Marks the calling thread as inside a callback of the run holding the
// sequence, for as long as it lives.
class InsideSequenceRun {
 public:
  InsideSequenceRun();
  ~InsideSequenceRun();
  InsideSequenceRun(const InsideSequenceRun &) = delete;
  InsideSequenceRun &operator=(const InsideSequenceRun &) = delete;
};

void BindAlign(nb::module_ &m);
void BindMaps(nb::module_ &m);
void BindImages(nb::module_ &m);
void BindDemo(nb::module_ &m);
void BindStack(nb::module_ &m);
void BindUnits(nb::module_ &m);

#endif  // PAIRREG_PYTHON_BINDINGS_H
