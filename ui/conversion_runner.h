#pragma once
// Runs conversions on a worker thread with its own engine, so that a slow
// conversion leaves the window responsive. Only the newest request counts: a
// request made while another runs supersedes it, and a superseded result is
// never delivered. Progress and results arrive on the thread that owns the
// runner.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <QObject>

#include "duoframe/engine.h"
#include "duoframe/picture.h"

namespace duoframe {

// What one conversion produced: the IFLI image and the blended preview.
struct RunnerResult {
  IfliImageBytes IfliImage{};
  Picture Preview{};
};

class ConversionRunner : public QObject {
  Q_OBJECT

 public:
  explicit ConversionRunner(QObject* parent = nullptr);
  // Waits for a conversion in flight to end; its result is dropped.
  ~ConversionRunner() override;
  ConversionRunner(const ConversionRunner&) = delete;
  ConversionRunner& operator=(const ConversionRunner&) = delete;

  // Converts a copy of `source` with `settings`, superseding every earlier request.
  void Start(const Picture& source, const ConvertSettings& settings);
  // Supersedes every earlier request without starting a new one.
  void Cancel();
  // Waits for the newest request to finish and delivers its progress and
  // result before returning; for the conversions that take a moment only.
  void Finish();
  // True from Start until its result is delivered or superseded.
  bool IsBusy() const { return busy_; }

  // Told every progress report of the worker's conversions, on the worker
  // thread, before the runner passes it on: the request's number (1, 2, ..
  // counting every Start and Cancel), the stage and its `done`. A conversion
  // whose reports end before ConversionStage::kFinished was abandoned. For a
  // look at the worker from outside; set it before the first Start.
  using WorkerWatch = std::function<void(std::uint64_t request, ConversionStage stage, int done)>;
  void WatchWorker(WorkerWatch watch) { watch_ = std::move(watch); }

 signals:
  // Progress of the newest request, positions as the engine reports them.
  void Progress(int position);
  // The newest request's result; `result` is valid during the call only.
  void Finished(const duoframe::RunnerResult& result);

 private:
  struct Request {
    std::uint64_t generation = 0;
    ConvertSettings settings;
    Picture source{};
  };

  // Hands the worker's progress to the runner's thread as bar positions
  // (rows 0..199, then 0, then cell rows 0, 4, .., 96, then 0), and stops a
  // conversion that a newer request (or none) has superseded.
  class WorkerSink : public ProgressSink {
   public:
    explicit WorkerSink(ConversionRunner& runner) : runner_(runner) {}
    void Reached(ConversionStage stage, int done, int total) override;
    bool StopRequested() override;

   private:
    ConversionRunner& runner_;
  };

  void Work();
  void ReportProgress(int position);
  void Deliver(std::uint64_t generation);

  // Owned by the GUI thread.
  std::uint64_t newestGeneration_ = 0;
  bool busy_ = false;

  std::unique_ptr<RunnerResult> delivered_;

  // Shared with the worker, under mutex_. Every buffer is made once, up
  // front; requests and results move between them by swapping pointers.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  bool stopping_ = false;
  bool requestWaiting_ = false;
  std::unique_ptr<Request> waiting_;        // the request the worker takes next
  std::unique_ptr<RunnerResult> done_;  // the latest finished result
  std::uint64_t doneGeneration_ = 0;
  // The generation the GUI wants; the worker skips progress of older ones.
  std::atomic<std::uint64_t> wantedGeneration_{0};
  // Set when a newer request (or none) supersedes the one running.
  std::atomic<bool> superseded_{false};

  // Set before the first request; read by the worker.
  WorkerWatch watch_;

  // The worker's own.
  std::unique_ptr<Request> running_;
  std::unique_ptr<Converter> converter_;
  std::unique_ptr<ConversionResult> converted_;
  std::unique_ptr<RunnerResult> workResult_;

  std::thread worker_;
};

}  // namespace duoframe
