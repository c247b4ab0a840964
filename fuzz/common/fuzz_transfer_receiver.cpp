// Feeds arbitrary sender bytes to the transfer receiver: sizes, names, resume answers and blocks.
#include "FuzzSupport.h"
#include "common/Log.h"
#include "common/TarnException.h"
#include "common/transfer/TransferConnection.h"
#include "common/transfer/TransferReceiver.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

class BytesConnection : public ITransferConnection {
public:
    BytesConnection(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    void ReadExact(void* buffer, std::size_t count, int) override
    {
        if (count > m_size - m_position)
            TARN_THROW("Receive: Connection Closed");
        std::memcpy(buffer, m_data + m_position, count);
        m_position += count;
    }
    std::size_t WriteAll(const void*, std::size_t count, int) override { return count; }
    void Close() override {}

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::QuietLog();
    const std::string& folder = fuzzsupport::TemporaryFolder("receiver");
    // The first byte leaves a part file behind, so the resume handshake is explored as well.
    if (size > 0 && data[0] & 1) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(entry.path());
    }
    TransferReceiverSettings settings;
    settings.key = "0123456789abcdefghijklmn";
    settings.decoderHelpers = 0;
    auto connection = std::make_shared<BytesConnection>(data, size);
    rcvtarnxferV2_f(connection, "10.0.0.5", folder, settings, nullptr,
                    [](const std::string& path, const std::string&) { std::filesystem::remove(path); });
    // Nothing may be written outside the folder: every name stays a plain one inside it.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().parent_path().string() + "/" != folder || !entry.is_regular_file())
            __builtin_trap();
    }
    return 0;
}
