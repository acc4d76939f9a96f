/*
 * Maps a result to fixed text; Playing and unlisted values share the last return.
 */
#include "flow/LevelRunStats.hpp"

namespace lh {

std::string_view LevelRunStats::ResultName(Result result) {
    switch (result) {
        case Result::Won: return "won";
        case Result::Failed: return "failed";
        case Result::Playing: break;
    }
    return "playing";
}

}  // namespace lh
