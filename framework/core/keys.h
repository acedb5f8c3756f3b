// Key codes: the key waiting to be handled by the window layer, and the codes procedures name.
#pragma once

namespace fw {

inline constexpr int CtrlH = 584;       // history key
inline constexpr int CtrlQuote = 0x2DE; // Ctrl with the key 0xDE, history key of some keyboards
inline constexpr int KeypadPlus = 107;  // history key on the keypad

int pendingKey();
void setPendingKey(int code);

}  // namespace fw
