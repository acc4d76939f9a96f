#pragma once
// The level panel of the menu and of the selection scene: one page per world, each with a
// button per level made from a prefab, and buttons that turn the pages.

#include <memory>
#include <vector>

#include "flow/LevelCatalog.hpp"
#include "platform/core/Behaviour.hpp"
#include "platform/core/Math.hpp"
#include "platform/core/Object.hpp"

namespace lh {

class GameObject;
class MainMenu;
class PrefabAsset;
class Text;
class TypeRegistry;

/// Builds the level buttons when created: as many as the gameplay scene's level list holds,
/// grouped by the worlds file. Each button is named with its level index, so its LevelSelect
/// labels it and shows its unlocked look from the stored "Level" + index, and a press calls
/// LevelSelect(index) of `menu`, which refuses a locked level. Main thread only.
class LevelPages final : public Behaviour {
public:
    /// Registers the type, its scene fields and its page methods.
    static void Register(TypeRegistry& registry);

    /// Index of the level whose button is unlocked from the start: the menu seeds its key.
    static constexpr int kAlwaysUnlockedLevel = 0;
    /// Child of a level button that is its unlocked look.
    static constexpr int kUnlockedChild = 0;

    std::shared_ptr<PrefabAsset> buttonPrefab;  ///< a level button whose root starts inactive
    Ref<GameObject> list;                       ///< the buttons' parent
    Ref<Text> title;                            ///< the shown world's name and page number
    Ref<MainMenu> menu;                         ///< plays the pressed level
    Ref<GameObject> previous;                   ///< page buttons: hidden with a single page
    Ref<GameObject> next;
    int columns = 4;            ///< buttons per row
    Vector2 cell{100, 100};     ///< pixels from one button's origin to the next (right, down)
    float buttonSize = 0;       ///< side of a button in pixels; 0 keeps the prefab's size

    /// Builds the buttons and shows the page of the stored current level.
    void Awake() override;

    /// Turns to the next page, after the last to the first.
    void NextPage();
    /// Turns to the page before, before the first to the last.
    void PreviousPage();
    /// Shows the buttons of page `index` (a world) and hides the others; out of range is
    /// logged and changes nothing.
    void ShowPage(int index);

    int page() const { return m_page; }
    int pageCount() const { return static_cast<int>(m_catalog.worlds().size()); }
    /// The page holding `level`'s button; -1 when there is none.
    int PageOf(int level) const { return m_catalog.WorldOf(level); }
    /// The button of `level`; null when there is none.
    GameObject* ButtonOf(int level) const;
    const LevelCatalog& catalog() const { return m_catalog; }

private:
    /// Makes the button of `level` at `slot` of its page; null (logged) when it cannot.
    GameObject* MakeButton(int level, int slot, int pageSize);
    std::string Who() const;

    LevelCatalog m_catalog;
    std::vector<Ref<GameObject>> m_buttons;  // by level index
    int m_page = 0;
};

}  // namespace lh
