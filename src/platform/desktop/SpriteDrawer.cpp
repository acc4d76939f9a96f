#include "platform/desktop/SpriteDrawer.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/RenderWorld.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh::desktop {

namespace {

constexpr float kRadToDeg = 180.0f / 3.14159265358979f;
// Below this (degrees) a sprite counts as upright and is placed on whole pixels.
constexpr float kUprightDegrees = 0.01f;
// A transform whose 2D part has an area below this draws nothing (a zero scale).
constexpr float kDegenerate = 1e-8f;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float Fraction(float v) { return v - std::floor(v); }

/// The component as a T: an exact type check first, as a dynamic_cast walking the class tree
/// costs more than the rest of the list's bookkeeping (hundreds of items a frame).
template <class T>
T* As(Component* c) {
    if (typeid(*c) == typeid(T)) return static_cast<T*>(c);
    return dynamic_cast<T*>(c);
}

bool OffScreen(SDL_FPoint centre, float radius, float width, float height) {
    return centre.x + radius < 0 || centre.y + radius < 0 || centre.x - radius > width ||
           centre.y - radius > height;
}

}  // namespace

void SpriteDrawer::Draw(Engine& engine) {
    m_drawn = 0;
    RenderWorld& world = RenderWorld::Of(engine);
    Camera* camera = world.MainCamera();
    if (!camera) {
        auto cameras = world.Cameras();
        camera = cameras.empty() ? nullptr : cameras.front();
    }
    Vector2 out = m_renderer.OutputSize();
    if (!camera) {
        m_renderer.Clear({0, 0, 0, 1});
        return;
    }
    View view;
    view.eye = camera->transform().Position().xy();
    view.width = out.x;
    view.height = out.y;
    float halfHeight = camera->HalfHeightAt(out.y > 0 ? out.x / out.y : 0.0f);
    view.pixelsPerUnit = out.y / (2 * std::max(0.001f, halfHeight));
    const Vector2 half{view.width / 2 / view.pixelsPerUnit, view.height / 2 / view.pixelsPerUnit};
    const std::vector<Component*>& list = world.DrawList(view.eye - half, view.eye + half);
    // A background that hides the whole screen makes clearing it first wasted work.
    auto* first = list.empty() ? nullptr : As<SpriteRenderer>(list.front());
    if (!first || !Covers(*first, view)) m_renderer.Clear(camera->backgroundColor);
    for (Component* c : list) {
        if (auto* sprite = As<SpriteRenderer>(c))
            DrawSprite(*sprite, view);
        else if (auto* particles = As<ParticleSystem>(c))
            DrawParticles(*particles, view);
    }
}

bool SpriteDrawer::Covers(const SpriteRenderer& renderer, const View& view) const {
    const Sprite* sprite = renderer.sprite.get();
    if (!sprite || !m_renderer.textures().KnownOpaque(sprite->imagePath())) return false;
    Color tint = renderer.color;
    if (const Material* m = renderer.sharedMaterial.get()) tint = Multiply(tint, m->color);
    if (tint.a < 1) return false;
    const Affine& m = renderer.transform().LocalToWorld();
    Vector3 ex = m.ApplyLinear({1, 0, 0}), ey = m.ApplyLinear({0, 1, 0});
    if (std::fabs(ex.y) > 1e-6f || std::fabs(ey.x) > 1e-6f) return false;  // turned
    Vector2 world = sprite->worldSize(), pivot = sprite->pivot();
    float w = std::fabs(ex.x) * world.x * view.pixelsPerUnit;
    float h = std::fabs(ey.y) * world.y * view.pixelsPerUnit;
    SDL_FPoint at = view.ToScreen(m.t);
    // Whole pixels short of the edges, as the blit rounds them.
    float left = at.x - pivot.x * w, top = at.y - (1 - pivot.y) * h;
    return left <= -1 && top <= -1 && left + w >= view.width + 1 && top + h >= view.height + 1;
}

