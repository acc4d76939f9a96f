/*
 * Turns each toast into a debug log line and a list entry, appended under a mutex; readers get a
 * copy taken under that mutex.
 */
#include "platform/java/HeadlessToastPresenter.hpp"

#include "platform/core/Log.hpp"

namespace lh::java {

void HeadlessToastPresenter::Show(const std::string& text, bool isLong) {
    Log::Debug(std::string("Toast (") + (isLong ? "long" : "short") + "): " + text);
    std::lock_guard lock(m_mutex);
    m_shown.push_back({text, isLong});
}

std::vector<HeadlessToastPresenter::Shown> HeadlessToastPresenter::ShownToasts() const {
    std::lock_guard lock(m_mutex);
    return m_shown;
}

}  // namespace lh::java
