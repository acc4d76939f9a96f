/*
 * Builds a paged grid of level buttons, one page per world. Awake counts the levels in the
 * gameplay scene, loads the catalogue for that count, makes every button once and opens the page
 * of the stored level. After that, turning pages only switches buttons on and off: ShowPage does
 * the work, and NextPage and PreviousPage compute a wrapped index for it. A page index is the same
 * number as the world's index in the catalogue.
 */
#include "flow/LevelPages.hpp"

#include <algorithm>
#include <string>

#include "flow/MainMenu.hpp"
#include "flow/PrefKeys.hpp"
#include "platform/core/Engine.hpp"
#include "platform/core/GameObject.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PrefabAsset.hpp"
#include "platform/core/TypeRegistry.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace lh {

void LevelPages::Register(TypeRegistry& registry) {
    using Self = LevelPages;
    registry.Register<LevelPages>("LevelPages")
        .Field("buttonPrefab", &Self::buttonPrefab)
        .Field("list", &Self::list)
        .Field("title", &Self::title)
        .Field("menu", &Self::menu)
        .Field("previous", &Self::previous)
        .Field("next", &Self::next)
        .Field("columns", &Self::columns)
        .Field("cell", &Self::cell)
        .Field("buttonSize", &Self::buttonSize)
        .Method("NextPage", &Self::NextPage)
        .Method("PreviousPage", &Self::PreviousPage)
        .Method("ShowPage", &Self::ShowPage);
}

std::string LevelPages::Who() const { return "LevelPages on \"" + gameObject().Path() + "\""; }

void LevelPages::Awake() {
    const int levels = LevelCatalog::CountLevels(engine().AssetsDir(), LevelCatalog::kGameplayScene);
    // A failed count of -1 becomes 0, which gives no worlds, no buttons and a page count of 0; the
    // page methods check for that.
    m_catalog = LevelCatalog::Load(engine().AssetsDir(), std::max(levels, 0));
    // Sized before the early return, so ButtonOf gives null for a level whose button was not made.
    m_buttons.assign(static_cast<std::size_t>(m_catalog.levelCount()), Ref<GameObject>());
    if (!buttonPrefab || !list || !menu) {
        Log::Error(Who() + ": buttonPrefab, list and menu must be set; no level button is made");
        return;
    }
    // The catalogue's worlds cover each level once and stay below levelCount, so every index
    // written here is in bounds and filled once.
    for (const LevelWorld& world : m_catalog.worlds())
        for (int slot = 0; slot < world.count; ++slot)
            m_buttons[static_cast<std::size_t>(world.first + slot)] =
                MakeButton(world.first + slot, slot, world.count);

    // Open at the world the Play button would start.
    const int current = engine().prefs().GetInt(PrefKeys::kLevel);
    const int start = PageOf(current);
    // A stored level outside the catalogue has page -1 and opens the first page instead.
    if (pageCount() > 0) ShowPage(start < 0 ? 0 : start);
    for (const Ref<GameObject>& turn : {previous, next})
        if (GameObject* o = turn.Get()) o->SetActive(pageCount() > 1);
}

GameObject* LevelPages::MakeButton(int level, int slot, int pageSize) {
    GameObject* button = buttonPrefab->Instantiate(engine(), list.Get(), std::nullopt);
    if (!button) return nullptr;  // the prefab's fault is logged by Instantiate
    // Named before it first goes live: LevelSelect reads its index from the name when created.
    button->SetName(std::to_string(level));
    if (auto* rect = button->GetComponent<RectTransform>()) {
        // At least one column, so the division below cannot be by zero, and no more columns than
        // the page has buttons, so a short row is still centred.
        const int cols = std::max(1, std::min(columns, pageSize));
        const int col = slot % cols, row = slot / cols;
        // Columns are centred on the parent's origin and rows go downwards. Four columns with a
        // cell width of 100 sit at -150, -50, 50 and 150; slot 5 is column 1 of row 1, at (-50,
        // -100) when the cell height is 100 too.
        rect->anchoredPosition = {(static_cast<float>(col) - static_cast<float>(cols - 1) / 2) * cell.x,
                                  -static_cast<float>(row) * cell.y};
        if (buttonSize > 0) rect->sizeDelta = {buttonSize, buttonSize};
    }
    // The level index is bound as the argument, so the press does not depend on the page or the
    // slot.
    if (auto* press = button->GetComponent<Button>())
        press->onClick.Bind(*menu, "LevelSelect", MethodArg(level));
    else
        Log::Error(Who() + ": the level button prefab has no Button");
    // The menu seeds this level's key in its own start, which may come after the buttons'.
    if (level == kAlwaysUnlockedLevel)
        if (GameObject* unlocked = button->GetChild(kUnlockedChild)) unlocked->SetActive(true);
    return button;
}

void LevelPages::ShowPage(int index) {
    if (index < 0 || index >= pageCount()) {
        Log::Error(Who() + ": no page " + std::to_string(index) + " (" +
                   std::to_string(pageCount()) + " pages)");
        return;
    }
    m_page = index;
    const int shownWorld = index;
    // Goes over all levels, not just the page's own, so the buttons of the page being left are
    // hidden in the same pass.
    for (std::size_t level = 0; level < m_buttons.size(); ++level)
        if (GameObject* b = m_buttons[level].Get())
            b->SetActive(m_catalog.WorldOf(static_cast<int>(level)) == shownWorld);
    if (Text* t = title.Get())
        t->text = m_catalog.worlds()[static_cast<std::size_t>(index)].name +
                  (pageCount() > 1 ? "  " + std::to_string(index + 1) + "/" +
                                         std::to_string(pageCount())
                                   : "");
}

void LevelPages::NextPage() {
    // The check also keeps the remainder from dividing by zero when there are no pages.
    if (pageCount() > 0) ShowPage((m_page + 1) % pageCount());
}

void LevelPages::PreviousPage() {
    // Adding the page count first keeps the value from going negative: page 0 of 3 gives 2.
    if (pageCount() > 0) ShowPage((m_page + pageCount() - 1) % pageCount());
}

GameObject* LevelPages::ButtonOf(int level) const {
    if (level < 0 || level >= static_cast<int>(m_buttons.size())) return nullptr;
    return m_buttons[static_cast<std::size_t>(level)].Get();
}

}  // namespace lh