void SpriteDrawer::DrawSprite(const SpriteRenderer& renderer, const View& view) {
    const Sprite* sprite = renderer.sprite.get();
    if (!sprite) return;
    const Affine& m = renderer.transform().LocalToWorld();
    Vector3 ex = m.ApplyLinear({1, 0, 0}), ey = m.ApplyLinear({0, 1, 0});
    Vector2 world = sprite->worldSize();
    SDL_FPoint at = view.ToScreen(m.t);
    // A cheap bound first (no root, no angle): most of what is listed is off the screen.
    const float reach = ((std::fabs(ex.x) + std::fabs(ex.y)) * world.x +
                         (std::fabs(ey.x) + std::fabs(ey.y)) * world.y) *
                        view.pixelsPerUnit;
    if (OffScreen(at, reach, view.width, view.height)) return;
    float det = ex.x * ey.y - ex.y * ey.x;
    if (std::fabs(det) < kDegenerate) return;
    // A mirrored transform is a flip about the pivot of an unmirrored one.
    bool mirrored = det < 0;
    if (mirrored) ex = -ex;
    bool flipX = mirrored != renderer.flipX, flipY = renderer.flipY;
    float w = std::hypot(ex.x, ex.y) * world.x * view.pixelsPerUnit;
    float h = std::hypot(ey.x, ey.y) * world.y * view.pixelsPerUnit;
    if (OffScreen(at, w + h, view.width, view.height)) return;
    float degrees = std::atan2(ex.y, ex.x) * kRadToDeg;
    Vector2 pivot = sprite->pivot();
    SDL_FPoint centre{(flipX ? 1 - pivot.x : pivot.x) * w, (flipY ? pivot.y : 1 - pivot.y) * h};
    SDL_FRect rect{at.x - centre.x, at.y - centre.y, w, h};
    Color tint = renderer.color;
    const Material* material = renderer.sharedMaterial.get();
    if (material) {
        tint = Multiply(tint, material->color);
        if (material->mainTextureScale != Vector2{1, 1} ||
            material->mainTextureOffset != Vector2{}) {
            ++m_drawn;
            return DrawTiled(renderer, rect, material->mainTextureScale,
                             material->mainTextureOffset, tint);
        }
    }
    if (tint.a <= 0) return;
    ++m_drawn;
    TextureCache::Look look;
    look.tint = tint;
    SDL_RendererFlip flip = static_cast<SDL_RendererFlip>((flipX ? SDL_FLIP_HORIZONTAL : 0) |
                                                          (flipY ? SDL_FLIP_VERTICAL : 0));
    if (std::fabs(degrees) < kUprightDegrees) {
        // Whole-pixel edges: neighbouring tiles meet without seams, and the raster is made at
        // exactly this size, so the blit does not scale.
        float x0 = std::round(rect.x), x1 = std::round(rect.x + rect.w);
        float y0 = std::round(rect.y), y1 = std::round(rect.y + rect.h);
        if (x1 <= x0 || y1 <= y0) return;
        SDL_FRect snapped{x0, y0, x1 - x0, y1 - y0};
        if (flip != SDL_FLIP_NONE) {
            // A mirrored raster is a plain blit; mirroring in the blit is several times slower.
            TextureCache::Look mirrored = look;
            mirrored.flipX = flipX;
            mirrored.flipY = flipY;
            auto ready = m_renderer.textures().Get(sprite->imagePath(), static_cast<int>(x1 - x0),
                                                   static_cast<int>(y1 - y0), mirrored);
            if (ready.texture) {
                m_renderer.DrawView(ready, snapped, 0, {}, SDL_FLIP_NONE,
                                    ready.tinted ? Color{} : tint);
                return;
            }
        }
        auto tex = m_renderer.textures().Get(sprite->imagePath(), static_cast<int>(x1 - x0),
                                             static_cast<int>(y1 - y0), look);
        SDL_FPoint pivotIn{at.x - x0, at.y - y0};
        m_renderer.DrawView(tex, snapped, 0, pivotIn, flip, tex.tinted ? Color{} : tint);
        return;
    }
    int pw = std::max(1, static_cast<int>(std::lround(w)));
    int ph = std::max(1, static_cast<int>(std::lround(h)));
    // SDL turns clockwise on a screen whose y points down; the world turns counter-clockwise.
    double clockwise = -degrees;
    // A raster made turned (to the whole degree) is a plain blit: the centre of the picture
    // goes where turning the rect about the pivot takes it.
    TextureCache::Look turned = look;
    turned.degrees = static_cast<int>(std::lround(clockwise));
    turned.flipX = flipX;
    turned.flipY = flipY;
    auto ready = m_renderer.textures().Get(sprite->imagePath(), pw, ph, turned);
    if (ready.texture) {
        double a = turned.degrees * 3.14159265358979 / 180;
        float dx = rect.x + w / 2 - at.x, dy = rect.y + h / 2 - at.y;
        float cx = at.x + static_cast<float>(dx * std::cos(a) - dy * std::sin(a));
        float cy = at.y + static_cast<float>(dx * std::sin(a) + dy * std::cos(a));
        SDL_FRect r{std::round(cx - ready.width / 2.0f), std::round(cy - ready.height / 2.0f),
                    static_cast<float>(ready.width), static_cast<float>(ready.height)};
        m_renderer.DrawView(ready, r, 0, {}, SDL_FLIP_NONE, ready.tinted ? Color{} : tint);
        return;
    }
    auto tex = m_renderer.textures().Get(sprite->imagePath(), pw, ph, look);
    m_renderer.DrawView(tex, rect, clockwise, centre, flip, tex.tinted ? Color{} : tint);
}

