// Key codes: the key waiting to be handled by the window layer, and the codes procedures name.
#pragma once

namespace fw {

// A key code is the key's number with the modifiers added: Shift 0x100, Ctrl 0x200, Alt 0x400.
inline constexpr int ShiftKey = 0x100, CtrlKey = 0x200, AltKey = 0x400;
inline constexpr int BackspaceKey = 8, TabKey = 9, EnterKey = 13, EscKey = 27, SpaceKey = 32;
inline constexpr int PgUpKey = 33, PgDnKey = 34, EndKey = 35, HomeKey = 36;
inline constexpr int LeftKey = 37, UpKey = 38, RightKey = 39, DownKey = 40;
inline constexpr int InsertKey = 45, DeleteKey = 46;
inline constexpr int F1Key = 112, F2Key = 113, F5Key = 116, F10Key = 121;
inline constexpr int ShiftTab = ShiftKey + TabKey;
inline constexpr int CtrlD = CtrlKey + 'D';
inline constexpr int CtrlH = CtrlKey + 'H';     // 584, the history key of every form
inline constexpr int CtrlQuote = CtrlKey + 0xDE; // Ctrl with the key 0xDE (the apostrophe)
inline constexpr int KeypadPlus = 107;          // plus on the keypad: a form may take it as a second history key
inline constexpr int CtrlPgUp = CtrlKey + PgUpKey, CtrlPgDn = CtrlKey + PgDnKey;

int pendingKey();
void setPendingKey(int code);

}  // namespace fw
