#include "dicom/dicomdir/ExportInOrder.h"

#include "common/TarnException.h"
#include "common/Threads.h"
#include "dicom/dicomdir/ExportConversion.h"

#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace mervok::tarn {

namespace {

// The thread an export's overlays are drawn on, one at a time. The thread lives as long as the export, so each
// drawing finds its stack and its memory already there; its destructor lets the drawing given last end first.
class OverlayDrawingThread {
public:
    OverlayDrawingThread() : m_thread([this] { Run(); }) {}
    ~OverlayDrawingThread()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    OverlayDrawingThread(const OverlayDrawingThread&) = delete;
    OverlayDrawingThread& operator=(const OverlayDrawingThread&) = delete;

    // Only one drawing at a time: the one given before must have ended.
    std::future<void> Draw(std::function<void()> drawing)
    {
        std::packaged_task<void()> task(std::move(drawing));
        std::future<void> done = task.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_task = std::move(task);
        }
        m_wake.notify_one();
        return done;
    }

private:
    void Run()
    {
        SetThreadName("Overlay drawing");
        std::unique_lock lock(m_mutex);
        while (true) {
            m_wake.wait(lock, [this] { return m_stopping || m_task.valid(); });
            if (!m_task.valid())
                return;
            std::packaged_task<void()> task = std::move(m_task);
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::packaged_task<void()> m_task;
    bool m_stopping = false;
    std::thread m_thread; // last: it starts once the members it uses exist
};

// An image read ahead of its turn, with what its reading threw and the drawing of its overlay, which must end
// before the image goes.
struct ImageReadAhead {
    std::unique_ptr<ExportImage> image;
    std::exception_ptr error;
    std::future<void> drawing;

    ImageReadAhead() = default;
    ImageReadAhead(const ImageReadAhead&) = delete;
    ImageReadAhead& operator=(const ImageReadAhead&) = delete;
    ~ImageReadAhead() { WaitForDrawing(); }

    // False when the drawing threw (logged): the image's own turn then draws it again, where a failure is handled
    // as it always was.
    bool WaitForDrawing()
    {
        if (!drawing.valid())
            return true;
        try {
            drawing.get();
            return true;
        } catch (...) {
            LogCurrentException();
            return false;
        }
    }
};

} // namespace

void ExportImagesInOrder(const TElemListDicomDir& state, std::size_t count, const ExportImageSteps& steps)
{
    const auto stopped = [&steps] { return steps.stop && steps.stop(); };
    if (!state.annotationOverlay) {
        for (std::size_t index = 0; index < count && !stopped(); ++index) {
            const std::unique_ptr<ExportImage> image = steps.load(index);
            steps.add(index, image.get());
        }
        return;
    }

    OverlayDrawingThread drawer; // declared first, so it outlives every drawing the images below wait for
    const auto read = [&steps](std::size_t index) {
        auto ahead = std::make_unique<ImageReadAhead>();
        try {
            ahead->image = steps.load(index);
        } catch (...) {
            ahead->error = std::current_exception();
        }
        return ahead;
    };
    const auto draw = [&state, &drawer](ImageReadAhead& ahead) {
        if (ahead.image)
            ahead.drawing = drawer.Draw([&state, image = ahead.image.get()] {
                BurnOverlaysIntoPixelData(state, image->file.Dataset(), image->meta);
            });
    };
    std::unique_ptr<ImageReadAhead> current;
    for (std::size_t index = 0; index < count && !stopped(); ++index) {
        if (!current) {
            current = read(index);
            draw(*current);
        }
        if (current->error)
            std::rethrow_exception(current->error);
        std::unique_ptr<ImageReadAhead> next;
        if (index + 1 < count && !stopped())
            next = read(index + 1);
        // The next overlay is drawn while this image is added; after a drawing that threw, this image draws its
        // own overlay in its turn, and the next waits for that.
        const bool drawn = current->WaitForDrawing();
        if (next && drawn)
            draw(*next);
        steps.add(index, current->image.get());
        if (next && !drawn)
            draw(*next);
        current = std::move(next);
    }
}

} // namespace mervok::tarn
