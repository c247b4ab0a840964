#include "service/cache/UncompressedCache.h"

#include "common/TempFileBeside.h"
#include "dicom/codec/FrameEncoders.h"
#include "dicom/pixel/PixelData.h"
#include "dicom/toolkit/DicomFile.h"
#include "dicom/toolkit/TransferSyntax.h"
#include "dicom/toolkit/Uid.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace mervok::tarn;
namespace fs = std::filesystem;

namespace {

struct Geometry {
    int columns, rows, channels, bits, frames;
};

std::vector<std::uint8_t> FrameBytes(const Geometry& g, int frame)
{
    const int bytes = g.bits > 8 ? 2 : 1;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(g.columns) * g.rows * g.channels * bytes);
    std::uint32_t x = 12345u + static_cast<std::uint32_t>(frame) * 7919u;
    for (std::size_t i = 0; i < out.size(); i += static_cast<std::size_t>(bytes)) {
        x = x * 1103515245u + 12345u;
        const std::uint32_t value = (x >> 9) & ((1u << g.bits) - 1);
        out[i] = static_cast<std::uint8_t>(value);
        if (bytes == 2)
            out[i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    return out;
}

// A Part 10 file whose frames are encoded for `transferSyntax` by the program's own encoders.
// With `cutFrames` each encoded frame keeps only its first half, as a download cut short inside the data would.
void WriteImage(const std::string& path, const std::string& transferSyntax, const Geometry& g, bool cutFrames = false)
{
    CElementList list;
    list.PutText(tags::SopClassUid, "1.2.840.10008.5.1.4.1.1.7");
    list.PutText(tags::SopInstanceUid, "1.2.826.0.1.3680043.9.7433.96.1");
    list.PutInteger(tags::Columns, g.columns);
    list.PutInteger(tags::Rows, g.rows);
    list.PutInteger(tags::BitsAllocated, g.bits > 8 ? 16 : 8);
    list.PutInteger(tags::BitsStored, g.bits);
    list.PutInteger(tags::HighBit, g.bits - 1);
    list.PutInteger(tags::PixelRepresentation, 0);
    list.PutInteger(tags::SamplesPerPixel, g.channels);
    list.PutText(tags::PhotometricInterpretation, g.channels == 3 ? "RGB" : "MONOCHROME2");
    if (g.channels == 3)
        list.PutInteger(tags::PlanarConfiguration, 0);
    if (g.frames > 1)
        list.PutInteger(tags::NumberOfFrames, g.frames);
    FileMetaInfo meta;
    meta.transferSyntax = transferSyntax;
    std::vector<std::uint8_t> value;
    dcm_pixdata_t writer(value, transferSyntax);
    writer.readImageInfo(meta, list);
    auto encode = transferSyntax == ts::JpegLosslessSv1    ? imageToJPEGBuffer
                  : transferSyntax == ts::Jpeg2000Lossless ? imageToJpeg2000Buffer
                                                           : imageToRaw;
    for (int f = 0; f < g.frames; ++f) {
        auto samples = FrameBytes(g, f);
        CPixelImage image;
        image.Attach(samples.data(), g.columns, g.rows, g.channels, g.bits,
                     static_cast<std::size_t>(g.columns) * g.channels * (g.bits > 8 ? 2 : 1));
        std::vector<std::uint8_t> frame;
        encode(frame, image, true, 100);
        if (cutFrames)
            frame.resize(frame.size() / 2);
        writer.addFrame(frame);
    }
    writer.add(list, &meta);
    CDicomFile::Save(list, path, transferSyntax);
}

std::vector<std::string> Leftovers(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".tmp") || name.ends_with(".ptmp") || name.ends_with(".dtmp") || name.ends_with(".part"))
            names.push_back(name);
    }
    return names;
}

