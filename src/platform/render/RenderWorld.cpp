/*
 * Keeps track of what can be drawn, picks what a view needs in back-to-front order, and advances
 * animation and particles once a frame. Added renderers and particle systems become entries filed
 * in a grid of cells; a box query poses visible sprite animations, refiles what moved, visits the
 * cells near the box and sorts the result. The cells, the unfiled list and the transform map all
 * hold indices into m_entries, so entries are removed only in Compact, which rebuilds all three.
 * Destroyed components are skipped through their Ref until then.
 */
#include "platform/render/RenderWorld.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/render/Animator.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/ParticleSystem.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/render/SpriteRenderer.hpp"

namespace lh {

namespace {
// Drops destroyed entries once the list has doubled since it was last pruned, so remembering
// n components costs O(n) in all instead of a scan of the whole list for each one.
template <class T>
void Remember(std::vector<Ref<T>>& list, std::size_t& prunedSize, T& item) {
    // After a pruning that left 10 entries, the next scan waits until the list holds 20.
    if (list.size() >= 2 * prunedSize) {
        std::erase_if(list, [](const Ref<T>& r) { return !r; });
        prunedSize = std::max<std::size_t>(list.size(), 1);
    }
    list.emplace_back(&item);
}
}  // namespace

RenderWorld& RenderWorld::Of(Engine& engine) {
    // Has to be asked before Service, which creates the world when there is none; afterwards a new
    // one could not be told from an old one, and a second hook would step everything twice a
    // frame.
    bool fresh = engine.FindService<RenderWorld>() == nullptr;
    RenderWorld& world = engine.Service<RenderWorld>();
    if (fresh)
        engine.AddPhaseHook(
            FramePhase::Timers, [&world, &engine] { world.Step(engine.time().deltaTime); },
            kAnimationOrder);
    return world;
}

RenderWorld::~RenderWorld() {
    // Transforms can outlive this world and would go on writing to m_moves. A dead entry's
    // transform may already be freed, so it is left alone.
    for (Entry& e : m_entries)
        if (e.ref) e.transform->SetMoveLog(nullptr);
}

void RenderWorld::Add(Renderer& renderer) { AddEntry(renderer, &renderer); }

// A particle system is kept twice: in m_particles to be stepped and as an entry to be drawn. The
// null renderer is what tells AddEntry which kind it has.
void RenderWorld::Add(ParticleSystem& particles) {
    Remember(m_particles, m_prunedParticles, particles);
    AddEntry(particles, nullptr);
}

void RenderWorld::AddEntry(Component& component, Renderer* renderer) {
    // Compacting renumbers the entries, so it comes before the new index is taken.
    if (m_entries.size() >= 2 * m_compactedSize) Compact();
    Entry e;
    e.ref = Ref<Component>(&component);
    e.component = &component;
    e.renderer = renderer;
    e.transform = &component.transform();
    // Never reused and unchanged by compaction, so it can settle ties in SortItems.
    e.made = m_made++;
    e.transform->SetMoveLog(&m_moves);
    e.spriteRenderer = dynamic_cast<SpriteRenderer*>(renderer);
    // The cast holds because only the ParticleSystem overload of Add passes a null renderer.
    e.particles = renderer ? nullptr : static_cast<ParticleSystem*>(&component);
    m_entries.push_back(std::move(e));
    const std::size_t index = m_entries.size() - 1;
    m_byTransform[m_entries.back().transform].push_back(index);
    // Comes last because File reads the transform, sprite renderer and particle pointers set
    // above.
    File(index);
}

namespace {
std::int64_t CellKey(int x, int y) {
    // x fills the upper 32 bits and y the lower. Going through uint32_t stops a negative y from
    // spreading its sign into x: cell (1, -1) gives 0x1FFFFFFFF.
    return (static_cast<std::int64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
}
// Floor rather than truncation, so that -0.5 falls in cell -1 and not in cell 0 together with 0.5.
int CellOf(float v) { return static_cast<int>(std::floor(v / RenderWorld::kCellSize)); }
}  // namespace

void RenderWorld::File(std::size_t index) {
    Entry& e = m_entries[index];
    e.sprite = e.spriteRenderer ? e.spriteRenderer->sprite.get() : nullptr;
    e.filed = false;
    if (e.sprite) {
        const Affine& m = e.transform->LocalToWorld();
        // Farthest any corner of the drawn quad can be from the pivot, in world units.
        const Vector2 size = e.sprite->worldSize();
        // An upper bound that holds for any rotation. An unrotated 2 x 1 sprite at scale 1 gives 3
        // and is filed; at scale 2 it gives 6, more than a cell, and stays unfiled.
        const float reach = (std::fabs(m.m[0][0]) + std::fabs(m.m[1][0])) * size.x +
                            (std::fabs(m.m[0][1]) + std::fabs(m.m[1][1])) * size.y;
        // A NaN reach fails the comparison and leaves the entry unfiled. The 1e9 limit keeps
        // CellOf's result, at most 2.5e8, within int.
        if (reach <= kCellSize && std::isfinite(m.t.x) && std::isfinite(m.t.y) &&
            std::fabs(m.t.x) < 1e9f && std::fabs(m.t.y) < 1e9f) {
            e.cell = CellKey(CellOf(m.t.x), CellOf(m.t.y));
            e.filed = true;
            m_cells[e.cell].push_back(index);
            return;
        }
    }
    if (e.particles) {
        // Filed by the middle of its bounds; what it emits before it moves stays inside them.
        Vector2 lower, upper;
        e.particles->Bounds(lower, upper);
        e.bounds = e.particles->BoundsVersion();
        const Vector2 middle = (lower + upper) * 0.5f;
        // Two cells across means at most one cell from the middle, the same reach that filed
        // sprites are held to and that the box query allows for.
        if (upper.x - lower.x <= 2 * kCellSize && upper.y - lower.y <= 2 * kCellSize &&
            std::isfinite(middle.x) && std::isfinite(middle.y) && std::fabs(middle.x) < 1e9f &&
            std::fabs(middle.y) < 1e9f) {
            e.cell = CellKey(CellOf(middle.x), CellOf(middle.y));
            e.filed = true;
            m_cells[e.cell].push_back(index);
            return;
        }
    }
    // Entries without a sprite, too large or without a usable position end up here and are visited
    // by every box query.
    m_unfiled.push_back(index);
}

// Finds the index through `filed` and `cell` as the last File left them, so it must run before
// File overwrites them.
void RenderWorld::Unfile(std::size_t index) {
    Entry& e = m_entries[index];
    std::vector<std::size_t>* list = &m_unfiled;
    if (e.filed) {
        auto it = m_cells.find(e.cell);
        if (it == m_cells.end()) return;
        list = &it->second;
    }
    auto at = std::find(list->begin(), list->end(), index);
    if (at != list->end()) list->erase(at);
    // Empty cells are dropped so that m_cells.size() counts occupied ones, which the box query
    // uses to choose its loop.
    if (e.filed && list->empty()) m_cells.erase(e.cell);
}

// One transform can serve several entries, such as a sprite renderer and a particle system on the
// same object: each live one is refiled, but the transform is notified once. Refiling leaves
// m_byTransform alone, so looping over its list is fine.
void RenderWorld::TakeMoves() {
    if (m_moves.empty()) return;
    std::vector<Transform*> moves;
    moves.swap(m_moves);
    for (Transform* t : moves) {
        auto it = m_byTransform.find(t);
        if (it == m_byTransform.end()) continue;
        bool taken = false;
        // Only a live entry proves `t` is still its transform: a gone object's may be freed.
        for (std::size_t index : it->second) {
            Entry& e = m_entries[index];
            if (!e.ref || e.transform != t) continue;
            if (!taken) t->TakenFromMoveLog();
            taken = true;
            Unfile(index);
            File(index);
        }
    }
}

// Erasing shifts the indices of later entries, so every container of indices is emptied and filled
// again. The survivors keep their order.
void RenderWorld::Compact() {
    std::erase_if(m_entries, [](const Entry& e) { return !e.ref; });
    m_compactedSize = std::max<std::size_t>(m_entries.size(), 1);
    m_cells.clear();
    m_unfiled.clear();
    m_byTransform.clear();
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_byTransform[m_entries[i].transform].push_back(i);
        File(i);
    }
}

void RenderWorld::Collect(std::size_t index, std::vector<Item>& items) {
    Entry& e = m_entries[index];
    Component* c = e.ref.Get();
    if (!c) return;
    const std::string* layerName;
    int order;
    if (e.renderer) {
        if (!e.renderer->IsLive()) return;
        layerName = &e.renderer->sortingLayerName;
        order = e.renderer->sortingOrder;
    } else {
        auto* p = static_cast<ParticleSystem*>(c);
        if (!p->IsLive()) return;
        p->CatchUp();  // listed to be drawn: show what stepping throughout would show
        layerName = &p->sortingLayerName;
        order = p->sortingOrder;
    }
    // Looks the layer up only when the renderer's layer name has changed or SetSortingLayers has
    // reset it to -2, sparing a search for each entry in each frame.
    if (e.layer < -1 || *layerName != e.layerName) {
        e.layer = LayerOf(*layerName);
        e.layerName = *layerName;
    }
    items.push_back({c, e.layer, order, e.transform->LocalToWorld().t.z, e.made});
}

// std::sort does not keep equal items in order, so `made`, which is unique, comes last; otherwise
// overlapping sprites with equal places could swap from one frame to the next.
void RenderWorld::SortItems(std::vector<Item>& items) {
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.z != b.z) return a.z > b.z;
        return a.made < b.made;
    });
}

