#include "common/transfer/ParallelBlockDecoder.h"

#include <algorithm>
#include <boost/crc.hpp>
#include <chrono>

namespace {

// Polynomial arithmetic over GF(2) on 32x32 bit matrices, as the standard CRC combination does it.
std::uint32_t MatrixTimes(const std::uint32_t* matrix, std::uint32_t vector)
{
    std::uint32_t sum = 0;
    for (; vector; vector >>= 1, ++matrix)
        if (vector & 1)
            sum ^= *matrix;
    return sum;
}

void MatrixSquare(std::uint32_t* square, const std::uint32_t* matrix)
{
    for (int n = 0; n < 32; ++n)
        square[n] = MatrixTimes(matrix, matrix[n]);
}

std::uint32_t Crc32(const unsigned char* data, std::size_t length)
{
    boost::crc_32_type sum;
    sum.process_bytes(data, length);
    return sum.checksum();
}

// Waiting threads first spin this long, because the next block usually comes sooner than a sleeping
// thread would wake.
constexpr auto kSpin = std::chrono::microseconds(300);

template <typename Ready>
void SpinThenWait(const Ready& ready, const std::atomic<std::uint64_t>& word, std::uint64_t seen)
{
    const auto until = std::chrono::steady_clock::now() + kSpin;
    unsigned rounds = 0;
    while (!ready()) {
        if (++rounds % 64 == 0 && std::chrono::steady_clock::now() > until) {
            word.wait(seen);
            return;
        }
    }
}

} // namespace

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::size_t secondLength)
{
    if (secondLength == 0)
        return first;
    std::uint32_t even[32], odd[32];
    odd[0] = 0xEDB88320u; // the reflected polynomial: the operator for one zero bit
    for (int n = 1, row = 1; n < 32; ++n, row <<= 1)
        odd[n] = static_cast<std::uint32_t>(row);
    MatrixSquare(even, odd); // two zero bits
    MatrixSquare(odd, even); // four zero bits
    do {
        MatrixSquare(even, odd);
        if (secondLength & 1)
            first = MatrixTimes(even, first);
        secondLength >>= 1;
        if (!secondLength)
            break;
        MatrixSquare(odd, even);
        if (secondLength & 1)
            first = MatrixTimes(odd, first);
        secondLength >>= 1;
    } while (secondLength);
    return first ^ second;
}

CParallelBlockDecoder::CParallelBlockDecoder(const CBlowfish& cipher, unsigned helpers)
    : m_cipher(cipher),
      m_parts(helpers + 1)
{
    for (unsigned i = 1; i <= helpers; ++i)
        m_helpers.emplace_back([this, i] { Helper(i); });
}

CParallelBlockDecoder::~CParallelBlockDecoder()
{
    m_stop = true;
    ++m_generation;
    m_generation.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

unsigned CParallelBlockDecoder::DefaultHelpers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores <= 2 ? 0 : std::min(3u, cores - 2);
}

void CParallelBlockDecoder::Work(std::size_t index)
{
    Part& part = m_parts[index];
    if (part.length == 0) {
        part.crc = 0;
        return;
    }
    m_cipher.DecipherBuffer(part.data, part.data, part.length);
    part.crc = Crc32(part.data, part.length);
}

void CParallelBlockDecoder::Helper(std::size_t index)
{
    std::uint64_t seen = 0;
    for (;;) {
        SpinThenWait([&] { return m_generation.load(std::memory_order_acquire) != seen; }, m_generation, seen);
        const std::uint64_t now = m_generation.load(std::memory_order_acquire);
        if (now == seen)
            continue;
        seen = now;
        if (m_stop)
            return;
        Work(index);
        if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_pending.notify_one();
    }
}

std::uint32_t CParallelBlockDecoder::DecipherAndCrc(unsigned char* data, std::size_t length)
{
    if (m_helpers.empty() || length < kMinSplit) {
        m_cipher.DecipherBuffer(data, data, length);
        return Crc32(data, length);
    }
    // Parts of whole cipher blocks; the last takes the rest.
    const std::size_t blocks = length / CBlowfish::kBlockSize;
    const std::size_t perPart = blocks / m_parts.size();
    std::size_t offset = 0;
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        const std::size_t size = i + 1 == m_parts.size() ? length - offset : perPart * CBlowfish::kBlockSize;
        m_parts[i].data = data + offset;
        m_parts[i].length = size;
        offset += size;
    }
    m_pending.store(static_cast<unsigned>(m_helpers.size()), std::memory_order_release);
    m_generation.fetch_add(1, std::memory_order_acq_rel);
    m_generation.notify_all();
    Work(0);
    for (;;) {
        const unsigned pending = m_pending.load(std::memory_order_acquire);
        if (pending == 0)
            break;
        m_pending.wait(pending);
    }
    std::uint32_t crc = m_parts[0].crc;
    for (std::size_t i = 1; i < m_parts.size(); ++i) {
        Part& part = m_parts[i];
        if (part.shiftLength != part.length) {
            for (int bit = 0; bit < 32; ++bit)
                part.shift[bit] = Crc32Combine(1u << bit, 0, part.length);
            part.shiftLength = part.length;
        }
        crc = MatrixTimes(part.shift, crc) ^ part.crc;
    }
    return crc;
}
