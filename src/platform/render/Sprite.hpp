#pragma once
// An image as the game draws it: the file, its size in pixels, its pivot and its scale.
//
// Images are PNG or SVG files in the assets folder; the desktop back-end loads the pixels, this
// model reads only the size (PNG header, SVG width/height or viewBox). The pivot, the pixels per
// unit and the 9-slice border come from an art manifest when one lists the image: the nearest
// "manifest.json" with a "sprites" map in the image's folder or up to two folders above it,
// keyed by the image's path from the manifest's folder:
//   {"sprites": {"ui/panel.svg": {"pivot": [0.5, 0.5], "pixelsPerUnit": 100, "nineSlice": 40}}}
// (other keys of an entry are the art tools' business and are not read). An optional sidecar file
// beside the image, named after it plus ".json" ("art/coin.svg.json"), overrides them:
// {"pivot": [0.5, 0], "pixelsPerUnit": 64}.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Math.hpp"

namespace lh {

/// Widths in pixels of a 9-slice sprite's edges: corners keep their size, edges stretch along
/// their length, the middle stretches both ways. All 0 for a sprite that scales whole.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    /// True when any edge has a width.
    bool IsSet() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    bool operator==(const SpriteBorder&) const = default;
};

/// An immutable sprite. Shared by every renderer, image and clip that shows it.
class Sprite {
public:
    /// Pivot when the sidecar sets none: the centre.
    static constexpr Vector2 kDefaultPivot{0.5f, 0.5f};
    /// Pixels per world unit when the sidecar sets none.
    static constexpr float kDefaultPixelsPerUnit = 100.0f;

    /// `pixelSize` in pixels (above 0), `pivot` as a fraction of the size from the bottom-left
    /// corner, `pixelsPerUnit` above 0, `border` in pixels of the image.
    Sprite(std::string name, std::filesystem::path imagePath, Vector2 pixelSize,
           Vector2 pivot = kDefaultPivot, float pixelsPerUnit = kDefaultPixelsPerUnit,
           SpriteBorder border = {});

    /// The image's file name without extension.
    const std::string& name() const { return m_name; }
    /// Full path of the image file, inside the assets folder.
    const std::filesystem::path& imagePath() const { return m_imagePath; }
    /// Width and height in pixels.
    Vector2 pixelSize() const { return m_pixelSize; }
    /// The point the sprite is placed by, as a fraction of its size from the bottom-left corner.
    Vector2 pivot() const { return m_pivot; }
    /// Pixels of the image per world unit.
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    /// Width and height in world units at scale 1.
    Vector2 worldSize() const { return m_pixelSize / m_pixelsPerUnit; }
    /// The 9-slice border in pixels of the image; unset for a sprite that scales whole.
    const SpriteBorder& border() const { return m_border; }

    /// Reads the size of a PNG or SVG image, its art-manifest entry and its sidecar, if any.
    /// Null with `error` saying what is wrong (unreadable file, unknown format, no size, bad
    /// manifest or sidecar field, naming the file) on failure.
    static std::shared_ptr<Sprite> Load(const std::filesystem::path& imagePath, std::string& error);
    /// Size in pixels of a PNG or SVG image; false with `error` on failure.
    static bool ReadImageSize(const std::filesystem::path& imagePath, Vector2& size,
                              std::string& error);

private:
    std::string m_name;
    std::filesystem::path m_imagePath;
    Vector2 m_pixelSize;
    Vector2 m_pivot;
    float m_pixelsPerUnit;
    SpriteBorder m_border;
};

}  // namespace lh