void RenderWorld::Add(Camera& camera) { Remember(m_cameras, m_prunedCameras, camera); }
// The two flags keep an animator from being listed twice in the same list. One that changes mode
// can be in both, which is why Step and PoseForDraw test m_lazy again.
void RenderWorld::Add(Animator& animator) {
    if (animator.m_lazy && !animator.m_listedLazy) {
        animator.m_listedLazy = true;
        Remember(m_spriteAnimators, m_prunedSpriteAnimators, animator);
    } else if (!animator.m_lazy && !animator.m_listedEager) {
        animator.m_listedEager = true;
        Remember(m_animators, m_prunedAnimators, animator);
    }
}

void RenderWorld::NoteEntered(Animator& animator) { m_entered.emplace_back(&animator); }

void RenderWorld::SetSortingLayers(std::vector<std::string> backToFront) {
    // A list without the default layer gets it at the back: {"Back", "Front"} becomes Default,
    // Back, Front. LayerOf relies on it being present.
    if (std::find(backToFront.begin(), backToFront.end(), Renderer::kDefaultSortingLayer) ==
        backToFront.end())
        backToFront.insert(backToFront.begin(), Renderer::kDefaultSortingLayer);
    m_layers = std::move(backToFront);
    m_warnedLayers.clear();
    for (Entry& e : m_entries) e.layer = -2;  // looked up again when next listed
}

