/*
 * Holds one process-wide query, which the setter swaps and the key check calls afresh, caching
 * nothing.
 */
#include "annotation/framework/InputState.h"

#include <utility>

namespace mervok::tarn::annotation {

namespace {
std::function<bool()>& LeftControlQuery()
{
    static std::function<bool()> query;
    return query;
}
} // namespace

bool IsLeftControlDown()
{
    const std::function<bool()>& query = LeftControlQuery();
    // Calling an empty std::function throws std::bad_function_call, so emptiness is tested first.
    return query && query();
}

std::function<bool()> SetLeftControlQuery(std::function<bool()> query)
{
    return std::exchange(LeftControlQuery(), std::move(query));
}

} // namespace mervok::tarn::annotation
