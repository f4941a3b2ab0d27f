#pragma once
// Key codes: the virtual-key numbers the games' key tables were written with.
// The device layer translates its own key symbols into these.

#include <cstdint>

namespace vk {
constexpr uint8_t LButton = 0x01, RButton = 0x02;
constexpr uint8_t Back = 0x08, Tab = 0x09, Return = 0x0D;
constexpr uint8_t Shift = 0x10, Control = 0x11, Menu = 0x12;  // Menu is Alt
constexpr uint8_t Pause = 0x13, Escape = 0x1B, Space = 0x20;
constexpr uint8_t Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
constexpr uint8_t Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr uint8_t Insert = 0x2D, Delete = 0x2E;
constexpr uint8_t Digit0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr uint8_t A = 0x41;       // 'A'..'Z' are 0x41..0x5A
constexpr uint8_t Numpad0 = 0x60;  // numeric pad 0..9 are 0x60..0x69
constexpr uint8_t Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F;
constexpr uint8_t F1 = 0x70;  // F1..F12 are 0x70..0x7B
constexpr uint8_t F4 = 0x73, F5 = 0x74, F9 = 0x78, F10 = 0x79, F12 = 0x7B;
constexpr uint8_t LShift = 0xA0, RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5;

constexpr uint8_t Letter(char c) { return static_cast<uint8_t>(A + (c - 'A')); }
constexpr uint8_t Digit(int n) { return static_cast<uint8_t>(Digit0 + n); }
constexpr uint8_t Numpad(int n) { return static_cast<uint8_t>(Numpad0 + n); }
constexpr uint8_t Function(int n) { return static_cast<uint8_t>(F1 + n - 1); }
}  // namespace vk
