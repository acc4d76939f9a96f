/*
 * Adds to the stored coin balance without letting it wrap. Add reads the balance, gets the limited
 * sum from SaturatingAdd, and compares it with the plain 64-bit sum to learn whether coins were
 * lost before it stores the result.
 */
#include "flow/CoinBalance.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "flow/PrefKeys.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PreferenceStore.hpp"

namespace lh {

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
}  // namespace

std::int32_t CoinBalance::SaturatingAdd(std::int32_t a, std::int64_t b) {
    // Both terms fit in 33 bits after the clamp of b, so the 64-bit sum cannot overflow.
    const std::int64_t sum = static_cast<std::int64_t>(a) + std::clamp(b, 2 * kMin, 2 * kMax);
    // The sum is narrowed only after this clamp, so the cast cannot change its value.
    return static_cast<std::int32_t>(std::clamp(sum, kMin, kMax));
}

std::int32_t CoinBalance::Add(PreferenceStore& prefs, std::int64_t amount, std::string_view who) {
    const std::int32_t balance = prefs.GetInt(PrefKeys::kCoins);
    const std::int32_t result = SaturatingAdd(balance, amount);
    const std::int64_t exact = static_cast<std::int64_t>(balance) + amount;
    // With a balance of 2147483600 and an amount of 100, exact is 2147483700; 2147483647 is stored
    // and the warning reports 53 coins not kept.
    if (result != exact) {
        const bool above = exact > result;
        Log::Warning(std::string(who) + ": coins " + std::to_string(balance) +
                     (amount < 0 ? " - " + std::to_string(-amount) : " + " + std::to_string(amount)) +
                     (above ? " is past the largest" : " is below the smallest") +
                     " storable balance; " + std::to_string(result) + " is stored and " +
                     std::to_string(above ? exact - result : result - exact) +
                     " coins are not kept");
    }
    prefs.SetInt(PrefKeys::kCoins, result);
    return result;
}

}  // namespace lh
