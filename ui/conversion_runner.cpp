#include "conversion_runner.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

namespace duoframe {

ConversionRunner::ConversionRunner(QObject* parent)
    : QObject(parent),
      delivered_(std::make_unique<RunnerResult>()),
      waiting_(std::make_unique<Request>()),
      done_(std::make_unique<RunnerResult>()),
      running_(std::make_unique<Request>()),
      converter_(std::make_unique<Converter>()),
      converted_(std::make_unique<ConversionResult>()),
      workResult_(std::make_unique<RunnerResult>()),
      worker_([this] { Work(); }) {}

ConversionRunner::~ConversionRunner() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wantedGeneration_ = 0;
    superseded_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

void ConversionRunner::Start(const Picture& source, const ConvertSettings& settings) {
  const std::uint64_t generation = ++newestGeneration_;
  wantedGeneration_ = generation;
  busy_ = true;
  {
    std::lock_guard lock(mutex_);
    waiting_->generation = generation;
    waiting_->settings = settings;
    waiting_->source = source;
    requestWaiting_ = true;
    superseded_ = true;
  }
  wake_.notify_one();
}

void ConversionRunner::Cancel() {
  const std::uint64_t generation = ++newestGeneration_;
  wantedGeneration_ = generation;
  busy_ = false;
  std::lock_guard lock(mutex_);
  requestWaiting_ = false;
  superseded_ = true;
}

void ConversionRunner::Finish() {
  {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] {
      return stopping_ || (!requestWaiting_ && doneGeneration_ == newestGeneration_);
    });
  }
  // The worker has queued the progress and the result; hand them over now.
  QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
  // Posted events are not handed over while an outer delivery of posted
  // events runs; then the result goes directly (its queued copy finds it
  // delivered).
  if (busy_) Deliver(newestGeneration_);
}

void ConversionRunner::Work() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || requestWaiting_; });
      if (stopping_) return;
      std::swap(waiting_, running_);
      requestWaiting_ = false;
      superseded_ = false;
    }
    const std::uint64_t generation = running_->generation;
    WorkerSink sink(*this);
    const bool converted =
        converter_->Convert(running_->source, running_->settings, *converted_, &sink);
    if (converted) {
      workResult_->IfliImage = converted_->image;
      workResult_->Preview = converted_->preview;
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // A superseded conversion's result is dropped (a stopped one was
      // superseded).
      if (superseded_ || !converted) continue;
      std::swap(workResult_, done_);
      doneGeneration_ = generation;
      // Queued before the lock is released, so that Finish, once it sees
      // the generation done, finds the delivery among the posted events.
      QMetaObject::invokeMethod(
          this, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
    }
    finished_.notify_all();
  }
}

void ConversionRunner::WorkerSink::Reached(ConversionStage stage, int done, int /*total*/) {
  if (runner_.watch_) runner_.watch_(runner_.running_->generation, stage, done);
  runner_.ReportProgress(stage == ConversionStage::kRows       ? done
                         : stage == ConversionStage::kCellRows ? done * 4
                                                               : 0);
}

bool ConversionRunner::WorkerSink::StopRequested() {
  return runner_.superseded_;
}

// Called on the worker thread; hands the position to the runner's thread
// unless a newer request has superseded the running one.
void ConversionRunner::ReportProgress(int position) {
  auto* self = this;
  const std::uint64_t generation = self->running_->generation;
  if (self->wantedGeneration_ != generation) return;
  QMetaObject::invokeMethod(
      self,
      [self, generation, position] {
        if (generation == self->newestGeneration_) emit self->Progress(position);
      },
      Qt::QueuedConnection);
}

void ConversionRunner::Deliver(std::uint64_t generation) {
  if (generation != newestGeneration_) return;
  {
    std::lock_guard lock(mutex_);
    if (doneGeneration_ != generation) return;
    std::swap(done_, delivered_);
    doneGeneration_ = 0;
  }
  busy_ = false;
  emit Finished(*delivered_);
}

}  // namespace duoframe