void SpriteDrawer::DrawTiled(const SpriteRenderer& renderer, const SDL_FRect& quad, Vector2 repeat,
                             Vector2 offset, Color tint) {
    if (tint.a <= 0 || repeat.x <= 0 || repeat.y <= 0) return;
    float tileW = quad.w / repeat.x, tileH = quad.h / repeat.y;
    int w = std::max(1, static_cast<int>(std::lround(tileW)));
    int h = std::max(1, static_cast<int>(std::lround(tileH)));
    TextureCache::Look look;
    look.tint = tint;
    auto tex = m_renderer.textures().Get(renderer.sprite->imagePath(), w, h, look);
    if (!tex.texture) return;
    if (tex.tinted) tint = Color{};
    Vector2 out = m_renderer.OutputSize();
    SDL_Rect clip{static_cast<int>(std::lround(quad.x)), static_cast<int>(std::lround(quad.y)),
                  static_cast<int>(std::lround(quad.w)), static_cast<int>(std::lround(quad.h))};
    SDL_Rect screen{0, 0, static_cast<int>(out.x), static_cast<int>(out.y)};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&clip, &screen, &visible)) return;
    SDL_RenderSetClipRect(&m_renderer.sdl(), &visible);
    // Tile k starts at (k - offset) tile widths from the quad's left edge; x grows to the right,
    // and a growing y offset moves the texture down.
    float startX = std::round(quad.x - Fraction(offset.x) * w);
    float bottom = quad.y + quad.h;
    float startY = std::round(bottom + Fraction(offset.y) * h) - h;  // top of the lowest tile
    float visibleLeft = static_cast<float>(visible.x), visibleRight = visibleLeft + visible.w;
    float visibleTop = static_cast<float>(visible.y), visibleBottom = visibleTop + visible.h;
    for (float y = startY; y + h > visibleTop; y -= h) {
        if (y >= visibleBottom) continue;
        for (float x = startX; x < visibleRight; x += w) {
            if (x + w <= visibleLeft) continue;
            SDL_FRect r{x, y, static_cast<float>(w), static_cast<float>(h)};
            m_renderer.DrawView(tex, r, 0, {}, SDL_FLIP_NONE, tint);
        }
    }
    SDL_RenderSetClipRect(&m_renderer.sdl(), nullptr);
}

void SpriteDrawer::DrawParticles(const ParticleSystem& system, const View& view) {
    const auto& particles = system.particles();
    if (particles.empty()) return;
    ++m_drawn;
    const Sprite* sprite = system.sprite.get();
    float aspect = sprite ? sprite->pixelSize().y / sprite->pixelSize().x : 1;
    for (const Particle& p : particles) {
        float size = p.size * view.pixelsPerUnit;
        if (size < 0.5f || p.color.a <= 0) continue;
        SDL_FPoint at = view.ToScreen(p.position);
        if (OffScreen(at, size, view.width, view.height)) continue;
        if (!sprite) {
            m_renderer.DrawDisc({at.x, view.height - at.y}, size, p.color);
            continue;
        }
        int w = std::max(1, static_cast<int>(std::lround(size)));
        int h = std::max(1, static_cast<int>(std::lround(size * aspect)));
        auto tex = m_renderer.textures().Get(sprite->imagePath(), w, h);
        SDL_FRect r{std::round(at.x - w / 2.0f), std::round(at.y - h / 2.0f), static_cast<float>(w),
                    static_cast<float>(h)};
        m_renderer.DrawView(tex, r, 0, {}, SDL_FLIP_NONE, p.color);
    }
}

}  // namespace lh::desktop
