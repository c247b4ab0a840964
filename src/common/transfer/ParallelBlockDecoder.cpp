#include "common/transfer/ParallelBlockDecoder.h"

#include <algorithm>

CParallelBlockDecoder::CParallelBlockDecoder(const CBlowfish& cipher, unsigned helpers)
    : m_cipher(cipher),
      m_pieces((helpers + 1) * kPiecesPerThread),
      m_next(m_pieces.size())
{
    for (unsigned i = 0; i < helpers; ++i)
        m_helpers.emplace_back([this] { Helper(); });
}

CParallelBlockDecoder::~CParallelBlockDecoder()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        ++m_generation;
    }
    m_handedOut.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

unsigned CParallelBlockDecoder::DefaultHelpers()
{
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores <= 2)
        return 0;
    // With AVX-512 one helper saves a fifth of a block's time and each further one costs about as much in
    // waking it as it saves. With slower look-ups the cipher weighs more and three pay, as long as they
    // leave a core each to the receiving thread, the disk writer and a sender on the same machine.
    if (CBlowfish::Supports(CBlowfish::Path::Avx512))
        return 1;
    return std::min(3u, cores - 3);
}

void CParallelBlockDecoder::WorkPieces()
{
    const std::size_t count = m_pieces.size();
    for (;;) {
        const std::size_t index = m_next.fetch_add(1, std::memory_order_acq_rel);
        if (index >= count)
            return;
        Piece& piece = m_pieces[index];
        m_cipher.DecipherBuffer(piece.data, piece.data, piece.length);
        piece.crc = Crc32Of(piece.data, piece.length);
        if (m_done.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
            // Under the lock, so the notice cannot fall between the waiter's test and its sleep.
            std::lock_guard lock(m_mutex);
            m_finished.notify_one();
        }
    }
}

void CParallelBlockDecoder::Helper()
{
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_handedOut.wait(lock, [&] { return m_generation != seen; });
            seen = m_generation;
            if (m_stop)
                return;
        }
        WorkPieces();
    }
}

std::uint32_t CParallelBlockDecoder::DecipherAndCrc(unsigned char* data, std::size_t length)
{
    // A length of part blocks is refused by the cipher on this thread, never on a helper's.
    if (m_helpers.empty() || length < kMinSplit || length % CBlowfish::kBlockSize != 0) {
        m_cipher.DecipherBuffer(data, data, length);
        return Crc32Of(data, length);
    }
    // Pieces of whole cipher blocks; the last takes the rest.
    const std::size_t count = m_pieces.size();
    const std::size_t perPiece = length / CBlowfish::kBlockSize / count * CBlowfish::kBlockSize;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = i + 1 == count ? length - offset : perPiece;
        m_pieces[i].data = data + offset;
        m_pieces[i].length = size;
        offset += size;
    }
    m_done.store(0, std::memory_order_relaxed);
    m_next.store(0, std::memory_order_release);
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
    }
    m_handedOut.notify_all();
    WorkPieces();
    {
        std::unique_lock lock(m_mutex);
        m_finished.wait(lock, [&] { return m_done.load(std::memory_order_acquire) == count; });
    }
    std::uint32_t crc = m_pieces[0].crc;
    for (std::size_t i = 1; i < count; ++i) {
        Piece& piece = m_pieces[i];
        piece.shift.Prepare(piece.length);
        crc = piece.shift.Combine(crc, piece.crc);
    }
    return crc;
}
