// Keyboard scan codes as the control settings store them (the values of the Windows
// keyboard layer the settings were first written against), and the mouse and game
// controller input numbers of the input layer.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int KeyCodeCount = 237; // codes 0..236

inline constexpr int KeyEscape = 0x01;
inline constexpr int Key1 = 0x02; // Key1..Key9 follow in order, then Key0
inline constexpr int Key0 = 0x0B;
inline constexpr int KeyMinus = 0x0C;
inline constexpr int KeyEquals = 0x0D;
inline constexpr int KeyBackspace = 0x0E;
inline constexpr int KeyTab = 0x0F;
inline constexpr int KeyQ = 0x10;
inline constexpr int KeyW = 0x11;
inline constexpr int KeyE = 0x12;
inline constexpr int KeyR = 0x13;
inline constexpr int KeyT = 0x14;
inline constexpr int KeyY = 0x15;
inline constexpr int KeyU = 0x16;
inline constexpr int KeyI = 0x17;
inline constexpr int KeyO = 0x18;
inline constexpr int KeyP = 0x19;
inline constexpr int KeyLeftBracket = 0x1A;
inline constexpr int KeyRightBracket = 0x1B;
inline constexpr int KeyEnter = 0x1C;
inline constexpr int KeyLeftControl = 0x1D;
inline constexpr int KeyA = 0x1E;
inline constexpr int KeyS = 0x1F;
inline constexpr int KeyD = 0x20;
inline constexpr int KeyF = 0x21;
inline constexpr int KeyG = 0x22;
inline constexpr int KeyH = 0x23;
inline constexpr int KeyJ = 0x24;
inline constexpr int KeyK = 0x25;
inline constexpr int KeyL = 0x26;
inline constexpr int KeySemicolon = 0x27;
inline constexpr int KeyApostrophe = 0x28;
inline constexpr int KeyGrave = 0x29;
inline constexpr int KeyLeftShift = 0x2A;
inline constexpr int KeyBackslash = 0x2B;
inline constexpr int KeyZ = 0x2C;
inline constexpr int KeyX = 0x2D;
inline constexpr int KeyC = 0x2E;
inline constexpr int KeyV = 0x2F;
inline constexpr int KeyB = 0x30;
inline constexpr int KeyN = 0x31;
inline constexpr int KeyM = 0x32;
inline constexpr int KeyComma = 0x33;
inline constexpr int KeyPeriod = 0x34;
inline constexpr int KeySlash = 0x35;
inline constexpr int KeyRightShift = 0x36;
inline constexpr int KeyNumpadMultiply = 0x37;
inline constexpr int KeyLeftAlt = 0x38;
inline constexpr int KeySpace = 0x39;
inline constexpr int KeyCapsLock = 0x3A;
inline constexpr int KeyF1 = 0x3B; // KeyF1..KeyF10 follow in order
inline constexpr int KeyF10 = 0x44;
inline constexpr int KeyNumLock = 0x45;
inline constexpr int KeyScrollLock = 0x46;
inline constexpr int KeyNumpad7 = 0x47;
inline constexpr int KeyNumpad8 = 0x48;
inline constexpr int KeyNumpad9 = 0x49;
inline constexpr int KeyNumpadMinus = 0x4A;
inline constexpr int KeyNumpad4 = 0x4B;
inline constexpr int KeyNumpad5 = 0x4C;
inline constexpr int KeyNumpad6 = 0x4D;
inline constexpr int KeyNumpadPlus = 0x4E;
inline constexpr int KeyNumpad1 = 0x4F;
inline constexpr int KeyNumpad2 = 0x50;
inline constexpr int KeyNumpad3 = 0x51;
inline constexpr int KeyNumpad0 = 0x52;
inline constexpr int KeyNumpadPeriod = 0x53;
inline constexpr int KeyOem102 = 0x56;
inline constexpr int KeyF11 = 0x57;
inline constexpr int KeyF12 = 0x58;
inline constexpr int KeyF13 = 0x64;
inline constexpr int KeyF14 = 0x65;
inline constexpr int KeyF15 = 0x66;
inline constexpr int KeyKana = 0x70;
inline constexpr int KeyAbntC1 = 0x73;
inline constexpr int KeyConvert = 0x79;
inline constexpr int KeyNoConvert = 0x7B;
inline constexpr int KeyYen = 0x7D;
inline constexpr int KeyNumpadEquals = 0x8D;
inline constexpr int KeyPreviousTrack = 0x90;
inline constexpr int KeyNextTrack = 0x99;
inline constexpr int KeyNumpadEnter = 0x9C;
inline constexpr int KeyRightControl = 0x9D;
inline constexpr int KeyMute = 0xA0;
inline constexpr int KeyCalculator = 0xA1;
inline constexpr int KeyPlayPause = 0xA2;
inline constexpr int KeyMediaStop = 0xA4;
inline constexpr int KeyVolumeDown = 0xAE;
inline constexpr int KeyVolumeUp = 0xB0;
inline constexpr int KeyWebHome = 0xB2;
inline constexpr int KeyNumpadComma = 0xB3;
inline constexpr int KeyNumpadDivide = 0xB5;
inline constexpr int KeySysRq = 0xB7;
inline constexpr int KeyRightAlt = 0xB8;
inline constexpr int KeyPause = 0xC5;
inline constexpr int KeyHome = 0xC7;
inline constexpr int KeyUp = 0xC8;
inline constexpr int KeyPageUp = 0xC9;
inline constexpr int KeyLeft = 0xCB;
inline constexpr int KeyRight = 0xCD;
inline constexpr int KeyEnd = 0xCF;
inline constexpr int KeyDown = 0xD0;
inline constexpr int KeyPageDown = 0xD1;
inline constexpr int KeyInsert = 0xD2;
inline constexpr int KeyDelete = 0xD3;
inline constexpr int KeyLeftWindows = 0xDB;
inline constexpr int KeyRightWindows = 0xDC;
inline constexpr int KeyApplication = 0xDD;
inline constexpr int KeyPower = 0xDE;
inline constexpr int KeySleep = 0xDF;
inline constexpr int KeyWebSearch = 0xE5;
inline constexpr int KeyWebFavorites = 0xE6;
inline constexpr int KeyWebRefresh = 0xE7;
inline constexpr int KeyWebStop = 0xE8;
inline constexpr int KeyWebForward = 0xE9;
inline constexpr int KeyWebBack = 0xEA;
inline constexpr int KeyMyComputer = 0xEB;
inline constexpr int KeyMail = 0xEC;