int RenderWorld::SortingLayerIndex(std::string_view name) const {
    auto it = std::find(m_layers.begin(), m_layers.end(), name);
    return it == m_layers.end() ? -1 : static_cast<int>(it - m_layers.begin());
}

int RenderWorld::LayerOf(std::string_view name) {
    int index = SortingLayerIndex(name);
    if (index >= 0) return index;
    // insert reports true only for a new name, so an unknown layer is logged once rather than
    // every time it is looked up.
    if (m_warnedLayers.insert(std::string(name)).second)
        Log::Warning("render: unknown sorting layer \"" + std::string(name) +
                     "\"; drawing it with \"Default\"");
    return SortingLayerIndex(Renderer::kDefaultSortingLayer);
}

std::vector<Component*> RenderWorld::DrawList() {
    PoseForDraw();
    std::vector<Item> items;
    for (std::size_t i = 0; i < m_entries.size(); ++i) Collect(i, items);
    SortItems(items);
    std::vector<Component*> out;
    out.reserve(items.size());
    for (auto& item : items) out.push_back(item.c);
    return out;
}

const std::vector<Component*>& RenderWorld::DrawList(Vector2 lowerLeft, Vector2 upperRight) {
    PoseForDraw();
    // Follows the posing so that anything it moved is filed by its new place before the cells are
    // searched.
    TakeMoves();
    m_items.clear();
    std::vector<std::size_t> changed;  // sprites or bounds changed since filed: filed again after
    // Changed entries are only noted here, since refiling would alter the very lists being looped
    // over.
    auto visit = [&](std::size_t index) {
        const Entry& e = m_entries[index];
        if (e.spriteRenderer && e.ref && e.spriteRenderer->sprite.get() != e.sprite)
            changed.push_back(index);
        // Bounds that shrank stay inside the cell's reach; refiled, an unfiled one may file.
        if (e.particles && e.ref && e.particles->BoundsVersion() != e.bounds)
            changed.push_back(index);
        Collect(index, m_items);
    };
    for (std::size_t index : m_unfiled) visit(index);
    // Every filed quad reaches at most a cell from its pivot: a cell's margin finds them all.
    const bool finite = std::isfinite(lowerLeft.x) && std::isfinite(lowerLeft.y) &&
                        std::isfinite(upperRight.x) && std::isfinite(upperRight.y);
    // A box from x = 0 to 16 covers cells -1 to 5. A box that is not finite gets the empty range 0
    // to -1, so only unfiled entries are listed.
    const int x0 = finite ? CellOf(lowerLeft.x - kCellSize) : 0;
    const int x1 = finite ? CellOf(upperRight.x + kCellSize) : -1;
    const int y0 = finite ? CellOf(lowerLeft.y - kCellSize) : 0;
    const int y1 = finite ? CellOf(upperRight.y + kCellSize) : -1;
    // Takes the shorter way: looking up each cell of the box, or going through the occupied cells
    // and testing each against it.
    if (static_cast<std::int64_t>(x1 - x0 + 1) * (y1 - y0 + 1) <=
        static_cast<std::int64_t>(m_cells.size())) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (auto it = m_cells.find(CellKey(x, y)); it != m_cells.end())
                    for (std::size_t index : it->second) visit(index);
    } else {
        // A box wider than the level: the cells themselves are fewer than the box's.
        for (auto& [key, list] : m_cells) {
            // Undoes CellKey: the shift keeps the sign of x, and the lower half is turned back
            // into a signed y.
            const int cx = static_cast<int>(key >> 32);
            const int cy = static_cast<int>(static_cast<std::uint32_t>(key & 0xffffffffu));
            if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1)
                for (std::size_t index : list) visit(index);
        }
    }
    for (std::size_t index : changed) {
        Unfile(index);
        File(index);
    }
    SortItems(m_items);
    m_visible.clear();
    for (auto& item : m_items) m_visible.push_back(item.c);
    return m_visible;
}

