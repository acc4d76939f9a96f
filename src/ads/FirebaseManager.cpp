#include "ads/FirebaseManager.hpp"

#include "ads/networks/FirebaseReadiness.hpp"

namespace lh {

std::atomic<bool>& FirebaseManager::hasInitialized() { return FirebaseReadiness::Flag(); }

}  // namespace lh
