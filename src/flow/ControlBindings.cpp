/*
 * Holds a flat table of keys, a fixed group of slots per action, and moves it between the
 * preference store, the rebinding calls and the input state. Load and Bind both filter keys
 * through Refusal and keep a key from sitting in two slots. Save writes the table back under the
 * names Load reads, and ApplyTo hands each action its keys. A change made by Bind reaches the
 * input or the store only when ApplyTo or Save is called.
 */
#include "flow/ControlBindings.hpp"

#include <algorithm>

#include "flow/PrefKeys.hpp"
#include "platform/core/Log.hpp"
#include "platform/core/PreferenceStore.hpp"
#include "platform/input/InputState.hpp"

namespace lh {

namespace {
// A slot stores its key's number in Key; these pin the numbering that stored slots rely on.
static_assert(static_cast<int>(Key::Space) == 37 && static_cast<int>(Key::GamepadA) == 62 &&
                  static_cast<int>(Key::GamepadStickRight) == 74,
              "stored control bindings hold Key numbers: renumbering keys changes their meaning");

// Indexed by action and part of each stored preference name, so reordering or renaming entries
// would detach bindings that players have already saved.
constexpr std::array<const char*, 4> kPrefNames = {"Left", "Right", "Jump", "Pause"};
constexpr std::int32_t kEmptySlot = 0;  // Key::None

// Per action: keyboard 1, keyboard 2, gamepad 1, gamepad 2.
constexpr std::array<Key, ControlBindings::kSlotCount> kDefaults = {
    Key::LeftArrow,       Key::A,         Key::GamepadDpadLeft,  Key::GamepadStickLeft,
    Key::RightArrow,      Key::D,         Key::GamepadDpadRight, Key::GamepadStickRight,
    Key::Space,           Key::UpArrow,   Key::GamepadA,         Key::None,
    Key::P,               Key::None,      Key::GamepadStart,     Key::None,
};

bool InRange(int slot) { return slot >= 0 && slot < ControlBindings::kSlotCount; }
}  // namespace

ControlBindings ControlBindings::Defaults() {
    ControlBindings b;
    b.m_slots = kDefaults;
    return b;
}

ControlDevice ControlBindings::DeviceOf(int slot) {
    // Within an action's four slots the first two are keyboard and the last two gamepad: slot 5
    // gives 5 % 4 = 1, keyboard, and slot 6 gives 2, gamepad.
    return slot % kSlotsPerAction < kSlotsPerDevice ? ControlDevice::Keyboard
                                                    : ControlDevice::Gamepad;
}

ControlDevice ControlBindings::DeviceOfKey(Key key) {
    // Relies on the gamepad keys being the last block of the enumeration; a keyboard key added
    // after GamepadA would be taken for a gamepad button.
    return key >= Key::GamepadA && key < Key::Count ? ControlDevice::Gamepad
                                                    : ControlDevice::Keyboard;
}

std::string ControlBindings::PrefKey(int slot) {
    const bool pad = DeviceOf(slot) == ControlDevice::Gamepad;
    // The number restarts for each device: slots 5 and 7 both end in "Right2", and only the prefix
    // tells them apart.
    return std::string(pad ? PrefKeys::kControlGamepadPrefix : PrefKeys::kControlKeyboardPrefix) + kPrefNames[static_cast<std::size_t>(ActionOf(slot))] +
           std::to_string(slot % kSlotsPerDevice + 1);
}

// Returns the reason a key may not go into a slot, or nothing when it may. It looks at the slot
// and key alone; a key already held by another slot is not refused here, so Load and Bind each
// deal with that themselves.
std::optional<std::string> ControlBindings::Refusal(int slot, Key key) {
    if (!InRange(slot)) return "there is no control slot " + std::to_string(slot);
    if (key == Key::None || key >= Key::Count) return std::string("that is no key");
    const bool pad = DeviceOf(slot) == ControlDevice::Gamepad;
    if (DeviceOfKey(key) != DeviceOf(slot))
        return pad ? std::string("a gamepad slot takes a gamepad button")
                   : std::string("a keyboard slot takes a keyboard key");
    switch (key) {
        case kFixedPauseKey: return std::string("Esc always pauses and cannot be bound");
        case Key::Tab:
        case Key::GamepadLeftShoulder:
        case Key::GamepadRightShoulder:
            // These move the focus wherever there are buttons, so they would drive nothing.
            return Label(key) + " moves between buttons and cannot be bound";
        case Key::F11: return std::string("F11 switches full screen and cannot be bound");
        default: return std::nullopt;
    }
}

ControlBindings ControlBindings::Load(const PreferenceStore& prefs) {
    ControlBindings b;
    std::array<bool, kSlotCount> stored{};
    // Stored slots first, so a default never takes a key the player put elsewhere.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const std::string name = PrefKey(slot);
        if (!prefs.HasKey(name)) continue;
        const std::int32_t value = prefs.GetInt(name);
        if (value == kEmptySlot) {
            // A stored empty slot counts as settled, so the second pass does not refill a slot the
            // player cleared.
            stored[slot] = true;
            continue;
        }
        const auto key = static_cast<Key>(value);
        std::optional<std::string> why;
        // The number is checked before Refusal sees the key, since a stored value may lie outside
        // the enumeration.
        if (value < 0 || value >= static_cast<std::int32_t>(Key::Count)) why = "that is no key";
        else why = Refusal(slot, key);
        if (!why) {
            // Slots are read in ascending order, so when two stored slots name the same key the
            // lower one keeps it.
            auto* held = std::find(b.m_slots.begin(), b.m_slots.end(), key);
            if (held != b.m_slots.end())
                why = Label(key) + " is stored for " +
                      PrefKey(static_cast<int>(held - b.m_slots.begin())) + " already";
        }
        if (why) {
            Log::Error("controls: stored preference \"" + name + "\" holds " +
                       std::to_string(value) + ": " + *why + "; the slot keeps its default");
            // The slot stays unmarked, which sends it to the second pass for its default.
            continue;
        }
        b.m_slots[static_cast<std::size_t>(slot)] = key;
        stored[slot] = true;
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (stored[slot]) continue;
        const Key key = kDefaults[static_cast<std::size_t>(slot)];
        const bool taken = key != Key::None &&
                           std::find(b.m_slots.begin(), b.m_slots.end(), key) != b.m_slots.end();
        // If the player stored A for Jump and nothing for Left's second keyboard slot, that slot's
        // default A is taken and it ends up empty.
        b.m_slots[static_cast<std::size_t>(slot)] = taken ? Key::None : key;
    }
    return b;
}

