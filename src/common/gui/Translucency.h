#pragma once
// Whether the display shows a translucent window's alpha. An X display blends
// a window with what lies under it only while a compositing manager runs;
// without one, the pixels a window leaves transparent come out black, so a
// window that would be translucent is drawn opaque instead.

// False on an X display without a compositing manager; true elsewhere.
bool DisplayComposites();
