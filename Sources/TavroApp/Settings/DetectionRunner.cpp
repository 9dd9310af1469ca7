#include "TavroApp/Settings/DetectionRunner.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <mutex>

namespace tavro::DetectionRunner {

namespace {

// The running detections, a child of the application object: it goes with it, and stops
// what is still running then.
class Runs final : public QObject {
public:
    static Runs& instance()
    {
        static QPointer<Runs> runs;
        if (!runs) {
            runs = new Runs(QCoreApplication::instance());
        }
        return *runs;
    }

    explicit Runs(QObject* parent) : QObject(parent) {}

    ~Runs() override
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        // Each stops its detection and waits for its thread, which is quick once asked.
        runs_.clear();
    }

    void start(std::string path, std::vector<DeviceTemplate> templates, bool tryOtherBauds, OnProgress onProgress,
               OnFinished onFinished, AutoDetect::Capture capture)
    {
        const std::uint64_t id = next_++;
        Run& run = runs_[id];
        run.onProgress = std::move(onProgress);
        run.onFinished = std::move(onFinished);
        // The detection's thread knows nothing but the id: the callbacks and what they hold
        // stay on the main thread.
        run.task = AutoDetect::start(
            std::move(path), std::move(templates), tryOtherBauds,
            [this, id](const std::string& text) { post([this, id, text] { progressed(id, text); }); },
            [this, id](std::vector<DetectionHit> hits) {
                post([this, id, hits = std::move(hits)]() mutable { finished(id, std::move(hits)); });
            },
            std::move(capture));
    }

private:
    struct Run {
        DetectionTask task;
        OnProgress onProgress;
        OnFinished onFinished;
    };

    // From the detection's thread.
    void post(std::function<void()> work)
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
        }
    }

    void progressed(std::uint64_t id, const std::string& text)
    {
        const auto run = runs_.find(id);
        if (run != runs_.end() && run->second.onProgress) {
            run->second.onProgress(text);
        }
    }

    void finished(std::uint64_t id, std::vector<DetectionHit> hits)
    {
        auto run = runs_.extract(id);
        if (run.empty()) {
            return;
        }
        // Its thread has made its last report and ends.
        run.mapped().task.stop();
        if (run.mapped().onFinished) {
            run.mapped().onFinished(std::move(hits));
        }
    }

    std::mutex mutex_;
    bool closed_ = false; // under mutex_
    std::map<std::uint64_t, Run> runs_;
    std::uint64_t next_ = 0;
};

} // namespace

void start(std::string path, std::vector<DeviceTemplate> templates, bool tryOtherBauds, OnProgress onProgress,
           OnFinished onFinished, AutoDetect::Capture capture)
{
    Runs::instance().start(std::move(path), std::move(templates), tryOtherBauds, std::move(onProgress),
                           std::move(onFinished), std::move(capture));
}

} // namespace tavro::DetectionRunner
