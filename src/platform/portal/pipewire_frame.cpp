// One video frame from a PipeWire node, read on Qt's event loop.

#include "platform/portal/pipewire_frame.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <QSocketNotifier>

#include <cstdint>
#include <stdexcept>

namespace zorvend {

// Holds the hook and the event table that pw_stream_add_listener registers with `this` as its
// data. Both must stay at one address while the stream exists, so the frame owns them through
// unique_ptr and removes the hook before the stream goes. Each static function turns that data
// pointer back into the PipeWireFrame.
struct PipeWireFrame::Listener {
    spa_hook hook{};
    pw_stream_events events{};

    static void OnStateChanged(void* data, pw_stream_state, pw_stream_state state, const char* error)
    {
        // Only the error state ends the capture here. Every other state waits for OnProcess to
        // bring a whole frame.
        if (state == PW_STREAM_STATE_ERROR)
            static_cast<PipeWireFrame*>(data)->Finish({}, QStringLiteral("PipeWire: ") + QString::fromUtf8(error));
    }

    static void OnParamChanged(void* data, uint32_t id, const spa_pod* param)
    {
        auto& frame = *static_cast<PipeWireFrame*>(data);
        spa_video_info_raw format{};
        // Only a parsed Format param carries the size. Other params, a cleared format (null param)
        // or one that fails to parse leave width_ and height_ as they were, so while they are
        // still 0, OnProcess rejects every buffer.
        if (!param || id != SPA_PARAM_Format || spa_format_video_raw_parse(param, &format) < 0)
            return;
        frame.width_ = static_cast<int>(format.size.width);
        frame.height_ = static_cast<int>(format.size.height);
    }

    static void OnProcess(void* data)
    {
        auto& frame = *static_cast<PipeWireFrame*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(frame.stream_.get());
        // No buffer is ready yet; the next process event tries again.
        if (!buffer)
            return;
        const spa_data& plane = buffer->buffer->datas[0];
        // The check in numbers: a 1920×1080 frame needs a stride of at least 7680 bytes, and
        // offset + stride × 1080 (8,294,400 bytes without padding) must fit in maxsize. The
        // product is widened to 64 bits so a large stride cannot overflow. The copy detaches the
        // picture from PipeWire's memory before the buffer goes back.
        QImage picture;
        // A whole frame: mapped, as large as its format says, not marked corrupted.
        if (plane.data && plane.chunk->size > 0 && (plane.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) == 0 &&
            frame.width_ > 0 && frame.height_ > 0 && plane.chunk->stride >= 4 * frame.width_ &&
            plane.chunk->offset + std::int64_t(plane.chunk->stride) * frame.height_ <= plane.maxsize)
            // BGRx and BGRA are RGB32 in memory; the alpha is not used.
            picture = QImage(static_cast<const uchar*>(plane.data) + plane.chunk->offset, frame.width_,
                frame.height_, plane.chunk->stride, QImage::Format_RGB32)
                          .copy();
        // The buffer goes back whether or not it held a whole frame, so the stream can keep
        // filling it; a rejected buffer just means waiting for the next one.
        pw_stream_queue_buffer(frame.stream_.get(), buffer);
        // Finish sets done_, so frames that arrive after the first whole one are dropped.
        if (!picture.isNull())
            frame.Finish(picture, {});
    }
};

void PipeWireFrame::LoopDeleter::operator()(pw_loop* loop) const
{
    // The constructor entered the loop, so it is left before it is destroyed.
    pw_loop_leave(loop);
    pw_loop_destroy(loop);
}

void PipeWireFrame::ContextDeleter::operator()(pw_context* context) const
{
    pw_context_destroy(context);
}

void PipeWireFrame::CoreDeleter::operator()(pw_core* core) const
{
    pw_core_disconnect(core);
}

void PipeWireFrame::StreamDeleter::operator()(pw_stream* stream) const
{
    pw_stream_destroy(stream);
}

PipeWireFrame::PipeWireFrame(unsigned node) : listener_(std::make_unique<Listener>())
{
    // The library is set up before any other PipeWire call.
    pw_init(nullptr, nullptr);
    loop_.reset(pw_loop_new(nullptr));
    if (!loop_)
        throw std::runtime_error("cannot make a PipeWire loop");
    // The loop runs on this thread, each time its descriptor has work.
    pw_loop_enter(loop_.get());
    events_ = std::make_unique<QSocketNotifier>(pw_loop_get_fd(loop_.get()), QSocketNotifier::Read);
    // Each activation runs one iteration without waiting (timeout 0) on this thread. Every stream
    // callback runs inside it, which is why Finish hands results on through a queued call.
    connect(events_.get(), &QSocketNotifier::activated, this, [this] { pw_loop_iterate(loop_.get(), 0); });
    context_.reset(pw_context_new(loop_.get(), nullptr, 0));
    if (!context_)
        throw std::runtime_error("cannot make a PipeWire context");
    // Null properties connect to the user's default PipeWire daemon; a null core means none could
    // be reached.
    core_.reset(pw_context_connect(context_.get(), nullptr, 0));
    if (!core_)
        throw std::runtime_error("PipeWire is not running");
    stream_.reset(pw_stream_new(core_.get(), "zorvend",
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Screen",
            nullptr)));
    if (!stream_)
        throw std::runtime_error("cannot make a PipeWire stream");
    listener_->events.version = PW_VERSION_STREAM_EVENTS;
    listener_->events.state_changed = Listener::OnStateChanged;
    listener_->events.param_changed = Listener::OnParamChanged;
    listener_->events.process = Listener::OnProcess;
    pw_stream_add_listener(stream_.get(), &listener_->hook, &listener_->events, this);

