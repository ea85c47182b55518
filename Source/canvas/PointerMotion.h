// How the canvas asks the toolkit for its pointer motions.
#ifndef KESTREL_POINTERMOTION_H
#define KESTREL_POINTERMOTION_H

class wxWindow;

/// Makes the toolkit deliver every pointer motion over `window` (at most one a frame, the
/// latest) instead of motion hints. Call it before the window is shown.
void DeliverEveryMotion(wxWindow& window);

#endif
