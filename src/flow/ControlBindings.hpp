#pragma once
// The player's controls: which keys and gamepad buttons run left, run right, jump and pause.
// Each action has two keyboard slots and two gamepad slots; the stored preferences keep them
// (one key per slot, see PrefKeys) and the engine's input is told after every change.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/Key.hpp"

namespace lh {

class InputState;
class PreferenceStore;

/// Which device a slot takes its keys from.
enum class ControlDevice { Keyboard, Gamepad };

/// The 16 binding slots of the four actions. Main thread only (it reads and writes the store).
class ControlBindings {
public:
    /// Actions in slot order; the engine's input names them so.
    static constexpr std::array<const char*, 4> kActions = {"left", "right", "jump", "pause"};
    /// Captions of the actions, in slot order.
    static constexpr std::array<const char*, 4> kCaptions = {"Run left", "Run right", "Jump",
                                                             "Pause"};
    static constexpr int kSlotsPerDevice = 2;
    static constexpr int kSlotsPerAction = 2 * kSlotsPerDevice;
    /// Slot i: action i / 4; keyboard for i % 4 in {0, 1}, gamepad for {2, 3}.
    static constexpr int kSlotCount = static_cast<int>(kActions.size()) * kSlotsPerAction;
    /// Escape always pauses (and goes back on panels and overlays) and cancels a rebinding,
    /// so no slot holds it and losing every pause slot never locks the player in a level.
    static constexpr Key kFixedPauseKey = Key::Escape;

    /// The slots of a fresh installation.
    static ControlBindings Defaults();
    /// The stored slots; an absent key gives the slot its default. A stored value that is no
    /// key, a key of the other device, a key no slot may hold, or a key an earlier slot holds
    /// already is logged (naming the preference and its value) and the slot keeps its default
    /// (or stays empty when another slot holds that). Nothing is written back.
    static ControlBindings Load(const PreferenceStore& prefs);

    /// Writes every slot (an empty slot as 0).
    void Save(PreferenceStore& prefs) const;
    /// Makes the input's four actions follow the slots (Escape pausing as well).
    void ApplyTo(InputState& input) const;

    /// The key in `slot`; Key::None when empty or `slot` is out of range.
    Key At(int slot) const;
    /// Puts `key` into `slot` and empties every other slot that held it (a key drives one
    /// action). Returns the slots emptied. Refuses (returns empty, changes nothing) when
    /// `Refusal` says why not.
    std::vector<int> Bind(int slot, Key key);
    /// Why `key` cannot go into `slot`; empty when it can.
    static std::optional<std::string> Refusal(int slot, Key key);

    /// The device of `slot`.
    static ControlDevice DeviceOf(int slot);
    /// The device a key belongs to.
    static ControlDevice DeviceOfKey(Key key);
    /// The index into kActions of `slot`.
    static int ActionOf(int slot) { return slot / kSlotsPerAction; }
    /// The stored preference of `slot`: "Key" or "Pad", the action ("Left", "Right", "Jump",
    /// "Pause") and 1 or 2 ("KeyJump1", "PadPause2").
    static std::string PrefKey(int slot);
    /// How a key reads on a slot button ("Space", "Left", "Pad A"); "-" for none.
    static std::string Label(Key key);

private:
    std::array<Key, kSlotCount> m_slots{};
};

}  // namespace lh
