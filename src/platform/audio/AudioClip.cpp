/*
 * Builds clips from JSON descriptions and refuses a malformed one with a message about the field
 * at fault. Load reads and parses the file, then hands the result to FromJson, which checks the
 * fields before it constructs anything, so a caller gets either a complete clip or null.
 */
#include "platform/audio/AudioClip.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/AssetPath.hpp"
#include "platform/core/JsonText.hpp"

namespace lh {

// A negative length becomes 0, and so does NaN, because std::max returns its first argument when
// the comparison is false.
AudioClip::AudioClip(std::string name, float length, std::string generator, std::string file,
                     nlohmann::json parameters)
    : m_name(std::move(name)),
      m_length(std::max(0.0f, length)),
      m_generator(std::move(generator)),
      m_file(std::move(file)),
      m_parameters(std::move(parameters)) {}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& descriptionFile,
                                           std::string& error) {
    std::string readError;
    auto text = ReadTextFile(descriptionFile, readError);
    if (!text) {
        error = "cannot read the clip description: " + readError;
        return nullptr;
    }
    nlohmann::json description;
    if (!JsonText::Parse(*text, description, readError)) {
        error = "the clip description is " + readError;
        return nullptr;
    }
    // The stem drops folder and extension: "audio/coinpick.json" gives the name "coinpick".
    return FromJson(description, descriptionFile.stem().string(), error);
}

std::shared_ptr<AudioClip> AudioClip::FromJson(const nlohmann::json& d, std::string name,
                                               std::string& error) {
    if (!d.is_object()) {
        error = "a clip description is a JSON object";
        return nullptr;
    }
    // Unknown keys are errors, so a misspelt "lenght" is reported by its name.
    for (auto& [key, value] : d.items())
        if (key != "length" && key != "generator" && key != "file" && key != "parameters") {
            error = "unknown key \"" + key + "\" (expected length, generator, file, parameters)";
            return nullptr;
        }
    // The order matters: contains comes before the const operator[], which needs an existing key,
    // and is_number before get, which throws on a string. The value is tested as the float the
    // clip will hold, so 1e-50, which rounds to 0, is refused.
    if (!d.contains("length") || !d["length"].is_number() ||
        !std::isfinite(d["length"].get<float>()) || d["length"].get<float>() <= 0) {
        error = "field \"length\": expected the clip's length in seconds, a number above 0";
        return nullptr;
    }
    // Compared as double: 300.00001 would round to 300 as a float and pass.
    if (d["length"].get<double>() > kMaxLength) {
        error = "field \"length\": " + d["length"].dump() + " s is longer than the longest clip, " +
                std::to_string(static_cast<int>(kMaxLength)) +
                " s (a clip's whole sound is held in memory)";
        return nullptr;
    }
    bool hasGenerator = d.contains("generator"), hasFile = d.contains("file");
    // Equal flags mean both keys are present or neither is.
    if (hasGenerator == hasFile) {
        error = "a clip names exactly one of \"generator\" and \"file\"";
        return nullptr;
    }
    std::string generator, file;
    if (hasGenerator) {
        if (!d["generator"].is_string() || d["generator"].get<std::string>().empty()) {
            error = "field \"generator\": expected a generator id (a non-empty string)";
            return nullptr;
        }
        generator = d["generator"].get<std::string>();
    } else {
        if (!d["file"].is_string() || d["file"].get<std::string>().empty()) {
            error = "field \"file\": expected a path inside the assets folder";
            return nullptr;
        }
        file = d["file"].get<std::string>();
        std::filesystem::path p(file);
        // This looks only at the text of the path, part by part: "a/../b.ogg" is refused although
        // it would end up inside the folder, while a file named "..a.ogg" passes.
        bool leaves = p.is_absolute() || p.has_root_name() ||
                      std::any_of(p.begin(), p.end(), [](auto& part) { return part == ".."; });
        if (leaves) {
            error = "field \"file\": \"" + file + "\" must stay inside the assets folder";
            return nullptr;
        }
    }
    // Stays null when the description has no parameters.
    nlohmann::json parameters;
    if (d.contains("parameters")) {
        if (!d["parameters"].is_object()) {
            error = "field \"parameters\": expected an object";
            return nullptr;
        }
        parameters = d["parameters"];
    }
    return std::make_shared<AudioClip>(std::move(name), d["length"].get<float>(),
                                       std::move(generator), std::move(file),
                                       std::move(parameters));
}

}  // namespace lh