// The file is explicit VR little endian and its frames are the samples it was made from.
void ExpectNative(const std::string& path, const Geometry& g)
{
    CDicomFile file = CDicomFile::Load(path);
    EXPECT_EQ(file.TransferSyntax(), ts::ExplicitLittle);
    dcm_pixdata_t pixels(file.Meta(), file.Dataset());
    pixels._throw();
    pixels.parse(false);
    ASSERT_EQ(pixels.frames.size(), static_cast<std::size_t>(g.frames));
    for (int f = 0; f < g.frames; ++f)
        EXPECT_EQ(*pixels.getFrame(f), FrameBytes(g, f)) << "frame " << f;
    EXPECT_EQ(file.Dataset().Has(tags::NumberOfFrames), g.frames > 1);
}

struct RewriteCase {
    const char* name;
    const char* transferSyntax;
    Geometry geometry;
};

class UncompressedCacheRewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(UncompressedCacheRewrite, BecomesNativeWithTheSamePixelsAndLeavesNothingBehind)
{
    TempDir dir;
    const std::string path = dir.Str() + "1.2.3.4";
    WriteImage(path, GetParam().transferSyntax, GetParam().geometry);
    fileuncompress(path);
    ExpectNative(path, GetParam().geometry);
    EXPECT_TRUE(Leftovers(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(Sources, UncompressedCacheRewrite,
                         ::testing::Values(RewriteCase{"JpegLossless16", ts::JpegLosslessSv1, {64, 48, 1, 16, 1}},
                                           RewriteCase{"JpegLosslessRgb", ts::JpegLosslessSv1, {20, 10, 3, 8, 1}},
                                           RewriteCase{"Jpeg2000ThreeFrames", ts::Jpeg2000Lossless, {32, 16, 1, 12, 3}},
                                           RewriteCase{
                                               "AlreadyNativeImplicit", ts::ImplicitLittle, {16, 16, 1, 16, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UncompressedCache, FileWithoutPixelDataIsLeftByteForByte)
{
    TempDir dir;
    const std::string path = dir.Str() + "nopixels";
    CElementList list;
    list.PutText(tags::SopClassUid, "1.2.840.10008.5.1.4.1.1.7");
    list.PutText(tags::SopInstanceUid, "1.2.826.0.1.3680043.9.7433.96.2");
    CDicomFile::Save(list, path, ts::ImplicitLittle);
    const std::string before = ReadWholeFile(path);
    fileuncompress(path);
    EXPECT_TRUE(ReadWholeFile(path) == before);
    EXPECT_TRUE(Leftovers(dir).empty());
}

// A file that is already explicit VR little endian has nothing to uncompress: the cache keeps the download's
// bytes, including meta information that a rewrite would replace with the program's own.
TEST(UncompressedCache, ExplicitLittleEndianFileIsLeftByteForByte)
{
    TempDir dir;
    const std::string path = dir.Str() + "1.2.3.5";
    WriteImage(path, ts::ExplicitLittle, {16, 16, 1, 16, 2});
    std::string bytes = ReadWholeFile(path);
    const std::size_t version = bytes.find(kTarnImplementationVersionName);
    ASSERT_NE(version, std::string::npos);
    bytes[version] = 'X'; // as written by another program
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fileuncompress(path);
    EXPECT_TRUE(ReadWholeFile(path) == bytes);
    EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(UncompressedCache, UnreadableOrUndecodableFilesStayAsTheyWereWithTheirErrorLogged)
{
    TempDir dir;
    const std::string notDicom = dir.Str() + "notdicom";
    std::ofstream(notDicom) << "<html>not an image</html>";
    std::ofstream(notDicom + ".tmp") << "stale";
    const std::string damaged = dir.Str() + "damaged";
    WriteImage(damaged, ts::JpegLosslessSv1, {64, 64, 1, 16, 1}, true);
    const std::string damagedBefore = ReadWholeFile(damaged);
    LogCapture log;
    fileuncompress(notDicom);
    fileuncompress(damaged);
    EXPECT_EQ(ReadWholeFile(notDicom), "<html>not an image</html>");
    EXPECT_TRUE(ReadWholeFile(damaged) == damagedBefore);
    EXPECT_EQ(log.Count("unable to open dicom file [" + notDicom + "]"), 1) << log.Text();
    EXPECT_EQ(log.Count("failed to uncompress jpeg image"), 1) << log.Text();
    EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(UncompressedCache, CacheFileNeverDisappearsWhileItIsRewritten)
{
    TempDir dir;
    const std::string path = dir.Str() + "watched";
    const Geometry g{128, 128, 1, 16, 2};
    WriteImage(path, ts::JpegLosslessSv1, g);
    std::atomic<bool> done{false};
    std::atomic<int> missing{0}, looks{0};
    std::thread watcher([&] {
        while (!done) {
            if (!fs::exists(path))
                ++missing;
            ++looks;
        }
    });
    CUncompressPool pool(2);
    for (int i = 0; i < 20; ++i) {
        pool.Submit(path);
        pool.WaitIdle();
    }
    done = true;
    watcher.join();
    EXPECT_GT(looks.load(), 20);
    EXPECT_EQ(missing.load(), 0);
    ExpectNative(path, g);
    EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(UncompressedCache, RewrittenFileTakesItsNameOnlyWhenPutInPlaceAndNeverBringsARemovedFileBack)
{
    TempDir dir;
    const Geometry g{64, 64, 1, 16, 2};
    const std::string kept = dir.Str() + "kept", removed = dir.Str() + "removed";
    WriteImage(kept, ts::JpegLosslessSv1, g);
    WriteImage(removed, ts::JpegLosslessSv1, g);
    std::unique_ptr<TempFileBeside> keptRewrite = RewriteUncompressed(kept);
    std::unique_ptr<TempFileBeside> removedRewrite = RewriteUncompressed(removed);
    ASSERT_TRUE(keptRewrite && removedRewrite);
    // Until it is put in place, the cache file is the one downloaded.
    EXPECT_EQ(CDicomFile::Load(kept).TransferSyntax(), ts::JpegLosslessSv1);
    EXPECT_TRUE(PutInPlace(*keptRewrite, false));
    ExpectNative(kept, g);
    // The study went while the rewrite waited for its name.
    fs::remove(removed);
    EXPECT_FALSE(PutInPlace(*removedRewrite, false));
    removedRewrite.reset();
    EXPECT_FALSE(fs::exists(removed));
    EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(UncompressedCache, PoolRewritesEverythingAndStopLeavesNoTemporaryFile)
{
    TempDir dir;
    const Geometry g{256, 256, 1, 16, 4};
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        paths.push_back(dir.Str() + "img" + std::to_string(i));
        WriteImage(paths.back(), ts::Jpeg2000Lossless, g);
    }
    {
        CUncompressPool pool(3);
        for (const auto& path : paths)
            pool.Submit(path);
        pool.WaitIdle();
    }
    for (const auto& path : paths)
        ExpectNative(path, g);

    for (const auto& path : paths)
        WriteImage(path, ts::Jpeg2000Lossless, g);
    CUncompressPool pool(2);
    for (const auto& path : paths)
        pool.Submit(path);
    pool.Stop(std::chrono::seconds(60)); // long enough for every rewrite to reach its next frame, however busy
    pool.Submit(paths.front()); // not rewritten once stopped
    EXPECT_TRUE(Leftovers(dir).empty());
    for (const auto& path : paths) {
        // Each file is either still the source or wholly rewritten, never anything between.
        CDicomFile file = CDicomFile::Load(path);
        const std::string syntax = file.TransferSyntax();
        EXPECT_TRUE(syntax == ts::Jpeg2000Lossless || syntax == ts::ExplicitLittle) << syntax;
        if (syntax == ts::ExplicitLittle)
            ExpectNative(path, g);
    }
}

// A rewrite that holds its thread until released, as a frame that takes long to decode does; the rewrite of
// `endsWhenCancelled` ends instead as soon as it is asked to, as a rewrite reaching its next frame does.
struct HeldRewrite {
    std::mutex lock;
    std::condition_variable changed;
    std::string endsWhenCancelled;
    std::vector<std::string> started;
    bool released = false;
    int finished = 0;

    // Shares the hold with the pool's threads, which may outlive the test's own variables.
    static CUncompressPool::Rewrite Of(const std::shared_ptr<HeldRewrite>& hold)
    {
        return [hold](const std::string& path, const std::atomic<bool>* cancel) -> std::unique_ptr<TempFileBeside> {
            std::unique_lock lock(hold->lock);
            hold->started.push_back(path);
            hold->changed.notify_all();
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!hold->released && !(path == hold->endsWhenCancelled && cancel->load()) &&
                   std::chrono::steady_clock::now() < giveUp)
                hold->changed.wait_for(lock, std::chrono::milliseconds(5));
            ++hold->finished;
            hold->changed.notify_all();
            return nullptr;
        };
    }
};

std::vector<std::string> ListedNames(const std::string& list)
{
    std::vector<std::string> names;
    const std::string bytes = ReadWholeFile(list);
    for (std::size_t begin = 0; begin < bytes.size();) {
        const std::size_t end = bytes.find('\0', begin);
        names.push_back(bytes.substr(begin, end - begin));
        begin = end + 1;
    }
    return names;
}

// Stop ends within its wait while a rewrite is still decoding a frame, and leaves every file it did not rewrite
// (the two under way, the one waiting, one submitted after it) in its list; the next start rewrites those still
// there.
TEST(UncompressedCache, StopDoesNotWaitForALongRewriteAndTheNextStartDoesWhatItLeft)
{
    TempDir dir;
    const Geometry g{32, 32, 1, 16, 2};
    const std::string list = dir.Str() + "unfinished-rewrites";
    const std::string stubborn = dir.Str() + "a", stopping = dir.Str() + "b", waiting = dir.Str() + "c",
                      late = dir.Str() + "d", removed = dir.Str() + "e";
    for (const auto& path : {stubborn, stopping, waiting, late, removed})
        WriteImage(path, ts::JpegLosslessSv1, g);
    auto hold = std::make_shared<HeldRewrite>();
    hold->endsWhenCancelled = stopping;
    {
        CUncompressPool pool(2, list, HeldRewrite::Of(hold));
        for (const auto& path : {stubborn, stopping, waiting, removed})
            pool.Submit(path);
        {
            std::unique_lock lock(hold->lock);
            ASSERT_TRUE(
                hold->changed.wait_for(lock, std::chrono::seconds(30), [&] { return hold->started.size() == 2; }));
        }
        pool.Stop(std::chrono::milliseconds(500));
        EXPECT_EQ(pool.Abandoned(), 1u);
        pool.Submit(late);
        std::lock_guard lock(hold->lock);
        EXPECT_EQ(hold->finished, 1); // the one that stopped at its frame; the other is still held
        EXPECT_EQ(hold->started, (std::vector<std::string>{stubborn, stopping}));
    } // the pool goes while one of its threads is still held
    EXPECT_EQ(ListedNames(list), (std::vector<std::string>{stubborn, stopping, waiting, late, removed}));
    {
        std::unique_lock lock(hold->lock);
        hold->released = true;
        ASSERT_TRUE(hold->changed.wait_for(lock, std::chrono::seconds(30), [&] { return hold->finished == 2; }));
    }

    fs::remove(removed);
    CUncompressPool next(2, list);
    EXPECT_EQ(next.ResumeUnfinished(), 4u);
    EXPECT_FALSE(fs::exists(list));
    next.WaitIdle();
    for (const auto& path : {stubborn, stopping, waiting, late})
        ExpectNative(path, g);
    next.Stop();
    EXPECT_FALSE(fs::exists(list)); // everything was rewritten: nothing left for another start
    EXPECT_TRUE(Leftovers(dir).empty());
}

// The list is the service's own file, but only absolute names of files that are there are taken from it: a name
// relative to wherever the service was started, an empty one or one whose file went is passed over.
TEST(UncompressedCache, OnlyAbsoluteNamesOfFilesThatAreThereAreResumed)
{
    TempDir dir;
    const Geometry g{16, 16, 1, 16, 1};
    const std::string list = dir.Str() + "unfinished-rewrites", kept = dir.Str() + "kept",
                      relative = dir.Str() + "relative";
    WriteImage(kept, ts::JpegLosslessSv1, g);
    WriteImage(relative, ts::JpegLosslessSv1, g);
    const std::string relativeName = fs::relative(relative, fs::current_path()).string();
    ASSERT_NE(relativeName.front(), '/');
    const std::string names = relativeName + std::string(1, '\0') + std::string(1, '\0') + dir.Str() + "gone" +
                              std::string(1, '\0') + kept;
    std::ofstream(list, std::ios::binary) << names;

    CUncompressPool pool(2, list);
    EXPECT_EQ(pool.ResumeUnfinished(), 1u);
    pool.WaitIdle();
    ExpectNative(kept, g);
    EXPECT_EQ(CDicomFile::Load(relative).TransferSyntax(), ts::JpegLosslessSv1) << "left as it was";
    pool.Stop();
}

// A file submitted again while its first rewrite runs (a download replaced it) stays unfinished when that first
// rewrite ends, whether it found nothing to do or its new file took its name with another's: a stop before the
// second rewrite ends leaves the file in the list.
TEST(UncompressedCache, AFileSubmittedAgainWhileItIsRewrittenStaysUnfinishedUntilItsSecondRewrite)
{
    for (const bool firstRewritten : {false, true}) {
        SCOPED_TRACE(firstRewritten ? "first rewrite named" : "first rewrite found nothing to do");
        TempDir dir;
        const Geometry g{32, 32, 1, 16, 2};
        const std::string list = dir.Str() + "unfinished-rewrites", image = dir.Str() + "a", other = dir.Str() + "b";
        for (const auto& path : {image, other})
            WriteImage(path, ts::JpegLosslessSv1, g);
        // The first rewrite of the image ends at stage 1, the other file's (whose end names the staged files) at
        // stage 2, and the image's second rewrite only when the pool stops.
        auto hold = std::make_shared<HeldRewrite>();
        auto stage = std::make_shared<std::atomic<int>>(0);
        const auto rewrite = [hold, stage, image, firstRewritten](const std::string& path,
                                                                  const std::atomic<bool>* cancel) {
            std::unique_lock lock(hold->lock);
            const bool second = std::count(hold->started.begin(), hold->started.end(), path) > 0;
            hold->started.push_back(path);
            hold->changed.notify_all();
            const auto ends = [&] { return path != image ? *stage >= 2 : second ? cancel->load() : *stage >= 1; };
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!ends() && std::chrono::steady_clock::now() < giveUp)
                hold->changed.wait_for(lock, std::chrono::milliseconds(5));
            lock.unlock();
            std::unique_ptr<TempFileBeside> staged;
            if (path == image && !second && firstRewritten)
                staged = RewriteUncompressed(path, cancel);
            lock.lock();
            ++hold->finished;
            hold->changed.notify_all();
            return staged;
        };
        const auto waitFor = [&](const std::function<bool()>& done) {
            std::unique_lock lock(hold->lock);
            return hold->changed.wait_for(lock, std::chrono::seconds(30), done);
        };
        CUncompressPool pool(2, list, rewrite);
        pool.Submit(image);
        pool.Submit(other);
        ASSERT_TRUE(waitFor([&] { return hold->started.size() == 2; }));
        pool.Submit(image);
        *stage = 1;
        ASSERT_TRUE(waitFor([&] { return hold->started.size() == 3; })); // the image's second rewrite began
        *stage = 2;
        ASSERT_TRUE(waitFor([&] { return hold->finished == 2; }));
        // The image's new file took its name (its temporary file went) and the pool took note of both ends.
        const auto named = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (firstRewritten && !Leftovers(dir).empty() && std::chrono::steady_clock::now() < named)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pool.Stop(std::chrono::seconds(30));
        EXPECT_EQ(pool.Abandoned(), 0u);
        EXPECT_EQ(ListedNames(list), std::vector<std::string>{image});
    }
}

} // namespace
