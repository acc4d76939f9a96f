/*
 * Turns a dependency-check result into its enumerator's spelling, a view of a string literal that
 * stays valid for the whole run.
 */
#include "platform/sdk/Firebase.hpp"

namespace lh::sdk::firebase {

std::string_view DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators, such as a cast 8; without a default label,
    // compilers can warn when a new enumerator lacks a case.
    return "UnavailableOther";
}

}  // namespace lh::sdk::firebase