void ControlBindings::Save(PreferenceStore& prefs) const {
    // Empty slots are written too, as 0; leaving them out would make the next Load treat them as
    // unset and bring their defaults back.
    for (int slot = 0; slot < kSlotCount; ++slot)
        prefs.SetInt(PrefKey(slot), static_cast<std::int32_t>(m_slots[static_cast<std::size_t>(slot)]));
}

void ControlBindings::ApplyTo(InputState& input) const {
    for (std::size_t a = 0; a < kActions.size(); ++a) {
        std::vector<Key> keys;
        for (int n = 0; n < kSlotsPerAction; ++n)
            if (Key k = m_slots[a * kSlotsPerAction + static_cast<std::size_t>(n)]; k != Key::None)
                keys.push_back(k);
        // Added outside the slots, so pausing keeps a key even when every Pause slot is empty.
        if (std::string_view(kActions[a]) == InputState::kActionPause) keys.push_back(kFixedPauseKey);
        input.SetActionKeys(kActions[a], keys);
    }
}

Key ControlBindings::At(int slot) const {
    return InRange(slot) ? m_slots[static_cast<std::size_t>(slot)] : Key::None;
}

// Gives the key to the slot and empties any other slot that held it, returning those slots so the
// caller can tell the player. Starting from the defaults, binding A to slot 8 empties slot 1 and
// returns {1}. A refused key changes nothing and also returns an empty list, so a caller that
// needs to tell the two apart must ask Refusal first.
std::vector<int> ControlBindings::Bind(int slot, Key key) {
    if (Refusal(slot, key)) return {};
    std::vector<int> cleared;
    for (int other = 0; other < kSlotCount; ++other)
        if (other != slot && m_slots[static_cast<std::size_t>(other)] == key) {
            m_slots[static_cast<std::size_t>(other)] = Key::None;
            cleared.push_back(other);
        }
    m_slots[static_cast<std::size_t>(slot)] = key;
    return cleared;
}

std::string ControlBindings::Label(Key key) {
    switch (key) {
        case Key::None: return "-";
        case Key::LeftArrow: return "Left";
        case Key::RightArrow: return "Right";
        case Key::UpArrow: return "Up";
        case Key::DownArrow: return "Down";
        case Key::LeftShift: return "L Shift";
        case Key::RightShift: return "R Shift";
        case Key::LeftControl: return "L Ctrl";
        case Key::RightControl: return "R Ctrl";
        case Key::Escape: return "Esc";
        case Key::GamepadLeftShoulder: return "Pad LB";
        case Key::GamepadRightShoulder: return "Pad RB";
        case Key::GamepadDpadUp: return "D-pad up";
        case Key::GamepadDpadDown: return "D-pad down";
        case Key::GamepadDpadLeft: return "D-pad left";
        case Key::GamepadDpadRight: return "D-pad right";
        case Key::GamepadStickUp: return "Stick up";
        case Key::GamepadStickDown: return "Stick down";
        case Key::GamepadStickLeft: return "Stick left";
        case Key::GamepadStickRight: return "Stick right";
        default: break;
    }
    std::string name(KeyName(key));
    // The cuts match the prefix lengths, five letters for "Alpha" and seven for "Gamepad":
    // "Alpha1" becomes "1" and "GamepadA" becomes "Pad A".
    if (name.starts_with("Alpha")) return name.substr(5);
    if (name.starts_with("Gamepad")) return "Pad " + name.substr(7);
    return name;
}

}  // namespace lh