// Mouse inputs: 0 wheel, 1 wheel up, 2 wheel down, 3 Y, 4 X, 5 Y-, 6 Y+, 7 X-, 8 X+,
// 9..16 buttons 1..8 (1 left, 2 right, 3 middle).
inline constexpr int MouseInputCount = 17;
inline constexpr int MouseWheel = 0;
inline constexpr int MouseWheelUp = 1;
inline constexpr int MouseWheelDown = 2;
inline constexpr int MouseY = 3;
inline constexpr int MouseX = 4;
inline constexpr int MouseYMinus = 5;
inline constexpr int MouseYPlus = 6;
inline constexpr int MouseXMinus = 7;
inline constexpr int MouseXPlus = 8;
inline constexpr int MouseButton1 = 9;

// Game controller inputs, 0..1 each: 1 X+, 2 X-, 3 Y+, 4 Y-, then six more axes (odd +,
// even -; axis (input - 1) / 2 in the order X, Y, Z, Rx, Ry, Rz, slider 1, slider 2), 17
// hat X+, 18 hat X-, 19 hat Y+, 20 hat Y-, 21..49 buttons 1..29. Y+ is down.
inline constexpr int ControllerInputCount = 50; // 0 is no input
inline constexpr int ControllerAxisCount = 8;
inline constexpr int ControllerHatRight = 17;
inline constexpr int ControllerHatLeft = 18;
inline constexpr int ControllerHatDown = 19;
inline constexpr int ControllerHatUp = 20;
inline constexpr int ControllerButton1 = 21;
inline constexpr int ControllerButtonCount = 29;
inline constexpr int MaxControllers = 10;

// The input of an axis direction: axis 0..7, positive or negative half.
constexpr int controllerAxisInput(int axis, bool positive) {
    return 1 + 2 * axis + (positive ? 0 : 1);
}

} // namespace platform
