// The mouse on the pages the main menu leads to: a row of the page's menu list is chosen by
// pointing at it and accepted by a click (an option page's row steps its value instead), and
// a page's own keys along the bottom ("Page X" and "Page Y") are clicked as they are pressed
// (the bar of hints takes the clicks on its own).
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
