// pgm_source.cpp -- binary PGM rows: bytes up to a maxval of 255, big-endian pairs above.
#include <pairreg/picfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "row_source.h"

namespace anyimage {
namespace {

// Streams a binary PGM one row at a time from a file it keeps open. Open() has to succeed first:
// it reads the header, fixes the layout and compares the bytes left with the rows declared. Each
// NextRow then carries on at the file position where the previous one stopped, filling raw_ and
// widening its samples to 16 bits. Samples are not rescaled by maxval, so a file with maxval 1023
// gives values as stored.
class PgmSource : public RowSource {
 public:
  explicit PgmSource(const std::string &path) : path_(path) {}
  ~PgmSource() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  PgmSource(const PgmSource &) = delete;
  PgmSource &operator=(const PgmSource &) = delete;

  std::string Open() {
    file_ = std::fopen(path_.c_str(), "rb");
    if (file_ == nullptr) return path_ + ": cannot open: " + std::strerror(errno);
    char kind = 0;
    int maxval = 0;
    if (!ReadHeader(file_, &kind, &layout_.width, &layout_.height, &maxval) || kind != '5') {
      return path_ + ": not a binary PGM header";
    }
    if (maxval < 1 || maxval > 65535) {
      return path_ + ": PGM maxval " + std::to_string(maxval) + " is not from 1 to 65535";
    }
    if (layout_.width == 0 || layout_.height == 0) {
      return path_ + ": holds an empty image (" + std::to_string(layout_.width) + " x " +
             std::to_string(layout_.height) + " pixels)";
    }
    // Set before CheckLength, which derives the row size from it. A maxval of 255 takes one byte
    // per sample, 256 already takes two.
    layout_.bits = maxval > 255 ? 16 : 8;
    return CheckLength();
  }

  std::string NextRow(uint16_t *gray) override {
    const std::size_t bytesPerSample = layout_.bits / 8;
    raw_.resize(bytesPerSample * layout_.width);
    if (std::fread(raw_.data(), 1, raw_.size(), file_) != raw_.size()) return EndsBefore(row_);
    for (int x = 0; x < layout_.width; ++x) {
      // The high byte comes first: bytes 1 and 2 make 1 * 256 + 2 = 258.
      gray[x] =
          bytesPerSample == 1 ? raw_[x] : static_cast<uint16_t>(raw_[2 * x] << 8 | raw_[2 * x + 1]);
    }
    ++row_;
    return "";
  }

 private:
  std::string EndsBefore(long long row) const {
    return path_ + ": the PGM ends before row " + std::to_string(row) + " of " +
           std::to_string(layout_.height) + " is complete";
  }

  // A header may declare far more rows than the file holds: that is told
  // before any row is asked for, so nothing is allocated for them.
  std::string CheckLength() const {
    struct stat info;
    const long position = std::ftell(file_);
    // A pipe has no usable size or position, so it passes here and a shortage shows up in NextRow
    // instead.
    if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode) || position < 0) return "";
    const long long left = static_cast<long long>(info.st_size) - position;
    const long long rowBytes = static_cast<long long>(layout_.bits / 8) * layout_.width;
    if (rowBytes == 0 || left >= rowBytes * layout_.height) return "";
    // Division gives the count of whole rows, which is also the index of the first incomplete one:
    // with 1234 bytes left and 100 per row, rows 0 to 11 are whole and row 12 is named.
    return EndsBefore(left / rowBytes);
  }

  std::string path_;
  FILE *file_ = nullptr;
  int row_ = 0;
  std::vector<unsigned char> raw_;
};

}  // namespace

std::string OpenPgmSource(const std::string &path, std::unique_ptr<RowSource> *source) {
  return OpenInto<PgmSource>(source, path);
}

}  // namespace anyimage
