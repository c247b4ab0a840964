#include "dicom/dicomdir/ExportInOrder.h"

#include "dicom/PrivateDictionary.h"
#include "dicom/dicomdir/AnnotationOverlay.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/DicomTag.h"
#include "support/SmallDicomImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace mervok::tarn;

namespace {

constexpr DicomTag kOverlayRows{0x6000, 0x0010};

// What the loop and the overlay builder did, in the order they did it.
class Journal {
public:
    void Add(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> Entries()
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    // The entries without those of the drawing, whose place among the others depends on the threads.
    std::vector<std::string> LoopEntries()
    {
        std::vector<std::string> loop;
        for (const std::string& entry : Entries())
            if (entry.rfind("draw", 0) != 0)
                loop.push_back(entry);
        return loop;
    }
    std::ptrdiff_t Position(const std::string& entry)
    {
        const std::vector<std::string> entries = Entries();
        return std::find(entries.begin(), entries.end(), entry) - entries.begin();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// An image that notes in the journal when it goes.
struct JournalledImage : ExportImage {
    JournalledImage(Journal& journal, std::size_t index) : journal(journal), index(index) {}
    ~JournalledImage() override { journal.Add("drop " + std::to_string(index)); }
    Journal& journal;
    std::size_t index;
};

// A builder for as long as the test runs: it notes each drawing (by the image's instance number) and the thread it
// ran on, and marks the list with an overlay group. The drawing of image `waiting` waits until `go` is set; the
// drawings of the first `together` images each wait until all of them have begun.
class ScopedTestBuilder {
public:
    ScopedTestBuilder(Journal& journal, int waiting = -1, int together = 0)
        : m_journal(journal),
          m_waiting(waiting),
          m_together(together)
    {
        SetAnnotationOverlayBuilder(
            [this](CElementList& list, bool, const std::string&, const BurnSourceImage&, bool, std::uint16_t group) {
                const int n = static_cast<int>(list.GetInteger(tags::InstanceNumber).value_or(-1));
                {
                    std::unique_lock lock(m_mutex);
                    m_threads.push_back(std::this_thread::get_id());
                    if (n < m_together) {
                        ++m_begun;
                        m_allBegun.notify_all();
                        if (!m_allBegun.wait_for(lock, std::chrono::seconds(10),
                                                 [this] { return m_begun >= m_together; }))
                            m_metTogether = false;
                    }
                }
                if (n == m_waiting)
                    m_wentOnWhenSet = m_go.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
                m_journal.Add("draw " + std::to_string(n));
                list.PutInteger({group, 0x0010}, 2);
                return true;
            });
    }
    ~ScopedTestBuilder() { SetAnnotationOverlayBuilder({}); }

    void Go() { m_go.set_value(); }
    bool WentOnWhenSet() const { return m_wentOnWhenSet; }
    bool MetTogether()
    {
        std::lock_guard lock(m_mutex);
        return m_metTogether && m_begun >= m_together;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    Journal& m_journal;
    int m_waiting;
    int m_together;
    std::promise<void> m_go;
    bool m_wentOnWhenSet = false;
    std::mutex m_mutex;
    std::condition_variable m_allBegun;
    int m_begun = 0;
    bool m_metTogether = true;
    std::vector<std::thread::id> m_threads;
};

TElemListDicomDir State(bool overlay)
{
    RegisterPrivateDictionary();
    TElemListDicomDir state;
    state.annotationOverlay = overlay;
    return state;
}

// Steps over images with annotations, numbered from 0, noting each read and add; overlays are drawn on
// `drawingThreads` threads (one keeps the order of reads and adds the same on every machine).
ExportImageSteps Steps(Journal& journal, std::size_t drawingThreads = 1)
{
    ExportImageSteps steps;
    steps.drawingThreads = drawingThreads;
    steps.load = [&journal](std::size_t index) -> std::unique_ptr<ExportImage> {
        journal.Add("load " + std::to_string(index));
        auto image = std::make_unique<JournalledImage>(journal, index);
        image->file.Dataset() = SmallDicomImage("P", "1.2", "1.2.3", "1.2.3." + std::to_string(index));
        image->file.Dataset().PutInteger(tags::InstanceNumber, static_cast<long long>(index));
        image->file.Dataset().PutText(tags::TarnAnnotation, "<annotations/>");
        image->meta.transferSyntax = "1.2.840.10008.1.2.1";
        return image;
    };
    steps.add = [&journal](std::size_t index, ExportImage*) { journal.Add("add " + std::to_string(index)); };
    return steps;
}

// The steps with images of 3000 x 3000 pixels: two of them in flight pass the bound on the pixels drawn ahead.
ExportImageSteps OfLargeImages(ExportImageSteps steps)
{
    steps.load = [load = steps.load](std::size_t index) {
        std::unique_ptr<ExportImage> image = load(index);
        image->file.Dataset().PutInteger(tags::Rows, 3000);
        image->file.Dataset().PutInteger(tags::Columns, 3000);
        return image;
    };
    return steps;
}

TEST(ExportInOrder, WithoutOverlaysTheNextThreeImagesAreReadBeforeAnImageIsAddedAndNothingIsDrawn)
{
    Journal journal;
    ScopedTestBuilder builder(journal);
    ExportImagesInOrder(State(false), 5, Steps(journal));
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::string>{"load 0", "load 1", "load 2", "load 3", "add 0", "drop 0", "load 4", "add 1",
                                        "drop 1", "add 2", "drop 2", "add 3", "drop 3", "add 4", "drop 4"}));
}

TEST(ExportInOrder, TheValuesOfTheNextImageAreReadWhileAnImageIsAdded)
{
    // Files whose pixel data the toolkit leaves in the file when it reads them.
    TempDir dir;
    for (int n = 0; n < 3; ++n) {
        CElementList image = SmallDicomImage("P", "1.2", "1.2.3", "1.2.3." + std::to_string(n));
        image.PutNativePixelData(std::vector<std::uint8_t>(64 * 1024, std::uint8_t(n)), 8);
        CDicomFile::Save(image, dir.Path() / std::to_string(n), "1.2.840.10008.1.2.1");
    }
    for (const bool overlay : {false, true}) {
        std::vector<std::uint8_t> written;
        ExportImageSteps steps;
        steps.drawingThreads = 1;
        steps.load = [&](std::size_t index) {
            auto image = std::make_unique<ExportImage>();
            image->file = CDicomFile::Load(dir.Path() / std::to_string(index));
            EXPECT_EQ(image->file.Dataset().PixelValue("").kind, PixelValueSource::Kind::File) << "left in the file";
            return image;
        };
        // Each image reaches its turn with its values in memory: it is written after its file went.
        steps.add = [&](std::size_t index, ExportImage* image) {
            const std::filesystem::path source = dir.Path() / std::to_string(index), away = source.string() + ".away";
            std::filesystem::rename(source, away);
            CDicomFile::Save(image->file.Dataset(), dir.Path() / "out", "1.2.840.10008.1.2.1");
            std::filesystem::rename(away, source);
            written.push_back(CDicomFile::Load(dir.Path() / "out").Dataset().GetBytes(tags::PixelData)->front());
        };
        ExportImagesInOrder(State(overlay), 3, steps);
        EXPECT_EQ(written, (std::vector<std::uint8_t>{0, 1, 2})) << "overlay " << overlay;
    }
}

TEST(ExportInOrder, TheNextOverlayIsDrawnOnAnotherThreadWhileAnImageIsAdded)
{
    Journal journal;
    ScopedTestBuilder builder(journal, 1);
    ExportImageSteps steps = Steps(journal);
    std::vector<bool> drawnBeforeAdded;
    steps.add = [&](std::size_t index, ExportImage* image) {
        journal.Add("add " + std::to_string(index));
        const CElementList& list = image->file.Dataset();
        drawnBeforeAdded.push_back(list.Has(kOverlayRows) && !list.Has(tags::TarnAnnotation));
        // Image 1 is drawn only once this image is being added: without a drawing of its own thread, the export
        // would wait here for ten seconds and the builder would note that it was not let go.
        if (index == 0)
            builder.Go();
    };
    ExportImagesInOrder(State(true), 3, steps);

    EXPECT_TRUE(builder.WentOnWhenSet());
    EXPECT_EQ(drawnBeforeAdded, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(journal.LoopEntries(), (std::vector<std::string>{"load 0", "load 1", "add 0", "drop 0", "load 2", "add 1",
                                                               "drop 1", "add 2", "drop 2"}));
    EXPECT_LT(journal.Position("draw 1"), journal.Position("add 1"));
    EXPECT_GT(journal.Position("draw 1"), journal.Position("add 0"));
    for (std::thread::id thread : builder.Threads())
        EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(ExportInOrder, TheOverlaysOfTheNextImagesAreDrawnAtTheSameTimeOneOnEachThread)
{
    // Images 0, 1 and 2 are drawn at the same time: each drawing waits until all three have begun, which they
    // never would one after the other.
    Journal journal;
    ScopedTestBuilder builder(journal, -1, 3);
    ExportImageSteps steps = Steps(journal, 3);
    std::vector<bool> drawnBeforeAdded;
    steps.add = [&](std::size_t index, ExportImage* image) {
        journal.Add("add " + std::to_string(index));
        const CElementList& list = image->file.Dataset();
        drawnBeforeAdded.push_back(list.Has(kOverlayRows) && !list.Has(tags::TarnAnnotation));
    };
    ExportImagesInOrder(State(true), 5, steps);

    EXPECT_TRUE(builder.MetTogether());
    EXPECT_EQ(drawnBeforeAdded, std::vector<bool>(5, true));
    // Three images after the one in its turn are read ahead, one for each drawing thread.
    EXPECT_EQ(journal.LoopEntries(),
              (std::vector<std::string>{"load 0", "load 1", "load 2", "load 3", "add 0", "drop 0", "load 4", "add 1",
                                        "drop 1", "add 2", "drop 2", "add 3", "drop 3", "add 4", "drop 4"}));
    const std::vector<std::thread::id> threads = builder.Threads();
    EXPECT_EQ(threads.size(), 5u) << "each overlay drawn once";
    EXPECT_EQ(std::count(threads.begin(), threads.end(), std::this_thread::get_id()), 0);
}

TEST(ExportInOrder, LargeImagesAreReadAheadFewerAtATime)
{
    // Images of 3000 x 3000 pixels: a second one read ahead passes the bound on the pixels drawn ahead, so only one
    // image is read ahead of its turn, whatever the number of threads.
    Journal journal;
    ScopedTestBuilder builder(journal);
    ExportImagesInOrder(State(true), 3, OfLargeImages(Steps(journal, 3)));
    EXPECT_EQ(journal.LoopEntries(), (std::vector<std::string>{"load 0", "load 1", "add 0", "drop 0", "load 2", "add 1",
                                                               "drop 1", "add 2", "drop 2"}));
}

TEST(ExportInOrder, DrawingThreadsLeaveOneCoreAndNeverPassFour)
{
    const std::vector<std::pair<std::size_t, std::size_t>> cases{{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 4}, {64, 4}};
    for (const auto& [cores, threads] : cases)
        EXPECT_EQ(OverlayDrawingThreadCount(cores), threads) << cores << " cores";
}

TEST(ExportInOrder, AnImageThatCannotBeReadFailsInItsTurnAfterTheOnesBefore)
{
    // Image 1 fails in its load or in the read of its file. A read on the read-ahead thread fails only when its turn
    // comes, so the image after it has been loaded by then; none is loaded after a failure the loop knows of.
    struct Case {
        bool overlay;
        bool readFails;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {false, false, {"load 0", "load 1", "add 0", "drop 0"}},
        {true, false, {"load 0", "load 1", "add 0", "drop 0"}},
        {false, true, {"load 0", "load 1", "load 2", "add 0", "drop 0", "drop 2", "drop 1"}},
        {true, true, {"load 0", "load 1", "add 0", "drop 0", "drop 1"}},
    };
    for (const auto& [overlay, readFails, expected] : cases) {
        Journal journal;
        ScopedTestBuilder builder(journal);
        ExportImageSteps steps = Steps(journal);
        const auto load = steps.load;
        steps.load = [&journal, load, readFails = readFails](std::size_t index) {
            if (index == 1 && !readFails) {
                journal.Add("load 1");
                throw std::runtime_error("unreadable image 1");
            }
            return load(index);
        };
        if (readFails)
            steps.read = [](std::size_t index, ExportImage&) {
                if (index == 1)
                    throw std::runtime_error("unreadable image 1");
            };
        EXPECT_THROW(
            {
                try {
                    ExportImagesInOrder(State(overlay), 3, steps);
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "unreadable image 1");
                    throw;
                }
            },
            std::runtime_error)
            << "overlay " << overlay << ", read fails " << readFails;
        EXPECT_EQ(journal.LoopEntries(), expected) << "overlay " << overlay << ", read fails " << readFails;
    }
}

TEST(ExportInOrder, WithoutOverlaysTheNextFileIsReadOnAnotherThreadWhileAnImageIsAdded)
{
    // The read of image 1 waits until image 0 is being added: read on the export's own thread, it would wait ten
    // seconds and note that it was not let go. With overlays the files are read on the export's own thread, right
    // after their load, so that the pixels to be drawn ahead are known.
    for (const bool overlay : {false, true}) {
        Journal journal;
        ScopedTestBuilder builder(journal);
        ExportImageSteps steps = Steps(journal);
        std::promise<void> addBegun;
        bool wentOn = false;
        std::mutex mutex;
        std::vector<std::thread::id> readThreads;
        steps.read = [&](std::size_t index, ExportImage& image) {
            {
                std::lock_guard lock(mutex);
                readThreads.push_back(std::this_thread::get_id());
            }
            if (index == 1 && !overlay)
                wentOn = addBegun.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            image.file.Dataset().PutText(tags::PatientId, "read " + std::to_string(index));
        };
        std::vector<std::string> added;
        steps.add = [&](std::size_t index, ExportImage* image) {
            if (index == 0 && !overlay)
                addBegun.set_value();
            journal.Add("add " + std::to_string(index));
            added.push_back(image->file.Dataset().GetText(tags::PatientId, 64).value_or(""));
        };
        ExportImagesInOrder(State(overlay), 3, steps);

        EXPECT_EQ(added, (std::vector<std::string>{"read 0", "read 1", "read 2"})) << "overlay " << overlay;
        // Without overlays the three threads read the three images ahead; with them, the one drawing thread one.
        const std::vector<std::string> expected =
            overlay ? std::vector<std::string>{"load 0", "load 1", "add 0", "drop 0", "load 2", "add 1", "drop 1",
                                               "add 2", "drop 2"}
                    : std::vector<std::string>{"load 0", "load 1", "load 2", "add 0", "drop 0", "add 1", "drop 1",
                                               "add 2", "drop 2"};
        EXPECT_EQ(journal.LoopEntries(), expected) << "overlay " << overlay;
        ASSERT_EQ(readThreads.size(), 3u) << "overlay " << overlay;
        for (std::thread::id thread : readThreads)
            EXPECT_EQ(thread == std::this_thread::get_id(), overlay) << "overlay " << overlay;
        if (!overlay) {
            EXPECT_TRUE(wentOn);
        }
    }
}

TEST(ExportInOrder, AnImageReadAheadGoesOnlyOnceItsDrawingEnded)
{
    // Image 1 is read and its drawing under way when the export ends in image 0's turn: by a stop, or by an add
    // that throws.
    for (const bool throws : {false, true}) {
        Journal journal;
        ScopedTestBuilder builder(journal, 1);
        ExportImageSteps steps = Steps(journal);
        bool stopping = false;
        steps.stop = [&stopping] { return stopping; };
        steps.add = [&](std::size_t index, ExportImage*) {
            journal.Add("add " + std::to_string(index));
            builder.Go();
            if (throws)
                throw std::runtime_error("disk full");
            stopping = true;
        };
        if (throws)
            EXPECT_THROW(ExportImagesInOrder(State(true), 3, steps), std::runtime_error);
        else
            ExportImagesInOrder(State(true), 3, steps);

        // A stop lets image 0 go at the end of its turn; a throw unwinds the image read ahead first.
        const std::vector<std::string> expected =
            throws ? std::vector<std::string>{"load 0", "load 1", "add 0", "drop 1", "drop 0"}
                   : std::vector<std::string>{"load 0", "load 1", "add 0", "drop 0", "drop 1"};
        EXPECT_EQ(journal.LoopEntries(), expected) << "throws " << throws;
        EXPECT_LT(journal.Position("draw 1"), journal.Position("drop 1")) << "throws " << throws;
    }
}

// A run whose adds leave each image's file to write, into a folder of its own, and whose finishes note the image,
// whether its file was written by then, and the thread; the finish of image `failing` throws. Each file holds
// 4 MB of pixel data: writing it takes far longer than the next adds, so files wait to be finished.
struct RunLeavingFiles {
    explicit RunLeavingFiles(int failing = -1) : builder(journal)
    {
        steps = Steps(journal);
        steps.add = [this](std::size_t index, ExportImage* image) {
            journal.Add("add " + std::to_string(index));
            image->file.Dataset().PutNativePixelData(std::vector<std::uint8_t>(4 * 1024 * 1024, 7), 8);
            image->pendingFile = std::make_unique<PendingImageFile>();
            image->pendingFile->list = image->file.Dataset();
            image->pendingFile->path = (dir.Path() / std::to_string(index)).string();
            image->pendingFile->transferSyntax = "1.2.840.10008.1.2.1";
        };
        steps.finish = [this, failing](std::size_t index, ExportImage& image) {
            journal.Add("finish " + std::to_string(index));
            writtenAtFinish.push_back(image.pendingFile->written != nullptr);
            finishThreads.push_back(std::this_thread::get_id());
            if (static_cast<int>(index) == failing)
                throw std::runtime_error("disk full");
        };
    }
    RunLeavingFiles(const RunLeavingFiles&) = delete;
    RunLeavingFiles& operator=(const RunLeavingFiles&) = delete;

    Journal journal;
    ScopedTestBuilder builder;
    TempDir dir;
    std::vector<bool> writtenAtFinish;
    std::vector<std::thread::id> finishThreads;
    ExportImageSteps steps;
};

// The finishes in the journal, in their order, and whether each image went only after its finish.
std::vector<std::string> Finishes(Journal& journal)
{
    std::vector<std::string> finishes;
    for (const std::string& entry : journal.Entries())
        if (entry.rfind("finish ", 0) == 0) {
            finishes.push_back(entry);
            const std::string index = entry.substr(7);
            EXPECT_LT(journal.Position("add " + index), journal.Position(entry));
            EXPECT_LT(journal.Position(entry), journal.Position("drop " + index));
        }
    return finishes;
}

TEST(ExportInOrder, TheFilesTheAddsLeaveAreWrittenAndFinishedInTheOrderOfTheImages)
{
    for (const bool overlay : {false, true}) {
        RunLeavingFiles run;
        ExportImagesInOrder(State(overlay), 6, run.steps);

        EXPECT_EQ(Finishes(run.journal), (std::vector<std::string>{"finish 0", "finish 1", "finish 2", "finish 3",
                                                                    "finish 4", "finish 5"}))
            << "overlay " << overlay;
        EXPECT_EQ(run.writtenAtFinish, std::vector<bool>(6, true)) << "overlay " << overlay;
        for (std::thread::id thread : run.finishThreads)
            EXPECT_EQ(thread, std::this_thread::get_id()) << "overlay " << overlay;
    }
}

TEST(ExportInOrder, LargeImagesWaitToBeFinishedOneAtATime)
{
    // Two large images in flight pass the bound, so each is finished before the one after the next is added,
    // however slowly the files are written.
    RunLeavingFiles run;
    ExportImagesInOrder(State(false), 6, OfLargeImages(run.steps));
    EXPECT_EQ(Finishes(run.journal).size(), 6u);
    for (int i = 0; i + 2 < 6; ++i)
        EXPECT_LT(run.journal.Position("finish " + std::to_string(i)),
                  run.journal.Position("add " + std::to_string(i + 2)))
            << i;
}

TEST(ExportInOrder, AFinishThatThrowsEndsTheExportOnceTheImagesAddedBeforeItAreFinished)
{
    RunLeavingFiles run(1);
    Journal& journal = run.journal;
    EXPECT_THROW(ExportImagesInOrder(State(false), 8, run.steps), std::runtime_error);

    // Every image added was finished, once and in order, and none was added once the failure was known.
    std::vector<std::string> added, finished;
    for (const std::string& entry : journal.Entries()) {
        if (entry.rfind("add ", 0) == 0)
            added.push_back(entry.substr(4));
        else if (entry.rfind("finish ", 0) == 0)
            finished.push_back(entry.substr(7));
    }
    EXPECT_EQ(finished, added);
    EXPECT_GE(added.size(), 2u);
    EXPECT_LT(added.size(), 8u);
    EXPECT_GT(journal.Position("finish 1"), journal.Position("add " + added.back()));
    Finishes(journal);
}

} // namespace
