#pragma once
// A shortcut in the virtual-key layout that structure files, hot keys and the engine's key hooks
// share: the key code in the low byte and one bit a modifier. 0 is "no key" and never fires.

#include <cstdint>

using TShortCut = uint16_t;

constexpr TShortCut kShiftBit = 0x2000;
constexpr TShortCut kCtrlBit = 0x4000;
constexpr TShortCut kAltBit = 0x8000;
constexpr TShortCut kModifierBits = kShiftBit | kCtrlBit | kAltBit;
constexpr TShortCut kKeyCodeMask = 0x00FF;
