// Modal message boxes; without a display the text goes to standard error.
#pragma once

namespace platform {

class Window;

enum class MessageBoxIcon { Information, Exclamation, Error };

void showMessageBox(Window* owner, const char* text, const char* caption, MessageBoxIcon icon);

} // namespace platform
