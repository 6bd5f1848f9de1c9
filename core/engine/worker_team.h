#pragma once
// A team of one or two threads that run the two parts of a task together:
// the calling thread runs part 0, a helper thread (started with the team and
// kept until it is destroyed) runs part 1, and Run returns when both are
// done. With one thread the caller runs part 0, then part 1. Running a task
// allocates nothing.
//
//   WorkerTeam team(2);
//   team.Run([&](int part) { Work(part == 0 ? firstHalf : secondHalf); });

#include <condition_variable>
#include <mutex>
#include <thread>

namespace duoframe {

class WorkerTeam {
 public:
  // `threads` is 1 or 2 (values above 2 count as 2); with 2 the helper thread
  // starts here.
  explicit WorkerTeam(int threads);
  ~WorkerTeam();
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;

  int Threads() const { return helper_.joinable() ? 2 : 1; }

  // Runs task(0) and task(1) as described above. The task must not throw.
  template <typename Task>
  void Run(Task& task) {
    RunParts([](void* context, int part) { (*static_cast<Task*>(context))(part); }, &task);
  }

 private:
  using PartFn = void (*)(void* context, int part);
  void RunParts(PartFn function, void* context);
  void HelperLoop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  PartFn function_ = nullptr;
  void* context_ = nullptr;
  unsigned long long started_ = 0;  // tasks handed to the helper
  unsigned long long done_ = 0;     // tasks the helper finished
  bool stop_ = false;
  std::thread helper_;
};

}  // namespace duoframe