    // Raw frames in memory (no DMA-BUF: no modifiers are offered), of any
    // size and rate.
    std::uint8_t space[1024];
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space, sizeof space);
    const spa_rectangle least = SPA_RECTANGLE(1, 1), most = SPA_RECTANGLE(16384, 16384),
                        usualSize = SPA_RECTANGLE(1920, 1080);
    const spa_fraction slowest = SPA_FRACTION(0, 1), fastest = SPA_FRACTION(1000, 1), usualRate = SPA_FRACTION(60, 1);
    // The first value of an enum choice is its default, so BGRx appears twice: once as the default
    // and once among the alternatives, making the count 3. Size and rate are ranges whose first
    // value is the preferred one.
    const spa_pod* formats[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(&builder,
        SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(3, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&usualSize, &least, &most), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&usualRate, &slowest, &fastest)))};
    // AUTOCONNECT links the stream to `node` without further calls. MAP_BUFFERS maps each buffer,
    // so plane.data is readable in OnProcess.
    if (pw_stream_connect(stream_.get(), PW_DIRECTION_INPUT, node,
            static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), formats, 1) < 0)
        throw std::runtime_error("cannot connect to the PipeWire stream");
}

PipeWireFrame::~PipeWireFrame()
{
    // No more events into this object: destroying a stream still reports
    // on it. The stream, core and context go before their loop.
    events_.reset();
    spa_hook_remove(&listener_->hook);
    // After these resets, only listener_ and loop_ are left, and the members' own order destroys
    // the loop last.
    stream_.reset();
    core_.reset();
    context_.reset();
}

void PipeWireFrame::Finish(const QImage& frame, const QString& problem)
{
    // A frame and an error may both come; only the first one counts.
    if (done_)
        return;
    done_ = true;
    // The lambda holds its own copies of frame and problem. It runs after PipeWire's dispatch has
    // returned. Because `this` is the context, Qt drops the call if the object is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this, frame, problem] {
            if (OnFrame)
                OnFrame(frame, problem);
        },
        Qt::QueuedConnection);
}

} // namespace zorvend
