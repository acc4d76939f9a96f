/*
 * Tells the engine's type registry which UI components exist and which of their members can be set
 * by name. Types the UI depends on are registered first, then each UI type with its fields. The
 * strings are the names data is matched against, so renaming a C++ member is harmless while
 * changing its string is not.
 */
#include "platform/ui/UiTypes.hpp"

#include "platform/core/Engine.hpp"
#include "platform/input/InputTypes.hpp"
#include "platform/render/RenderTypes.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/EventSystem.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputModule.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

void RegisterUiTypes(Engine& engine) {
    // Images name sprites, so the sprite loader must exist.
    RegisterRenderTypes(engine);
    RegisterInputTypes(engine);
    TypeRegistry& registry = engine.Registry();
    // Canvas stands for the whole set: it is the first type registered below, so finding it means
    // an earlier call already came this way. Keep it first, or change the type tested here with
    // it.
    if (registry.Find(typeid(Canvas))) return;

    registry.Register<Canvas>("Canvas")
        .Field("uiScaleMode", &Canvas::uiScaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("sortingOrder", &Canvas::sortingOrder);
    registry.Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    registry.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
    // Registered ahead of Text and Image, which name it as their base and so do not repeat its
    // colour and raycastTarget.
    registry.Register<Graphic>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
    registry.Register<Text>("Text")
        .Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("font", &Text::font);
    registry.Register<Image>("Image")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
    // No Graphic base: a button has no colour of its own, and what is seen of it comes from
    // graphics on or below its object.
    registry.Register<Button>("Button")
        .Field("interactable", &Button::interactable)
        .Field("action", &Button::action)
        .Field("onPress", &Button::onPress)
        .Field("onRelease", &Button::onRelease)
        .Field("onClick", &Button::onClick);
    // These two list no fields; registering them just makes their names known.
    registry.Register<EventSystem>("EventSystem");
    registry.Register<InputModule>("InputModule");
}

}  // namespace lh
