#include "dicom/dicomdir/ExportInOrder.h"

#include "common/TarnException.h"
#include "common/Threads.h"
#include "dicom/dicomdir/ExportConversion.h"
#include "dicom/toolkit/DicomTag.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace mervok::tarn {

namespace {

// Images read ahead hold their decoded first frame and overlay while drawn, about ten bytes a pixel: beyond this
// many pixels no further image is read ahead (the one in its turn always is).
constexpr long long kPixelsDrawnAhead = 16LL * 1024 * 1024;
constexpr std::size_t kMostDrawingThreads = 4;

// The threads an export's overlays are drawn on, in the order they were given. The threads live as long as the
// export, so each drawing finds its stack and its memory already there; the destructor lets every drawing given
// end first.
class OverlayDrawingThreads {
public:
    explicit OverlayDrawingThreads(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            m_threads.emplace_back([this] { Run(); });
    }
    ~OverlayDrawingThreads()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    OverlayDrawingThreads(const OverlayDrawingThreads&) = delete;
    OverlayDrawingThreads& operator=(const OverlayDrawingThreads&) = delete;

    std::future<void> Draw(std::function<void()> drawing)
    {
        std::packaged_task<void()> task(std::move(drawing));
        std::future<void> done = task.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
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
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            std::packaged_task<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads; // last: they start once the members they use exist
};

// An image read ahead of its turn, with what its reading threw and the drawing of its overlay, which must end
// before the image goes.
struct ImageReadAhead {
    std::unique_ptr<ExportImage> image;
    std::exception_ptr error;
    std::future<void> drawing;
    long long pixels = 0;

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

long long PixelsOf(const ExportImage& image)
{
    const CElementList& list = image.file.Dataset();
    return std::max(0LL, list.GetInteger(tags::Rows).value_or(0)) *
           std::max(0LL, list.GetInteger(tags::Columns).value_or(0));
}

} // namespace

std::size_t OverlayDrawingThreadCount(std::size_t cores)
{
    // One core stays with the export's own thread, which reads and writes the images.
    return std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, kMostDrawingThreads);
}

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

    const std::size_t threads = steps.drawingThreads != 0 ? steps.drawingThreads
                                                          : OverlayDrawingThreadCount(std::thread::hardware_concurrency());
    OverlayDrawingThreads drawers(threads); // declared first, so it outlives every drawing the images below wait for
    // Declared before the images read ahead: when an add throws, those go first, each once its drawing ended.
    std::unique_ptr<ImageReadAhead> current;
    std::deque<std::unique_ptr<ImageReadAhead>> ahead; // the images after `current`, in their order
    long long pixelsAhead = 0;
    std::size_t nextToRead = 0;
    const auto readNext = [&] {
        auto read = std::make_unique<ImageReadAhead>();
        try {
            read->image = steps.load(nextToRead++);
        } catch (...) {
            read->error = std::current_exception();
        }
        if (read->image) {
            read->pixels = PixelsOf(*read->image);
            pixelsAhead += read->pixels;
            read->drawing = drawers.Draw([&state, image = read->image.get()] {
                BurnOverlaysIntoPixelData(state, image->file.Dataset(), image->meta);
            });
        }
        ahead.push_back(std::move(read));
    };
    for (std::size_t index = 0; index < count && !stopped(); ++index) {
        if (ahead.empty())
            readNext();
        // As many images are drawn ahead as there are drawing threads, within the pixel bound; none after one
        // that could not be read, where the export ends.
        while (nextToRead < count && ahead.size() <= threads && pixelsAhead <= kPixelsDrawnAhead &&
               !ahead.back()->error && !stopped())
            readNext();
        current = std::move(ahead.front());
        ahead.pop_front();
        pixelsAhead -= current->pixels;
        if (current->error)
            std::rethrow_exception(current->error);
        current->WaitForDrawing();
        steps.add(index, current->image.get());
        current.reset();
    }
}

} // namespace mervok::tarn
