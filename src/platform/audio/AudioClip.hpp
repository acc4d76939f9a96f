#pragma once
// A sound as data: its length, and what the desktop back-end plays for it (a generator it
// synthesises, or a sound file in the assets folder).
//
// Description file (JSON), e.g. "audio/coinpick.json":
//   {"length": 0.25, "generator": "coin", "parameters": {"pitch": 880}}
//   {"length": 94.0, "file": "audio/music.ogg"}

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace lh {

/// An immutable sound clip. Headless, only its length matters: it tells a source how long the
/// clip plays.
class AudioClip {
public:
    /// Longest clip in seconds. The desktop back-end holds a clip's whole sound in memory
    /// (about 0.3 MB per second while it is made), so an hour of music would cost a gigabyte;
    /// five minutes is more than any of the game's sounds or loops needs.
    static constexpr float kMaxLength = 300.0f;

    /// `length` in seconds (negative values count as 0); exactly one of `generator` and `file`
    /// is expected to be set.
    AudioClip(std::string name, float length, std::string generator = {}, std::string file = {},
              nlohmann::json parameters = {});

    /// Name of the clip (its description file's stem).
    const std::string& name() const { return m_name; }
    /// Length in seconds.
    float length() const { return m_length; }
    /// Id of the sound the back-end synthesises; empty when the clip plays a file.
    const std::string& generator() const { return m_generator; }
    /// Path of the sound file relative to the assets folder (open it through the assets-folder
    /// resolver); empty for a generated clip.
    const std::string& file() const { return m_file; }
    /// Settings of the generator, as written in the description (an object, or null).
    const nlohmann::json& parameters() const { return m_parameters; }

    /// Reads a description file; null with `error` naming the field on failure.
    static std::shared_ptr<AudioClip> Load(const std::filesystem::path& descriptionFile,
                                           std::string& error);
    /// Reads a description; `name` names the clip. Null with `error` on failure, also for a
    /// length above kMaxLength.
    static std::shared_ptr<AudioClip> FromJson(const nlohmann::json& description, std::string name,
                                               std::string& error);

private:
    std::string m_name;
    float m_length;
    std::string m_generator;
    std::string m_file;
    nlohmann::json m_parameters;
};

}  // namespace lh
