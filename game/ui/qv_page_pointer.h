// The mouse on the pages the main menu leads to: a row of the page's menu list is chosen by
// pointing at it and accepted by a click (an option page's row steps its value instead), and
// the keys along the bottom ("Page Back", "Page Accept", a page's own "Page X" and "Page Y") are clicked as
// they are pressed.
#pragma once

namespace game {

class QvPage;

// The row of the page's menu list drawn under the point (interface pixels): a band around
// its text, from a little left of it to the right of the widest row; -1 for none, or for a
// row that is hidden or cannot be chosen.
int qvMenuRowAt(const QvPage& page, float x, float y);
// The input code of the page's key along the bottom drawn under the point, -1 for none.
int qvPageKeyAt(const QvPage& page, float x, float y);
// The pointer moved (button -1), pressed (1) or let go (0) over the page on top, in
// interface pixels. Nothing while the page takes no input.
void qvPagePointer(QvPage& page, float x, float y, int button);

} // namespace game
