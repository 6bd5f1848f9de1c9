#include "conversion_runner.h"

#include <utility>

#include <QMetaObject>

namespace duoframe {

ConversionRunner::ConversionRunner(QObject* parent)
    : QObject(parent),
      delivered_(std::make_unique<ConversionResult>()),
      waiting_(std::make_unique<Request>()),
      done_(std::make_unique<ConversionResult>()),
      running_(std::make_unique<Request>()),
      engine_(std::make_unique<Engine>()),
      workResult_(std::make_unique<ConversionResult>()),
      worker_([this] { Work(); }) {}

ConversionRunner::~ConversionRunner() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wantedGeneration_ = 0;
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
  }
  wake_.notify_one();
}

void ConversionRunner::Cancel() {
  const std::uint64_t generation = ++newestGeneration_;
  wantedGeneration_ = generation;
  busy_ = false;
  std::lock_guard lock(mutex_);
  requestWaiting_ = false;
}

void ConversionRunner::Work() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || requestWaiting_; });
      if (stopping_) return;
      std::swap(waiting_, running_);
      requestWaiting_ = false;
    }
    const std::uint64_t generation = running_->generation;
    engine_->Convert(running_->source, running_->settings, workResult_->Preview, &ReportProgress,
                     this);
    workResult_->IfliImage = engine_->IfliImage;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      std::swap(workResult_, done_);
      doneGeneration_ = generation;
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { Deliver(generation); }, Qt::QueuedConnection);
  }
}

// Called on the worker thread; hands the position to the runner's thread
// unless a newer request has superseded the running one.
void ConversionRunner::ReportProgress(void* context, int position) {
  auto* self = static_cast<ConversionRunner*>(context);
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
