#pragma once
// A line or block of text in the UI.

#include <string>

#include "platform/core/FieldCodec.hpp"
#include "platform/ui/Graphic.hpp"

namespace lh {

/// Where text sits in its rect.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// Text drawn in its rect with the back-end's font.
class Text : public Graphic {
public:
    /// Dark grey, the usual colour of UI text.
    Text() { color = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}; }

    /// What is shown.
    std::string text;
    /// Height of a line in canvas units.
    int fontSize = 14;
    /// Where the text sits in the rect.
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Font family or file the back-end looks for; empty for its default font.
    std::string font;
};

/// Reads an anchor by name ("MiddleCenter").
template <>
struct FieldCodec<TextAnchor> {
    /// Fails naming the accepted names.
    static void Read(const nlohmann::json& j, TextAnchor& out, FieldContext& ctx);
};

}  // namespace lh
