// One video frame from a PipeWire node, read on Qt's event loop.

#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct pw_context;
struct pw_core;
struct pw_loop;
struct pw_stream;
class QSocketNotifier;

namespace zorvend {

// Connects to the user's PipeWire, asks the video node `node` for raw
// 32-bit BGRx or BGRA frames in memory, and runs `OnFrame` once with the
// first whole frame (QImage::Format_RGB32, a copy) or with the problem. The
// stream runs on the thread's Qt event loop; it ends when the object goes,
// which OnFrame may do.
class PipeWireFrame final : public QObject {
public:
    // Throws when PipeWire cannot be reached.
    explicit PipeWireFrame(unsigned node);
    ~PipeWireFrame() override;
    PipeWireFrame(const PipeWireFrame&) = delete;
    PipeWireFrame& operator=(const PipeWireFrame&) = delete;

    std::function<void(const QImage& frame, const QString& problem)> OnFrame;

private:
    // The stream's events.
    struct Listener;
    // Hands the frame or the problem on from the event loop, once, never
    // from inside PipeWire's own dispatch: OnFrame may delete this object.
    void Finish(const QImage& frame, const QString& problem);

    struct LoopDeleter {
        void operator()(pw_loop* loop) const;
    };
    struct ContextDeleter {
        void operator()(pw_context* context) const;
    };
    struct CoreDeleter {
        void operator()(pw_core* core) const;
    };
    struct StreamDeleter {
        void operator()(pw_stream* stream) const;
    };

    std::unique_ptr<pw_loop, LoopDeleter> loop_;
    std::unique_ptr<pw_context, ContextDeleter> context_;
    std::unique_ptr<pw_core, CoreDeleter> core_;
    std::unique_ptr<pw_stream, StreamDeleter> stream_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<QSocketNotifier> events_;
    int width_ = 0;
    int height_ = 0;
    bool done_ = false;
};

} // namespace zorvend
