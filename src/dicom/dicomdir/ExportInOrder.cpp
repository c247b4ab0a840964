#include "dicom/dicomdir/ExportInOrder.h"

#include "common/TarnException.h"
#include "common/Threads.h"
#include "dicom/dicomdir/ExportConversion.h"
#include "dicom/toolkit/DicomTag.h"

#include <algorithm>
#include <atomic>
#include <chrono>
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
// Without overlays the threads read the images ahead and write the files of the images added: with fewer than
// three, reading and writing 512 KB slices falls behind the export's own thread.
constexpr std::size_t kThreadsWithoutOverlays = 3;
// An image read ahead has its values read into memory when its file is no larger than this; a larger file (a long
// multi-frame series) keeps them in the file until it is written, as it would without reading ahead.
constexpr std::uintmax_t kLargestFileReadAhead = 64u * 1024 * 1024;

// The threads an export reads its images' values and draws their overlays on, in the order they were given. The
// threads live as long as the export, so each task finds its stack and its memory already there; the destructor
// lets every task given end first.
class ReadAheadThreads {
public:
    explicit ReadAheadThreads(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            m_threads.emplace_back([this] { Work(); });
    }
    ~ReadAheadThreads()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    ReadAheadThreads(const ReadAheadThreads&) = delete;
    ReadAheadThreads& operator=(const ReadAheadThreads&) = delete;

    std::future<void> Run(std::function<void()> work)
    {
        std::packaged_task<void()> task(std::move(work));
        std::future<void> done = task.get_future();
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
        return done;
    }

private:
    void Work()
    {
        SetThreadName("Export read-ahead");
        CDicomFile::KeepReadBufferOnThisThread();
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

// An image read ahead of its turn, with what its reading threw and the work on it (reading its values, drawing its
// overlay), which must end before the image goes.
struct ImageReadAhead {
    std::size_t index = 0;
    std::unique_ptr<ExportImage> image;
    std::exception_ptr error;     // what its load threw, or its read on the export's own thread
    std::exception_ptr readError; // what its read on a read-ahead thread threw: looked at once `work` ended
    std::future<void> work;       // reading and drawing ahead of its turn; after its add, writing its file
    std::atomic<long long> pixels = 0; // rows times columns; 0 until its file was read

    ImageReadAhead() = default;
    ImageReadAhead(const ImageReadAhead&) = delete;
    ImageReadAhead& operator=(const ImageReadAhead&) = delete;
    ~ImageReadAhead() { WaitForWork(); }

    // A failure is logged: the image's own turn then reads its values and draws its overlay, as it always did, and
    // handles a failure there.
    void WaitForWork()
    {
        if (!work.valid())
            return;
        try {
            work.get();
        } catch (...) {
            LogCurrentException();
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
    const std::size_t threads =
        !state.annotationOverlay ? kThreadsWithoutOverlays
        : steps.drawingThreads != 0 ? steps.drawingThreads
                                     : OverlayDrawingThreadCount(std::thread::hardware_concurrency());
    ReadAheadThreads workers(threads); // declared first, so it outlives all work the images below wait for
    // The images added whose files are being written, in their order; each goes once its writing ended.
    std::deque<std::unique_ptr<ImageReadAhead>> writing;
    // Declared before the images read ahead: when an add throws, those go first, each once its work ended.
    std::unique_ptr<ImageReadAhead> current;
    std::deque<std::unique_ptr<ImageReadAhead>> ahead; // the images after `current`, in their order
    // The pixels of the images in flight, the one in its turn and those being written included.
    const auto pixelsInFlight = [&ahead, &current, &writing] {
        long long pixels = current ? current->pixels.load() : 0;
        for (const auto* images : {&ahead, &writing})
            for (const auto& image : *images)
                pixels += image->pixels;
        return pixels;
    };
    const auto lastRead = [&ahead, &current]() -> const ImageReadAhead* {
        return ahead.empty() ? current.get() : ahead.back().get();
    };
    // Drawing needs the image's size before it is read ahead (for the bound on the pixels drawn ahead), so only an
    // export without overlays reads the files on the read-ahead threads; its images ahead keep their values in
    // memory whatever their size, within the bound on the files read into memory.
    const bool readOnThread = steps.read && !state.annotationOverlay;
    std::size_t nextToRead = 0;
    const auto readNext = [&] {
        auto read = std::make_unique<ImageReadAhead>();
        const std::size_t index = nextToRead++;
        read->index = index;
        try {
            read->image = steps.load(index);
            if (read->image && steps.read && !readOnThread)
                steps.read(index, *read->image);
        } catch (...) {
            read->error = std::current_exception();
        }
        if (read->image && !read->error) {
            if (!readOnThread)
                read->pixels = PixelsOf(*read->image);
            read->work = workers.Run([&state, &steps, readOnThread, index, read = read.get()] {
                ExportImage& image = *read->image;
                if (readOnThread) {
                    try {
                        steps.read(index, image);
                    } catch (...) {
                        read->readError = std::current_exception();
                        return;
                    }
                    read->pixels = PixelsOf(image);
                }
                image.file.LoadValuesIntoMemory(kLargestFileReadAhead);
                BurnOverlaysIntoPixelData(state, image.file.Dataset(), image.meta);
            });
        }
        ahead.push_back(std::move(read));
    };
    // The first image being written finished, once its file is written; it goes then.
    const auto finishFirstWritten = [&] {
        const std::unique_ptr<ImageReadAhead> written = std::move(writing.front());
        writing.pop_front();
        written->WaitForWork();
        steps.finish(written->index, *written->image);
    };
    const auto firstWrittenIsReady = [&writing] {
        return !writing.empty() &&
               writing.front()->work.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    try {
        for (std::size_t index = 0; index < count && !stopped(); ++index) {
            if (ahead.empty())
                readNext();
            current = std::move(ahead.front());
            ahead.pop_front();
            // One image is read ahead for each thread while this one is waited for and added, within the pixel
            // bound; none after one that could not be read, where the export ends.
            while (nextToRead < count && ahead.size() < threads && pixelsInFlight() <= kPixelsDrawnAhead &&
                   !lastRead()->error && !stopped())
                readNext();
            if (current->error)
                std::rethrow_exception(current->error);
            current->WaitForWork();
            if (current->readError)
                std::rethrow_exception(current->readError);
            steps.add(index, current->image.get());
            if (current->image && current->image->pendingFile) {
                if (!steps.finish)
                    TARN_THROW("an export that leaves files to write needs a step that finishes them");
                current->work =
                    workers.Run([file = current->image->pendingFile.get()] { WritePendingImageFile(*file); });
                writing.push_back(std::move(current));
            }
            current.reset();
            // As many files wait as there are threads, and no more than one once the images in flight hold more
            // pixels than the bound.
            while (writing.size() > threads || (writing.size() > 1 && pixelsInFlight() > kPixelsDrawnAhead) ||
                   firstWrittenIsReady())
                finishFirstWritten();
        }
        while (!writing.empty())
            finishFirstWritten();
    } catch (...) {
        // The images added before the failure are finished all the same: each is in the set with its record, or
        // is not there at all.
        const std::exception_ptr failure = std::current_exception();
        while (!writing.empty()) {
            try {
                finishFirstWritten();
            } catch (...) {
                LogCurrentException();
            }
        }
        std::rethrow_exception(failure);
    }
}

} // namespace mervok::tarn