std::vector<Camera*> RenderWorld::Cameras() const {
    std::vector<Camera*> out;
    for (auto& ref : m_cameras)
        if (Camera* c = ref.Get(); c && c->IsLive()) out.push_back(c);
    return out;
}

Camera* RenderWorld::MainCamera() const {
    for (auto& ref : m_cameras)
        if (Camera* c = ref.Get(); c && c->IsLive() && c->CompareTag(Camera::kMainCameraTag))
            return c;
    return nullptr;
}

void RenderWorld::SetScreenSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("render: screen size " + std::to_string(width) + "x" + std::to_string(height) +
                   " refused; it stays " + std::to_string(static_cast<int>(m_screen.x)) + "x" +
                   std::to_string(static_cast<int>(m_screen.y)));
        return;
    }
    m_screen = {static_cast<float>(width), static_cast<float>(height)};
}

std::vector<std::pair<Vector2, Vector2>> RenderWorld::Views() const {
    std::vector<std::pair<Vector2, Vector2>> views;
    for (Camera* c : Cameras()) {
        // Half height 5 with aspect 1.6 gives a half size of 8 x 5.
        float half = c->HalfHeight();
        views.push_back({c->transform().Position().xy(), {half * c->aspect(), half}});
    }
    return views;
}

void RenderWorld::PoseForDraw() {
    const auto views = Views();
    if (views.empty()) return;
    for (auto& ref : m_spriteAnimators) {
        Animator* a = ref.Get();
        // Skips animations whose clock has not started yet and those already posed for the current
        // step, so asking for several lists between two steps does not pose them again.
        if (!a || !a->m_lazy || a->m_justEntered || a->m_posedStep == m_steps || !a->IsLive())
            continue;
        for (auto [center, half] : views)
            if (a->MayShowIn(center, half)) {
                a->PoseIfStale();
                break;
            }
    }
}

void RenderWorld::Step(float dt) {
    // Clock and step count go first, so that whatever is stepped below sees the new time.
    m_clock += static_cast<double>(dt);
    ++m_steps;
    // A copy: an animator's step may make or destroy components.
    auto animators = m_animators;
    for (auto& ref : animators)
        if (Animator* a = ref.Get(); a && !a->m_lazy && a->IsLive()) a->Step(dt);
    // An entered sprite animation shows its entry pose at this step; its time runs from here.
    auto entered = std::move(m_entered);
    m_entered.clear();
    for (auto& ref : entered)
        if (Animator* a = ref.Get(); a && a->m_lazy && a->m_justEntered && a->IsLive())
            a->StartClock(m_clock);
    // Read after the animators have stepped, so a camera they moved is judged by its new place.
    const auto views = Views();
    auto seen = [&views](const ParticleSystem& p) {
        if (views.empty()) return true;  // nothing is drawn: keep the plain simulation
        Vector2 lower, upper;
        p.Bounds(lower, upper);
        for (auto [center, half] : views) {
            // With a half width of 8 and a margin of 4, a system whose left edge is 11 units right
            // of the camera is stepped; at 13 it is not.
            const Vector2 reach = half + Vector2{kParticleStepMargin, kParticleStepMargin};
            if (upper.x >= center.x - reach.x && lower.x <= center.x + reach.x &&
                upper.y >= center.y - reach.y && lower.y <= center.y + reach.y)
                return true;
        }
        return false;
    };
    // In place: a particle step touches only its own system, never the list (no copy of a
    // reference to every system in the level each frame).
    for (const auto& ref : m_particles) {
        ParticleSystem* p = ref.Get();
        if (!p || !p->IsLive()) continue;
        // CanSkipSteps is asked first, so bounds are worked out only for systems that may skip. A
        // skipped step still receives dt, which leaves CatchUp the time to make up.
        if (p->CanSkipSteps() && !seen(*p))
            p->SkipStep(dt);
        else
            p->Step(dt);
    }
}

}  // namespace lh
