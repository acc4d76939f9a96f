#include "platform/render/Sprite.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/AssetPath.hpp"
#include "platform/core/JsonText.hpp"

namespace lh {

namespace {

namespace fs = std::filesystem;

constexpr std::array<unsigned char, 8> kPngSignature = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1a, '\n'};
// Bytes of a PNG up to the end of the IHDR width and height.
constexpr std::size_t kPngHeaderBytes = 24;
// Where an SVG's root element is looked for; past this the file is not taken for an SVG.
constexpr std::size_t kSvgSearchBytes = 64 * 1024;
// Folders searched for an art manifest: the image's own and the two above it.
constexpr int kManifestSearchDepth = 3;

std::optional<std::string> ReadPrefix(const fs::path& file, std::size_t bytes) {
    std::string error;  // the caller names the image
    return ReadTextFile(file, error, bytes);
}

std::uint32_t BigEndian32(const std::string& d, std::size_t at) {
    auto b = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + i]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "64", "64.5" or "64px"; anything else (mm, %, em) is not a pixel length.
std::optional<float> PixelLength(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    if (text.ends_with("px")) text.remove_suffix(2);
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The value of attribute `name` in the text of a tag, quoted with ' or "; empty when absent.
std::optional<std::string> Attribute(const std::string& tag, std::string_view name) {
    for (auto at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
        if (at == 0 || !IsSpace(tag[at - 1])) continue;  // "stroke-width" is not "width"
        std::size_t i = at + name.size();
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && IsSpace(tag[i])) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        auto close = tag.find(tag[i], i + 1);
        if (close == std::string::npos) return std::nullopt;
        return tag.substr(i + 1, close - i - 1);
    }
    return std::nullopt;
}

bool SvgSize(const std::string& data, Vector2& size, std::string& error) {
    auto open = data.find("<svg");
    if (open == std::string::npos) {
        error = "not a PNG or SVG image";
        return false;
    }
    auto close = data.find('>', open);
    if (close == std::string::npos) {
        error = "SVG: the <svg> tag does not end";
        return false;
    }
    std::string tag = data.substr(open, close - open);
    std::optional<float> width, height;
    std::optional<Vector2> viewBox;
    if (auto w = Attribute(tag, "width")) width = PixelLength(*w);
    if (auto h = Attribute(tag, "height")) height = PixelLength(*h);
    if (auto box = Attribute(tag, "viewBox")) {
        std::replace(box->begin(), box->end(), ',', ' ');
        std::istringstream in(*box);
        float v[4];
        if (in >> v[0] >> v[1] >> v[2] >> v[3]) viewBox = Vector2{v[2], v[3]};
    }
    if (width && height) {
        size = {*width, *height};
    } else if (viewBox) {
        size = *viewBox;
    } else {
        error = "SVG has no width and height in pixels and no viewBox";
        return false;
    }
    if (!(size.x > 0) || !(size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        error = "SVG size is not above 0";
        return false;
    }
    return true;
}

// Fills pivot and pixels per unit from the sidecar beside `image`, when there is one.
bool ReadSidecar(const fs::path& image, Vector2& pivot, float& ppu, std::string& error) {
    fs::path sidecar = image;
    sidecar += ".json";
    std::error_code ec;
    if (!fs::exists(sidecar, ec)) return true;
    std::string label = "sidecar " + sidecar.filename().string();
    // A link placed beside the image must not lead out of the image's folder.
    if (fs::weakly_canonical(sidecar, ec).parent_path() !=
        fs::weakly_canonical(image, ec).parent_path()) {
        error = label + " leads out of the image's folder";
        return false;
    }
    auto text = ReadTextFile(sidecar, error);
    if (!text) return false;
    nlohmann::json j;
    if (!JsonText::Parse(*text, j, error)) {
        error = label + ": " + error;
        return false;
    }
    if (!j.is_object()) {
        error = label + " is not a JSON object";
        return false;
    }
    for (auto& [key, value] : j.items()) {
        if (key == "pivot") {
            if (!value.is_array() || value.size() != 2 || !value[0].is_number() ||
                !value[1].is_number()) {
                error = label + ": field \"pivot\": expected [x, y]";
                return false;
            }
            pivot = {value[0].get<float>(), value[1].get<float>()};
        } else if (key == "pixelsPerUnit") {
            if (!value.is_number() || !(value.get<float>() > 0) ||
                !std::isfinite(value.get<float>())) {
                error = label + ": field \"pixelsPerUnit\": expected a number above 0";
                return false;
            }
            ppu = value.get<float>();
        } else {
            error = label + ": unknown key \"" + key + "\" (expected pivot, pixelsPerUnit)";
            return false;
        }
    }
    return true;
}

/// A parsed art manifest and the time its file was written, so an edited file is read again.
struct ManifestFile {
    fs::file_time_type written;
    nlohmann::json sprites;  // the "sprites" map, or null when the file has none
    std::string error;       // why the file cannot be used; empty when it can
};

// Manifests are shared by every sprite of a folder: each is read once per change. Sprites load
// on the main thread, but nothing here requires it, so the cache is locked.
std::mutex g_manifestMutex;
std::map<fs::path, ManifestFile> g_manifests;

ManifestFile ReadManifest(const fs::path& file, fs::file_time_type written) {
    ManifestFile m{written, nullptr, {}};
    std::string error;
    auto text = ReadTextFile(file, error);
    // Only the "sprites" map is kept: the rest of a manifest (a hand's skeleton, say) is the art
    // tools' business, checked as JSON but never built.
    JsonText::Member sprites;
    if (!text) {
        m.error = "art manifest: " + error;
    } else if (!JsonText::ParseMember(*text, "sprites", sprites, error)) {
        m.error = "art manifest " + file.string() + ": " + error;
    } else if (!sprites.rootIsObject) {
        m.error = "art manifest " + file.string() + " is not a JSON object";
    } else if (sprites.found) {
        if (!sprites.value.is_object())
            m.error =
                "art manifest " + file.string() + ": \"sprites\" must map image paths to entries";
        else
            m.sprites = std::move(sprites.value);
    }
    return m;
}

bool ReadPivot(const nlohmann::json& value, Vector2& pivot) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        return false;
    pivot = {value[0].get<float>(), value[1].get<float>()};
    return std::isfinite(pivot.x) && std::isfinite(pivot.y);
}

bool ReadPositive(const nlohmann::json& value, float& out) {
    if (!value.is_number()) return false;
    float v = value.get<float>();
    if (!(v > 0) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Fills pivot, pixels per unit and border from the nearest art manifest that lists `image`.
bool ReadManifestEntry(const fs::path& image, Vector2& pivot, float& ppu, SpriteBorder& border,
                       std::string& error) {
    std::error_code ec;
    fs::path dir = image.parent_path();
    fs::path relative = image.filename();
    for (int depth = 0; depth < kManifestSearchDepth && !dir.empty(); ++depth) {
        fs::path file = dir / "manifest.json";
        if (fs::is_regular_file(file, ec)) {
            auto written = fs::last_write_time(file, ec);
            nlohmann::json entry;
            {
                std::lock_guard lock(g_manifestMutex);
                auto it = g_manifests.find(file);
                if (it == g_manifests.end() || it->second.written != written)
                    it = g_manifests.insert_or_assign(file, ReadManifest(file, written)).first;
                if (!it->second.error.empty()) {
                    error = it->second.error;
                    return false;
                }
                if (!it->second.sprites.is_null()) {
                    // The nearest art manifest decides: an image it does not list has none.
                    auto found = it->second.sprites.find(relative.generic_string());
                    if (found == it->second.sprites.end()) return true;
                    entry = *found;
                }
            }
            if (!entry.is_null()) {
                std::string label =
                    "art manifest " + file.string() + ": \"" + relative.generic_string() + "\"";
                if (!entry.is_object()) {
                    error = label + " must be an object";
                    return false;
                }
                if (entry.contains("pivot") && !ReadPivot(entry["pivot"], pivot)) {
                    error = label + ": field \"pivot\": expected [x, y]";
                    return false;
                }
                if (entry.contains("pixelsPerUnit") && !ReadPositive(entry["pixelsPerUnit"], ppu)) {
                    error = label + ": field \"pixelsPerUnit\": expected a number above 0";
                    return false;
                }
                if (entry.contains("nineSlice")) {
                    float edge = 0;
                    if (!ReadPositive(entry["nineSlice"], edge)) {
                        error = label +
                                ": field \"nineSlice\": expected a corner size in pixels above 0";
                        return false;
                    }
                    border = {edge, edge, edge, edge};
                }
                return true;
            }
        }
        relative = dir.filename() / relative;
        fs::path parent = dir.parent_path();
        if (parent == dir) break;
        dir = parent;
    }
    return true;
}

}  // namespace

Sprite::Sprite(std::string name, std::filesystem::path imagePath, Vector2 pixelSize, Vector2 pivot,
               float pixelsPerUnit, SpriteBorder border)
    : m_name(std::move(name)),
      m_imagePath(std::move(imagePath)),
      m_pixelSize(pixelSize),
      m_pivot(pivot),
      m_pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit),
      m_border(border) {}

bool Sprite::ReadImageSize(const std::filesystem::path& imagePath, Vector2& size,
                           std::string& error) {
    auto data = ReadPrefix(imagePath, kSvgSearchBytes);
    if (!data) {
        error = "cannot open the image \"" + imagePath.string() + "\"";
        return false;
    }
    if (data->size() >= kPngSignature.size() &&
        std::equal(kPngSignature.begin(), kPngSignature.end(), data->begin(),
                   [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); })) {
        if (data->size() < kPngHeaderBytes || data->compare(12, 4, "IHDR") != 0) {
            error = "PNG without an IHDR header";
            return false;
        }
        std::uint32_t w = BigEndian32(*data, 16), h = BigEndian32(*data, 20);
        if (w == 0 || h == 0) {
            error = "PNG size is 0";
            return false;
        }
        size = {static_cast<float>(w), static_cast<float>(h)};
        return true;
    }
    return SvgSize(*data, size, error);
}

std::shared_ptr<Sprite> Sprite::Load(const std::filesystem::path& imagePath, std::string& error) {
    Vector2 size;
    if (!ReadImageSize(imagePath, size, error)) return nullptr;
    Vector2 pivot = kDefaultPivot;
    float ppu = kDefaultPixelsPerUnit;
    SpriteBorder border;
    if (!ReadManifestEntry(imagePath, pivot, ppu, border, error)) return nullptr;
    if (!ReadSidecar(imagePath, pivot, ppu, error)) return nullptr;
    return std::make_shared<Sprite>(imagePath.stem().string(), imagePath, size, pivot, ppu, border);
}

}  // namespace lh
