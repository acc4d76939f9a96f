#pragma once
// The stored coin balance ("coins") and the sums that change it. A balance near the 32-bit
// limit must not wrap into a negative one, so every sum stops at the limit and says so.

#include <cstdint>
#include <string_view>

namespace lh {

class PreferenceStore;

/// Saturating coin arithmetic on the stored balance. Main thread only (it uses the store).
class CoinBalance {
public:
    /// `a` + `b` held to the signed 32-bit range.
    static std::int32_t SaturatingAdd(std::int32_t a, std::int64_t b);

    /// Stores balance + `amount` (negative to spend) and returns the new balance. A sum past the
    /// 32-bit range stores the limit instead and logs a warning naming `who`, the balance, the
    /// amount and what was not kept.
    static std::int32_t Add(PreferenceStore& prefs, std::int64_t amount, std::string_view who);
};

}  // namespace lh
