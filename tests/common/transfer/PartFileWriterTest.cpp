/*
 * Checks CPartFileWriter, which writes blocks to an open descriptor from a given offset while the
 * caller goes on to prepare the next one. The caller's buffer stays in use until the following
 * Write, Finish or the writer's end, and a write error likewise surfaces only at a later call.
 */
#include "common/transfer/PartFileWriter.h"

#include "common/UniqueFd.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

UniqueFd OpenPart(const TempDir& folder, int flags)
{
    return UniqueFd(::open((folder.Path() / "part").c_str(), flags | O_CLOEXEC, 0600));
}

std::vector<unsigned char> Block(std::size_t length, unsigned char first)
{
    std::vector<unsigned char> block(length);
    for (std::size_t i = 0; i < length; ++i)
        block[i] = static_cast<unsigned char>(first + i * 7);
    return block;
}

TEST(PartFileWriter, BlocksFollowTheBytesThePartHeldInTurnWithOrWithoutFinish)
{
    for (const bool finish : {true, false}) {
        TempDir folder;
        const UniqueFd fd = OpenPart(folder, O_RDWR | O_CREAT);
        ASSERT_TRUE(fd);
        ASSERT_EQ(::write(fd.Get(), "held", 4), 4);
        // Two buffers taking turns, as the receiver hands them over: each is reused only after the next Write.
        std::vector<unsigned char> buffers[2];
        std::string expected = "held";
        {
            // The offset 4 places the first block right behind "held". The inner scope ends the
            // writer before the file is read back.
            CPartFileWriter writer(fd.Get(), 4);
            for (int i = 0; i < 9; ++i) {
                std::vector<unsigned char>& buffer = buffers[i % 2];
                // Refilling is allowed here because the Write of block i - 1 has returned, which
                // means block i - 2, the last user of this buffer, is done. Sizes grow from 1000
                // to 1296 bytes, so a misplaced block shifts all that follow.
                buffer = Block(1000 + 37 * i, static_cast<unsigned char>(i));
                expected.append(buffer.begin(), buffer.end());
                writer.Write(buffer.data(), buffer.size());
            }
            if (finish)
                writer.Finish();
            // Without Finish the writer's end waits for the last block.
        }
        EXPECT_EQ(ReadWholeFile(folder.Path() / "part"), expected) << finish;
    }
}

TEST(PartFileWriter, AFailedWriteIsReportedByTheNextWriteAndByFinish)
{
    TempDir folder;
    {
        const UniqueFd create = OpenPart(folder, O_WRONLY | O_CREAT);
    }
    // Writing through a read-only descriptor fails, which gives a dependable disk error. The file
    // has to exist already, since this open does not create it.
    const UniqueFd readOnly = OpenPart(folder, O_RDONLY);
    ASSERT_TRUE(readOnly);
    const std::vector<unsigned char> block = Block(64, 1);
    // Declared after the descriptor and the block, the writer is destroyed before them and can
    // still use both while it ends.
    CPartFileWriter writer(readOnly.Get(), 0);
    writer.Write(block.data(), block.size()); // refused by the file, noticed one block later
    try {
        writer.Write(block.data(), block.size());
        FAIL() << "the failed write went unnoticed";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("failed writing data to disk"), std::string::npos) << e.what();
    }
    // The error stays set after Write has reported it, so Finish must throw as well.
    EXPECT_ANY_THROW(writer.Finish());
}

} // namespace
