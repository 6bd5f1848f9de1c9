// The two-thread team of the interlace planner.

#include "worker_team.h"

namespace duoframe {

WorkerTeam::WorkerTeam(int threads) {
  if (threads > 1) helper_ = std::thread([this] { HelperLoop(); });
}

WorkerTeam::~WorkerTeam() {
  if (!helper_.joinable()) return;
  {
    // Setting the flag under the mutex keeps the helper from checking its condition, missing the
    // notify and then sleeping forever, which would hang the join.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  helper_.join();
}

void WorkerTeam::RunParts(PartFn function, void* context) {
  if (!helper_.joinable()) {
    function(context, 0);
    function(context, 1);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    function_ = function;
    context_ = context;
    ++started_;
  }
  wake_.notify_one();
  function(context, 0);
  std::unique_lock lock(mutex_);
  // The wait also keeps the caller's context alive until part 1 has finished with it.
  finished_.wait(lock, [this] { return done_ == started_; });
}

void WorkerTeam::HelperLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || done_ != started_; });
    if (done_ == started_) return;  // stopping with nothing left to run
    const PartFn function = function_;
    void* const context = context_;
    // Part 1 runs unlocked so the caller can take the mutex and wait while it works.
    lock.unlock();
    function(context, 1);
    lock.lock();
    ++done_;
    finished_.notify_one();
  }
}

}  // namespace duoframe
