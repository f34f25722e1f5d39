// output_lock.h -- one run at a time per OUTDIR: a lock on OUTDIR/.pairreg.lock held until the run ends.
#ifndef PAIRREG_BATCH_OUTPUT_LOCK_H
#define PAIRREG_BATCH_OUTPUT_LOCK_H

#include <string>

class OutputLock {
 public:
  OutputLock() = default;
  OutputLock(const OutputLock &) = delete;
  OutputLock &operator=(const OutputLock &) = delete;
  ~OutputLock();

  // Locks `outdir` without waiting. Returns false with one line in `error`
  // when another run holds it or the lock file cannot be opened.
  bool Take(const std::string &outdir, std::string *error);

 private:
  int fd_ = -1;
};

#endif  // PAIRREG_BATCH_OUTPUT_LOCK_H
